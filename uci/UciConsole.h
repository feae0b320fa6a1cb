// uci/UciConsole.h: the console layer below the front end: line input that never blocks, one
// write per output line and the millisecond tick. The line framing, in UciConsole.cpp, is the
// same everywhere; each platform has its own source for the operating-system half
// (UciConsolePosix.cpp, UciConsoleWindows.cpp, and UciConsoleWeb.cpp for a WebAssembly build in
// a browser or Node) and the build compiles one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kelvara {

// The longest input line taken whole; a longer one is dropped up to its line end.
inline constexpr std::size_t MaxInputLine = 2 * 1024 * 1024;
// Sets the console up; also forgets any buffered input.
void InitConsole();
// True when a complete input line waits, or input has ended. Never blocks.
bool InputAvailable();
// The next complete line, trimmed of spaces and control bytes at both ends; "quit" once the
// input has ended. Call only after InputAvailable returned true.
std::string ReadInput();
// Writes the text and one line feed with a single write call.
void WriteLine(std::string_view text);
// Pauses about 25 ms, returning early when input arrives.
void IdleWait();
// Waits up to the given time for input; true when InputAvailable would now be true.
bool WaitForInput(int milliseconds);

// The operating-system half.
// What ReadAvailableInput returns once standard input has ended or cannot be read.
inline constexpr std::ptrdiff_t InputClosed = -1;

// Milliseconds from a fixed origin; wraps at 2^32.
std::uint32_t Tick();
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
