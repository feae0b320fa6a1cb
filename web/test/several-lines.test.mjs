// web/test/several-lines.test.mjs: an analysis of several lines under Node with the engine:
// each depth's lines come in full and best first until it is stopped, and a position with
// fewer moves gives the lines it has.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { startEngine } from 'kelvara';
import { Module } from './engine-process.mjs';
import { DeepeningLines } from '../src/several-lines.js';

const ScoreValue = (score) => (score.mate !== undefined ? Math.sign(score.mate) * (100000 - Math.abs(score.mate)) : score.cp);

test('three lines a depth at a time, best first, until stopped; a king with two moves gives two', async (t) => {
    const engine = await startEngine({ module: Module });
    t.after(() => engine.quit());
    const depths = [];
    const answer = await DeepeningLines(engine, 'r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3', 3,
        (lines, depth) => {
            depths.push(depth);
            assert.equal(lines.length, 3);
            assert.equal(new Set(lines.map((line) => line.move)).size, 3);
            for (let i = 1; i < 3; ++i) assert.ok(ScoreValue(lines[i - 1].score) >= ScoreValue(lines[i].score), `depth ${depth}`);
            for (const line of lines) assert.equal(line.pv[0], line.move);
        },
        () => depths.length >= 6);
    assert.deepEqual(depths, [1, 2, 3, 4, 5, 6]);
    assert.equal(answer.bestMove, answer.lines[0].move);
    // The king in the corner has two squares.
    const few = [];
    await DeepeningLines(engine, '7k/8/5K2/8/8/8/8/1R6 b - - 0 1', 3, (lines) => few.push(lines.length), () => few.length >= 2);
    assert.deepEqual(few, [2, 2]);
});
