// web/test/package.test.mjs: the kelvara npm package. Its interface under Node, as a bot or a
// page uses it: answers, refused positions, a search replaced or stopped; then the tarball
// that make web packs, installed into a fresh project, analysing under Node, annotating a PGN
// file as a command, and in a page that esbuild bundles there, in headless Chromium.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { build } from 'esbuild';
import { build as viteBuild } from 'vite';
import { LaunchChromium } from '../tools/chromium.mjs';
import { Serve } from '../tools/serve.mjs';
import { EngineVersion, ModuleFiles } from '../tools/pack.mjs';
import { PositionRefused, startEngine } from '../package/node.mjs';
import { EngineName, Module } from './engine-process.mjs';
import { ReadmePrograms } from './readme-programs.mjs';
import { AssertLegal, EndgameFen, ItalianFen, Root } from './page-helpers.mjs';

const Tarball = join(Root, `kelvara-${EngineVersion()}.tgz`);
const StartFen = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';
const FoolsMateFen = 'rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3';

describe('the interface under Node', { timeout: 60000 }, () => {
    let engine;
    before(async () => {
        engine = await startEngine({ module: Module });
    });
    after(() => engine?.quit());

    test('an analysis to a depth: each line as it comes, then the answer with the last one', async () => {
        const infos = [];
        const result = await engine.analyse(ItalianFen, { depth: 9 }, (info) => infos.push(info));
        assert.equal(engine.name, EngineName);
        assert.deepEqual(infos.map((info) => info.depth), [1, 2, 3, 4, 5, 6, 7, 8, 9]);
        const last = infos.at(-1);
        assert.deepEqual(Object.keys(last.score), ['cp']);
        assert.ok(last.nodes > 0 && last.nps >= 0 && last.time >= 0, JSON.stringify(last));
        assert.deepEqual({ depth: result.depth, score: result.score, pv: result.pv },
            { depth: 9, score: last.score, pv: last.pv });
        assert.equal(result.bestMove, last.pv[0]);
        assert.equal(result.ponder, last.pv[1]);
        AssertLegal(ItalianFen, result.pv);
    });

    // Refused positions: the promise rejects with the engine's reason, and the next analysis
    // searches its own position, not the refused one nor the one before.
    const refusals = [
        ['the side not to move in check', '4k3/8/8/8/8/8/4R3/4K3 w - - 0 1',
            /^position ignored: .*side not to move is in check/],
        ['no kings', '8/8/8/8/8/8/8/8 w - - 0 1', /^position ignored: /],
        ['an illegal move', { fen: 'startpos', moves: ['e2e4', 'e7e4'] }, /^illegal move e7e4/],
    ];
    for (const [name, position, reason] of refusals) {
        test(`a refused position rejects: ${name}`, async () => {
            await engine.analyse('startpos', { depth: 3 });
            const refused = engine.analyse(position, { infinite: true },
                () => assert.fail('a line of a refused search'));
            await assert.rejects(refused,
                (error) => error instanceof PositionRefused && reason.test(error.message));
            const next = await engine.analyse(ItalianFen, { depth: 4 });
            AssertLegal(ItalianFen, next.pv);
        });
    }

    test('setPosition resolves once the engine took the position, and rejects with its reason', async () => {
        await engine.setPosition({ fen: ItalianFen, moves: ['f8c5'] });
        const refused = await engine.setPosition('4k3/8/8/8/8/8/4R3/4K3 w - - 0 1').catch((error) => error);
        assert.ok(refused instanceof PositionRefused);
        assert.match(refused.reason, /^position ignored: .*side not to move is in check/);
        assert.equal(refused.message, refused.reason);
        // A running analysis is stopped first and answers for its own position.
        const running = engine.analyse('startpos', { infinite: true });
        await engine.setPosition(EndgameFen);
        AssertLegal(StartFen, [(await running).bestMove]);
        assert.equal(engine.searching, false);
    });

    // Each line is the best of the moves the lines before it left, so the moves differ and
    // their scores come out in order; one line is the plain search, with its line.
    test('several lines: distinct legal moves, best first, the answer the first of them', async () => {
        const ranked = await engine.analyse(ItalianFen, { depth: 8, lines: 3 });
        assert.equal(ranked.lines.length, 3);
        assert.equal(new Set(ranked.lines.map((line) => line.move)).size, 3);
        for (const line of ranked.lines) {
            assert.equal(line.move, line.pv[0]);
            assert.equal(line.depth, 8);
            AssertLegal(ItalianFen, line.pv);
        }
        const values = ranked.lines.map((line) => line.score.cp);
        assert.deepEqual(values, [...values].sort((a, b) => b - a));
        assert.deepEqual([ranked.bestMove, ranked.score], [ranked.lines[0].move, ranked.lines[0].score]);

        const single = await engine.analyse(ItalianFen, { depth: 8 });
        assert.deepEqual(single.lines, [{ move: single.bestMove, score: single.score, depth: 8,
            pv: single.pv, nodes: single.nodes }]);
        // Among searchmoves, and no more lines than the position has moves.
        const two = await engine.analyse('7k/8/8/8/8/8/8/K7 w - - 0 1', { depth: 4, lines: 5 });
        assert.deepEqual(two.lines.map((line) => line.move).sort(), ['a1a2', 'a1b1', 'a1b2']);
        const among = await engine.analyse(ItalianFen, { depth: 5, lines: 3, searchmoves: ['g8f6', 'f8c5'] });
        assert.deepEqual(among.lines.map((line) => line.move).sort(), ['f8c5', 'g8f6']);
        await assert.rejects(engine.analyse(ItalianFen, { lines: 2 }), TypeError);
    });

    // What the declarations promise of a line: depth and score always, the variation as an
    // array of moves of the position, the other numbers where present.
    function AssertInfo(fen, info) {
        const where = JSON.stringify(info);
        assert.ok(Number.isInteger(info.depth) && info.depth >= 0, where);
        const kinds = Object.keys(info.score).filter((key) => key !== 'bound');
        assert.ok(kinds.length === 1 && ['cp', 'mate'].includes(kinds[0]), where);
        assert.ok(Number.isInteger(info.score[kinds[0]]), where);
        assert.ok(Array.isArray(info.pv), where);
        AssertLegal(fen, info.pv);
        for (const name of ['seldepth', 'multipv', 'nodes', 'nps', 'time', 'hashfull']) {
            assert.ok(info[name] === undefined || Number.isInteger(info[name]), where);
        }
    }

    test('every line of a search parses into what the declarations promise', async () => {
        const searches = [
            [FoolsMateFen, { depth: 5 }],  // mated
            ['7k/5Q2/6K1/8/8/8/8/8 b - - 0 1', { depth: 5 }],  // stalemate
            [ItalianFen, { depth: 7, lines: 2 }],
            ['startpos', { movetime: 300 }],
        ];
        for (const [fen, limits] of searches) {
            const infos = [];
            const result = await engine.analyse(fen, limits, (info) => infos.push(info));
            assert.ok(infos.length > 0, fen);
            for (const info of infos) AssertInfo(fen === 'startpos' ? StartFen : fen, info);
            assert.deepEqual(result.pv, result.bestMove ? result.lines[0].pv : []);
        }
    });

    test('a callback that throws is reported on the console, and the engine goes on', async (t) => {
        const reported = t.mock.method(console, 'error', () => {});
        const off = engine.onLine(() => { throw new Error('from onLine'); });
        const result = await engine.analyse(ItalianFen, { depth: 4 }, () => { throw new Error('from onInfo'); });
        off();
        assert.equal(result.depth, 4);
        const errors = reported.mock.calls.map((call) => call.arguments.at(-1).message);
        assert.ok(errors.includes('from onInfo') && errors.includes('from onLine'), errors.join());
        AssertLegal(ItalianFen, (await engine.analyse(ItalianFen, { depth: 3 })).pv);
    });

    test('an analysis is an async iterable of its lines, and its answer totals the whole search', async () => {
        const seen = [];
        const analysis = engine.analyse('startpos', { depth: 6 }, (info) => seen.push(info));
        const iterated = [];
        for await (const info of analysis) iterated.push(info);
        assert.deepEqual(iterated, seen);
        assert.deepEqual(iterated.map((info) => info.depth), [1, 2, 3, 4, 5, 6]);
        assert.equal((await analysis).depth, 6);

        const refused = engine.analyse('8/8/8/8/8/8/8/8 w - - 0 1', { depth: 3 });
        await assert.rejects(async () => { for await (const info of refused) assert.fail(JSON.stringify(info)); },
            PositionRefused);

        // A search ended by its clock is longer than its last finished iteration.
        const timed = await engine.analyse('startpos', { movetime: 500 });
        assert.ok(timed.time >= 450, `time ${timed.time}`);
        const ranked = await engine.analyse(ItalianFen, { depth: 6, lines: 3 });
        assert.equal(ranked.nodes, ranked.lines.reduce((sum, line) => sum + line.nodes, 0));
    });

    test('a signal aborts an analysis at once, and a start', async () => {
        const controller = new AbortController();
        const analysis = engine.analyse('startpos', { signal: controller.signal });
        await new Promise((resolve) => setTimeout(resolve, 100));
        controller.abort();
        await assert.rejects(analysis, { name: 'AbortError' });
        await engine.stop();
        assert.equal(engine.searching, false);
        const reason = new Error('not now');
        await assert.rejects(engine.analyse('startpos', { depth: 20, signal: AbortSignal.abort(reason) }), reason);
        assert.equal(engine.searching, false);
        AssertLegal(ItalianFen, (await engine.analyse(ItalianFen, { depth: 3 })).pv);
        await assert.rejects(startEngine({ module: Module, signal: AbortSignal.abort() }), { name: 'AbortError' });
        const starting = new AbortController();
        const start = startEngine({ module: Module, signal: starting.signal });
        starting.abort();
        await assert.rejects(start, { name: 'AbortError' });
    });

    test('searchmoves: the answer is among them, and one that is not legal rejects', async () => {
        const among = await engine.analyse(ItalianFen, { depth: 6, searchmoves: ['a7a6', 'h7h6'] });
        assert.ok(['a7a6', 'h7h6'].includes(among.bestMove), among.bestMove);
        await assert.rejects(engine.analyse(ItalianFen, { depth: 6, searchmoves: ['a7a6', 'e2e4'] }),
            (error) => error instanceof RangeError && /e2e4/.test(error.message));
        assert.equal(engine.searching, false);
    });

    test('a move that is no move text rejects without reaching the engine', async () => {
        const injected = { fen: 'startpos', moves: ['e2e4\ngo infinite'] };
        await assert.rejects(engine.analyse(injected), PositionRefused);
        await assert.rejects(engine.analyse('startpos', { depth: 'deep' }), TypeError);
        assert.equal(engine.searching, false);
    });

    test('a new analysis replaces a running one, which answers for its own position', async () => {
        let lateLines = 0;
        let replaced = false;
        const first = engine.analyse(ItalianFen, {}, () => { if (replaced) ++lateLines; });
        await new Promise((resolve) => setTimeout(resolve, 100));
        replaced = true;
        const second = engine.analyse('8/5k2/8/3P4/8/8/5K2/8 w - - 0 1', { depth: 12 });
        AssertLegal(ItalianFen, [(await first).bestMove]);
        assert.equal(lateLines, 0);
        const answer = await second;
        assert.equal(answer.depth, 12);
        AssertLegal('8/5k2/8/3P4/8/8/5K2/8 w - - 0 1', answer.pv);
    });

    test('an infinite analysis runs until stop, which its promise answers', async () => {
        let depth = 0;
        const analysis = engine.analyse({ fen: 'startpos', moves: ['e2e4'] }, { infinite: true },
            (info) => { depth = info.depth; });
        await new Promise((resolve) => setTimeout(resolve, 300));
        assert.equal(engine.searching, true);
        await engine.stop();
        assert.equal(engine.searching, false);
        const result = await analysis;
        assert.ok(result.depth >= depth && depth > 0);
        AssertLegal('rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1', [result.bestMove]);
    });

    test('a clock to play from, a FEN with doubled spaces, and a position with no move', async () => {
        // Two spaces before the side to move leave it Black.
        const played = await engine.analyse(ItalianFen.replace(' b ', '  b '),
            { wtime: 1000, btime: 1000, winc: 100, binc: 100 });
        AssertLegal(ItalianFen, [played.bestMove]);
        const mated = await engine.analyse(FoolsMateFen, { depth: 5 });
        assert.equal(mated.bestMove, null);
        assert.deepEqual(mated.pv, []);
    });

    test('a module that cannot run rejects the start, and says why', async () => {
        await assert.rejects(startEngine({ module: join(tmpdir(), 'no-such-kelvara.js') }),
            /^Error: the engine ended with status 1: .*Cannot find module/s);
    });

    test('raw lines both ways, and a raw search that no analysis takes', async () => {
        const lines = [];
        const off = engine.onLine((line) => lines.push(line));
        engine.send('go depth 3');
        const answer = await engine.analyse('startpos', { depth: 2 });
        off();
        engine.send('isready');
        assert.equal(answer.depth, 2);
        assert.equal(lines.filter((line) => line.startsWith('bestmove')).length, 2);
        assert.ok(!lines.includes('readyok'), 'a line after the unsubscription');
    });
});

