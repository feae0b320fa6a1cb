// web/src/stored-evals.js: the evaluations a game brings in its comments ([%eval], read by
// chessops), as the page holds evaluations: from White's side, { cp } or { mate }, positive
// where White is better, as the PGN writes them.
import { parseComment } from 'chessops/pgn';

// The evaluation of a position from the comments after its move: the first one given, or null.
export function StoredEvaluation(comments = []) {
    for (const comment of comments) {
        const evaluation = parseComment(comment).evaluation;
        if (!evaluation) continue;
        return evaluation.mate !== undefined ? { mate: evaluation.mate } : { cp: Math.round(evaluation.pawns * 100) };
    }
    return null;
}

// The evaluations of a line of positions (nodes with their comments), null where none is given;
// null for a line that gives none at all.
export function StoredEvaluations(nodes) {
    const evaluations = nodes.map((node) => StoredEvaluation(node.comments));
    return evaluations.some(Boolean) ? evaluations : null;
}
