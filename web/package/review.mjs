// review.mjs: the review of a game: the engine analyses each of its positions in turn, one
// search at a time, and the evaluations come back from White's side with the engine's best
// move, with progress after each position and a token that cancels the review between or
// during its searches. What each move cost is classify.mjs's, exported here beside it.
import { Chess, INITIAL_FEN, makeFen, normalizeMove, parseFen, parseUci } from './chess.mjs';
import { WhiteView } from './classify.mjs';

export * from './classify.mjs';

// A search of a fixed number of nodes visits the same tree in every build of the engine, so a
// review at this default gives a game the same evaluations on any machine; about a sixth of a
// second a position in a browser.
export const DefaultLimits = { nodes: 200000 };

export function CancelToken() {
    const token = {
        cancelled: false,
        onCancel: null,  // set by the running review: stops its search
        cancel() {
            if (token.cancelled) return;
            token.cancelled = true;
            token.onCancel?.();
        },
    };
    return token;
}

// The positions a review searches for a game from startFen with its moves (UCI): the start and
// each position after a move, as { fen, moves } with the moves to it, so that the engine knows
// the positions that came before.
export function GamePositions(startFen, moves) {
    return Array.from({ length: moves.length + 1 }, (_, i) => ({ fen: startFen, moves: moves.slice(0, i) }));
}

// Analyses the positions in order with the limits ({ nodes }, { depth } or { movetime })
// through the engine's analyse(). A position is a FEN, or { fen, moves } with the game's moves
// (UCI) from it. Resolves to { evaluations, bestMoves, complete }: one of each per position
// reviewed, all of them unless the token cancelled the review, and a search that a cancel
// stopped leaves none. onProgress({ done, total, evaluation, bestMove }) follows each
// position.
export async function ReviewPositions(engine, positions, limits, { token = CancelToken(), onProgress = () => {} } = {}) {
    const evaluations = [];
    const bestMoves = [];
    token.onCancel = () => engine.stop();
    try {
        // The table starts empty, so that what an earlier search left in it changes nothing.
        engine.send('ucinewgame');
        for (const position of positions) {
            if (token.cancelled) break;
            const { evaluation, bestMove } = await ReviewPosition(engine, position, limits, token);
            if (token.cancelled) break;
            evaluations.push(evaluation);
            bestMoves.push(bestMove);
            onProgress({ done: evaluations.length, total: positions.length, evaluation, bestMove });
        }
    } finally {
        token.onCancel = null;
    }
    return { evaluations, bestMoves, complete: evaluations.length === positions.length };
}

// A position where the game is over is not searched. The engine counts a position met once
// before as a draw, which in a search is a fair guess that the side who repeated can repeat
// again; but a game's own earlier positions are facts, and a line into one of them has been
// met only once, not the three times that draw. So a draw whose line runs into the game's past
// is searched again from the position alone: else the engine's best move would seem to throw
// a win away, and the move before it to give one away.
async function ReviewPosition(engine, position, limits, token) {
    const game = GameOf(position);
    const board = game.board;
    if (board.isCheckmate()) return { evaluation: { winner: board.turn === 'white' ? 'b' : 'w' }, bestMove: '' };
    if (board.isStalemate()) return { evaluation: { cp: 0 }, bestMove: '' };
    let result = await engine.analyse(position, limits);
    if (!token.cancelled && game.moves.length > 0 && result.score?.cp === 0 && ReachesPast(game, result.pv)) {
        result = await engine.analyse(makeFen(board.toSetup()), limits);
    }
    return {
        evaluation: result.score ? WhiteView(result.score, board.turn[0]) : null,
        bestMove: result.bestMove ?? '',
    };
}

// The board after the moves, and how many times each position of the game came before it,
// by its placement, side to move, castling rights and en passant square.
function GameOf(position) {
    const { fen, moves = [] } = typeof position === 'string' ? { fen: position } : position;
    const board = Chess.fromSetup(parseFen(fen === 'startpos' ? INITIAL_FEN : fen).unwrap()).unwrap();
    const past = new Map();
    for (const uci of moves) {
        const key = PositionKey(board);
        past.set(key, (past.get(key) ?? 0) + 1);
        board.play(normalizeMove(board, parseUci(uci)));
    }
    return { board, moves, past };
}

// Whether the line from the board meets a position that the game had once before it.
function ReachesPast({ board, past }, line = []) {
    const walk = board.clone();
    for (const uci of line) {
        const parsed = parseUci(uci);
        const move = parsed && normalizeMove(walk, parsed);
        if (!move || !walk.isLegal(move)) return false;
        walk.play(move);
        if (past.get(PositionKey(walk)) === 1) return true;
    }
    return false;
}

// An en passant square counts only where a pawn can take on it, as in the rules' repetition:
// chessops's setup of a position keeps it only then.
function PositionKey(board) {
    return makeFen(board.toSetup()).split(' ').slice(0, 4).join(' ');
}
