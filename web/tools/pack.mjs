// web/tools/pack.mjs: packs the kelvara npm package into the folder given, where the engine's build
// left the modules (kelvara.js and kelvara-asyncify.js, each with its .wasm): web/package's files
// and the modules are put together in a folder of their own and `npm pack` makes
// kelvara-<version>.tgz of them. The package's one door to chessops, chess.mjs, goes in with
// chessops bundled into it, so that the package installs and runs with nothing beside it.
import { spawnSync } from 'node:child_process';
import { chmodSync, copyFileSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, normalize } from 'node:path';
import { fileURLToPath } from 'node:url';
import { buildSync } from 'esbuild';

// The web folder, above this one.
const source = join(dirname(fileURLToPath(import.meta.url)), '..');
export const ModuleFiles = ['kelvara.js', 'kelvara.wasm', 'kelvara-asyncify.js', 'kelvara-asyncify.wasm'];
const Bundled = 'chess.mjs';

// The version in the engine's identity, the one place it is written.
export function EngineVersion() {
    const identity = readFileSync(join(source, '../uci/Uci.h'), 'utf8');
    return identity.match(/EngineId = "Kelvara ([0-9.]+)"/)[1];
}

// Returns the tarball's path.
export function PackEngine(target) {
    const manifest = JSON.parse(readFileSync(join(source, 'package/package.json'), 'utf8'));
    const version = EngineVersion();
    if (manifest.version !== version) {
        throw new Error(`web/package/package.json has version ${manifest.version}, the engine ${version}`);
    }
    // The package's files are packed with the modes they are to have, not the build's or the
    // checkout's: only the command is executable.
    const commands = Object.values(manifest.bin ?? {}).map((file) => normalize(file));
    const stage = mkdtempSync(join(tmpdir(), 'kelvara-package-'));
    try {
        for (const file of [...manifest.files, 'package.json', 'README.md']) {
            let from = join(source, 'package', file);
            if (ModuleFiles.includes(file)) from = join(target, file);
            else if (file === 'COPYING') from = join(source, '../COPYING');
            if (file === Bundled) {
                buildSync({ entryPoints: [from], outfile: join(stage, file), bundle: true, format: 'esm',
                    platform: 'neutral', logLevel: 'warning' });
            } else {
                copyFileSync(from, join(stage, file));
            }
            chmodSync(join(stage, file), commands.includes(file) ? 0o755 : 0o644);
        }
        const packed = spawnSync('npm', ['pack', '--silent', '--pack-destination', target, stage],
            { encoding: 'utf8' });
        if (packed.status !== 0) throw new Error(`npm pack failed: ${packed.stderr}`);
        return join(target, packed.stdout.trim().split('\n').pop());
    } finally {
        rmSync(stage, { recursive: true, force: true });
    }
}
