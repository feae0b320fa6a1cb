// uci/UciConsole.h: the console layer below the front end: line input that never blocks and one
// write per output line. The line framing is the same everywhere; it reads and writes through
// the platform (platform/Platform.h).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kelvara {

// The longest input line taken whole; a longer one is dropped up to its line end.
inline constexpr std::size_t MaxInputLine = 2 * 1024 * 1024;
// Sets the console up; also forgets any buffered input.
void InitConsole();
// True when a complete input line waits, or input has ended. Never blocks.
bool InputAvailable();
// The next complete line, trimmed of spaces and control bytes at both ends and of byte-order
// marks at its start; "quit" once the input has ended. Call only after InputAvailable returned
// true.
std::string ReadInput();
// Writes the text and one line feed with a single write call.
void WriteLine(std::string_view text);
// The same on standard error.
void WriteErrorLine(std::string_view text);
// Pauses about 25 ms, returning early when input arrives.
void IdleWait();
// Waits up to the given time for input; true when InputAvailable would now be true.
bool WaitForInput(int milliseconds);

}  // namespace kelvara
