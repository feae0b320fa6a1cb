// web/src/rules.js: the rules of chess as the page states them, each once, through chessops: a
// FEN read and put in its one form, a move from its UCI text, the legal moves of a square, the
// king in check, and how a line of play ends.
import { Chess } from 'chessops/chess';
import { INITIAL_FEN, makeFen, parseFen } from 'chessops/fen';
import { makeSanAndPlay } from 'chessops/san';
import { makeSquare, makeUci, parseSquare, parseUci } from 'chessops/util';

export const StartFen = INITIAL_FEN;

// What chessops calls a FEN's faults, as the page tells a person.
const FenFaults = {
    ERR_BOARD: 'the placement of the pieces is not eight ranks of eight squares',
    ERR_POCKETS: 'the placement has a part this game does not use',
    ERR_TURN: 'the side to move is neither w nor b',
    ERR_CASTLING: 'the castling rights are not K, Q, k, q or -',
    ERR_EP_SQUARE: 'the en passant square is no square',
    ERR_HALFMOVES: 'the halfmove clock is not a number',
    ERR_FULLMOVES: 'the move number is not a number',
    ERR_EMPTY: 'there are no pieces on the board',
    ERR_KINGS: 'each side must have one king',
    ERR_OPPOSITE_CHECK: 'the side not to move is in check',
    ERR_PAWNS_ON_BACKRANK: 'a pawn stands on the first or last rank',
    ERR_IMPOSSIBLE_CHECK: 'no move could have given this check',
    ERR_VARIANT: 'the game is not standard chess',
};

// The position of a FEN as chessops holds it, or { error } saying why there is none. Runs of
// blanks count as one; a move number 0, as some sites write in their puzzles, is read as 1.
export function ReadPosition(text) {
    const setup = parseFen(String(text).trim().split(/\s+/).join(' '));
    if (setup.isErr) return { error: FenFaults[setup.error.message] ?? setup.error.message };
    const position = Chess.fromSetup(setup.value);
    if (position.isErr) return { error: FenFaults[position.error.message] ?? position.error.message };
    return { position: position.value, fen: makeFen(position.value.toSetup()) };
}

// The position of a FEN the page wrote itself, so one known good.
export function PositionOf(fen) {
    return Chess.fromSetup(parseFen(fen).unwrap()).unwrap();
}

export const Turn = (fen) => fen.split(' ')[1];

// The move of the UCI text in the position, as the page records it, or null where it is no
// legal move there: { uci, san, from, to, promotion, fen (after it), capture }.
export function MoveOfUci(fen, uci) {
    const move = typeof uci === 'string' ? parseUci(uci) : undefined;
    const position = PositionOf(fen);
    if (!move || move.from === undefined || !position.isLegal(move)) return null;
    // chessops also takes a castling as the king's move onto its rook; the page writes it as
    // the king's two steps, as the engine reads it.
    const castles = CastlingTarget(position, move.from, move.to);
    const to = castles ?? move.to;
    const capture = !castles && (position.board.occupied.has(to) ||
        (position.board.pawn.has(move.from) && to === position.epSquare));
    const san = makeSanAndPlay(position, move);
    const text = makeUci({ ...move, to });
    return {
        uci: text,
        san,
        from: makeSquare(move.from),
        to: makeSquare(to),
        promotion: text[4],
        capture,
        fen: makeFen(position.toSetup()),
    };
}

// The move in standard notation, '' where it is none of the position's.
export function SanOf(fen, uci) {
    return MoveOfUci(fen, uci)?.san ?? '';
}

// The legal moves from the square as { from, to, promotion: 'q' where a pawn promotes, color },
// one a square, as the board marks them.
export function LegalMovesFrom(fen, square) {
    const position = PositionOf(fen);
    const from = parseSquare(square);
    if (from === undefined) return [];
    const lastRank = position.turn === 'white' ? 7 : 0;
    const pawn = position.board.pawn.has(from);
    return [...position.dests(from)].map((to) => ({
        from: square,
        to: makeSquare(CastlingTarget(position, from, to) ?? to),
        promotion: pawn && to >> 3 === lastRank ? 'q' : undefined,
        color: position.turn[0],
    }));
}

// Where the king lands when its move from `from` onto `to` is a castling (onto its own rook, or
// two files along the back rank), else undefined.
function CastlingTarget(position, from, to) {
    if (!position.board.king.has(from)) return undefined;
    const ownRook = position.board.rook.has(to) && position.board[position.turn].has(to);
    if (!ownRook && Math.abs(to - from) !== 2) return undefined;
    return (from & ~7) + (to > from ? 6 : 2);
}

// The square of the king in check, or null.
export function CheckedKing(fen) {
    const position = PositionOf(fen);
    if (!position.isCheck()) return null;
    return makeSquare(position.board.kingOf(position.turn));
}

// How the line of positions (FENs from its start, the last the one reached) ends by the rules:
// { text, result } or null while it goes on. A position counts as repeated when its placement,
// side to move, castling rights and en passant square recur.
export function LineEnd(fens) {
    const last = fens[fens.length - 1];
    const position = PositionOf(last);
    if (position.isCheckmate()) {
        return position.turn === 'white'
            ? { text: 'Black wins by checkmate', result: '0-1', verdict: 'Checkmate — Black wins' }
            : { text: 'White wins by checkmate', result: '1-0', verdict: 'Checkmate — White wins' };
    }
    if (position.isStalemate()) return { text: 'Draw by stalemate', result: '1/2-1/2', verdict: 'Stalemate' };
    const key = (fen) => fen.split(' ').slice(0, 4).join(' ');
    if (fens.filter((fen) => key(fen) === key(last)).length >= 3) return { text: 'Draw by repetition', result: '1/2-1/2' };
    if (position.isInsufficientMaterial()) return { text: 'Draw: insufficient material', result: '1/2-1/2' };
    if (position.halfmoves >= 100) return { text: 'Draw by the fifty-move rule', result: '1/2-1/2' };
    return null;
}

// "12." for White's move of the ply (counted from the game's first move), "12…" for Black's.
export function MoveLabel(ply) {
    const number = Math.floor((ply - 1) / 2) + 1;
    return ply % 2 === 1 ? `${number}.` : `${number}…`;
}

// The same as PGN writes it: "12." or "12...".
export const PgnMoveLabel = (ply) => MoveLabel(ply).replace('…', '...');

// The ply of a position: how many half moves came before it from move 1.
export function PlyOf(fen) {
    const [, side, , , , number] = fen.split(' ');
    return (Number(number) - 1) * 2 + (side === 'b' ? 1 : 0);
}
