// web/test/review-engine.test.mjs: the review of a game by the WebAssembly engine under Node,
// through the kelvara package: a fixed number of nodes gives the same evaluations every time,
// whatever the engine searched before, and the scholar's mate is found a blunder.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { startEngine } from 'kelvara';
import { ClassifyGame } from '../src/classify.js';
import { ReadPgnFile } from '../src/pgn.js';
import { ReviewPositions } from '../src/review.js';
import { Module } from './engine-process.mjs';

const Scholar = '1. e4 e5 2. Bc4 Nc6 3. Qh5 Nf6 4. Qxf7# 1-0';

// Each position of the game as the page has the engine review it: the start and the moves to it.
function Positions(pgn) {
    const { tree } = ReadPgnFile(pgn).games[0];
    const moves = tree.moves(tree.line(tree.root).at(-1));
    return Array.from({ length: moves.length + 1 }, (_, i) => ({ fen: tree.startFen, moves: moves.slice(0, i) }));
}

test('a review at a node count is the same every time, on a fresh engine or a used one', async (t) => {
    const first = await startEngine({ module: Module });
    const second = await startEngine({ module: Module });
    t.after(() => Promise.all([first.quit(), second.quit()]));
    const positions = Positions(Scholar);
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
    const { moves } = ClassifyGame(review.evaluations, 'w');
    assert.equal(moves[5].kind, 'blunder');
});
