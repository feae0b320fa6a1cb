// web/src/review.js: the review of a game: the engine analyses each of its positions in turn,
// one search at a time, and the evaluations come back from White's side with the engine's best
// move, with progress after each position and a token that cancels the review between or
// during its searches.
import { Chess } from 'chess.js';
import { WhiteView } from './classify.js';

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

// Analyses the positions in order with the limits ({ nodes }, { depth } or { movetime })
// through the engine's analyse(). A position is a FEN, or { fen, moves } with the game's moves
// (UCI) from it, so that the engine knows the positions that came before and judges
// repetitions as in the game. Resolves to { evaluations, bestMoves, complete }: one of each per
// position reviewed, all of them unless the token cancelled the review, and a search that a
// cancel stopped leaves none. onProgress({ done, total, evaluation, bestMove }) follows each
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
            const { evaluation, bestMove } = await ReviewPosition(engine, position, limits);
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

// A position where the game is over is not searched: chess.js says what it is.
async function ReviewPosition(engine, position, limits) {
    const { fen, moves = [] } = typeof position === 'string' ? { fen: position } : position;
    const board = new Chess(fen);
    for (const move of moves) board.move({ from: move.slice(0, 2), to: move.slice(2, 4), promotion: move[4] });
    if (board.isCheckmate()) return { evaluation: { winner: board.turn() === 'w' ? 'b' : 'w' }, bestMove: '' };
    if (board.isStalemate()) return { evaluation: { cp: 0 }, bestMove: '' };
    const result = await engine.analyse(position, limits);
    return {
        evaluation: result.score ? WhiteView(result.score, board.turn()) : null,
        bestMove: result.bestMove ?? '',
    };
}
