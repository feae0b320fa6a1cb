// web/test/material.test.mjs: the pieces each side has taken and the points it is ahead, from
// the start position and from one set up, with a promotion.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { INITIAL_FEN } from 'chessops/fen';
import { Material } from '../src/material.js';

test('the pieces taken since the start and the points ahead', () => {
    const Cases = [
        [INITIAL_FEN, INITIAL_FEN, { w: { taken: [], ahead: 0 }, b: { taken: [], ahead: 0 } }],
        // 1. e4 d5 2. exd5 Qxd5: a pawn each.
        [INITIAL_FEN, 'rnb1kbnr/ppp1pppp/8/3q4/8/8/PPPP1PPP/RNBQKBNR w KQkq - 0 3',
            { w: { taken: ['p'], ahead: 0 }, b: { taken: ['p'], ahead: 0 } }],
        // White has taken a knight and a pawn, Black a bishop: White a pawn ahead.
        [INITIAL_FEN, 'r1bqkbnr/pppp1ppp/8/8/8/8/PPPPPPPP/RN1QKBNR w KQkq - 0 5',
            { w: { taken: ['n', 'p'], ahead: 1 }, b: { taken: ['b'], ahead: 0 } }],
        // From a position set up: what was not there at the start was never taken. The pawn
        // that became a queen was not taken; the queen taken afterwards counts as the pawn it was.
        ['8/P6k/8/8/8/8/6K1/8 w - - 0 1', 'Q7/7k/8/8/8/8/6K1/8 b - - 0 1',
            { w: { taken: [], ahead: 9 }, b: { taken: [], ahead: 0 } }],
        ['8/P6k/8/8/8/8/6K1/8 w - - 0 1', '7k/8/8/8/8/8/6K1/8 w - - 0 2',
            { w: { taken: [], ahead: 0 }, b: { taken: ['p'], ahead: 0 } }],
        ['1k6/P7/8/8/8/8/1P4K1/8 w - - 0 1', 'Q7/1k6/8/8/8/8/6K1/8 b - - 0 2',
            { w: { taken: [], ahead: 9 }, b: { taken: ['p'], ahead: 0 } }],
    ];
    for (const [start, fen, material] of Cases) assert.deepEqual(Material(start, fen), material, fen);
});
