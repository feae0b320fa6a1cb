// uci/UciConsoleWeb.cpp: the console layer's system calls in a WebAssembly build, in a browser's
// worker or under Node. The input bytes wait in a queue on the JavaScript side
// (uci/UciConsoleWeb.js), which only fills while the engine has handed control back to the
// event loop; so every read that finds the queue empty first yields to it, and the search's
// poll reaches the messages that came meanwhile. The yields unwind and rewind the engine's
// stack through the build's Asyncify transform.
#include <emscripten.h>

#include "uci/UciConsole.h"

namespace kelvara {

namespace {

// The imports from uci/UciConsoleWeb.js. Pointers cross as unsigned offsets into the heap.
EM_JS(int, ReadQueuedInput, (char* buffer, std::size_t capacity),
      { return KelvaraConsole.read(buffer >>> 0, capacity >>> 0); });
EM_JS(void, WriteOutputBytes, (const char* bytes, std::size_t count),
      { KelvaraConsole.write(bytes >>> 0, count >>> 0); });
// Returns once the tasks that were waiting, the input's among them, have run.
EM_ASYNC_JS(void, YieldToEventLoop, (), { await KelvaraConsole.nextTask(); });
EM_ASYNC_JS(void, AwaitQueuedInput, (int milliseconds),
            { await KelvaraConsole.arrival(milliseconds); });

}  // namespace

void OpenConsole() {}

std::ptrdiff_t ReadAvailableInput(char* buffer, std::size_t capacity) {
    const int count = ReadQueuedInput(buffer, capacity);
    if (count != 0) return count;
    YieldToEventLoop();
    return ReadQueuedInput(buffer, capacity);
}

void AwaitInput(int milliseconds) {
    AwaitQueuedInput(milliseconds);
}

void WriteOutput(const char* bytes, std::size_t count) {
    WriteOutputBytes(bytes, count);
}

std::uint32_t Tick() {
    // The high-resolution monotonic clock of the browser (performance.now) or of Node.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(emscripten_get_now()));
}

}  // namespace kelvara
