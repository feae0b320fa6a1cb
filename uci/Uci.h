// uci/Uci.h: the engine front end: the console layer (line input that never blocks, one write
// per output line, the millisecond tick), start-up, and the command loop with its handlers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kelvara {

// Console layer.
void InitConsole();
// True when a complete input line waits, or input has ended. Never blocks.
bool InputAvailable();
// The next complete line, trimmed of spaces and control bytes at both ends; "quit" once the
// input has ended. Call only after InputAvailable returned true.
std::string ReadInput();
// Writes the text and one line feed with a single write call.
void WriteLine(std::string_view text);
// Milliseconds from a fixed origin; wraps at 2^32.
std::uint32_t Tick();
// Pauses about 25 ms, returning early when input arrives.
void IdleWait();

// Set when "quit" (or the end of input) was read, by the command loop or by the poll of a
// running search; the command loop ends once the current command is done.
extern bool quitRequested;

}  // namespace kelvara
