// web/test/classify.test.mjs: the expected-score curve, the classes of a move by what it lost,
// the engine's own choice never marked, the summary per side with its accuracy, and the key
// moments.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { CappedCp, ClassifyGame, ClassifyMove, MoveAccuracy, WhiteView, WinPercent } from 'kelvara/review';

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
    assert.deepEqual(ClassifyMove({ cp: 0 }, { cp: 200 }, 'w'), { loss: 0, cpLoss: 0, accuracy: 100, kind: '', mark: '' });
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
    const { accuracy: black, ...blackCounts } = sides.b;
    const { accuracy: white, ...whiteCounts } = sides.w;
    assert.deepEqual(blackCounts, { moves: 2, inaccuracy: 0, mistake: 2, blunder: 0, averageCpLoss: 525 });
    assert.deepEqual(whiteCounts, { moves: 1, inaccuracy: 0, mistake: 0, blunder: 0, averageCpLoss: 20 });
    // White's one move lost 2 points: its accuracy is that move's.
    Near(white, Math.round(10 * MoveAccuracy(moves[1].loss)) / 10, "White's accuracy");
    assert.ok(black < 40, `Black's accuracy after two mistakes: ${black}`);
    // A game without moves has nothing to sum.
    assert.deepEqual(ClassifyGame([{ cp: 10 }], 'w').sides.w, { moves: 0, inaccuracy: 0, mistake: 0, blunder: 0, averageCpLoss: 0, accuracy: 0 });
});

test("a move's accuracy: 100 for none lost, falling with the loss, never below 0", () => {
    const cases = [[0, 100], [5, 80.8], [10, 64.6], [30, 25.8], [60, 5.4], [100, 0]];
    for (const [loss, accuracy] of cases) Near(Math.round(10 * MoveAccuracy(loss)) / 10, accuracy, `loss ${loss}`);
});

test("the engine's own choice is never marked, whatever the evaluations either side of it", () => {
    // 2. Kd3 is the engine's choice in a position it scored level only by a repetition; after
    // it the score falls to -5.67.
    const evaluations = [{ cp: -600 }, { cp: -610 }, { cp: 0 }, { cp: -567 }];
    const moves = ['e2d3', 'e7d7', 'd3e2'];
    const marked = ClassifyGame(evaluations, 'w', { moves, bestMoves: ['g2g3', 'a8a3', 'd3e2', 'a8a3'] });
    assert.deepEqual(marked.moves[2], { side: 'w', loss: 0, cpLoss: 0, accuracy: 100, kind: '', mark: '' });
    // The same move where the engine chose another is judged by what it lost.
    assert.equal(ClassifyGame(evaluations, 'w', { moves, bestMoves: ['g2g3', 'a8a3', 'g2g3'] }).moves[2].kind, 'blunder');
});

test('the key moments: the costliest classed moves, at most five, in the order of the game', () => {
    // Seven moves, each losing more than the one before it: the last five are the key moments.
    const evaluations = [{ cp: 0 }];
    for (let i = 1; i <= 7; ++i) evaluations.push({ cp: (i % 2 === 1 ? -1 : 1) * (150 + 40 * i) });
    evaluations.push({ cp: evaluations.at(-1).cp });  // a last move that loses nothing
    const { moves, keyMoments } = ClassifyGame(evaluations, 'w');
    assert.ok(moves.slice(0, 7).every((move) => move.kind), JSON.stringify(moves));
    assert.deepEqual(keyMoments.map((moment) => [moment.index, moment.side]),
        [[3, 'w'], [4, 'b'], [5, 'w'], [6, 'b'], [7, 'w']]);
    assert.deepEqual([keyMoments[4].kind, keyMoments[4].mark], [moves[6].kind, moves[6].mark]);
    assert.deepEqual(ClassifyGame([{ cp: 0 }, { cp: 10 }], 'w').keyMoments, []);
});
