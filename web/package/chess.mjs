// chess.mjs: the rules and the PGN of chess, from chessops: the one door through which the
// package's review and its annotation reach them, so that packing bundles chessops into this
// file alone and the package needs nothing installed beside it. And a move as the engine
// writes it.
import { castlingSide } from 'chessops/chess';
import { makeUci } from 'chessops/util';

export { Chess, normalizeMove } from 'chessops/chess';
export { INITIAL_FEN, makeFen, parseFen } from 'chessops/fen';
export { makeComment, makePgn, PgnParser, startingPosition } from 'chessops/pgn';
export { makeSan, parseSan } from 'chessops/san';
export { makeUci, parseUci } from 'chessops/util';

// The move in UCI as the engine writes it, castling as the king's two-square step where
// chessops has the king take its rook.
export function EngineUci(board, move) {
    const side = castlingSide(board, move);
    if (!side) return makeUci(move);
    return makeUci({ from: move.from, to: move.from + (side === 'h' ? 2 : -2) });
}
