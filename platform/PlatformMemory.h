// platform/PlatformMemory.h: the platform of the fuzz target of the command interface, on
// memory: input comes from a string, a line at a time as a pipe may deliver it, and output goes
// to one; the target sees each line read and each write.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kelvara {

// The one memory console, owned by PlatformMemory.cpp and set up by the target.
struct MemoryConsole {
    std::string_view input;  // what the console hands out, owned by the target
    std::size_t inputRead;   // bytes of input already handed out; all of them read as its end
    std::string output;      // every line written, line feeds included
    bool discardOutput;      // drops what is written, unchecked
    // Sees each line of input, without its line feed, as it is handed out; null for none.
    void (*lineRead)(std::string_view line);
    // Sees the bytes of each write, line feed included, before they are kept; null for none.
    void (*written)(std::string_view bytes);
};
extern MemoryConsole memoryConsole;

}  // namespace kelvara
