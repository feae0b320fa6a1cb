// The Kelvara chess engine, spoken to in UCI: in a web worker in a browser, as a child process
// under Node. The package is ES modules only, so these declarations are too: TypeScript refuses
// require() of it.

/** A score from the side to move's view: centipawns, or a mate in moves (negative: mated). */
export type Score =
    | { cp: number; mate?: undefined; bound?: 'lower' | 'upper' }
    | { mate: number; cp?: undefined; bound?: 'lower' | 'upper' };

/**
 * One "info depth ..." line. Every such line carries its depth and score; the other numbers are
 * absent where the line does not carry them (the "info depth 0" line of a position without a
 * legal move has neither them nor moves).
 */
export interface Info {
    depth: number;
    seldepth?: number;
    /** In an analysis of several lines: which line's search this is, from 1. */
    multipv?: number;
    score: Score;
    nodes?: number;
    nps?: number;
    /** Milliseconds since the search started. */
    time?: number;
    hashfull?: number;
    /** The principal variation, moves in coordinate notation ("e2e4", "e7e8q"); empty when the line has none. */
    pv: string[];
}

/** One line of an analysis: a root move with its score and variation, from its own search. */
export interface Line {
    move: string;
    score: Score | null;
    depth: number;
    pv: string[];
    nodes: number;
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
    /** The nodes of the search's lines: counted to the last "info depth" line of each. */
    nodes: number;
    /** Milliseconds, of the whole analysis, as measured from here. */
    time: number;
    /** The last line's variation, or [bestMove, ponder] when it printed none; [] with no legal move. */
    pv: string[];
    /**
     * The lines asked for (limits.lines, by default 1), best first; fewer when the position has
     * fewer moves or the analysis was stopped; [] with no legal move.
     */
    lines: Line[];
}

/** The promise of an analysis, which is also an async iterable of its "info depth" lines. */
export interface Analysis extends Promise<AnalysisResult>, AsyncIterable<Info> {}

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
    /** Only these root moves; one that is not legal in the position rejects with a RangeError. */
    searchmoves?: string[];
    /** Analysis until stop(). */
    infinite?: boolean;
    /**
     * How many of the best moves to rank, each with its line (1 to any number; more than one
     * needs depth, nodes, movetime, mate or a clock). The engine searches one line: each further
     * line is a search of the moves not yet ranked.
     */
    lines?: number;
    /** Aborts the analysis: its promise rejects with the signal's reason and its search is stopped. */
    signal?: AbortSignal;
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
    /** Aborts the start: the promise rejects with the signal's reason and the engine is ended. */
    signal?: AbortSignal;
}

/** The engine refused the position: its FEN is no playable position, or a move is illegal. */
export class PositionRefused extends Error {
    name: 'PositionRefused';
    /** The engine's reason, as it printed it ("position ignored: ..."); also the message. */
    reason: string;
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
     * with a TypeError for limits that are not numbers (or several lines without a limit), with
     * a RangeError for a searchmoves entry that is not legal, with the signal's reason when
     * limits.signal aborts it, and with the failure when the engine has failed or quit.
     *
     * The promise is also an async iterable of the same lines as onInfo gets: a for await loop
     * over it ends with the answer, and throws what the promise rejects with.
     *
     * A callback that throws is reported with console.error; the search goes on.
     *
     * A position with no legal move answers bestMove null; its score is in the "info depth 0"
     * line the engine prints for it (mate 0 when mated, cp 0 when stalemated). An analysis
     * with no limit (or infinite) answers only when stopped, also then.
     */
    analyse(position: Position, limits?: Limits, onInfo?: (info: Info) => void): Analysis;
    /**
     * Sets the engine's position without searching: resolves once the engine has taken it, and
     * rejects with PositionRefused when it refused it (the engine keeps the last good one). A
     * search running is stopped first, as by a new analysis.
     */
    setPosition(position: Position): Promise<void>;
    /** Stops the running search; resolves once every search sent has answered. */
    stop(): Promise<void>;
    /** Stops a running search and ends the engine; analyses sent after it reject. */
    quit(): Promise<void>;
}

/** Starts the engine; resolves once it has answered "uciok" and "readyok". */
export function startEngine(options?: StartOptions): Promise<Engine>;

/** The fields of an "info depth" line, as onInfo gets them. */
export function parseInfo(line: string): Info;
