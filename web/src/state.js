// web/src/state.js: the page's one state record, and its shape. Each part owns its piece of it;
// transition.js alone changes it, one action at a time, and render.js alone writes the page from
// it. The engine session (engine-session.js) reads it to choose the engine's one task.
//
// state = {
//   game: {                       the game tree and what is shown of it (tree.js)
//     tree: GameTree,             the moves, variations, comments, NAGs and PGN commands
//     headers: Map,               the PGN tags, in their order
//     shown: node id,             the node whose position the board shows
//     played: node id | null,     the last move made (not stepped to), for its sound
//     result: null | { text, result },  how the game against Kelvara ended
//     resultKey: text | null,     the main line the result (or a loaded Result tag) is of: once
//                                 the main line is another, result, status and clocks go
//     changes: number,            counts every change of the tree, so views redraw only then
//   },
//   mode: 'idle' | 'analysis' | 'game' | 'review',   written by transition.js alone
//   play: {                       the game against Kelvara (play.js)
//     person: 'w' | 'b', from: node id (take-backs stop there), at: node id (its last move),
//     clock: Clock | null, limits: the engine's search limits a move, status: text,
//   },
//   analysis: {                   the engine's lines of one node (analysis.js)
//     node: node id | null,       the node analysed; what is shown holds for it alone
//     searching, stopping: bool,  a search wanted; a stop asked for
//     info: { depth, seldepth, score (White's view), nodes, nps } | null,
//     pv: [uci], lines: [{ move, score (White's view), depth, pv, nodes }]: of an analysis of
//     several lines, best first, those of its last depth searched; bestMove: uci | '',
//     result: '1-0' | '0-1' | '1/2-1/2' for a position with no move, status: text,
//     stoppedAt: ms of the stop click,
//   },
//   review: {                     the review of the main line (review-panel.js, kelvara/review)
//     key: the main line reviewed, startFen, moves, count, limits, text,
//     evaluations: [White's view per position], bestMoves: [uci per position],
//     running, cancelled, done: bool, outcome: 'done' | 'cancelled' | 'failed', status: text,
//   } | null,
//   pgnFile: { name, games: [{ tree, headers, number, line }], skipped: [text], chosen } | null,
//   pgnStatus: text,              what the PGN panel last said
//   settings: { side, level, time-kind, move-seconds, clock-minutes, increment, scheme, sounds,
//     orientation, lines },       kept in localStorage (settings.js)
//   engine: { ready, name, failed: text, log: [lines] },
//   check: { id, fen, then: action } | null,   a position waiting for the engine's word on it
//   checks: number,               the checks asked for, which number each
//   ask: { question, action } | null,          a question put before an action that ends a game
//   message: text, fenInvalid: bool,           the alert under the header; the FEN field's mark
//   features: {                   the study board's own pieces, drawn by study-view.js through
//                                 render.js's RenderHooks; the drawing is the tree's (its comments'
//                                 shapes), and the material, the opening shown, the stored
//                                 evaluations and the summary follow from the game
//     openings: { table (openings.js) | null, failed: text },   fetched once the engine is ready
//     editor: { placement, turn, castling, ep (editor.js), tool: 'wq' | … | '' (clear) | null,
//               status: what the engine said of the position } | null,
//     link: the address's link the page opened at, until its game is shown or refused | null,
//   },
// }
import { LoadSettings } from './settings.js';
import { GameTree } from './tree.js';

export function NewGameState(tree = new GameTree(), headers = new Map()) {
    return { tree, headers, shown: tree.root.id, played: null, result: null, resultKey: null, changes: 0 };
}

export function NewState() {
    return {
        game: NewGameState(),
        mode: 'idle',
        play: { person: 'w', from: null, at: null, clock: null, limits: null, status: '' },
        analysis: NewAnalysis(null),
        review: null,
        pgnFile: null,
        pgnStatus: '',
        settings: LoadSettings(),
        engine: { ready: false, name: '', failed: '', log: [] },
        check: null,
        checks: 0,
        ask: null,
        message: '',
        fenInvalid: false,
        features: { openings: { table: null, failed: '' }, editor: null, link: null },
    };
}

export function NewAnalysis(node) {
    return { node, searching: false, stopping: false, info: null, pv: [], lines: [], bestMove: '', result: '', status: '', stoppedAt: 0 };
}

// The node the board shows.
export const Shown = (state) => state.game.tree.node(state.game.shown);
