// web/test/pgn.test.mjs: a game read from PGN with its headers, and written back with the
// review's evaluations and marks as the big chess sites write them.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { ReadPgn, WritePgn } from '../src/pgn.js';

const Headers = `[Event "Club Open"]
[Site "?"]
[Date "2026.12.31"]
[Round "3"]
[White "Ann"]
[Black "Bob"]
[Result "1-0"]
[TimeControl "180+2"]
`;

test('a PGN read: headers kept; marks, comments and variations read past', () => {
    const { chess, error } = ReadPgn(`${Headers}
1. e4 { [%eval 0.35] } 1... e5?! 2. Nf3 $1 Nc6 (2... d6 3. d4) 3. Bb5?? a6 1-0`);
    assert.equal(error, undefined);
    assert.equal(chess.getHeaders().TimeControl, '180+2');
    assert.equal(chess.getHeaders().Result, '1-0');
    assert.deepEqual(chess.history(), ['e4', 'e5', 'Nf3', 'Nc6', 'Bb5', 'a6']);
    // A game from a position starts there.
    const endgame = ReadPgn('[SetUp "1"]\n[FEN "8/5k2/8/3P4/8/8/5K2/8 b - - 0 1"]\n\n1... Ke7 2. Ke3 *').chess;
    assert.equal(endgame.history({ verbose: true })[0].before, '8/5k2/8/3P4/8/8/5K2/8 b - - 0 1');
    assert.deepEqual(endgame.history({ verbose: true }).map((move) => move.lan), ['f7e7', 'f2e3']);
});

test('of several games the first is read, a game without tags too', () => {
    const two = ReadPgn(`${Headers}\n1. e4 e5 1-0\n\n[Event "Second"]\n\n1. d4 d5 0-1\n`);
    assert.equal(two.games, 2);
    assert.deepEqual(two.chess.history(), ['e4', 'e5']);
    assert.equal(two.chess.getHeaders().TimeControl, '180+2');
    const bare = ReadPgn('1. e4 e5\n\n');
    assert.equal(bare.games, 1);
    assert.deepEqual(bare.chess.history(), ['e4', 'e5']);
});

test('a text that is no game is refused with the reason', () => {
    assert.match(ReadPgn('1. e4 e5 2. Ke3').error, /^Not a PGN chess.js can read: .*Ke3/);
    assert.match(ReadPgn('1. e4 {').error, /^Not a PGN chess.js can read: /);
    assert.equal(ReadPgn(' \n').error, 'There is no PGN to read');
});

test('written without a review: the tags in order, lines of 80, and read back the same', () => {
    const moves = 'd4 d5 c4 e6 Nc3 Nf6 Bg5 Be7 e3 O-O Nf3 Nbd7 Rc1 c6 Bd3 dxc4 Bxc4 Nd5 Bxe7 Qxe7 O-O Nxc3'.split(' ');
    const headers = { White: 'Ann', Black: 'Bob', TimeControl: '300+3', Event: 'Casual', Date: '2026.12.31' };
    // A quote or backslash in a tag is escaped, as PGN has it (chess.js 1.4 reads neither back).
    assert.match(WritePgn({ headers: { Event: 'The "A\\B" Open' }, moves: [] }), /^\[Event "The \\"A\\\\B\\" Open"\]$/m);
    const text = WritePgn({ headers, moves: moves.map((san) => ({ san })) });
    const lines = text.split('\n');
    assert.deepEqual(lines.slice(0, 9), [
        '[Event "Casual"]', '[Site "?"]', '[Date "2026.12.31"]', '[Round "?"]', '[White "Ann"]',
        '[Black "Bob"]', '[Result "*"]', '[TimeControl "300+3"]', '',
    ]);
    assert.ok(lines.every((line) => line.length <= 80), text);
    assert.ok(lines.length > 10, 'the moves take more than one line');
    assert.match(text, /^1\. d4 d5 2\. c4 e6 3\. Nc3 /m);
    assert.match(text, / 11\. O-O Nxc3 \*\n$/);
    const back = ReadPgn(text);
    assert.deepEqual(back.chess.history(), moves);
    assert.equal(back.chess.getHeaders().TimeControl, '300+3');
});

test('written after a review: an eval after each move, the marks, the better move, the mate', () => {
    const sans = ['e4', 'e5', 'Qh5', 'Nc6', 'Bc4', 'Nf6', 'Qxf7#'];
    const game = { headers: { White: 'Ann', Black: 'Bob' }, moves: sans.map((san) => ({ san })) };
    const review = {
        evaluations: [{ cp: 20 }, { cp: 35 }, { cp: 30 }, { cp: -5 }, { cp: 0 }, { cp: 10 }, { mate: 1 }, { winner: 'w' }],
        moves: [null, null, { kind: 'inaccuracy', mark: '?!' }, null, null, { kind: 'blunder', mark: '??' }, null],
        bestMoves: ['e2e4', 'e7e5', 'g1f3', 'b8c6', 'f1c4', 'g7g6', 'h5f7', ''],
    };
    const text = WritePgn(game, review);
    assert.equal(text.split('\n\n')[1], [
        '1. e4 { [%eval 0.35] } 1... e5 { [%eval 0.30] } 2. Qh5?!',
        '{ [%eval -0.05] Inaccuracy. Nf3 was best. } 2... Nc6 { [%eval 0.00] } 3. Bc4',
        '{ [%eval 0.10] } 3... Nf6?? { [%eval #1] Blunder. g6 was best. } 4. Qxf7# 1-0',
        '',
    ].join('\n'));
    // The board's result stands where the game has none.
    assert.match(text, /^\[Result "1-0"\]$/m);
    assert.deepEqual(ReadPgn(text).chess.history(), sans);
});

test('written from a position with Black to move, and a position reached twice keeps both evals', () => {
    const startFen = '6k1/5ppp/8/8/8/8/r4PPP/1R4K1 b - - 0 30';
    const moves = ['Ra8', 'Rb2', 'Ra1+', 'Rb1', 'Ra8', 'Rb2', 'Ra1+'].map((san) => ({ san }));
    const evaluations = [{ cp: -10 }, { cp: -12 }, { cp: -14 }, { cp: -16 }, { cp: -18 }, { mate: -2 }, { cp: -22 }, { cp: -24 }];
    const text = WritePgn({ headers: { Result: '*' }, startFen, moves }, { evaluations, moves: [], bestMoves: [] });
    assert.match(text, /^\[SetUp "1"\]\n\[FEN "6k1\/5ppp\/8\/8\/8\/8\/r4PPP\/1R4K1 b - - 0 30"\]$/m);
    assert.match(text, /^30\.\.\. Ra8 \{ \[%eval -0\.12\] \} 31\. Rb2 \{ \[%eval -0\.14\] \} 31\.\.\. Ra1\+/m);
    // 30... Ra8 and 32... Ra8 lead to the same position, each with its own evaluation.
    assert.match(text, /32\.\.\. Ra8 \{ \[%eval #-2\] \}/);
    assert.equal(ReadPgn(text).chess.history().length, moves.length);
});