describe('the tarball in a fresh project', { timeout: 120000 }, () => {
    let project;
    before(() => {
        project = mkdtempSync(join(tmpdir(), 'kelvara-project-'));
        const manifest = { name: 'try-kelvara', private: true, type: 'module' };
        writeFileSync(join(project, 'package.json'), JSON.stringify(manifest));
        const installed = spawnSync('npm', ['install', '--offline', '--no-audit', '--no-fund', Tarball],
            { cwd: project, encoding: 'utf8' });
        assert.equal(installed.status, 0, installed.stderr);
    });
    after(() => rmSync(project, { recursive: true, force: true }));

    test('it holds the module and its declarations', () => {
        for (const file of [...ModuleFiles, 'index.d.mts', 'README.md', 'package.json']) {
            assert.ok(existsSync(join(project, 'node_modules/kelvara', file)), file);
        }
    });

    test('a script under Node imports it and analyses', () => {
        writeFileSync(join(project, 'bot.mjs'), `
            import { startEngine } from 'kelvara';
            const engine = await startEngine();
            const result = await engine.analyse({ fen: 'startpos', moves: ['e2e4', 'e7e5'] }, { depth: 8 });
            await engine.quit();
            console.log(JSON.stringify({ name: engine.name, ...result }));`);
        const run = spawnSync(process.execPath, ['bot.mjs'],
            { cwd: project, encoding: 'utf8', timeout: 60000 });
        assert.equal(run.status, 0, run.stderr);
        const result = JSON.parse(run.stdout);
        assert.equal(result.name, EngineName);
        assert.equal(result.depth, 8);
        AssertLegal('rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2', result.pv);
    });

    test('its files have the modes they are to have: only the command is executable', () => {
        const listing = spawnSync('tar', ['-tvzf', Tarball], { encoding: 'utf8' });
        assert.equal(listing.status, 0, listing.stderr);
        for (const row of listing.stdout.trim().split('\n')) {
            const [mode, , , , , file] = row.split(/\s+/);
            assert.equal(mode, file === 'package/cli.mjs' ? '-rwxr-xr-x' : '-rw-r--r--', file);
        }
    });

    // Each example of the README that is a whole program, as written, from a .js file of an ES
    // module project; the first also on a position without a move, whose line has no variation.
    test('the README examples run as written', () => {
        const readme = readFileSync(join(project, 'node_modules/kelvara/README.md'), 'utf8');
        const programs = ReadmePrograms(readme);
        assert.ok(programs.length >= 4, `${programs.length} programs`);
        programs.push(programs[0].replace("'startpos'", `'${FoolsMateFen}'`));
        for (const [index, program] of programs.entries()) {
            writeFileSync(join(project, `example-${index}.js`), program);
            const run = spawnSync(process.execPath, [`example-${index}.js`],
                { cwd: project, encoding: 'utf8', timeout: 60000 });
            assert.equal(run.status, 0, `${program}\n${run.stderr}`);
            assert.ok(run.stdout.length > 0, program);
        }
    });

    test('npx kelvara speaks UCI on standard input, and npx kelvara bench prints the signature', () => {
        const uci = spawnSync('npx', ['--offline', 'kelvara'], { cwd: project, encoding: 'utf8', timeout: 60000,
            input: 'uci\nisready\nposition startpos\ngo depth 5\nquit\n' });
        assert.equal(uci.status, 0, uci.stderr);
        const lines = uci.stdout.trim().split('\n');
        for (const expected of [`id name ${EngineName}`, 'uciok', 'readyok']) {
            assert.ok(lines.includes(expected), expected);
        }
        assert.match(lines.find((line) => line.startsWith('info depth 5 ')), / pv /);
        assert.match(lines.at(-1), /^bestmove [a-h][1-8][a-h][1-8]/);
        const bench = spawnSync('npx', ['--offline', 'kelvara', 'bench'],
            { cwd: project, encoding: 'utf8', timeout: 120000 });
        assert.equal(bench.status, 0, bench.stderr);
        assert.match(bench.stdout.trim().split('\n').at(-1), /^4426544 nodes \d+ nps$/);
    });

    test('npx kelvara annotate reviews a PGN file', () => {
        copyFileSync(new URL('data/annotate.pgn', import.meta.url), join(project, 'games.pgn'));
        const run = spawnSync('npx', ['--offline', 'kelvara', 'annotate', 'games.pgn', '--nodes', '2000', '-o', 'annotated.pgn'],
            { cwd: project, encoding: 'utf8', timeout: 60000 });
        assert.equal(run.status, 0, run.stderr);
        assert.match(run.stderr, /game 2 \(line 12\) skipped/);
        assert.equal(readFileSync(join(project, 'annotated.pgn'), 'utf8').match(/\[Event /g).length, 3);
    });

    // The page of a project: it starts the engine from the module its query names (by default
    // where the package finds it) and shows the answer of an analysis, or why the start failed.
    function WritePage() {
        writeFileSync(join(project, 'main.js'), `
            import { startEngine } from 'kelvara';
            const module = new URLSearchParams(location.search).get('module') ?? undefined;
            startEngine({ module }).then(async (engine) => {
                const result = await engine.analyse('${ItalianFen}', { depth: 8 });
                document.body.dataset.result = JSON.stringify({ name: engine.name, ...result });
            }, (error) => {
                document.body.dataset.result = JSON.stringify({ error: error.message });
            });`);
        writeFileSync(join(project, 'index.html'), '<!doctype html><title>bot</title>' +
            '<link rel="icon" href="data:,"><script type="module" src="main.js"></script>');
    }

    // What the page shows in Chromium for each query that queries(port) gives, with the
    // errors and warnings of its console.
    async function Visit(t, site, queries) {
        const server = await Serve(site, 0);
        const browser = await LaunchChromium();
        t.after(async () => {
            await browser.close();
            server.close();
        });
        const visits = [];
        for (const query of queries(server.address().port)) {
            const page = await browser.newPage();
            const problems = [];
            page.on('pageerror', (error) => problems.push(error.message));
            page.on('console', (message) => {
                if (['error', 'warning'].includes(message.type())) problems.push(message.text());
            });
            await page.goto(`http://127.0.0.1:${server.address().port}/${query}`);
            const text = await page.waitForFunction(() => document.body.dataset.result, null, { timeout: 20000 });
            visits.push({ ...JSON.parse(await text.jsonValue()), problems });
        }
        return visits;
    }

    function AssertAnalysed(visit) {
        assert.equal(visit.name, EngineName, visit.error);
        assert.equal(visit.depth, 8);
        AssertLegal(ItalianFen, visit.pv);
        assert.deepEqual(visit.problems, []);
    }

    test('a page bundled by esbuild analyses in Chromium; a start that cannot work rejects at once', async (t) => {
        WritePage();
        const site = join(project, 'site');
        await build({ entryPoints: [join(project, 'main.js')], bundle: true, format: 'esm', outdir: site,
            logLevel: 'warning' });
        for (const file of ModuleFiles) {
            copyFileSync(join(project, 'node_modules/kelvara', file), join(site, file));
        }
        mkdirSync(join(site, 'no-wasm'));
        copyFileSync(join(site, 'kelvara.js'), join(site, 'no-wasm/kelvara.js'));
        copyFileSync(join(project, 'index.html'), join(site, 'index.html'));
        // Beside the bundle; the module without its kelvara.wasm; a module on another origin.
        const [beside, noWasm, elsewhere] = await Visit(t, site, (port) =>
            ['', '?module=/no-wasm/kelvara.js', `?module=http://localhost:${port}/kelvara.js`]);
        AssertAnalysed(beside);
        assert.match(noWasm.error, /no-wasm\/kelvara\.wasm answered 404/);
        assert.match(elsewhere.error, /is not on the page's origin \(http:\/\/127\.0\.0\.1:/);
    });

    // Vite makes a worker of its own of kelvara.js, without kelvara.wasm; from its public
    // folder, as the README says, the two files are copied as they are.
    test('a page built by Vite says that kelvara.wasm is missing, and analyses from the public folder', async (t) => {
        WritePage();
        const ViteBuild = (outDir) => viteBuild({ root: project, configFile: false, logLevel: 'warn',
            build: { outDir } });
        await ViteBuild('vite-bundled');
        mkdirSync(join(project, 'public'));
        for (const file of ModuleFiles) {
            copyFileSync(join(project, 'node_modules/kelvara', file), join(project, 'public', file));
        }
        await ViteBuild('vite-public');
        const [bundled] = await Visit(t, join(project, 'vite-bundled'), () => ['']);
        assert.match(bundled.error, /\/assets\/kelvara\.wasm answered 404/);
        const [fromPublic] = await Visit(t, join(project, 'vite-public'), () => ['?module=/kelvara.js']);
        AssertAnalysed(fromPublic);
    });
});
