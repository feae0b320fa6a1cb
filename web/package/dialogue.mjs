// dialogue.mjs: the conversation with the engine in UCI, whatever carries the lines (a web
// worker in a browser, a child process under Node). The engine answers its commands in the
// order they were sent ("go" with "bestmove", "isready" with "readyok", "go perft" with its
// count), so what was sent waits in one queue: the oldest is the one the engine's lines are about.

// The engine refused a position: its FEN describes no position the engine can play from, or
// one of its moves is not legal. The engine keeps the last good position.
export class PositionRefused extends Error {
    constructor(reason) {
        super(reason);
        this.name = 'PositionRefused';
        this.reason = reason;
    }
}

// What the engine prints, before the search, about a position it did not take whole.
const RefusalPrefixes = ['info string position ignored: ', 'info string illegal move '];

// The go command's numeric limits, in the order they are written.
const Limits = ['wtime', 'btime', 'winc', 'binc', 'movestogo', 'depth', 'nodes', 'movetime', 'mate'];
// The limits after which a search answers by itself, which several lines need.
const EndingLimits = ['depth', 'nodes', 'movetime', 'mate', 'wtime', 'btime'];

const MovePattern = /^[a-h][1-8][a-h][1-8][nbrq]?$/;
// A root move of "go perft 1" with its count; "Nodes searched" ends the list.
const PerftMovePattern = /^([a-h][1-8][a-h][1-8][nbrq]?): \d+$/;

// How long quit waits for the answer of a running search before it ends the engine.
const QuitWaitMs = 2000;

// The fields of an "info" line: numbers, the score as { cp } or { mate } (with bound
// 'lower' or 'upper' when the line says so), the principal variation as an array of moves,
// empty when the line has none (the "info depth 0" line of a position without a move).
// Other fields the line does not carry are left out.
export function ParseInfo(line) {
    const words = line.split(' ').filter((word) => word !== '');
    const info = { pv: [] };
    for (let i = 1; i < words.length; ++i) {
        const word = words[i];
        if (word === 'pv') {
            info.pv = words.slice(i + 1);
            break;
        }
        if (word === 'string') break;
        if (word === 'score') {
            const kind = words[i + 1];
            if (kind === 'cp' || kind === 'mate') info.score = { [kind]: Number(words[i + 2]) };
            i += 2;
            const bound = words[i + 1];
            if (info.score && (bound === 'lowerbound' || bound === 'upperbound')) {
                info.score.bound = bound === 'lowerbound' ? 'lower' : 'upper';
                ++i;
            }
        } else if (['depth', 'seldepth', 'multipv', 'time', 'nodes', 'nps', 'hashfull'].includes(word)) {
            info[word] = Number(words[++i]);
        }
    }
    return info;
}

// The "position" command for a FEN, 'startpos', or { fen, moves }. The FEN's fields are
// joined by single spaces, so that no line break or doubled space reaches the engine.
function PositionCommand(position) {
    const { fen, moves = [] } = typeof position === 'string' ? { fen: position } : position ?? {};
    if (typeof fen !== 'string') throw new TypeError('the position needs a FEN text or "startpos"');
    const fields = fen.trim().split(/\s+/).filter((field) => field !== '');
    const head = fields.length === 1 && fields[0] === 'startpos' ? 'position startpos'
        : `position fen ${fields.join(' ')}`;
    for (const move of moves) {
        if (!MovePattern.test(move)) throw new PositionRefused(`not a move: ${JSON.stringify(move)}`);
    }
    return moves.length > 0 ? `${head} moves ${moves.join(' ')}` : head;
}

// The "go" command for the limits; with none it is an analysis that runs until stopped.
function GoCommand(limits = {}) {
    const words = ['go'];
    for (const name of Limits) {
        const value = limits[name];
        if (value === undefined) continue;
        if (!Number.isFinite(value)) throw new TypeError(`the limit ${name} must be a number`);
        words.push(name, String(Math.round(value)));
    }
    if (limits.searchmoves?.length) {
        for (const move of limits.searchmoves) {
            if (!MovePattern.test(move)) throw new TypeError(`not a move: ${JSON.stringify(move)}`);
        }
        words.push('searchmoves', ...limits.searchmoves);
    }
    if (limits.infinite || words.length === 1) words.push('infinite');
    return words.join(' ');
}

