// fuzz/MemoryConsole.cpp: the console's operating-system calls on memory: input from a string,
// output into one, and the monotonic clock of the standard library.
#include "fuzz/MemoryConsole.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "fuzz/FuzzCheck.h"
#include "uci/UciConsole.h"

namespace kelvara {

// The struct has no default initialisers; static storage is what starts the callbacks as null and
// the flag as false.
MemoryConsole memoryConsole;

void OpenConsole() {}

std::ptrdiff_t ReadAvailableInput(char* buffer, std::size_t capacity) {
    MemoryConsole& console = memoryConsole;
    if (console.inputRead == console.input.size()) return InputClosed;
    const std::string_view rest = std::string_view(console.input).substr(console.inputRead);
    // Without a line feed find gives npos, and substr then takes all that is left.
    const std::string_view line = rest.substr(0, rest.find('\n'));
    if (console.lineRead != nullptr) console.lineRead(line);
    // The added 1 hands out the line feed too, and rest.size() stops it at an unterminated last
    // line: "go\nstop" comes as 3 bytes, then 4.
    const std::size_t count = std::min(capacity, std::min(rest.size(), line.size() + 1));
    rest.copy(buffer, count);
    console.inputRead += count;
    return static_cast<std::ptrdiff_t>(count);
}

// Reading from memory never blocks, so there is nothing to wait for.
void AwaitInput(int) {}

void WriteOutput(const char* bytes, std::size_t count) {
    MemoryConsole& console = memoryConsole;
    if (console.discardOutput) return;
    const std::string_view line(bytes, count);
    // The count test comes first because back() on an empty view is undefined.
    Require(count > 0 && line.back() == '\n' && line.find('\n') == count - 1,
            "one line is written at a time", line);
    if (console.lineWritten != nullptr) console.lineWritten(line.substr(0, count - 1));
    console.output.append(line);
}

std::uint32_t Tick() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // The cast keeps the low 32 bits, so the value wraps after about 49.7 days.
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

}  // namespace kelvara
