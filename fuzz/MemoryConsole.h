// fuzz/MemoryConsole.h: the operating-system half of the console (uci/UciConsole.h) on memory,
// for the fuzz target of the command interface: input comes from a string, a line at a time as
// a pipe may deliver it, and output goes to one; the target sees each line read and written.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kelvara {

// The one memory console, owned by MemoryConsole.cpp and set up by the target.
struct MemoryConsole {
    std::string_view input;  // what the console hands out, owned by the target
    std::size_t inputRead;   // bytes of input already handed out; all of them read as its end
    std::string output;      // every line written, line feeds included
    bool discardOutput;      // drops what is written, unchecked
    // Sees each line of input, without its line feed, as it is handed out; null for none.
    void (*lineRead)(std::string_view line);
    // Sees each line written, without its line feed, before it is kept; null for none.
    void (*lineWritten)(std::string_view line);
};
extern MemoryConsole memoryConsole;

}  // namespace kelvara
