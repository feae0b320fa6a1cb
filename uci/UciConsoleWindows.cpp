// uci/UciConsoleWindows.cpp: the console layer's operating-system calls on Windows.
// Standard input may be an anonymous pipe (a GUI), an interactive console or a file, and no
// one test for waiting input works on all three: a pipe has to be peeked, a console signals
// on every key and mouse event, and under Wine neither works on a pipe from Linux. So one
// reader thread only blocks in ReadFile and hands each piece it reads over to the engine's
// thread, which runs everything else, the search included.
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "uci/Uci.h"
#include "uci/UciConsole.h"

namespace kelvara {

namespace {

constexpr std::size_t HandOverCapacity = 65536;

// The hand-over between the reader thread and the engine, guarded by inputLock. The reader
// waits until the engine has taken every byte of the last piece before it gives the next.
CRITICAL_SECTION inputLock;
CONDITION_VARIABLE inputChanged;  // a piece handed over, its bytes taken, or the input ended
char handOver[HandOverCapacity];
std::size_t handOverCount = 0;  // bytes in the piece handed over
std::size_t handOverTaken = 0;  // bytes of it the engine has taken
bool readerEnded = false;       // the reader saw the end of the input; nothing more comes
bool readerStarted = false;

void HandOver(const char* bytes, std::size_t count) {
    EnterCriticalSection(&inputLock);
    while (handOverTaken < handOverCount)
        SleepConditionVariableCS(&inputChanged, &inputLock, INFINITE);
    std::memcpy(handOver, bytes, count);
    handOverCount = count;
    handOverTaken = 0;
    LeaveCriticalSection(&inputLock);
    WakeAllConditionVariable(&inputChanged);
}

DWORD WINAPI ReadStandardInput(LPVOID) {
    static char piece[HandOverCapacity];
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    // The input ends when a read fails (a pipe whose writer has gone, on Windows) or reads
    // nothing: a file at its end, a console line that starts with Ctrl+Z, and a pipe from Linux
    // at its end under Wine.
    DWORD count = 0;
    while (input != nullptr && input != INVALID_HANDLE_VALUE &&
           ReadFile(input, piece, sizeof piece, &count, nullptr) && count > 0)
        HandOver(piece, count);
    EnterCriticalSection(&inputLock);
    readerEnded = true;
    LeaveCriticalSection(&inputLock);
    WakeAllConditionVariable(&inputChanged);
    return 0;
}

}  // namespace

void OpenConsole() {
    if (readerStarted) return;
    InitializeCriticalSection(&inputLock);
    InitializeConditionVariable(&inputChanged);
    readerStarted = true;
    const HANDLE reader = CreateThread(nullptr, 0, ReadStandardInput, nullptr, 0, nullptr);
    if (reader == nullptr) {
        readerEnded = true;  // without a reader there is no input
        return;
    }
    CloseHandle(reader);
}

std::ptrdiff_t ReadAvailableInput(char* buffer, std::size_t capacity) {
    EnterCriticalSection(&inputLock);
    const std::size_t count = std::min(capacity, handOverCount - handOverTaken);
    std::memcpy(buffer, handOver + handOverTaken, count);
    handOverTaken += count;
    const bool ended = count == 0 && readerEnded;
    LeaveCriticalSection(&inputLock);
    if (count > 0) WakeAllConditionVariable(&inputChanged);
    return ended ? InputClosed : static_cast<std::ptrdiff_t>(count);
}

void AwaitInput(int milliseconds) {
    EnterCriticalSection(&inputLock);
    if (handOverTaken == handOverCount && !readerEnded)
        SleepConditionVariableCS(&inputChanged, &inputLock,
                                 static_cast<DWORD>(std::max(milliseconds, 0)));
    LeaveCriticalSection(&inputLock);
}

void WriteOutput(const char* bytes, std::size_t count) {
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    while (count > 0) {
        const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(count, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(output, bytes, piece, &written, nullptr) || written == 0)
            return;  // the reader has gone: the line is lost
        bytes += written;
        count -= written;
    }
}

std::uint32_t Tick() {
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    const std::uint64_t ticks = static_cast<std::uint64_t>(counter.QuadPart);
    const std::uint64_t perSecond = static_cast<std::uint64_t>(frequency.QuadPart);
    // Whole seconds and the rest apart, so that the product cannot overflow.
    const std::uint64_t ms = ticks / perSecond * 1000 + ticks % perSecond * 1000 / perSecond;
    return static_cast<std::uint32_t>(ms);
}

}  // namespace kelvara
