// platform/Platform.h: every operating-system call of the engine: standard input read without
// waiting, standard output and error, the millisecond tick, the wait for input and the memory of
// the large tables. Each platform has its own source (PlatformPosix.cpp, PlatformWindows.cpp,
// PlatformWeb.cpp with PlatformWeb.js for a WebAssembly build in a browser or Node, and
// PlatformMemory.cpp, the fuzz target's platform on memory) and the build links one. Nothing here
// needs the engine.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kelvara {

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
// The same on standard error, for a mistake at the shell.
void WriteError(const char* bytes, std::size_t count);

// Memory of a large table read at random (the transposition, pawn and material tables),
// zero-filled and aligned to TableAlignment, on huge pages where the system offers them, so that
// scattered reads rarely miss the address translation. nullptr when the system refuses the size.
// Freed memory goes back to the system where it allows; ReleaseTableMemory takes the size asked
// for, and nullptr.
inline constexpr std::size_t TableAlignment = 64;  // a cache line
void* AllocateTableMemory(std::size_t bytes);
void ReleaseTableMemory(void* memory, std::size_t bytes);

}  // namespace kelvara
