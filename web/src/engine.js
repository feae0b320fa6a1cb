// web/src/engine.js: the engine in its web worker behind a small promise interface: start it,
// send raw lines, and analyse a position to a limit, with each "info depth" line parsed. One
// search at a time: a new analysis stops the one running and waits for its answer first.

const LimitWords = ['depth', 'nodes', 'movetime', 'wtime', 'btime', 'winc', 'binc', 'movestogo'];

// The fields of an "info" line; absent ones are undefined.
function ParseInfo(line) {
    const words = line.split(' ').filter(Boolean);
    const info = {};
    for (let i = 1; i < words.length; ++i) {
        const word = words[i];
        if (word === 'pv') {
            info.pv = words.slice(i + 1);
            break;
        }
        if (word === 'score') {
            info.score = { [words[i + 1]]: Number(words[i + 2]) };
            i += 2;
        } else if (['depth', 'seldepth', 'time', 'nodes', 'nps'].includes(word)) {
            info[word] = Number(words[++i]);
        }
    }
    return info;
}

function PositionCommand(position) {
    if (position === 'startpos') return 'position startpos';
    if (typeof position === 'string') return `position fen ${position}`;
    const moves = position.moves?.length ? ` moves ${position.moves.join(' ')}` : '';
    return `position fen ${position.fen}${moves}`;
}

function GoCommand(limits) {
    if (limits.infinite) return 'go infinite';
    const words = LimitWords.filter((word) => limits[word] !== undefined).map((word) => `${word} ${Math.round(limits[word])}`);
    return words.length ? `go ${words.join(' ')}` : 'go infinite';
}

export function startEngine({ url = 'kelvara.js' } = {}) {
    const worker = new Worker(url);
    const listeners = new Set();
    let searching = null;  // the promise of the running search's answer
    let stopWanted = false;  // a stop that came before the search's "go" was sent
    let queue = Promise.resolve();  // the end of the last search asked for
    let calls = 0;

    async function Search(position, limits, onInfo) {
        let refusal = '';
        const offRefusal = engine.onLine((line) => {
            if (line.startsWith('info string position ignored')) refusal = line.slice(12);
        });
        engine.send(PositionCommand(position));
        engine.send('isready');
        await engine.nextLine((line) => line === 'readyok');
        offRefusal();
        if (refusal) throw new Error(refusal);
        const result = { bestMove: null, ponder: null, score: null, depth: 0, pv: [] };
        const offInfo = engine.onLine((line) => {
            if (!line.startsWith('info depth ')) return;
            const info = ParseInfo(line);
            if (info.score) result.score = info.score;
            if (info.depth) result.depth = info.depth;
            if (info.pv) result.pv = info.pv;
            onInfo(info);
        });
        const answer = engine.nextLine((line) => line.startsWith('bestmove'));
        engine.send(GoCommand(limits));
        if (stopWanted) engine.send('stop');
        const words = (await answer).split(' ');
        offInfo();
        result.bestMove = words[1] === '0000' ? null : words[1];
        result.ponder = words[3] ?? null;
        return result;
    }
    const engine = {
        send(line) {
            worker.postMessage(line);
        },
        onLine(listener) {
            listeners.add(listener);
            return () => listeners.delete(listener);
        },
        // The next line that matches, after the lines already read.
        nextLine(test) {
            return new Promise((resolve) => {
                const off = engine.onLine((line) => {
                    if (!test(line)) return;
                    off();
                    resolve(line);
                });
            });
        },
        // Each search waits for the one before it to answer; a search still running is stopped.
        analyse(position, limits = { infinite: true }, onInfo = () => {}) {
            if (searching) engine.stop();
            const asked = ++calls;
            const run = queue.then(() => {
                // A search that a later one replaced before it began is stopped as it starts.
                stopWanted = asked !== calls;
                searching = run;
                return Search(position, limits, onInfo);
            });
            queue = run.catch(() => {}).then(() => {
                if (searching === run) searching = null;
            });
            return run;
        },
        stop() {
            if (!searching) return;
            stopWanted = true;
            engine.send('stop');
        },
        quit() {
            engine.send('quit');
        },
    };
    worker.onmessage = (event) => {
        for (const listener of [...listeners]) listener(String(event.data));
    };
    return new Promise((resolve, reject) => {
        worker.onerror = (event) => reject(new Error(`the engine failed: ${event.message}`));
        const name = engine.nextLine((line) => line.startsWith('id name '));
        engine.nextLine((line) => line === 'uciok').then(async () => {
            engine.name = (await name).slice(8);
            engine.send('isready');
            await engine.nextLine((line) => line === 'readyok');
            resolve(engine);
        });
        engine.send('uci');
    });
}
