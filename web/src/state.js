// web/src/state.js: the page's one state record, and its shape. Each part owns its piece of it;
// transition.js alone changes it, one action at a time, and render.js alone writes the page from
// it. The engine session (engine-session.js) reads it to choose the engine's one task.
//
// state = {
//   game: {                       the game tree and what is shown of it (tree.js)
//     tree: GameTree,             the moves, variations, comments, NAGs and PGN commands
//     headers: Map,               the PGN tags, in their order
//     shown: node id,             the node whose position the board shows
//     result: null | { text, result },  how the game ended, when it did; cleared when moves change
//     changes: number,            counts every change of the moves, so views redraw only then
//     file: { games: [{ label, tree, headers }], chosen, name } | null,  the games of a PGN file read
//   },
//   mode: 'idle' | 'analysis' | 'game' | 'review',   written by transition.js alone
//   play: {                       the game against Kelvara (play.js)
//     person: 'w' | 'b', from: node id (take-backs stop there), clock: Clock | null,
//     limits: what the engine searches each move, status: text,
//   },
//   analysis: {                   the engine's lines of the shown position (analysis.js)
//     node: node id | null,       the node analysed; what is shown holds for it alone
//     info: { depth, seldepth, score (White's view), nodes, nps } | null,
//     pv: [uci], lines: [{ move, score (White's view), depth, pv }],   of an analysis of
//                                 several lines, best first, those of its last depth searched
//     bestMove: uci | '', status: text, stoppedAt: ms of the stop click,
//   },
//   review: {                     the review of the game's main line (review-panel.js)
//     key, count, evaluations: [per position], bestMoves: [uci], classes, done, running,
//     limits, text, status,
//   } | null,
//   settings: { side, level, time-kind, move-seconds, clock-minutes, increment, scheme, sounds,
//     orientation },              kept in localStorage (settings.js)
//   engine: { ready, name, failed: text, log: [lines] },
//   check: { fen, then: action } | null,   a position waiting for the engine's word on it
//   ask: { question, yes: action, no: text } | null,   a question put before an action
//   message: text,                the alert under the header ('' for none)
//   pgnStatus: text,              what the PGN panel last said
//   features: {                   the study board's own pieces; the drawing is the tree's
//                                 (its comments' shapes), the material, the opening shown, the
//                                 stored evaluations and the summary follow from the game
//     openings: { table (openings.js) | null, failed: text },   fetched once the engine is ready
//     editor: { placement, turn, castling, ep (editor.js), tool: 'wq' | … | null, status } | null,
//     link: the address's link the page opened at, until its game is shown or refused | null,
//   },
// }
import { LoadSettings } from './settings.js';
import { GameTree } from './tree.js';

export function NewGameState(tree = new GameTree(), headers = new Map()) {
    return { tree, headers, shown: tree.root.id, result: null, changes: 0, file: null };
}

export function NewState() {
    return {
        game: NewGameState(),
        mode: 'idle',
        play: { person: 'w', from: null, clock: null, limits: null, status: '' },
        analysis: NewAnalysis(null),
        review: null,
        settings: LoadSettings(),
        engine: { ready: false, name: '', failed: '', log: [] },
        check: null,
        ask: null,
        message: '',
        pgnStatus: '',
        features: { openings: { table: null, failed: '' }, editor: null, link: null },
    };
}

export function NewAnalysis(node) {
    return { node, info: null, pv: [], lines: [], bestMove: '', status: '', stoppedAt: 0 };
}

// The node the board shows.
export const Shown = (state) => state.game.tree.node(state.game.shown);
