// platform/PlatformWindows.cpp: the engine's operating-system calls on Windows, and its table
// memory from the heap.
// Standard input may be an anonymous pipe (a GUI), an interactive console or a file, and no
// one test for waiting input works on all three: a pipe has to be peeked, a console signals
// on every key and mouse event, and under Wine neither works on a pipe from Linux. So one
// reader thread only blocks in ReadFile and hands each piece it reads over to the engine's
// thread, which runs everything else, the search included.
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "platform/Platform.h"
#include "platform/PlatformHeap.h"

namespace kelvara {

namespace {

constexpr std::size_t HandOverCapacity = 65536;

// The hand-over between the reader thread and the engine, owned by this file; every field but
// piece is guarded by lock. The reader waits until the engine has taken every byte of the last
// piece before it gives the next.
struct InputHandOver {
    CRITICAL_SECTION lock;
    CONDITION_VARIABLE changed;  // a piece handed over, its bytes taken, or the input ended
    char bytes[HandOverCapacity];
    std::size_t count;  // bytes in the piece handed over
    std::size_t taken;  // bytes of it the engine has taken
    bool readerEnded;   // the reader saw the end of the input; nothing more comes
    bool readerStarted;
    char piece[HandOverCapacity];  // the reader thread's own buffer for ReadFile, unguarded
};
InputHandOver handOver;

void HandOver(const char* bytes, std::size_t count) {
    EnterCriticalSection(&handOver.lock);
    while (handOver.taken < handOver.count)
        SleepConditionVariableCS(&handOver.changed, &handOver.lock, INFINITE);
    std::memcpy(handOver.bytes, bytes, count);
    handOver.count = count;
    handOver.taken = 0;
    LeaveCriticalSection(&handOver.lock);
    WakeAllConditionVariable(&handOver.changed);
}

DWORD WINAPI ReadStandardInput(LPVOID) {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    // The input ends when a read fails (a pipe whose writer has gone, on Windows) or reads
    // nothing: a file at its end, a console line that starts with Ctrl+Z, and a pipe from Linux
    // at its end under Wine.
    DWORD count = 0;
    while (input != nullptr && input != INVALID_HANDLE_VALUE &&
           ReadFile(input, handOver.piece, sizeof handOver.piece, &count, nullptr) && count > 0)
        HandOver(handOver.piece, count);
    EnterCriticalSection(&handOver.lock);
    handOver.readerEnded = true;
    LeaveCriticalSection(&handOver.lock);
    WakeAllConditionVariable(&handOver.changed);
    return 0;
}

}  // namespace

void OpenConsole() {
    if (handOver.readerStarted) return;
    InitializeCriticalSection(&handOver.lock);
    InitializeConditionVariable(&handOver.changed);
    handOver.readerStarted = true;
    const HANDLE reader = CreateThread(nullptr, 0, ReadStandardInput, nullptr, 0, nullptr);
    if (reader == nullptr) {
        handOver.readerEnded = true;  // without a reader there is no input
        return;
    }
    CloseHandle(reader);
}

std::ptrdiff_t ReadAvailableInput(char* buffer, std::size_t capacity) {
    EnterCriticalSection(&handOver.lock);
    const std::size_t count = std::min(capacity, handOver.count - handOver.taken);
    std::memcpy(buffer, handOver.bytes + handOver.taken, count);
    handOver.taken += count;
    const bool ended = count == 0 && handOver.readerEnded;
    LeaveCriticalSection(&handOver.lock);
    if (count > 0) WakeAllConditionVariable(&handOver.changed);
    return ended ? InputClosed : static_cast<std::ptrdiff_t>(count);
}

void AwaitInput(int milliseconds) {
    EnterCriticalSection(&handOver.lock);
    if (handOver.taken == handOver.count && !handOver.readerEnded)
        SleepConditionVariableCS(&handOver.changed, &handOver.lock,
                                 static_cast<DWORD>(std::max(milliseconds, 0)));
    LeaveCriticalSection(&handOver.lock);
}

namespace {

void WriteAll(DWORD stream, const char* bytes, std::size_t count) {
    const HANDLE output = GetStdHandle(stream);
    while (count > 0) {
        const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(count, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(output, bytes, piece, &written, nullptr) || written == 0)
            return;  // the reader has gone: the line is lost
        bytes += written;
        count -= written;
    }
}

}  // namespace

void WriteOutput(const char* bytes, std::size_t count) {
    WriteAll(STD_OUTPUT_HANDLE, bytes, count);
}

void WriteError(const char* bytes, std::size_t count) {
    WriteAll(STD_ERROR_HANDLE, bytes, count);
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

// Table memory from the C++ heap (the C library's aligned_alloc is missing from the Windows
// runtime).
void* AllocateTableMemory(std::size_t bytes) {
    return HeapTableMemory(bytes);
}

void ReleaseTableMemory(void* memory, std::size_t) {
    ReleaseHeapTableMemory(memory);
}

}  // namespace kelvara
