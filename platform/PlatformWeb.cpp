// platform/PlatformWeb.cpp: the engine's system calls in a WebAssembly build, in a browser's
// worker or under Node. The input bytes wait in a queue on the JavaScript side
// (platform/PlatformWeb.js), which only fills while the engine has handed control back to the
// event loop; so every read that finds the queue empty first yields to it, and the search's
// poll reaches the messages that came meanwhile. The two imports that wait are those of
// platform/PlatformWebWait.js, written for each of the module's two builds: one suspends the
// engine's stack through the browser's JavaScript Promise Integration, the other unwinds and
// rewinds it through the Asyncify transform.
#include <emscripten.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/Platform.h"

namespace kelvara {

namespace {

// The imports from platform/PlatformWeb.js. Pointers cross as unsigned offsets into the heap.
EM_JS(int, ReadQueuedInput, (char* buffer, std::size_t capacity),
      { return KelvaraConsole.read(buffer >>> 0, capacity >>> 0); });
EM_JS(void, WriteOutputBytes, (const char* bytes, std::size_t count),
      { KelvaraConsole.write(bytes >>> 0, count >>> 0); });

}  // namespace

extern "C" {
// Returns once the tasks that were waiting, the input's among them, have run.
void YieldToEventLoop();
// Returns once input arrives or ends, at the latest after the given time.
void AwaitQueuedInput(int milliseconds);
}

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

// Standard error through the C library, which the module's runtime sends to the console of the
// browser or of Node.
void WriteError(const char* bytes, std::size_t count) {
    std::fwrite(bytes, 1, count, stderr);
}

std::uint32_t Tick() {
    // The high-resolution monotonic clock of the browser (performance.now) or of Node.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(emscripten_get_now()));
}

// The module's memory is one heap that only grows (its allocator gives nothing back), so table
// memory comes from it; and memory that the heap never handed out still reads as zeros, so only
// the part of a table below the heap's end before the allocation can hold old bytes, and only
// that part is cleared. The browser maps the rest in as the search first writes it, so a new
// 64 MB table costs no time at start-up.
void* AllocateTableMemory(std::size_t bytes) {
    const char* const heapEnd = static_cast<const char*>(sbrk(0));
    void* memory =
        ::operator new(bytes, static_cast<std::align_val_t>(TableAlignment), std::nothrow);
    const char* const start = static_cast<const char*>(memory);
    if (memory != nullptr && start < heapEnd)
        std::memset(memory, 0, std::min<std::size_t>(bytes, heapEnd - start));
    return memory;
}

void ReleaseTableMemory(void* memory, std::size_t) {
    ::operator delete(memory, static_cast<std::align_val_t>(TableAlignment));
}

}  // namespace kelvara

// clang 15 and later name a main that takes the command line __main_argc_argv on WebAssembly,
// as the start code of WASI calls it; the glue of emscripten 3.1.6, which the module is linked
// with, calls main, so there main passes the call on.
#if __clang_major__ >= 15
extern "C" int __main_argc_argv(int argc, char** argv);
extern "C" int CalledAsMain(int argc, char** argv) __asm__("main");
extern "C" int CalledAsMain(int argc, char** argv) {
    return __main_argc_argv(argc, argv);
}
#endif