// A score as one number that orders them: a mate to give above any centipawns, the nearer
// the higher; a mate to suffer below, the farther the higher.
const MateValue = 1e6;
function ScoreValue(score) {
    if (!score) return -Infinity;
    if (score.mate === undefined) return score.cp;
    return score.mate > 0 ? MateValue - score.mate : -MateValue - score.mate;
}

// How many lines an analysis asks for: a whole number from 1, and more than one only with a
// limit that ends each search by itself.
function LineCount(limits) {
    const lines = limits.lines ?? 1;
    if (!Number.isInteger(lines) || lines < 1) {
        throw new TypeError('lines must be a whole number from 1');
    }
    if (lines > 1 && (limits.infinite || !EndingLimits.some((name) => limits[name] !== undefined))) {
        throw new TypeError('several lines need a limit that ends each search: depth, nodes, movetime');
    }
    return lines;
}

// Resolves to the engine once it has answered "uciok" and "readyok". The transport carries
// the lines: send(line) hands one to the engine, listen(deliver, fail) gets every output line
// and the failure of the engine, close() ends it and may return a promise. options.signal
// aborts the start.
export function Connect(transport, options = {}) {
    return new Promise((resolveStart, rejectStart) => {
        const listeners = new Set();
        const errorListeners = new Set();
        if (options.onLine) listeners.add(options.onLine);
        // What was sent and not yet answered, oldest first: { kind: 'go' | 'ready' | 'perft',
        // owner }, the owner being the analysis or position check that waits for the answer;
        // a command sent raw has none.
        const pending = [];
        let started = false;
        let failure = null;
        let closing = null;

        const Transmit = (line) => transport.send(line);
        const Searches = () => pending.filter((item) => item.kind === 'go');

        // A callback that throws is reported on the console and the engine goes on: the
        // line has still been dealt with, so the engine's answers still reach their searches.
        function Call(callback, value) {
            try {
                callback(value);
            } catch (error) {
                console.error('kelvara: a callback threw', error);
            }
        }

        function Queue(kind, owner = null) {
            const item = { kind, owner };
            if (kind === 'go') {
                Object.assign(item, { last: null, stopped: false, superseded: false });
                item.done = new Promise((settled) => { item.settled = settled; });
                // The engine starts a search once the ones before it have answered.
                if (Searches().length === 0) item.startedAt = performance.now();
            }
            pending.push(item);
            return item;
        }

        // Takes the oldest item of the kind out of the queue: its answer has come.
        function Take(kind) {
            const index = pending.findIndex((item) => item.kind === kind);
            return index < 0 ? null : pending.splice(index, 1)[0];
        }

        // Settles what an owner waits for, once.
        function Settle(owner, error, value) {
            if (!owner || owner.finished) return;
            owner.finished = true;
            owner.signal?.removeEventListener('abort', owner.onAbort);
            if (error) owner.reject(error);
            else owner.resolve(value);
            for (const wake of owner.waiters?.splice(0) ?? []) wake();
        }

        function Fail(error) {
            if (failure) return;
            failure = closing ? new Error('the engine has quit') : error;
            if (!started) rejectStart(failure);
            for (const item of pending.splice(0)) {
                Settle(item.owner, failure);
                item.settled?.();
            }
            if (!closing) for (const listener of errorListeners) Call(listener, error);
        }

        // Ends the newest search, unless it was stopped already; the older ones were stopped
        // when it was sent.
        function StopNewest() {
            const newest = Searches().at(-1);
            if (!newest || newest.stopped) return;
            newest.stopped = true;
            Transmit('stop');
        }

        // Stops what runs and marks it replaced: a new position or analysis takes the engine.
        function TakeOver() {
            StopNewest();
            for (const search of Searches()) search.superseded = true;
        }

        function StartSearch(analysis, limits) {
            Transmit(analysis.positionCommand);
            Transmit(GoCommand(limits));
            Queue('go', analysis);
        }

        // The next line of an analysis of several lines: the best of the moves not yet
        // ranked, so that the lines come out best first.
        function NextLine(analysis, search) {
            if (analysis.lines.length >= analysis.wanted || search.stopped || search.superseded) {
                return false;
            }
            const ranked = new Set(analysis.lines.map((line) => line.move));
            const moves = analysis.limits.searchmoves ?? analysis.rootMoves ?? [];
            const rest = moves.filter((move) => !ranked.has(move));
            if (rest.length === 0) return false;
            StartSearch(analysis, { ...analysis.limits, searchmoves: rest });
            return true;
        }

        function Answer(line) {
            const search = Take('go');
            if (!search) return;
            search.settled();
            const next = Searches()[0];
            if (next && next.startedAt === undefined) next.startedAt = performance.now();
            const analysis = search.owner;
            if (!analysis || analysis.finished) return;
            if (analysis.refused) {
                Settle(analysis, new PositionRefused(analysis.refused));
                return;
            }
            if (analysis.illegal) {
                const moves = analysis.illegal.join(' ');
                Settle(analysis, new RangeError(`searchmoves: not a legal move here: ${moves}`));
                return;
            }
            const words = line.split(' ').filter((word) => word !== '');
            const move = words[1] === '0000' ? null : words[1] ?? null;
            const ponder = words[2] === 'ponder' ? words[3] ?? null : null;
            const last = search.last ?? { pv: [] };
            const pv = move && last.pv[0] === move ? last.pv : [move, ponder].filter(Boolean);
            const score = last.score ?? null;
            const depth = last.depth ?? 0;
            const nodes = last.nodes ?? 0;
            analysis.time += performance.now() - search.startedAt;
            analysis.nodes += nodes;
            if (move) analysis.lines.push({ move, score, depth, pv, nodes });
            analysis.answer ??= { bestMove: move, ponder, score, depth, pv };
            if (move && NextLine(analysis, search)) return;
            // Each line was searched on its own, so a later one can come out with the better
            // score: the lines are put in the order of their scores, and the first is the answer.
            analysis.lines.sort((a, b) => ScoreValue(b.score) - ScoreValue(a.score));
            const first = analysis.lines[0];
            if (analysis.lines.length > 1 && first.move !== analysis.answer.bestMove) {
                Object.assign(analysis.answer, { bestMove: first.move, ponder: first.pv[1] ?? null,
                    score: first.score, depth: first.depth, pv: first.pv });
            }
            Settle(analysis, null, {
                ...analysis.answer,
                nodes: analysis.nodes,
                time: Math.round(analysis.time),
                lines: analysis.lines,
            });
        }

        // The engine's root moves for an analysis that needs them: the moves of its later
        // lines, and the check of its searchmoves, whose illegal entries the engine would drop.
        function RootMoves(moves) {
            const item = Take('perft');
            const analysis = item?.owner;
            if (!analysis || analysis.finished || analysis.refused) return;
            analysis.rootMoves = moves;
            const illegal = (analysis.limits.searchmoves ?? []).filter((move) => !moves.includes(move));
            if (illegal.length === 0) return;
            analysis.illegal = illegal;
            if (Searches().at(-1)?.owner === analysis) StopNewest();
        }

        let perftMoves = [];
        function Deliver(line) {
            for (const listener of listeners) Call(listener, line);
            const current = pending[0];
            if (line.startsWith('info depth ')) {
                if (current?.kind !== 'go') return;
                const analysis = current.owner;
                const info = ParseInfo(line);
                current.last = info;
                if (!analysis || analysis.refused || analysis.finished || current.superseded) return;
                if (analysis.wanted > 1) info.multipv = analysis.lines.length + 1;
                analysis.infos.push(info);
                for (const wake of analysis.waiters.splice(0)) wake();
                if (analysis.onInfo) Call(analysis.onInfo, info);
            } else if (line.startsWith('bestmove')) {
                Answer(line);
            } else if (RefusalPrefixes.some((prefix) => line.startsWith(prefix))) {
                // The lines about a position come before what was sent after it.
                const owner = current?.owner;
                if (!owner || owner.finished || owner.refused) return;
                owner.refused = line.slice('info string '.length);
                if (Searches().at(-1)?.owner === owner) StopNewest();
            } else if (PerftMovePattern.test(line)) {
                perftMoves.push(line.match(PerftMovePattern)[1]);
            } else if (line.startsWith('Nodes searched:')) {
                RootMoves(perftMoves);
                perftMoves = [];
            } else if (line.startsWith('id name ')) {
                engine.name = line.slice('id name '.length);
            } else if (line === 'readyok') {
                if (!started) {
                    started = true;
                    options.signal?.removeEventListener('abort', AbortStart);
                    resolveStart(engine);
                    return;
                }
                const check = Take('ready')?.owner;
                Settle(check, check?.refused ? new PositionRefused(check.refused) : null);
            }
        }

        // Why the engine takes no new task (it has failed or quit); null when it takes one.
        function Unavailable() {
            if (failure) return failure;
            if (closing) return new Error('the engine has quit');
            return null;
        }

        // Settles the analysis with the abort's reason at once and stops its search, whose
        // answer then goes unread.
        function WatchSignal(owner, signal) {
            if (!signal) return;
            owner.signal = signal;
            owner.onAbort = () => {
                Settle(owner, signal.reason);
                const newest = Searches().at(-1);
                if (newest?.owner === owner) StopNewest();
            };
            signal.addEventListener('abort', owner.onAbort, { once: true });
        }

        // The promise of an analysis, which is also an async iterable of its info lines.
        function Iterable(analysis, promise) {
            promise[Symbol.asyncIterator] = async function* Infos() {
                promise.catch(() => {});  // the loop throws the failure instead
                for (let next = 0; ;) {
                    while (next < analysis.infos.length) yield analysis.infos[next++];
                    if (analysis.finished) break;
                    await new Promise((wake) => analysis.waiters.push(wake));
                }
                await promise;
            };
            return promise;
        }

        const engine = {
            name: '',
            send(text) {
                if (failure) throw failure;
                for (const line of String(text).split(/\r?\n/)) {
                    const words = line.trim().split(/\s+/);
                    // A command sent raw is answered too, and its answer is no analysis's.
                    if (words[0] === 'go' && words[1] !== 'perft') Queue('go');
                    if (words[0] === 'isready') Queue('ready');
                    if (words[0] === 'stop') for (const search of Searches()) search.stopped = true;
                    Transmit(line);
                }
            },
            onLine(callback) {
                listeners.add(callback);
                return () => listeners.delete(callback);
            },
            onError(callback) {
                errorListeners.add(callback);
                return () => errorListeners.delete(callback);
            },
            setPosition(position) {
                const unavailable = Unavailable();
                if (unavailable) return Promise.reject(unavailable);
                let positionCommand;
                try {
                    positionCommand = PositionCommand(position);
                } catch (error) {
                    return Promise.reject(error);
                }
                TakeOver();
                return new Promise((resolve, reject) => {
                    Transmit(positionCommand);
                    Transmit('isready');
                    Queue('ready', { resolve, reject, refused: '', finished: false });
                });
            },
            analyse(position, limits = {}, onInfo = undefined) {
                const analysis = {
                    limits, onInfo, wanted: 1, lines: [], infos: [], waiters: [], nodes: 0, time: 0,
                    refused: '', illegal: null, rootMoves: null, finished: false,
                };
                const promise = Iterable(analysis,
                    new Promise((resolve, reject) => Object.assign(analysis, { resolve, reject })));
                try {
                    const unavailable = Unavailable();
                    if (unavailable) throw unavailable;
                    analysis.positionCommand = PositionCommand(position);
                    analysis.wanted = LineCount(limits);
                    GoCommand(limits);
                    limits.signal?.throwIfAborted();
                } catch (error) {
                    Settle(analysis, error);
                    return promise;
                }
                TakeOver();
                if (analysis.wanted > 1 || limits.searchmoves?.length) {
                    Transmit(analysis.positionCommand);
                    Transmit('go perft 1');
                    Queue('perft', analysis);
                }
                StartSearch(analysis, limits);
                WatchSignal(analysis, limits.signal);
                return promise;
            },
            stop() {
                StopNewest();
                return Promise.all(Searches().map((search) => search.done)).then(() => undefined);
            },
            get searching() {
                return Searches().length > 0;
            },
            quit() {
                if (closing) return closing;
                closing = (async () => {
                    if (!failure) {
                        const answered = engine.stop();
                        Transmit('quit');
                        let timer;
                        const waited = new Promise((done) => {
                            timer = setTimeout(done, QuitWaitMs);
                        });
                        await Promise.race([answered, waited]);
                        clearTimeout(timer);
                    }
                    await transport.close();
                    Fail(new Error('the engine has quit'));
                })();
                return closing;
            },
        };

        // An aborted start ends the engine and rejects with the abort's reason.
        function AbortStart() {
            if (started || failure) return;
            rejectStart(options.signal.reason);
            Fail(options.signal.reason);
            transport.close();
        }
        if (options.signal?.aborted) {
            AbortStart();
            return;
        }
        options.signal?.addEventListener('abort', AbortStart, { once: true });

        transport.listen(Deliver, Fail);
        Transmit('uci');
        Transmit('isready');
    });
}
