// web/test/module-browser.test.mjs: the engine in headless Chromium, in each of its two builds:
// the one that waits through JavaScript Promise Integration where the browser has it, and the
// Asyncify one where it does not (here WebAssembly.Suspending deleted before any script runs).
// The page fetches that build's module alone; the package's engine, started from a bare page
// beside the two modules, gives the bench's node total and reads a stop while it searches.
import assert from 'node:assert/strict';
import { copyFileSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { ModuleFiles } from '../tools/pack.mjs';
import { Serve } from '../tools/serve.mjs';
import { OpenPage, Root, UseBrowser } from './page-helpers.mjs';

const BenchTotal = 4426544;
const shared = UseBrowser();

// A page that starts the package's engine from the modules beside it, as window.engine.
const bare = {};
before(async () => {
    bare.folder = mkdtempSync(join(tmpdir(), 'kelvara-modules-'));
    for (const file of ['browser.mjs', 'dialogue.mjs']) {
        copyFileSync(new URL(`../package/${file}`, import.meta.url), join(bare.folder, file));
    }
    for (const file of ModuleFiles) copyFileSync(join(Root, file), join(bare.folder, file));
    writeFileSync(join(bare.folder, 'index.html'), '<!doctype html><title>engine</title>' +
        '<link rel="icon" href="data:,"><script type="module">' +
        "import { startEngine } from './browser.mjs'; window.engine = await startEngine();</script>");
    bare.server = await Serve(bare.folder, 0);
});
after(() => {
    bare.server?.close();
    if (bare.folder) rmSync(bare.folder, { recursive: true, force: true });
});

// Sends the lines to the bare page's engine: resolves with its output lines until the first that
// matches until; it is sent stop at the first line that matches stopAt.
function Dialogue(page, lines, until, stopAt = /$^/) {
    return page.evaluate(({ lines, until, stopAt }) => new Promise((resolve) => {
        const { engine } = window;
        const seen = [];
        const end = engine.onLine((line) => {
            seen.push(line);
            if (new RegExp(stopAt).test(line)) engine.send('stop');
            if (new RegExp(until).test(line)) {
                end();
                resolve(seen);
            }
        });
        for (const line of lines) engine.send(line);
    }), { lines, until: until.source, stopAt: stopAt.source });
}

const Builds = [
    { name: 'with JavaScript Promise Integration', wasm: 'kelvara.wasm', other: 'kelvara-asyncify.wasm' },
    { name: 'without it, by Asyncify', wasm: 'kelvara-asyncify.wasm', other: 'kelvara.wasm', hide: true },
];

for (const build of Builds) {
    test(`the page's engine ${build.name}: its own module, the bench, and stop`, async (t) => {
        const fetched = [];
        const page = await OpenPage(t, shared, {
            prepare: async (context) => {
                if (build.hide) await context.addInitScript(() => delete WebAssembly.Suspending);
                // The service worker's own fetches are left out: it picks its module in its own
                // scope, where the init script does not reach.
                context.on('request', (request) => {
                    if (!request.serviceWorker()) fetched.push(new URL(request.url()).pathname);
                });
            },
        });
        assert.ok(fetched.includes(`/${build.wasm}`), `${build.wasm} was not fetched`);
        assert.ok(!fetched.includes(`/${build.other}`), `${build.other} was fetched too`);

        await page.goto(`http://127.0.0.1:${bare.server.address().port}/`);
        await page.waitForFunction(() => window.engine);

        const bench = await Dialogue(page, ['bench'], /^\d+ nodes \d+ nps$/);
        assert.match(bench.at(-1), new RegExp(`^${BenchTotal} nodes `));

        const search = await Dialogue(page, ['position startpos moves e2e4', 'go infinite'],
            /^bestmove /, /^info depth /);
        assert.match(search.at(-1), /^bestmove [a-h][1-8][a-h][1-8]/);
    });
}
