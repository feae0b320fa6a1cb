// web/src/summary.js: a review's summary as players read it, from the classes of its moves
// (classify.js): each side's accuracy from what its moves lost in expected score, the count of
// each class, and the key moments: the moves that cost the most.
import { Thresholds } from './classify.js';

// The most moments listed: the costliest moves of the game, enough to go through in a minute.
export const KeyMomentCount = 5;

// The accuracy of a move in points of a hundred: 100 for one that lost nothing, about 64 for
// one that lost 10 points of expected score (an inaccuracy), 25 for 30 (a blunder), none for
// a loss of 80 or more. The curve's constants make a move that loses nothing 100 and a side's
// average read as players know it from the big sites.
export function MoveAccuracy(loss) {
    return Math.max(0, Math.min(100, 103.1668 * Math.exp(-0.04354 * loss) - 3.1669));
}

// classes: ClassifyGame's result. Per side: its accuracy (the mean over its moves classed, to a
// tenth; null for a side with none), the count of each class and the average centipawn loss;
// and the key moments,
// { index (of the position after the move), side, kind, mark, loss }, in the game's order.
export function ReviewSummary(classes) {
    const sides = {};
    for (const side of ['w', 'b']) {
        const moves = classes.moves.filter((move) => move?.side === side);
        const total = moves.reduce((sum, move) => sum + MoveAccuracy(move.loss), 0);
        sides[side] = { accuracy: moves.length ? Math.round((total / moves.length) * 10) / 10 : null };
        for (const key of [...Thresholds.map(({ name }) => name), 'averageCpLoss']) sides[side][key] = classes.sides[side][key];
    }
    const keyMoments = classes.moves
        .map((move, i) => move?.kind && { index: i + 1, side: move.side, kind: move.kind, mark: move.mark, loss: move.loss })
        .filter(Boolean)
        .sort((one, two) => two.loss - one.loss)
        .slice(0, KeyMomentCount)
        .sort((one, two) => one.index - two.index);
    return { sides, keyMoments };
}
