// web/measure.mjs: the WebAssembly build's figures, in one run: the bench speed of the module
// under Node and in headless Chromium against native engines, in alternating rounds, the time
// from a click on Stop to the page's answer, and the size of what the page downloads.
//
// Usage: node web/measure.mjs [--rounds N] [--stops N] [NATIVE_ENGINE ...]
// after `make web`; each native engine is a path to a binary (build/release/kelvara, say).
import { spawnSync } from 'node:child_process';
import { readFileSync, readdirSync, statSync } from 'node:fs';
import { dirname, join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import { LaunchChromium } from './chromium.mjs';
import { Serve } from './serve.mjs';

const Root = join(dirname(fileURLToPath(import.meta.url)), '../build/web');
const options = { rounds: 5, stops: 50 };
const natives = [];
for (let i = 2; i < process.argv.length; ++i) {
    const word = process.argv[i];
    if (word.startsWith('--')) options[word.slice(2)] = process.argv[++i];
    else natives.push(word);
}

const Median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const Nps = (text) => Number(text.match(/^\d+ nodes (\d+) nps$/m)[1]);

const server = await Serve(Root, 0);
const address = `http://127.0.0.1:${server.address().port}/`;
const browser = await LaunchChromium();
const page = await browser.newPage({ viewport: { width: 1100, height: 820 } });
await page.goto(address);
await page.waitForSelector('body[data-engine=ready]');

// The bench in a worker of its own, as the page runs the engine.
async function ChromiumBench() {
    return page.evaluate(() => new Promise((resolve) => {
        const worker = new Worker('kelvara.js');
        worker.onmessage = (event) => {
            if (/^\d+ nodes \d+ nps$/.test(event.data)) {
                worker.terminate();
                resolve(event.data);
            }
        };
        worker.postMessage('bench');
    }));
}

const runs = [
    ...natives.map((path) => ({ name: relative(process.cwd(), path), bench: () =>
        spawnSync(path, ['bench'], { encoding: 'utf8' }).stdout })),
    { name: 'node build/web/kelvara.js', bench: () =>
        spawnSync(process.execPath, [join(Root, 'kelvara.js'), 'bench'], { encoding: 'utf8' }).stdout },
    { name: 'Chromium worker', bench: ChromiumBench },
];
for (const run of runs) run.nps = [];
for (let round = 0; round < Number(options.rounds); ++round) {
    for (const run of runs) run.nps.push(Nps(await run.bench()));
}
console.log(`bench nodes per second, median of ${options.rounds} alternating rounds:`);
const reference = Median(runs[0].nps);
for (const run of runs) {
    const median = Median(run.nps);
    console.log(`  ${run.name.padEnd(32)} ${String(median).padStart(9)}  ` +
        `(${Math.min(...run.nps)}..${Math.max(...run.nps)})  ${(median / reference).toFixed(2)}`);
}

// Stop to bestmove: an analysis of a middlegame, stopped once it has run a while.
const latencies = [];
for (let i = 0; i < Number(options.stops); ++i) {
    await page.fill('#fen', 'r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R1BQKB1R w KQ - 0 8');
    await page.click('#analyse');
    await page.waitForTimeout(150 + (i % 5) * 70);
    await page.click('#stop');
    await page.waitForSelector('#analysis-status[data-bestmove]');
    latencies.push(Number((await page.textContent('#analysis-status')).match(/^Stopped after (\d+) ms/)[1]));
}
console.log(`stop to bestmove over ${latencies.length} tries: median ${Median(latencies).toFixed(1)} ms, ` +
    `max ${Math.max(...latencies).toFixed(1)} ms`);

// What the page downloads, each file as a server would send it compressed.
const files = [];
const Walk = (folder) => {
    for (const name of readdirSync(folder)) {
        const path = join(folder, name);
        if (statSync(path).isDirectory()) Walk(path);
        else if (!path.endsWith('.tgz')) files.push(path);  // the package, which the page does not load
    }
};
Walk(Root);
let raw = 0;
let compressed = 0;
console.log('download, bytes as served and gzip -9:');
for (const path of files) {
    const bytes = readFileSync(path);
    const packed = gzipSync(bytes, { level: 9 }).length;
    raw += bytes.length;
    compressed += packed;
    console.log(`  ${relative(Root, path).padEnd(40)} ${String(bytes.length).padStart(8)} ${String(packed).padStart(8)}`);
}
console.log(`  ${'total'.padEnd(40)} ${String(raw).padStart(8)} ${String(compressed).padStart(8)}`);

await browser.close();
server.close();
