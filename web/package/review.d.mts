// The review of a game by the engine, and what each move cost: kelvara/review.
import type { Engine, Limits, Position } from './index.mjs';

/** An evaluation from White's side: centipawns, a mate in moves (positive: White mates), or a checkmate on the board. */
export type Evaluation = { cp: number } | { mate: number } | { winner: 'w' | 'b' };

/** The node count a review searches each position to by default: the same answers on every machine. */
export const DefaultLimits: { nodes: number };

export interface CancelToken {
    readonly cancelled: boolean;
    /** Stops the review's running search and starts no other; idempotent. */
    cancel(): void;
}
export function CancelToken(): CancelToken;

/** The start and each position after a move, each with the moves (UCI) to it. */
export function GamePositions(startFen: string, moves: string[]): { fen: string; moves: string[] }[];

export interface Progress {
    done: number;
    total: number;
    evaluation: Evaluation | null;
    bestMove: string;
}

export interface Review {
    /** One per position reviewed; null where the search printed no score. */
    evaluations: (Evaluation | null)[];
    /** The engine's choice in each position reviewed, in UCI; '' where the game is over. */
    bestMoves: string[];
    /** Whether every position was reviewed (false after a cancel). */
    complete: boolean;
}

/**
 * Searches the positions in order, from a fresh table ("ucinewgame"). A draw the search finds
 * only through a repetition of the game's earlier positions (met once, not three times) is
 * searched again from the position alone.
 */
export function ReviewPositions(engine: Engine, positions: Position[], limits: Limits,
    options?: { token?: CancelToken; onProgress?: (progress: Progress) => void }): Promise<Review>;

export type MoveKind = '' | 'inaccuracy' | 'mistake' | 'blunder';

export interface ClassedMove {
    side: 'w' | 'b';
    /** Points of expected score (of a hundred) lost. */
    loss: number;
    /** Centipawns lost, within the cap. */
    cpLoss: number;
    /** 0 to 100. */
    accuracy: number;
    kind: MoveKind;
    mark: '' | '?!' | '?' | '??';
}

export interface SideSummary {
    moves: number;
    inaccuracy: number;
    mistake: number;
    blunder: number;
    averageCpLoss: number;
    /** 0 to 100, to one decimal. */
    accuracy: number;
}

export interface KeyMoment {
    /** The position the move leads to: 1 for the game's first move. */
    index: number;
    side: 'w' | 'b';
    kind: Exclude<MoveKind, ''>;
    mark: '?!' | '?' | '??';
    loss: number;
}

export interface ClassifiedGame {
    /** One per move; null where an evaluation either side of it is missing. */
    moves: (ClassedMove | null)[];
    sides: { w: SideSummary; b: SideSummary };
    /** The costliest classed moves, at most KeyMomentCount, in the game's order. */
    keyMoments: KeyMoment[];
}

/**
 * Classes each move by the expected score it lost between the evaluations either side of it.
 * A move equal to the engine's choice (moves[i] === bestMoves[i]) is never marked.
 */
export function ClassifyGame(evaluations: (Evaluation | null)[], firstTurn: 'w' | 'b',
    game?: { moves?: string[]; bestMoves?: string[] }): ClassifiedGame;
export function ClassifyMove(before: Evaluation, after: Evaluation, side: 'w' | 'b',
    options?: { best?: boolean }): Omit<ClassedMove, 'side'>;
/** White's expected score, 0 to 100, for an evaluation. */
export function WinPercent(evaluation: Evaluation): number;
/** The accuracy, 0 to 100, of a move that lost this many points of expected score. */
export function MoveAccuracy(loss: number): number;
export function CappedCp(evaluation: Evaluation): number;
/** A score from the side to move (as the engine gives it) turned to White's side. */
export function WhiteView(score: { cp: number } | { mate: number }, turn: 'w' | 'b'): { cp: number } | { mate: number };
export const CpCap: number;
export const CurveSlope: number;
export const Thresholds: { name: Exclude<MoveKind, ''>; mark: '?!' | '?' | '??'; least: number }[];
export const KeyMomentCount: number;
