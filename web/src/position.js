// web/src/position.js: what the page says of a position before any engine sees it: a FEN as
// typed, put in the one form the engine reads, and the verdict on a position with no move.
import { validateFen } from 'chess.js';

// The FEN with its fields parted by single spaces, whatever runs of blanks a person typed or
// pasted; an error text where chess.js finds it no FEN.
export function ReadFen(text) {
    const fen = text.trim().split(/\s+/).join(' ');
    const check = validateFen(fen);
    return check.ok ? { fen } : { error: check.error.replace(/^Invalid FEN: /, '') };
}

// "Checkmate — White wins" or "Stalemate" for a position with no legal move, else ''.
export function Verdict(chess) {
    if (chess.isCheckmate()) return `Checkmate — ${chess.turn() === 'w' ? 'Black' : 'White'} wins`;
    if (chess.isStalemate()) return 'Stalemate';
    return '';
}

// The result of a game that the rules end, as text and as a PGN result, or null.
export function GameEnd(chess) {
    if (chess.isCheckmate()) {
        return chess.turn() === 'w'
            ? { text: 'Black wins by checkmate', result: '0-1' }
            : { text: 'White wins by checkmate', result: '1-0' };
    }
    if (chess.isStalemate()) return { text: 'Draw by stalemate', result: '1/2-1/2' };
    if (chess.isThreefoldRepetition()) return { text: 'Draw by repetition', result: '1/2-1/2' };
    if (chess.isInsufficientMaterial()) return { text: 'Draw: insufficient material', result: '1/2-1/2' };
    if (chess.isDraw()) return { text: 'Draw by the fifty-move rule', result: '1/2-1/2' };
    return null;
}
