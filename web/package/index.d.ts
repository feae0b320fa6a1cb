// The Kelvara chess engine, spoken to in UCI: in a web worker in a browser, as a child process
// under Node.

/** A score from the side to move's view: centipawns, or a mate in moves (negative: mated). */
export type Score =
    | { cp: number; mate?: undefined; bound?: 'lower' | 'upper' }
    | { mate: number; cp?: undefined; bound?: 'lower' | 'upper' };

/** One "info depth ..." line; the fields the line does not carry are absent. */
export interface Info {
    depth?: number;
    seldepth?: number;
    multipv?: number;
    score?: Score;
    nodes?: number;
    nps?: number;
    /** Milliseconds since the search started. */
    time?: number;
    hashfull?: number;
    /** The principal variation, moves in coordinate notation ("e2e4", "e7e8q"). */
    pv?: string[];
}

/** The answer to a search, with the fields of its last "info depth" line. */
export interface AnalysisResult {
    /** The move the engine chose; null when the position has no legal move (the engine's "bestmove 0000"). */
    bestMove: string | null;
    /** The reply the engine expects, when it has one. */
    ponder: string | null;
    /** The score of the last line; null when the search printed none (a very short search). */
    score: Score | null;
    /** 0 when the search printed no line. */
    depth: number;
    nodes: number;
    time: number;
    /** The last line's variation, or [bestMove, ponder] when it printed none; [] with no legal move. */
    pv: string[];
}

/**
 * A FEN text, 'startpos', or either of them with moves played from it. The FEN's fields may be
 * separated by any white space.
 */
export type Position = string | { fen: string; moves?: string[] };

/**
 * What ends a search. Numbers are rounded to whole ones. Limits combine: the first reached
 * ends the search. With none (or with infinite) the search runs until stop().
 */
export interface Limits {
    depth?: number;
    nodes?: number;
    /** Milliseconds. */
    movetime?: number;
    /** Mate in so many moves. */
    mate?: number;
    /** A game's clock, in milliseconds, for play: the engine takes its time from it. */
    wtime?: number;
    btime?: number;
    winc?: number;
    binc?: number;
    movestogo?: number;
    /** Only these root moves. */
    searchmoves?: string[];
    /** Analysis until stop(). */
    infinite?: boolean;
}

export interface StartOptions {
    /**
     * The engine module, kelvara.js, with kelvara.wasm beside it. In a browser a URL (by default
     * kelvara.js beside this package's script, which is beside the bundle once bundled); under
     * Node a path or a file: URL (by default the package's own).
     */
    module?: string | URL;
    /** Gets every output line from the start on, the id lines and "uciok" among them. */
    onLine?: (line: string) => void;
}

/** The engine refused the position: its FEN is no playable position, or a move is illegal. */
export class PositionRefused extends Error {
    name: 'PositionRefused';
}

export interface Engine {
    /** The engine's name and version, from its "id name" line. */
    readonly name: string;
    /** Whether a search has been sent and not yet answered. */
    readonly searching: boolean;
    /**
     * Sends raw UCI lines. A "go" sent this way is answered with its "bestmove" through
     * onLine, and no analyse promise takes it.
     */
    send(line: string): void;
    /** Calls back with every output line; returns the function that ends it. */
    onLine(callback: (line: string) => void): () => void;
    /** Calls back when the engine fails (its worker or process ended); returns the function that ends it. */
    onError(callback: (error: Error) => void): () => void;
    /**
     * Searches the position: resolves with the engine's answer. A search already running is
     * stopped first: its promise resolves with its own answer and its onInfo is not called any
     * more. onInfo gets each "info depth" line of this search.
     *
     * Rejects with PositionRefused when the engine refused the position (it says so before
     * searching, and it keeps the last good position; the search it started anyway is stopped),
     * with a TypeError for limits that are not numbers, and with the failure when the engine
     * has failed or quit.
     *
     * A position with no legal move answers bestMove null; its score is in the "info depth 0"
     * line the engine prints for it (mate 0 when mated, cp 0 when stalemated). An analysis
     * with no limit (or infinite) answers only when stopped, also then.
     */
    analyse(position: Position, limits?: Limits, onInfo?: (info: Info) => void): Promise<AnalysisResult>;
    /** Stops the running search; resolves once every search sent has answered. */
    stop(): Promise<void>;
    /** Stops a running search and ends the engine; analyses sent after it reject. */
    quit(): Promise<void>;
}

/** Starts the engine; resolves once it has answered "uciok" and "readyok". */
export function startEngine(options?: StartOptions): Promise<Engine>;

/** The fields of an "info" line, as onInfo gets them. */
export function parseInfo(line: string): Info;
