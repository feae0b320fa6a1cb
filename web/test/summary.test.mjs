// web/test/summary.test.mjs: accuracy falls with what a move lost, a side's is the mean of its
// moves; the counts per class; the key moments are the costliest moves, in the game's order.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { ClassifyGame } from '../src/classify.js';
import { KeyMomentCount, MoveAccuracy, ReviewSummary } from '../src/summary.js';

test('a move\'s accuracy: 100 for nothing lost, falling with the loss, never below 0', () => {
    assert.ok(Math.abs(MoveAccuracy(0) - 100) < 0.001);
    let last = 100;
    for (const loss of [1, 5, 10, 20, 30, 50, 80]) {
        assert.ok(MoveAccuracy(loss) < last, `${loss}`);
        last = MoveAccuracy(loss);
    }
    assert.equal(MoveAccuracy(100), 0);
});

test('the summary of a game: accuracy and counts per side, the costliest moves as key moments', () => {
    // Black blunders at its first move and errs at its third; White blunders once in between.
    const evaluations = [0, 0, 600, 100, 100, 100, 400, 420, 420, 430].map((cp) => ({ cp }));
    const classes = ClassifyGame(evaluations, 'w');
    const { sides, keyMoments } = ReviewSummary(classes);
    assert.deepEqual({ ...sides.w, accuracy: 0, averageCpLoss: 0 }, { accuracy: 0, averageCpLoss: 0, blunder: 1, mistake: 0, inaccuracy: 0 });
    assert.deepEqual({ ...sides.b, accuracy: 0, averageCpLoss: 0 }, { accuracy: 0, averageCpLoss: 0, blunder: 1, mistake: 1, inaccuracy: 0 });
    assert.ok(sides.b.accuracy < sides.w.accuracy && sides.w.accuracy < 90, `${sides.w.accuracy} ${sides.b.accuracy}`);
    assert.deepEqual(keyMoments.map(({ index, side, mark }) => [index, side, mark]), [[2, 'b', '??'], [3, 'w', '??'], [6, 'b', '?']]);
    // Only the costliest, in the game's order.
    const swings = Array.from({ length: 14 }, (_, i) => ({ cp: i % 2 ? -200 * i : 0 }));
    const many = ReviewSummary(ClassifyGame(swings, 'w')).keyMoments;
    assert.equal(many.length, KeyMomentCount);
    assert.deepEqual(many.map((moment) => moment.index), [...many.map((moment) => moment.index)].sort((a, b) => a - b));
    // A side that made no move classed has no accuracy.
    assert.equal(ReviewSummary(ClassifyGame([{ cp: 0 }, null], 'w')).sides.b.accuracy, null);
});
