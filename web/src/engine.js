// web/src/engine.js: the engine in its web worker, spoken to in UCI: one message a line each way.
// It counts the searches started and answered, so that the page reads only the lines of the
// search it wants and no stale answer of one it replaced or abandoned.

export function StartEngine(moduleUrl, handlers) {
    const worker = new Worker(moduleUrl);
    const engine = {
        name: '',
        ready: false,
        // Searches are numbered in the order of their "go"; each ends with one "bestmove".
        started: 0,
        answered: 0,
        wanted: 0,  // the search whose lines and answer the page wants, 0 for none
        send(line) {
            worker.postMessage(line);
        },
        // Starts a search of the position after the position command; a running search is
        // stopped first, and its answer is dropped.
        search(positionCommand, goCommand) {
            engine.abandon();
            engine.send(positionCommand);
            engine.send(goCommand);
            engine.wanted = ++engine.started;
        },
        // Stops the running search, whose answer then comes as for a search that ended.
        stop() {
            if (engine.searching) engine.send('stop');
        },
        // Stops the running search and drops its answer.
        abandon() {
            engine.stop();
            engine.wanted = 0;
        },
        get searching() {
            return engine.answered < engine.started;
        },
    };
    worker.onmessage = (event) => {
        const line = String(event.data);
        const current = engine.wanted !== 0 && engine.answered + 1 === engine.wanted;
        if (line.startsWith('id name ')) {
            engine.name = line.slice(8);
        } else if (line === 'uciok') {
            engine.send('isready');
        } else if (line === 'readyok' && !engine.ready) {
            engine.ready = true;
            handlers.ready(engine);
        } else if (line.startsWith('bestmove')) {
            ++engine.answered;
            if (current) {
                engine.wanted = 0;
                handlers.bestMove(line.split(' ')[1]);
            }
        } else if (line.startsWith('info string ')) {
            handlers.message(line.slice(12));
        } else if (line.startsWith('info ') && current) {
            handlers.info(ParseInfo(line));
        }
        handlers.line(line);
    };
    worker.onerror = (event) => handlers.message(`the engine failed: ${event.message}`);
    engine.send('uci');
    return engine;
}

// The fields of an "info" line that the page shows; absent ones are undefined.
export function ParseInfo(line) {
    const words = line.split(' ');
    const info = {};
    for (let i = 1; i < words.length; ++i) {
        const word = words[i];
        if (word === 'pv') {
            info.pv = words.slice(i + 1).filter((move) => move !== '');
            break;
        }
        if (word === 'score') {
            info.scoreKind = words[i + 1];  // cp or mate
            info.score = Number(words[i + 2]);
            i += 2;
        } else if (['depth', 'seldepth', 'time', 'nodes', 'nps'].includes(word)) {
            info[word] = Number(words[++i]);
        }
    }
    return info;
}
