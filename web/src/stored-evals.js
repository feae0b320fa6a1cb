// web/src/stored-evals.js: the evaluations a game brings in its comments ([%eval], read by
// chessops), as the page holds evaluations: from White's side, { cp } or { mate }, positive
// where White is better, as the PGN writes them.
import { Commands } from './pgn.js';

// The evaluation of a position from the comments after its move, or null.
export function StoredEvaluation(comments = []) {
    const evaluation = Commands(comments).evaluation;
    if (!evaluation) return null;
    return evaluation.mate !== undefined ? { mate: evaluation.mate } : { cp: Math.round(evaluation.pawns * 100) };
}

// The evaluations of a line of positions (nodes with their comments), null where none is given;
// null for a line that gives none at all.
export function StoredEvaluations(nodes) {
    const evaluations = nodes.map((node) => StoredEvaluation(node.comments));
    return evaluations.some(Boolean) ? evaluations : null;
}
