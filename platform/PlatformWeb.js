// platform/PlatformWeb.js: the JavaScript side of the platform in the WebAssembly build, put in
// front of the module's glue. In a web worker each message to the worker is one input line and
// each output line is one message from it; under Node the module is a command like the native
// engine, reading standard input and writing standard output. platform/PlatformWeb.cpp calls it.
//
// In a worker the messages arrive only while the engine has handed control back to the event
// loop, which the waiting imports (platform/PlatformWebWait.js) do. Under Node a thread of its
// own reads standard input into a buffer shared with the engine's thread, which the engine
// reads without returning to the event loop: the module that Node runs has no need to wait.
var KelvaraConsole = (function () {
    var isNode = typeof process == 'object' && typeof process.versions == 'object' &&
        typeof process.versions.node == 'string';
    var encoder = new TextEncoder();
    var decoder = new TextDecoder();
    // The input bytes not yet read, oldest first; the first chunk is read from its offset on.
    var chunks = [];
    var offset = 0;
    var ended = false;
    var listening = false;
    var wake = null;  // ends the wait of AwaitQueuedInput early

    function Arrive(bytes) {
        if (bytes.length > 0) chunks.push(bytes);
        if (wake) wake();
    }

    // Standard input is read from the first read on, so that "node kelvara.js bench", which
    // reads none, ends when its work is done. The thread takes a chunk, waits until the engine
    // has taken the one before (the shared count of bytes waiting is 0), and hands it over; at
    // the end of the input it sets the flag. Shared: the count, the flag, then the bytes. It
    // reads a pipe or a terminal as Node's own standard input does, through the event loop, and
    // not by a read that blocks, which would hold the process at its end until input came.
    var InputBytes = 65536;
    var shared = null;
    var ReadInput = function () {
        var state = new Int32Array(require('worker_threads').workerData, 0, 2);
        var bytes = new Uint8Array(state.buffer, 8);
        var fs = require('fs');
        var tty = require('tty');
        var kind = fs.fstatSync(0);
        var input = kind.isFIFO() || kind.isSocket() ?
            new (require('net').Socket)({ fd: 0, readable: true, writable: false }) :
            tty.isatty(0) ? new tty.ReadStream(0) : fs.createReadStream(null, { fd: 0 });
        function HandOver(chunk) {
            var waiting = Atomics.load(state, 0);
            if (waiting != 0) {
                var taken = Atomics.waitAsync(state, 0, waiting);
                if (!taken.async) return HandOver(chunk);
                return taken.value.then(function () { HandOver(chunk); });
            }
            var part = chunk.subarray(0, bytes.length);
            bytes.set(part);
            Atomics.store(state, 0, part.length);
            Atomics.notify(state, 0);
            if (part.length < chunk.length) HandOver(chunk.subarray(part.length));
            else input.resume();
        }
        function End() {
            Atomics.store(state, 1, 1);
            Atomics.notify(state, 0);
        }
        input.on('data', function (chunk) {
            input.pause();
            HandOver(chunk);
        });
        input.on('end', End);
        input.on('error', End);
    };
    function Listen() {
        if (listening || !isNode) return;
        listening = true;
        var buffer = new SharedArrayBuffer(8 + InputBytes);
        shared = { state: new Int32Array(buffer, 0, 2), bytes: new Uint8Array(buffer, 8) };
        var Worker = require('worker_threads').Worker;
        new Worker('(' + ReadInput + ')()', { eval: true, workerData: buffer }).unref();
    }

    // Moves the bytes that the input thread handed over into the queue.
    function TakeShared() {
        if (!shared) return;
        var count = Atomics.load(shared.state, 0);
        if (count > 0) {
            chunks.push(shared.bytes.slice(0, count));
            Atomics.store(shared.state, 0, 0);
            Atomics.notify(shared.state, 0);
        }
        if (Atomics.load(shared.state, 1) == 1) ended = true;
    }

    // A promise that settles after the tasks already waiting have run; under Node, where the
    // input needs no task, nothing. A resolved promise would settle before them, and a chain of
    // zero timeouts is held back to 4 ms each by browsers; a message to oneself waits for
    // nothing but the queue.
    var NextTask = function () {};
    if (!isNode) {
        var channel = new MessageChannel();
        var resolvers = [];
        channel.port1.onmessage = function () { resolvers.shift()(); };
        NextTask = function () {
            return new Promise(function (resolve) {
                resolvers.push(resolve);
                channel.port2.postMessage(0);
            });
        };
    }

    if (isNode) {
        // The glue would fetch the module by URL, which Node's fetch cannot do with a path.
        Module['wasmBinary'] = require('fs').readFileSync(
            require('path').join(__dirname, 'kelvara.wasm'));
        process.stdout.on('error', function () {});  // the reader has gone: the lines are lost
        // The input thread would hold the process: it ends with the command loop's status.
        Module['postRun'] = function () { process.exit(EXITSTATUS); };
    } else {
        // Messages that come before the module has started wait in the queue.
        self.onmessage = function (event) {
            Arrive(encoder.encode(String(event.data) + '\n'));
        };
    }

    return {
        // Moves up to capacity queued bytes to the heap at buffer: their number, 0 when none
        // wait, -1 once the input has ended.
        read: function (buffer, capacity) {
            Listen();
            TakeShared();
            var count = 0;
            while (count < capacity && chunks.length > 0) {
                var chunk = chunks[0];
                var taken = Math.min(capacity - count, chunk.length - offset);
                HEAPU8.set(chunk.subarray(offset, offset + taken), buffer + count);
                count += taken;
                offset += taken;
                if (offset == chunk.length) {
                    chunks.shift();
                    offset = 0;
                }
            }
            return count > 0 ? count : ended ? -1 : 0;
        },
        nextTask: NextTask,
        // Settles when input arrives or ends, at the latest after the given time; under Node
        // it returns then instead.
        arrival: function (milliseconds) {
            Listen();
            TakeShared();
            if (chunks.length > 0 || ended) return Promise.resolve();
            if (isNode) {
                Atomics.wait(shared.state, 0, 0, milliseconds);
                return undefined;
            }
            return new Promise(function (resolve) {
                var timer = setTimeout(Finish, milliseconds);
                function Finish() {
                    clearTimeout(timer);
                    wake = null;
                    resolve();
                }
                wake = Finish;
            });
        },
        // Writes count bytes from the heap at bytes: whole lines, each ending in a line feed.
        write: function (bytes, count) {
            var text = HEAPU8.subarray(bytes, bytes + count);
            if (isNode) {
                process.stdout.write(Buffer.from(text));
                return;
            }
            var lines = decoder.decode(text).split('\n');
            lines.pop();  // the text after the last line feed, always empty
            for (var i = 0; i < lines.length; ++i) postMessage(lines[i]);
        }
    };
})();
