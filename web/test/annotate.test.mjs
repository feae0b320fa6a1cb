// web/test/annotate.test.mjs: the annotate command on a small file: every game reviewed as the
// review runner reviews it, variations, comments and clocks kept, a game with an illegal move
// left out with its number and line, the same output for any number of jobs, shards that
// together give the whole, and the command line's mistakes refused.
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { after, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { startEngine } from 'kelvara';
import { GamePositions, ReviewPositions } from 'kelvara/review';
import { Run } from '../package/annotate.mjs';
import { Module } from './engine-process.mjs';

const Games = join(dirname(fileURLToPath(import.meta.url)), 'data/annotate.pgn');
const Nodes = ['--nodes', '5000'];

// Runs the command with its output caught: resolves to { status, out, err }.
async function Annotate(args) {
    const caught = { out: '', err: '' };
    const stream = (name) => ({ isTTY: false, write(text) { caught[name] += text; return true; } });
    const status = await Run(args, { stdout: stream('out'), stderr: stream('err'), module: Module });
    return { status, ...caught };
}

// The text of each game of a PGN file, and the text with its lines joined.
const Split = (text) => text.trim().split(/\n\n(?=\[Event )/);
const Flat = (text) => text.replace(/\s+/g, ' ');

describe('annotate', { timeout: 120000 }, () => {
    const folder = mkdtempSync(join(tmpdir(), 'kelvara-annotate-'));
    after(() => rmSync(folder, { recursive: true, force: true }));
    let whole;

    test('every game annotated in order, its tree kept, a bad game left out with its number and line', async () => {
        const output = join(folder, 'annotated.pgn');
        const run = await Annotate(['-j', '1', ...Nodes, Games, '-o', output]);
        assert.equal(run.status, 0, run.err);
        assert.equal(run.out, '');
        whole = readFileSync(output, 'utf8');
        const games = Split(whole).map(Flat);
        assert.deepEqual(games.map((game) => game.match(/\[Round "(\d)"\]/)[1]), ['1', '3', '4']);
        assert.match(run.err, /^kelvara annotate: game 2 \(line 12\) skipped: 2\. Ke3 is not a legal move$/m);
        // The side line, the comment before the moves and the clock stay; the blunder's own
        // judgement ($6) gives way to the review's, with the engine's choice.
        assert.match(games[0], /\] \{ A short one\. \} 1\. e4 \{ \[%eval -?\d\.\d\d\] \}/m);
        assert.match(games[0], /\( 2\. Nf3 Nc6 \{ the usual \} 3\. Bb5 \)/);
        assert.match(games[0], /Nf6 \$4 \{ Blunder\. (g6|Qe7|Qf6) was best\. \[%eval #1\] \} \{ \[%clk 0:01:00\] hoping \} 4\. Qxf7# 1-0/);
        // Every move of the main line but the mate has its evaluation, castling included, and
        // the lines are of PGN's export width.
        assert.ok(whole.split('\n').every((line) => line.length <= 80));
        assert.match(games[1], /\] 8\.\.\. O-O \{ \[%eval -?\d\.\d\d\] \} 9\. O-O-O \{ \[%eval/m);
        assert.equal(games[2].match(/\[%eval /g).length, 11);
        // The summary: a line a game, and each player over their games.
        assert.match(run.err, /^ {2}1\. Ann - Bo 1-0: Ann accuracy \d+\.\d, 0 \?!, 0 \?, 0 \?\?, \d+ cp lost a move; Bo accuracy \d+\.\d, 0 \?!, 0 \?, 1 \?\?/m);
        assert.match(run.err, /^ {2}Ann: 3 games, accuracy \d+\.\d/m);
    });

    test("a game's evaluations are those of the review runner at the same nodes", async (t) => {
        const engine = await startEngine({ module: Module });
        t.after(() => engine.quit());
        const moves = ['d2d4', 'd7d5', 'c2c4', 'd5c4', 'e2e3', 'b7b5', 'a2a4', 'c7c6', 'a4b5', 'c6b5', 'd1f3'];
        const review = await ReviewPositions(engine, GamePositions('startpos', moves), { nodes: 5000 });
        const written = [...Split(whole)[2].matchAll(/\[%eval (-?[\d.]+)\]/g)].map((match) => Math.round(100 * match[1]));
        assert.deepEqual(written, review.evaluations.slice(1).map((evaluation) => evaluation.cp));
    });

    test('the same output for any number of jobs, and shards that interleave to the whole', async () => {
        const jobs = await Annotate(['--jobs', '3', ...Nodes, Games]);
        assert.equal(jobs.out, whole);
        const first = Split((await Annotate(['--shard', '1/2', '-j', '2', ...Nodes, Games])).out);
        const second = await Annotate(['--shard', '2/2', ...Nodes, Games]);
        assert.match(second.err, /game 2 \(line 12\) skipped/);
        // The first shard has games 1 and 3, the second game 4 (game 2 is left out).
        assert.deepEqual([first[0], first[1], ...Split(second.out)], Split(whole));
    });

    test('mistakes on the command line are refused with the usage', async () => {
        const cases = [
            [[], /one PGN file is needed/],
            [['--nodes', '0', Games], /--nodes 0: a whole number from 1/],
            [['--nodes', '1000', '--depth', '3', Games], /one of --nodes, --depth and --movetime at most/],
            [['--shard', '3/2', Games], /--shard 3\/2: I\/N with I from 1 to N/],
            [['--colour', 'white', Games], /Unknown option '--colour'/],
        ];
        for (const [args, reason] of cases) {
            const run = await Annotate(args);
            assert.equal(run.status, 2, args.join(' '));
            assert.match(run.err, reason);
            assert.match(run.err, /usage: kelvara annotate/);
        }
        for (const args of [[join(folder, 'none.pgn')], [Games, '-o', join(folder, 'none/annotated.pgn')]]) {
            const missing = await Annotate(args);
            assert.equal(missing.status, 1);
            assert.match(missing.err, /^kelvara annotate: ENOENT/);
        }
    });
});
