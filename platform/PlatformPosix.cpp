// platform/PlatformPosix.cpp: the engine's operating-system calls on Linux and other POSIX
// systems: standard input read without waiting after a poll, output by write, the monotonic
// clock, and table memory mapped straight from the system's pages.
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include "platform/Platform.h"

namespace kelvara {

namespace {

constexpr int InputFd = 0;
constexpr int OutputFd = 1;
constexpr int ErrorFd = 2;

void WriteAll(int fd, const char* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t written = write(fd, bytes, count);
        if (written < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                pollfd descriptor{fd, POLLOUT, 0};
                poll(&descriptor, 1, 100);
                continue;
            }
            return;  // the reader has gone: the line is lost
        }
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
}

}  // namespace

void OpenConsole() {
    // A GUI that goes away closes our output too; a write must then fail, not kill the engine
    // before it has read the end of its input.
    signal(SIGPIPE, SIG_IGN);
}

std::ptrdiff_t ReadAvailableInput(char* buffer, std::size_t capacity) {
    pollfd descriptor{InputFd, POLLIN, 0};
    const int ready = poll(&descriptor, 1, 0);
    if (ready < 0) return errno == EINTR ? 0 : InputClosed;
    if (ready == 0) return 0;
    if (descriptor.revents & POLLNVAL) return InputClosed;
    const ssize_t count = read(InputFd, buffer, capacity);
    if (count < 0)
        return errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK ? 0 : InputClosed;
    return count == 0 ? InputClosed : count;
}

void AwaitInput(int milliseconds) {
    pollfd descriptor{InputFd, POLLIN, 0};
    poll(&descriptor, 1, milliseconds);
}

void WriteOutput(const char* bytes, std::size_t count) {
    WriteAll(OutputFd, bytes, count);
}

void WriteError(const char* bytes, std::size_t count) {
    WriteAll(ErrorFd, bytes, count);
}

std::uint32_t Tick() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const std::uint64_t ms = static_cast<std::uint64_t>(now.tv_sec) * 1000 +
                             static_cast<std::uint64_t>(now.tv_nsec) / 1000000;
    return static_cast<std::uint32_t>(ms);
}

// A table's memory comes straight from the system's pages: freed, they go back to the system at
// once, where the C library's heap would keep them for later requests, and the advice to back
// them with huge pages (where the system offers it) spares the table's scattered reads most of
// their address-translation misses. Fresh pages read as zeros, and a page boundary is a
// multiple of TableAlignment.
void* AllocateTableMemory(std::size_t bytes) {
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return nullptr;
#ifdef MADV_HUGEPAGE
    madvise(memory, bytes, MADV_HUGEPAGE);
#endif
#ifdef MADV_POPULATE_WRITE
    // The pages are mapped in now, not at the search's first touches; a kernel without the
    // advice maps them on first use. Pages that the system cannot back refuse the size.
    if (madvise(memory, bytes, MADV_POPULATE_WRITE) != 0 && errno == ENOMEM) {
        munmap(memory, bytes);
        return nullptr;
    }
#endif
    return memory;
}

void ReleaseTableMemory(void* memory, std::size_t bytes) {
    if (memory != nullptr) munmap(memory, bytes);
}

}  // namespace kelvara
