// classify.mjs: what a reviewed move cost. Evaluations are from White's side, { cp } or
// { mate } (positive when White mates) or { winner } for a checkmate on the board; a move loses
// what its side's expected score, a logistic curve of the centipawns, fell by from the position
// before it to the position after it. From those losses come each side's accuracy and the
// game's key moments.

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
// A move's accuracy in points of a hundred falls off exponentially with the expected score it
// lost: 100 for none, about 65 for 10 points, about 10 for 50. The constants are those of the
// curve the big chess sites publish, so that an accuracy reads as players know it.
const AccuracyScale = 103.1668100711649;
const AccuracyDecay = 0.04354415386753951;
const AccuracyShift = -3.166924740191411 + 1;
// A side's accuracy weighs each move by how much the expected score swung around it (the
// spread over a window of positions, within these bounds), so that a slip in a sharp position
// counts for more than the same slip in a quiet one.
const WindowLeast = 2;
const WindowMost = 8;
const WeightLeast = 0.5;
const WeightMost = 12;
// How many of the costliest moves the key moments list.
export const KeyMomentCount = 5;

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

// The accuracy of a move that lost this many points of expected score.
export function MoveAccuracy(loss) {
    return Math.max(0, Math.min(100, AccuracyScale * Math.exp(-AccuracyDecay * loss) + AccuracyShift));
}

// What the move of the side given, from the position evaluated before to the one after,
// cost: points of expected score, centipawns, and its class and mark if it is bad enough. The
// engine's own choice costs nothing: the two searches either side of it differ only in how far
// each saw, and its best move cannot be a mistake by its own judgement.
export function ClassifyMove(before, after, side, { best = false } = {}) {
    const sign = side === 'w' ? 1 : -1;
    const loss = best ? 0 : Math.max(0, sign * (WinPercent(before) - WinPercent(after)));
    const cpLoss = best ? 0 : Math.max(0, sign * (CappedCp(before) - CappedCp(after)));
    const found = Thresholds.find((threshold) => loss >= threshold.least);
    return { loss, cpLoss, accuracy: MoveAccuracy(loss), kind: found?.name ?? '', mark: found?.mark ?? '' };
}

// Every move of a game classed, where the positions on both sides of it were evaluated
// (null for a move whose evaluations are missing). moves are the game's moves and bestMoves
// the engine's choice in each position, both in UCI: a move equal to the choice is never
// marked. With a summary per side (the count of each class, the average centipawn loss and
// the accuracy of the moves classed) and the key moments: the costliest moves that earned a
// class, at most KeyMomentCount, in the game's order, each as { index, side, kind, mark, loss } with
// index the position the move leads to.
export function ClassifyGame(evaluations, firstTurn, { moves = [], bestMoves = [] } = {}) {
    const classed = [];
    for (let i = 1; i < evaluations.length; ++i) {
        const side = (i % 2 === 1) === (firstTurn === 'w') ? 'w' : 'b';
        if (!evaluations[i - 1] || !evaluations[i]) {
            classed.push(null);
            continue;
        }
        const best = Boolean(moves[i - 1]) && moves[i - 1] === bestMoves[i - 1];
        classed.push({ side, ...ClassifyMove(evaluations[i - 1], evaluations[i], side, { best }) });
    }
    const weights = SwingWeights(evaluations);
    const sides = {};
    for (const side of ['w', 'b']) {
        const own = classed.map((move, i) => ({ move, weight: weights[i] })).filter(({ move }) => move?.side === side);
        sides[side] = SideSummary(own);
    }
    const keyMoments = classed
        .map((move, i) => move?.kind && { index: i + 1, side: move.side, kind: move.kind, mark: move.mark, loss: move.loss })
        .filter(Boolean)
        .sort((a, b) => b.loss - a.loss || a.index - b.index)
        .slice(0, KeyMomentCount)
        .sort((a, b) => a.index - b.index);
    return { moves: classed, sides, keyMoments };
}

// The count of each class, the average centipawn loss and the accuracy of a side's moves,
// { move, weight } each: the mean of the swing-weighted mean and the harmonic mean of the
// moves' accuracies, so that one bad blunder is not averaged away by many easy moves.
function SideSummary(own) {
    const summary = { moves: own.length, inaccuracy: 0, mistake: 0, blunder: 0, averageCpLoss: 0, accuracy: 0 };
    if (own.length === 0) return summary;
    let cpLoss = 0;
    let weighted = 0;
    let weightTotal = 0;
    let inverse = 0;
    for (const { move, weight } of own) {
        if (move.kind) summary[move.kind] += 1;
        cpLoss += move.cpLoss;
        weighted += move.accuracy * weight;
        weightTotal += weight;
        inverse += 1 / move.accuracy;
    }
    summary.averageCpLoss = Math.round(cpLoss / own.length);
    const harmonic = own.length / inverse;  // a move of accuracy 0 makes it 0
    summary.accuracy = Math.round(10 * (weighted / weightTotal + harmonic) / 2) / 10;
    return summary;
}

// One weight per move: the spread of White's expected score over a window of positions that
// ends at the position after the move (the first windows start at the game's start). A
// position not evaluated repeats the one before it.
function SwingWeights(evaluations) {
    const percents = [];
    for (const evaluation of evaluations) percents.push(evaluation ? WinPercent(evaluation) : percents.at(-1) ?? 50);
    const size = Math.max(WindowLeast, Math.min(WindowMost, Math.floor((percents.length - 1) / 10)));
    const weights = [];
    for (let i = 1; i < percents.length; ++i) {
        const end = Math.max(i + 1, Math.min(size, percents.length));
        const window = percents.slice(Math.max(0, end - size), end);
        weights.push(Math.max(WeightLeast, Math.min(WeightMost, Spread(window))));
    }
    return weights;
}

function Spread(values) {
    const mean = values.reduce((sum, value) => sum + value, 0) / values.length;
    return Math.sqrt(values.reduce((sum, value) => sum + (value - mean) ** 2, 0) / values.length);
}
