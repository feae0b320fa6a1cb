// web/test/review-engine.test.mjs: the review of a game by the WebAssembly engine under Node,
// through the kelvara package: a fixed number of nodes gives the same evaluations every time,
// whatever the engine searched before, the scholar's mate is found a blunder, and a draw that
// only a repetition of the game's past gives marks no move.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { startEngine } from 'kelvara';
import { ClassifyGame, GamePositions, ReviewPositions } from 'kelvara/review';
import { Module } from './engine-process.mjs';

const Start = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';
const Scholar = ['e2e4', 'e7e5', 'f1c4', 'b8c6', 'd1h5', 'g8f6', 'h5f7'];

test('a review at a node count is the same every time, on a fresh engine or a used one', async (t) => {
    const first = await startEngine({ module: Module });
    const second = await startEngine({ module: Module });
    t.after(() => Promise.all([first.quit(), second.quit()]));
    const positions = GamePositions(Start, Scholar);
    const limits = { nodes: 20000 };
    const review = await ReviewPositions(first, positions, limits);
    assert.equal(review.complete, true);
    // The second engine searches something else first, which leaves its table full.
    await second.analyse('r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3', { nodes: 50000 });
    assert.deepEqual(await ReviewPositions(second, positions, limits), review);
    assert.deepEqual(await ReviewPositions(first, positions, limits), review);
    // 3... Nf6 lets the mate in: White mates in 1, the board's mate needs no search.
    assert.deepEqual(review.evaluations.slice(-2), [{ mate: 1 }, { winner: 'w' }]);
    // Any move that guards f7 would do.
    assert.ok(['g7g6', 'd8e7', 'd8f6'].includes(review.bestMoves[5]), review.bestMoves[5]);
    const { moves } = ClassifyGame(review.evaluations, 'w', { moves: Scholar, bestMoves: review.bestMoves });
    assert.equal(moves[5].kind, 'blunder');
});

test("a repetition of the game's past the engine could reach makes no mistake of a move", async (t) => {
    // Black is a rook up throughout. After 2... Ke7 the engine, knowing the game, scores 3. Kd3
    // level, since it meets the position after 1. Kd3 again; it chooses Kd3, after which Black
    // is winning as before. Neither 2... Ke7 nor 3. Kd3 lost anything.
    const engine = await startEngine({ module: Module });
    t.after(() => engine.quit());
    const fen = 'r7/4kppp/8/8/8/8/4KPPP/8 w - - 0 1';
    const moves = ['e2d3', 'e7d7', 'd3d2', 'd7e7', 'd2d3'];
    const review = await ReviewPositions(engine, GamePositions(fen, moves), { nodes: 20000 });
    for (const evaluation of review.evaluations) assert.ok(evaluation.cp < -500, JSON.stringify(review.evaluations));
    const { moves: classed } = ClassifyGame(review.evaluations, 'w', { moves, bestMoves: review.bestMoves });
    assert.deepEqual(classed.map((move) => move.kind), ['', '', '', '', '']);
});
