// web/src/classify.js: what a reviewed move cost. Evaluations are from White's side, { cp } or
// { mate } (positive when White mates) or { winner } for a checkmate on the board; a move loses
// what its side's expected score, a logistic curve of the centipawns, fell by from the position
// before it to the position after it.

// Centipawns count up to this much either way, and a mate counts as this much, so that a lost
// position lost further, or a mate in 3 against one in 5, costs no more than the cap.
export const CpCap = 1000;
// The curve's slope: a pawn up is an expected score of about 59 in a hundred.
export const CurveSlope = 0.00368208;
// The least loss of expected score, in points of a hundred, for each class of move.
export const Thresholds = [
    { name: 'blunder', mark: '??', least: 30 },
    { name: 'mistake', mark: '?', least: 20 },
    { name: 'inaccuracy', mark: '?!', least: 10 },
];

// The evaluation as centipawns from White's side, within the cap.
export function CappedCp(evaluation) {
    if (evaluation.winner !== undefined) return evaluation.winner === 'w' ? CpCap : -CpCap;
    if (evaluation.mate !== undefined) return evaluation.mate > 0 ? CpCap : -CpCap;
    return Math.max(-CpCap, Math.min(CpCap, evaluation.cp));
}

// White's expected score in points of a hundred: 50 for a level position.
export function WinPercent(evaluation) {
    const cp = CappedCp(evaluation);
    return 50 + 50 * (2 / (1 + Math.exp(-CurveSlope * cp)) - 1);
}

// The evaluation turned from the side to move's point of view, as the engine gives it, to
// White's.
export function WhiteView(score, turn) {
    if (turn === 'w') return { ...score };
    if (score.mate !== undefined) return { mate: -score.mate };
    return { cp: -score.cp };
}

// What the move of the side given, from the position evaluated before to the one after,
// cost: points of expected score, centipawns, and its class and mark if it is bad enough.
export function ClassifyMove(before, after, side) {
    const sign = side === 'w' ? 1 : -1;
    const loss = Math.max(0, sign * (WinPercent(before) - WinPercent(after)));
    const cpLoss = Math.max(0, sign * (CappedCp(before) - CappedCp(after)));
    const found = Thresholds.find((threshold) => loss >= threshold.least);
    return { loss, cpLoss, kind: found?.name ?? '', mark: found?.mark ?? '' };
}

// Every move of a game classed, where the positions on both sides of it were evaluated
// (null for a move whose evaluations are missing), with a summary per side: the count of each
// class and the average centipawn loss of the moves classed.
export function ClassifyGame(evaluations, firstTurn) {
    const moves = [];
    const sides = { w: SideSummary(), b: SideSummary() };
    for (let i = 1; i < evaluations.length; ++i) {
        const side = (i % 2 === 1) === (firstTurn === 'w') ? 'w' : 'b';
        if (!evaluations[i - 1] || !evaluations[i]) {
            moves.push(null);
            continue;
        }
        const move = { side, ...ClassifyMove(evaluations[i - 1], evaluations[i], side) };
        moves.push(move);
        const summary = sides[side];
        summary.moves += 1;
        summary.cpLossTotal += move.cpLoss;
        if (move.kind) summary[move.kind] += 1;
    }
    for (const summary of Object.values(sides)) {
        summary.averageCpLoss = summary.moves ? Math.round(summary.cpLossTotal / summary.moves) : 0;
        delete summary.cpLossTotal;
    }
    return { moves, sides };
}

function SideSummary() {
    return { moves: 0, inaccuracy: 0, mistake: 0, blunder: 0, cpLossTotal: 0 };
}
