// uci/UciConsole.h: the operating-system half of the console layer. Each platform has its own
// source for it (UciConsolePosix.cpp, UciConsoleWindows.cpp) and the build compiles one; the
// line framing on top of it, in UciConsole.cpp, is the same everywhere.
#pragma once

#include <cstddef>

namespace kelvara {

// What ReadAvailableInput returns once standard input has ended or cannot be read.
inline constexpr std::ptrdiff_t InputClosed = -1;

// Prepares standard input and output; InitConsole calls it, possibly more than once.
void OpenConsole();
// Copies up to capacity bytes of standard input that have already arrived, never waiting: the
// number of bytes, 0 when none are there yet, InputClosed at the end of the input.
std::ptrdiff_t ReadAvailableInput(char* buffer, std::size_t capacity);
// Returns when input bytes or the end of the input may have arrived, at the latest after the
// given time.
void AwaitInput(int milliseconds);
// Writes all the bytes, as one write where the platform allows; gives up when the reader has
// gone.
void WriteOutput(const char* bytes, std::size_t count);

}  // namespace kelvara
