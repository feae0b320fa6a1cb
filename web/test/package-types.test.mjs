// web/test/package-types.test.mjs: the kelvara package's declarations as TypeScript reads them
// in the projects that use it: an ES module project under node16 and under bundler resolution,
// where the README's examples compile strictly and what the code lacks does not; and a CommonJS
// project, where require() is refused, since the code is ES modules only.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, test } from 'node:test';
import { ReadmePrograms } from './readme-programs.mjs';

const Web = join(dirname(fileURLToPath(import.meta.url)), '..');
const Tsc = join(Web, 'node_modules/typescript/bin/tsc');
const Readme = readFileSync(join(Web, 'package/README.md'), 'utf8');
// The README's whole programs, each an ES module of its own.
const Examples = ReadmePrograms(Readme).map((program) => `${program}export {};\n`);

const scratch = mkdtempSync(join(tmpdir(), 'kelvara-types-'));
after(() => rmSync(scratch, { recursive: true, force: true }));

// The TypeScript errors (their codes) of the files in a project of the type and options given,
// with the package as it is in web/package.
function Check(name, type, compilerOptions, files) {
    const project = join(scratch, name);
    mkdirSync(join(project, 'node_modules'), { recursive: true });
    symlinkSync(join(Web, 'package'), join(project, 'node_modules/kelvara'), 'dir');
    writeFileSync(join(project, 'package.json'), JSON.stringify({ name, private: true, type }));
    writeFileSync(join(project, 'tsconfig.json'), JSON.stringify({
        compilerOptions: { strict: true, noEmit: true, target: 'es2022', lib: ['es2022', 'dom'], types: [],
            ...compilerOptions },
        files: Object.keys(files),
    }));
    for (const [file, text] of Object.entries(files)) writeFileSync(join(project, file), text);
    const run = spawnSync(process.execPath, [Tsc, '-p', project, '--pretty', 'false'], { encoding: 'utf8' });
    const errors = {};
    for (const [, file, code] of run.stdout.matchAll(/^([^(\s]+)\(\d+,\d+\): error (TS\d+)/gm)) {
        (errors[basename(file)] ??= []).push(code);
    }
    return { errors, output: run.stdout };
}

// What an ES module project compiles, and what it must not: a default import (the package has
// none) and a field that the answers do not carry.
const EsmFiles = {
    ...Object.fromEntries(Examples.map((example, index) => [`example-${index}.ts`, example])),
    'typed.ts': `import { startEngine, PositionRefused, type Analysis, type Line } from 'kelvara';
        const engine = await startEngine({ signal: AbortSignal.timeout(5000) });
        await engine.setPosition({ fen: 'startpos', moves: ['e2e4'] });
        const signal = new AbortController().signal;
        const analysis: Analysis = engine.analyse('startpos', { depth: 8, lines: 3, signal });
        for await (const info of analysis) info.pv.join(' ');
        const lines: Line[] = (await analysis).lines;
        const refused: unknown = null;
        if (refused instanceof PositionRefused) refused.reason.toUpperCase();
        export { lines };\n`,
    'default.ts': "import kelvara from 'kelvara';\nexport { kelvara };\n",
    'missing.ts': "import { startEngine } from 'kelvara';\n" +
        "(await (await startEngine()).analyse('startpos')).move;\nexport {};\n",
};

for (const [name, options] of [
    ['node16', { module: 'node16', moduleResolution: 'node16' }],
    ['bundler', { module: 'esnext', moduleResolution: 'bundler' }],
]) {
    test(`an ES module project under ${name} resolution compiles the README's examples strictly`, () => {
        const { errors, output } = Check(`esm-${name}`, 'module', options, EsmFiles);
        assert.ok(Examples.length >= 4, `${Examples.length} examples`);
        assert.deepEqual(Object.keys(errors).sort(), ['default.ts', 'missing.ts'], output);
    });
}

test('a CommonJS project is refused require(), and may import() the package', () => {
    const { errors, output } = Check('commonjs', 'commonjs', { module: 'node16', moduleResolution: 'node16' }, {
        'required.ts': "import kelvara = require('kelvara');\nexport = kelvara;\n",
        'imported.ts': "import { startEngine } from 'kelvara';\nexport const start = startEngine;\n",
        'dynamic.ts': "export async function Start() {\n    const { startEngine } = await import('kelvara');\n" +
            "    return startEngine();\n}\n",
    });
    // TS1471: require() of a package that resolves only to an ES module; TS1479: an import that
    // a CommonJS file would compile to require().
    assert.deepEqual(errors, { 'required.ts': ['TS1471'], 'imported.ts': ['TS1479'] }, output);
});
