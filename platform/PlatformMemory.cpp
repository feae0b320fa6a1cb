// platform/PlatformMemory.cpp: the platform on memory, for the fuzz target of the command
// interface: input from a string, output into one, and the monotonic clock and the heap of the
// standard library. It makes no operating-system call of its own.
#include "platform/PlatformMemory.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "platform/Platform.h"
#include "platform/PlatformHeap.h"

namespace kelvara {

MemoryConsole memoryConsole;

void OpenConsole() {}

std::ptrdiff_t ReadAvailableInput(char* buffer, std::size_t capacity) {
    MemoryConsole& console = memoryConsole;
    if (console.inputRead == console.input.size()) return InputClosed;
    const std::string_view rest = std::string_view(console.input).substr(console.inputRead);
    const std::string_view line = rest.substr(0, rest.find('\n'));
    if (console.lineRead != nullptr) console.lineRead(line);
    const std::size_t count = std::min(capacity, std::min(rest.size(), line.size() + 1));
    rest.copy(buffer, count);
    console.inputRead += count;
    return static_cast<std::ptrdiff_t>(count);
}

void AwaitInput(int) {}

void WriteOutput(const char* bytes, std::size_t count) {
    MemoryConsole& console = memoryConsole;
    if (console.discardOutput) return;
    const std::string_view text(bytes, count);
    if (console.written != nullptr) console.written(text);
    console.output.append(text);
}

// Nothing that the target runs writes to standard error.
void WriteError(const char*, std::size_t) {}

std::uint32_t Tick() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

// From the heap, where the sanitizers guard a table's ends as they guard every block.
void* AllocateTableMemory(std::size_t bytes) {
    return HeapTableMemory(bytes);
}

void ReleaseTableMemory(void* memory, std::size_t) {
    ReleaseHeapTableMemory(memory);
}

}  // namespace kelvara
