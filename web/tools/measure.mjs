// web/tools/measure.mjs: the WebAssembly build's figures, in one run: the bench speed of its modules
// under Node and in headless Chromium, cold (a new worker sent bench at once) and the page's way
// (a worker warmed by a few searches first, then sent bench by message), against native engines
// and against an older build, in alternating rounds; the time from navigation to the page's
// ready engine with each of its two modules; the time from a click on Stop to the page's
// answer; and the size of what the page downloads.
//
// Usage: node web/tools/measure.mjs [--rounds N] [--loads N] [--stops N] [--before FOLDER]
//     [NATIVE_ENGINE ...]
// after `make web`; each native engine is a path to a binary (build/release/kelvara, say), and
// FOLDER an older build/web, whose kelvara.js is measured beside this build's. A count of 0
// leaves its part out.
import { spawnSync } from 'node:child_process';
import { readFileSync, readdirSync, statSync } from 'node:fs';
import { dirname, join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import { LaunchChromium } from './chromium.mjs';
import { Serve } from './serve.mjs';

const Root = join(dirname(fileURLToPath(import.meta.url)), '../../build/web');
const options = { rounds: 7, loads: 9, stops: 20, before: '' };
const natives = [];
for (let i = 2; i < process.argv.length; ++i) {
    const word = process.argv[i];
    if (word.startsWith('--')) options[word.slice(2)] = process.argv[++i];
    else natives.push(word);
}
// The searches that warm a worker before its bench, as the page's analyses do.
const WarmUp = ['position startpos', 'go depth 12', 'position startpos moves e2e4 e7e5 g1f3', 'go depth 12',
    'position fen r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R1BQKB1R w KQ - 0 8', 'go depth 12'];
// The init script that hides JavaScript Promise Integration from the page, which then starts
// the Asyncify build.
const HideSuspending = () => delete WebAssembly.Suspending;

const Median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const Nps = (text) => Number(text.match(/^\d+ nodes (\d+) nps$/m)[1]);

const browser = await LaunchChromium();
const servers = [];
// A page of the build in the folder, on a server of its own, and its address.
async function OpenFolder(folder, path = 'manifest.webmanifest') {
    const server = await Serve(folder, 0);
    servers.push(server);
    const address = `http://127.0.0.1:${server.address().port}/`;
    const page = await browser.newPage({ viewport: { width: 1100, height: 820 } });
    await page.goto(address + path);
    return { page, address };
}

// The bench in a new worker of the module, after the warm-up searches where given.
function WorkerBench(page, module, warmUp = []) {
    return page.evaluate(({ module, warmUp }) => new Promise((resolve) => {
        const worker = new Worker(module);
        const searches = [...warmUp];
        const Next = () => {
            while (searches.length > 0) {
                const line = searches.shift();
                worker.postMessage(line);
                if (line.startsWith('go ')) return;
            }
            worker.postMessage('bench');
        };
        worker.onmessage = (event) => {
            if (event.data.startsWith('bestmove ')) Next();
            if (/^\d+ nodes \d+ nps$/.test(event.data)) {
                worker.terminate();
                resolve(event.data);
            }
        };
        Next();
    }), { module, warmUp });
}

const NodeBench = (module) => () =>
    spawnSync(process.execPath, [module, 'bench'], { encoding: 'utf8' }).stdout;

async function MeasureBench() {
    const folders = [{ name: 'this build', root: Root }];
    if (options.before) folders.push({ name: relative(process.cwd(), options.before), root: options.before });
    const runs = natives.map((path) => ({ name: relative(process.cwd(), path), bench: () =>
        spawnSync(path, ['bench'], { encoding: 'utf8' }).stdout }));
    for (const folder of folders) {
        const { page } = await OpenFolder(folder.root);
        const modules = folder.root === Root ? ['kelvara.js', 'kelvara-asyncify.js'] : ['kelvara.js'];
        runs.push({ name: `node, ${folder.name}'s kelvara.js`, folder, way: 'node',
            bench: NodeBench(join(folder.root, 'kelvara.js')) });
        for (const module of modules) {
            runs.push({ name: `Chromium warm, ${folder.name}'s ${module}`, folder, way: 'warm',
                bench: () => WorkerBench(page, module, WarmUp) });
            runs.push({ name: `Chromium cold, ${folder.name}'s ${module}`, folder, way: 'cold',
                bench: () => WorkerBench(page, module) });
        }
    }
    for (const run of runs) run.nps = [];
    for (let round = 0; round < Number(options.rounds); ++round) {
        for (const run of runs) run.nps.push(Nps(await run.bench()));
    }
    console.log(`bench nodes per second, median of ${options.rounds} alternating rounds, ` +
        'ratio to the first engine and to the older build run the same way:');
    const reference = Median(runs[0].nps);
    for (const run of runs) {
        const median = Median(run.nps);
        const older = runs.find((other) => other.folder === folders[1] && other.way === run.way);
        console.log(`  ${run.name.padEnd(48)} ${String(median).padStart(9)}  ` +
            `(${Math.min(...run.nps)}..${Math.max(...run.nps)})  ${(median / reference).toFixed(3)}` +
            (older ? `  ${(median / Median(older.nps)).toFixed(3)}` : ''));
    }
}

// From navigation to the page's ready engine, each load in a new browser context, which has
// nothing cached: the time of the body's data-engine=ready, as the page's clock has it.
async function ReadyTime(address, init) {
    const context = await browser.newContext();
    if (init) await context.addInitScript(init);
    await context.addInitScript(() => {
        new MutationObserver((_, observer) => {
            if (document.body?.dataset.engine !== 'ready') return;
            window.readyAt = performance.now();
            observer.disconnect();
        }).observe(document, { attributes: true, subtree: true, attributeFilter: ['data-engine'] });
    });
    const page = await context.newPage();
    await page.goto(address);
    await page.waitForSelector('body[data-engine=ready]');
    const time = await page.evaluate(() => window.readyAt);
    await context.close();
    return time;
}
async function MeasureReady() {
    const { address } = await OpenFolder(Root);
    const loads = [{ name: 'kelvara.js', address }, { name: 'kelvara-asyncify.js', address, init: HideSuspending }];
    if (options.before) {
        loads.push({ name: `${relative(process.cwd(), options.before)}'s kelvara.js`,
            address: (await OpenFolder(options.before)).address });
    }
    for (const load of loads) load.times = [];
    for (let i = 0; i < Number(options.loads); ++i) {
        for (const load of loads) load.times.push(await ReadyTime(load.address, load.init));
    }
    console.log(`ready after navigation, median of ${options.loads} cold loads:`);
    for (const load of loads) {
        console.log(`  ${load.name.padEnd(48)} ${Median(load.times).toFixed(1)} ms ` +
            `(${Math.min(...load.times).toFixed(1)}..${Math.max(...load.times).toFixed(1)})`);
    }
}

// Stop to bestmove: an analysis of a middlegame, stopped once it has run a while.
async function MeasureStops() {
    const { page } = await OpenFolder(Root, '');
    await page.waitForSelector('body[data-engine=ready]');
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
}

// What the page downloads in a browser with JavaScript Promise Integration, each file as a
// server would send it compressed: all but the package and the other module.
function MeasureDownload() {
    const files = [];
    const Walk = (folder) => {
        for (const name of readdirSync(folder)) {
            const path = join(folder, name);
            if (statSync(path).isDirectory()) Walk(path);
            else if (!/\.tgz$|\/kelvara-asyncify\./.test(path)) files.push(path);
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
}

if (Number(options.rounds) > 0) await MeasureBench();
if (Number(options.loads) > 0) await MeasureReady();
if (Number(options.stops) > 0) await MeasureStops();
MeasureDownload();
await browser.close();
for (const server of servers) server.close();
