// web/src/editor.js: the board editor's position: pieces put on and taken off square by square,
// the side to move, the castling rights and the en passant square, as the fields of a FEN. The
// placement is read and written by chessops; whether the position is one to play from is the
// engine's to say, when the editor is done.
import { makeBoardFen, parseBoardFen } from 'chessops/fen';
import { charToRole, makeSquare, parseSquare, squareFile, squareRank } from 'chessops/util';

export const EmptyPlacement = '8/8/8/8/8/8/8/8';
export const CastlingRights = ['K', 'Q', 'k', 'q'];

// The editor on a FEN the page wrote: { placement, turn, castling ('KQkq' or a part), ep }.
export function EditorOf(fen) {
    const [placement, turn, castling, ep] = fen.split(' ');
    return { placement, turn, castling: castling === '-' ? '' : castling, ep };
}

// The editor's FEN, the counters of a position at its start.
export function EditorFen({ placement, turn, castling, ep }) {
    return `${placement} ${turn} ${castling || '-'} ${ep} 0 1`;
}

// The piece (as the board names it: 'wq', 'bp') put on the square, or the square cleared for
// null. The en passant square goes where its pawn no longer stands.
export function PlacePiece(editor, square, piece) {
    const board = parseBoardFen(editor.placement).unwrap();
    const at = parseSquare(square);
    if (piece) board.set(at, { color: piece[0] === 'w' ? 'white' : 'black', role: charToRole(piece[1]) });
    else board.take(at);
    return Checked({ ...editor, placement: makeBoardFen(board) });
}

export function WithTurn(editor, turn) {
    return Checked({ ...editor, turn });
}

// The castling right ('K', 'Q', 'k' or 'q') given or taken, in the FEN's order.
export function WithCastling(editor, right, on) {
    const rights = new Set(editor.castling);
    if (on) rights.add(right);
    else rights.delete(right);
    return { ...editor, castling: CastlingRights.filter((one) => rights.has(one)).join('') };
}

export function WithEnPassant(editor, square) {
    return Checked({ ...editor, ep: square });
}

// The squares an en passant capture could go to: behind a pawn of the side not to move that
// stands where a double step from its start would put it, the two squares it passed empty.
export function EnPassantSquares({ placement, turn }) {
    const board = parseBoardFen(placement).unwrap();
    const [colour, rank, behind, start] = turn === 'w' ? ['black', 4, 5, 6] : ['white', 3, 2, 1];
    return [...board.pieces(colour, 'pawn')]
        .filter((square) => squareRank(square) === rank)
        .map(squareFile)
        .filter((file) => !board.occupied.has(file + 8 * behind) && !board.occupied.has(file + 8 * start))
        .sort((a, b) => a - b)
        .map((file) => makeSquare(file + 8 * behind));
}

// An en passant square that no longer fits the position is dropped.
function Checked(editor) {
    return editor.ep === '-' || EnPassantSquares(editor).includes(editor.ep) ? editor : { ...editor, ep: '-' };
}
