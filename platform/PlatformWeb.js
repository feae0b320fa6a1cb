// platform/PlatformWeb.js: the JavaScript side of the platform in the WebAssembly build, put in
// front of the module's glue. In a web worker each message to the worker is one input line and
// each output line is one message from it; under Node the module is a command like the native
// engine, reading standard input and writing standard output. platform/PlatformWeb.cpp calls it.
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

    function End() {
        ended = true;
        if (wake) wake();
    }

    // Standard input is opened at the first read, so that "node kelvara.js bench", which reads
    // none, ends when its work is done.
    function Listen() {
        if (listening || !isNode) return;
        listening = true;
        process.stdin.on('data', function (data) {
            Arrive(new Uint8Array(data.buffer, data.byteOffset, data.length));
        });
        process.stdin.on('end', End);
        process.stdin.on('error', End);
    }

    // A promise that settles after the tasks already waiting have run. A resolved promise would
    // settle before them, and a chain of zero timeouts is held back to 4 ms each by browsers; a
    // message to oneself, or Node's setImmediate, waits for nothing but the queue.
    var NextTask;
    if (isNode) {
        NextTask = function () {
            return new Promise(function (resolve) { setImmediate(resolve); });
        };
    } else {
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
        // A command loop that waited for input ends long after the first return from main:
        // the process ends with the status of its last return.
        Module['postRun'] = function () {
            if (Asyncify.currData) {
                Asyncify.asyncPromiseHandlers = {
                    resolve: function (status) { process.exit(status); },
                    reject: function (error) { throw error; }
                };
            }
        };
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
        // Settles when input arrives or ends, at the latest after the given time.
        arrival: function (milliseconds) {
            Listen();
            if (chunks.length > 0 || ended) return Promise.resolve();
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
