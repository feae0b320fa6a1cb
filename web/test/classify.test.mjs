// web/test/classify.test.mjs: the expected-score curve, the classes of a move by what it lost,
// and the summary per side.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { CappedCp, ClassifyGame, ClassifyMove, WhiteView, WinPercent } from '../src/classify.js';

const Near = (actual, expected, what) => assert.ok(Math.abs(actual - expected) < 0.01, `${what}: ${actual}`);

test('the curve: level at 50, a pawn worth 9 points, symmetric, mates and big scores at the cap', () => {
    Near(WinPercent({ cp: 0 }), 50, 'level');
    Near(WinPercent({ cp: 100 }), 59.10, 'a pawn up');
    Near(WinPercent({ cp: -300 }), 100 - WinPercent({ cp: 300 }), 'three pawns down');
    const cap = WinPercent({ cp: 1000 });
    Near(cap, 97.54, 'the cap');
    for (const evaluation of [{ cp: 5000 }, { mate: 3 }, { mate: 30 }, { winner: 'w' }]) {
        assert.equal(WinPercent(evaluation), cap, JSON.stringify(evaluation));
        assert.equal(CappedCp(evaluation), 1000, JSON.stringify(evaluation));
    }
    for (const evaluation of [{ cp: -5000 }, { mate: -1 }, { winner: 'b' }]) {
        assert.equal(CappedCp(evaluation), -1000, JSON.stringify(evaluation));
    }
});

test("the engine's score, from the side to move, turned to White's side", () => {
    assert.deepEqual(WhiteView({ cp: 35 }, 'w'), { cp: 35 });
    assert.deepEqual(WhiteView({ cp: 35 }, 'b'), { cp: -35 });
    assert.deepEqual(WhiteView({ mate: 2 }, 'b'), { mate: -2 });
    assert.deepEqual(WhiteView({ mate: -4 }, 'b'), { mate: 4 });
});

test('a move is classed by the points of expected score it lost, 10, 20 and 30 the bounds', () => {
    // From a level position, White's expected score falls to 60 at -110 cp, 70 at -230 and 80
    // at -376.5: the cases sit either side of each bound.
    const cases = [
        [-109, ''], [-111, 'inaccuracy'], [-229, 'inaccuracy'], [-231, 'mistake'],
        [-376, 'mistake'], [-377, 'blunder'], [-1000, 'blunder'],
    ];
    for (const [cp, kind] of cases) {
        assert.equal(ClassifyMove({ cp: 0 }, { cp }, 'w').kind, kind, `White to ${cp}`);
        // The same loss for Black is the same score the other way.
        assert.equal(ClassifyMove({ cp: 0 }, { cp: -cp }, 'b').kind, kind, `Black to ${-cp}`);
    }
    assert.deepEqual(ClassifyMove({ cp: 0 }, { cp: -400 }, 'w').mark, '??');
    assert.deepEqual(ClassifyMove({ cp: 0 }, { cp: -250 }, 'w').mark, '?');
    assert.deepEqual(ClassifyMove({ cp: 0 }, { cp: -150 }, 'w').mark, '?!');
    // A move that gains loses nothing.
    assert.deepEqual(ClassifyMove({ cp: 0 }, { cp: 200 }, 'w'), { loss: 0, cpLoss: 0, kind: '', mark: '' });
    // Deep in a won position a big drop costs little expected score: no class, but its
    // centipawns count up to the cap.
    const won = ClassifyMove({ mate: 5 }, { cp: 800 }, 'w');
    assert.equal(won.kind, '');
    assert.equal(won.cpLoss, 200);
    // Letting a mate against oneself in is a blunder.
    assert.equal(ClassifyMove({ cp: 20 }, { mate: -3 }, 'w').kind, 'blunder');
});

test('a game from a position with Black to move: the sides, a gap, and the summary', () => {
    const evaluations = [
        { cp: 0 },
        { cp: 300 },        // Black's move: 25 points lost, a mistake
        { cp: 280 },        // White's: 20 cp lost, 2 points
        null,               // not evaluated: the moves either side of it are unclassed
        { cp: 250 },
        { winner: 'w' },    // Black's move into mate: its expected score falls from 28 to 2, a mistake too
    ];
    const { moves, sides } = ClassifyGame(evaluations, 'b');
    assert.deepEqual(moves.map((move) => move && [move.side, move.kind]), [
        ['b', 'mistake'], ['w', ''], null, null, ['b', 'mistake'],
    ]);
    // The mate counts as the cap: 300 and 750 cp lost.
    assert.deepEqual(sides.b, { moves: 2, inaccuracy: 0, mistake: 2, blunder: 0, averageCpLoss: 525 });
    assert.deepEqual(sides.w, { moves: 1, inaccuracy: 0, mistake: 0, blunder: 0, averageCpLoss: 20 });
    // A game without moves has nothing to sum.
    assert.deepEqual(ClassifyGame([{ cp: 10 }], 'w').sides.w.averageCpLoss, 0);
});
