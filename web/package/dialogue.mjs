// dialogue.mjs: the conversation with the engine in UCI, whatever carries the lines (a web
// worker in a browser, a child process under Node). Every "go" is answered by one "bestmove",
// in order, so the searches sent wait in a queue: the oldest is the one the engine's lines
// are about.

// The engine refused the position of an analysis: its FEN describes no position the engine
// can play from, or one of its moves is not legal. The engine keeps the last good position.
export class PositionRefused extends Error {
    constructor(message) {
        super(message);
        this.name = 'PositionRefused';
    }
}

// What the engine prints, before the search, about a position it did not take whole.
const RefusalPrefixes = ['info string position ignored: ', 'info string illegal move '];

// The go command's numeric limits, in the order they are written.
const Limits = ['wtime', 'btime', 'winc', 'binc', 'movestogo', 'depth', 'nodes', 'movetime', 'mate'];

const MovePattern = /^[a-h][1-8][a-h][1-8][nbrq]?$/;

// How long quit waits for the answer of a running search before it ends the engine.
const QuitWaitMs = 2000;

// The fields of an "info" line: numbers, the score as { cp } or { mate } (with bound
// 'lower' or 'upper' when the line says so), the principal variation as an array of moves.
// Fields the line does not carry are left out.
export function ParseInfo(line) {
    const words = line.split(' ').filter((word) => word !== '');
    const info = {};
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
export function PositionCommand(position) {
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
export function GoCommand(limits = {}) {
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

// Resolves to the engine once it has answered "uciok" and "readyok". The transport carries
// the lines: send(line) hands one to the engine, listen(deliver, fail) gets every output line
// and the failure of the engine, close() ends it and may return a promise.
export function Connect(transport, options = {}) {
    return new Promise((resolveStart, rejectStart) => {
        const listeners = new Set();
        const errorListeners = new Set();
        if (options.onLine) listeners.add(options.onLine);
        // The searches sent and not yet answered, oldest first. One sent raw has no promise.
        const searches = [];
        let started = false;
        let failure = null;
        let closing = null;

        const Transmit = (line) => transport.send(line);

        // A callback that throws is reported as uncaught, after the line has been dealt with,
        // so that the engine's answers still reach their searches.
        function Call(callback, value) {
            try {
                callback(value);
            } catch (error) {
                queueMicrotask(() => {
                    throw error;
                });
            }
        }

        function Search(fields = {}) {
            const search = { last: null, refused: '', stopped: false, superseded: false, ...fields };
            search.done = new Promise((settled) => { search.settled = settled; });
            searches.push(search);
            return search;
        }

        function Fail(error) {
            if (failure) return;
            failure = closing ? new Error('the engine has quit') : error;
            if (!started) rejectStart(failure);
            for (const search of searches.splice(0)) {
                search.reject?.(failure);
                search.settled();
            }
            if (!closing) for (const listener of errorListeners) Call(listener, error);
        }

        // Ends the newest search, unless it was stopped already; the older ones were stopped
        // when it was sent.
        function StopNewest() {
            const newest = searches.at(-1);
            if (!newest || newest.stopped) return;
            newest.stopped = true;
            Transmit('stop');
        }

        function Answer(line) {
            const search = searches.shift();
            if (!search) return;
            search.settled();
            if (!search.resolve) return;
            if (search.refused) {
                search.reject(new PositionRefused(search.refused));
                return;
            }
            const words = line.split(' ').filter((word) => word !== '');
            const move = words[1] === '0000' ? null : words[1] ?? null;
            const ponder = words[2] === 'ponder' ? words[3] ?? null : null;
            const last = search.last ?? {};
            search.resolve({
                bestMove: move,
                ponder,
                score: last.score ?? null,
                depth: last.depth ?? 0,
                nodes: last.nodes ?? 0,
                time: last.time ?? 0,
                pv: move && last.pv?.[0] === move ? last.pv : [move, ponder].filter(Boolean),
            });
        }

        function Deliver(line) {
            for (const listener of listeners) Call(listener, line);
            const current = searches[0];
            if (line.startsWith('info depth ')) {
                if (!current || current.refused) return;
                const info = ParseInfo(line);
                current.last = info;
                if (!current.superseded && current.onInfo) Call(current.onInfo, info);
            } else if (line.startsWith('bestmove')) {
                Answer(line);
            } else if (RefusalPrefixes.some((prefix) => line.startsWith(prefix))) {
                // The lines about a position come before the search of it starts.
                if (!current?.resolve || current.refused) return;
                current.refused = line.slice('info string '.length);
                if (current === searches.at(-1)) StopNewest();
            } else if (line.startsWith('id name ')) {
                engine.name = line.slice('id name '.length);
            } else if (line === 'readyok' && !started) {
                started = true;
                resolveStart(engine);
            }
        }

        const engine = {
            name: '',
            send(text) {
                if (failure) throw failure;
                for (const line of String(text).split(/\r?\n/)) {
                    const words = line.trim().split(/\s+/);
                    // A search sent raw is answered too, and its answer is no analysis's.
                    if (words[0] === 'go' && words[1] !== 'perft') Search();
                    if (words[0] === 'stop') for (const search of searches) search.stopped = true;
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
            analyse(position, limits = {}, onInfo = undefined) {
                if (failure) return Promise.reject(failure);
                if (closing) return Promise.reject(new Error('the engine has quit'));
                let positionCommand;
                let goCommand;
                try {
                    positionCommand = PositionCommand(position);
                    goCommand = GoCommand(limits);
                } catch (error) {
                    return Promise.reject(error);
                }
                StopNewest();
                for (const search of searches) search.superseded = true;
                Transmit(positionCommand);
                Transmit(goCommand);
                return new Promise((resolve, reject) => Search({ resolve, reject, onInfo }));
            },
            stop() {
                StopNewest();
                return Promise.all(searches.map((search) => search.done)).then(() => undefined);
            },
            get searching() {
                return searches.length > 0;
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

        transport.listen(Deliver, Fail);
        Transmit('uci');
        Transmit('isready');
    });
}
