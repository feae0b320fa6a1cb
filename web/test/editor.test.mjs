// web/test/editor.test.mjs: the board editor's FEN as pieces are put on and taken off, the side
// to move, castling rights and the en passant square set, and an en passant square dropped once
// the position no longer has it.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { INITIAL_FEN } from 'chessops/fen';
import { EditorFen, EditorOf, EmptyPlacement, EnPassantSquares, PlacePiece, WithCastling, WithEnPassant, WithTurn } from '../src/editor.js';

test('a position built piece by piece, with the side to move and castling rights', () => {
    let editor = EditorOf(`${EmptyPlacement} w - - 0 1`);
    for (const [square, piece] of [['e1', 'wk'], ['h1', 'wr'], ['e8', 'bk'], ['d7', 'bp'], ['d7', 'bq'], ['a2', 'wp']]) {
        editor = PlacePiece(editor, square, piece);
    }
    editor = PlacePiece(editor, 'a2', null);
    editor = WithCastling(WithCastling(WithCastling(editor, 'k', true), 'K', true), 'k', false);
    assert.equal(EditorFen(WithTurn(editor, 'b')), '4k3/3q4/8/8/8/8/8/4K2R b K - 0 1');
    // From a FEN of a game: its counters start again.
    assert.equal(EditorFen(EditorOf('r3k2r/8/8/8/8/8/8/R3K2R b Qk - 12 40')), 'r3k2r/8/8/8/8/8/8/R3K2R b Qk - 0 1');
    assert.equal(EditorFen(WithCastling(EditorOf(INITIAL_FEN), 'Q', false)), 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w Kkq - 0 1');
});

test('the en passant squares are behind a pawn that has just stepped two, and go when it does', () => {
    // After 1. e4 d5 2. e5 f5: White may take on f6; the d-pawn stepped two as well.
    const fen = 'rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3';
    const editor = EditorOf(fen);
    assert.deepEqual(EnPassantSquares(editor), ['d6', 'f6']);
    assert.equal(EditorFen(editor), 'rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 1');
    // Black to move: a white pawn on the fourth rank with the squares behind it empty.
    assert.deepEqual(EnPassantSquares(WithTurn(EditorOf(INITIAL_FEN), 'b')), []);
    assert.deepEqual(EnPassantSquares(EditorOf('4k3/8/8/8/P6P/8/7P/4K3 b - - 0 1')), ['a3']);
    // A square that is not one is not taken; one whose pawn goes, or whose side changes, goes.
    assert.equal(WithEnPassant(editor, 'e6').ep, '-');
    assert.equal(PlacePiece(editor, 'f5', null).ep, '-');
    assert.equal(PlacePiece(editor, 'f7', 'bp').ep, '-');
    assert.equal(WithTurn(editor, 'b').ep, '-');
    assert.equal(WithEnPassant(editor, 'd6').ep, 'd6');
});
