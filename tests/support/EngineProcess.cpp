// tests/support/EngineProcess.cpp: spawning the engine on pipes, line reads with deadlines,
// and reaping it.
#include "support/EngineProcess.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <charconv>
#include <fstream>
#include <string>

// Runs the engine as a child process on two pipes, with the caller's EngineProcess carrying all
// state between calls: StartEngine fills it, the send functions write to toEngine, the read
// functions gather bytes in pending and cut lines from it, and WaitForExit or StopEngine reaps the
// child. Each timeout becomes one absolute deadline, so retries do not extend it. A descriptor of
// -1 and a pid of 0 mark what is already closed or reaped, so closing and stopping can be
// repeated. StartEngine overwrites the record, so an engine it still holds must be stopped first.
extern char** environ;

namespace kelvara {

long long NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

namespace {

// Clamped at zero because poll takes a negative timeout as "wait without end": a deadline of 1000
// seen at 1005 gives 0, not -5.
int Remaining(long long deadline) {
    const long long left = deadline - NowMs();
    return left > 0 ? static_cast<int>(left) : 0;
}

// The -1 matters as much as the close: the system reuses descriptor numbers, and a second close
// could hit an unrelated file.
void CloseFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

// A pipe whose ends close in the spawned engine, apart from the two it is given as its standard
// input and output. pipe and fcntl rather than pipe2, which not every system has.
bool OpenPipe(int (&ends)[2]) {
    if (pipe(ends) != 0) return false;
    // Were the engine to inherit the test's write end of its own input, closing ours would never
    // bring it the end of input.
    fcntl(ends[0], F_SETFD, FD_CLOEXEC);
    fcntl(ends[1], F_SETFD, FD_CLOEXEC);
    return true;
}

// With "ab\ncd" pending, gives "ab" and leaves "cd" to wait for its line feed. Without a whole
// line both strings stay as they were.
bool TakeLine(EngineProcess& engine, std::string& line) {
    const std::size_t end = engine.pending.find('\n');
    if (end == std::string::npos) return false;
    line = engine.pending.substr(0, end);
    engine.pending.erase(0, end + 1);
    return true;
}

}  // namespace

bool StartEngine(EngineProcess& engine, const std::vector<std::string>& arguments,
                 const char* path) {
    engine = EngineProcess{0, -1, -1, std::string(), false, 0};
    if (path == nullptr) path = KELVARA_BINARY;
    // The engine may leave before reading all we send; that must fail a write, not kill us.
    signal(SIGPIPE, SIG_IGN);
    int input[2], output[2];
    if (!OpenPipe(input)) return false;
    if (!OpenPipe(output)) {
        close(input[0]);
        close(input[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicates on 0 and 1 do not carry the close-on-exec flag, so they alone survive into
    // the engine.
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    std::vector<char*> argv;
    std::string program = path;
    argv.push_back(program.data());
    // argv wants writable pointers, so it points into these copies, which must not be resized
    // before the spawn.
    std::vector<std::string> copies = arguments;
    for (std::string& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const int result = posix_spawnp(&engine.pid, path, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(input[0]);
    // While this process held the write end too, reading fromEngine would never reach the end of
    // the output.
    close(output[1]);
    engine.toEngine = input[1];
    engine.fromEngine = output[0];
    // Non-blocking, so that a full pipe gives EAGAIN and SendBytes can wait under its deadline.
    // The read end needs no such flag: ReadLine polls before it reads.
    fcntl(engine.toEngine, F_SETFL, fcntl(engine.toEngine, F_GETFL) | O_NONBLOCK);
    if (result != 0) {
        // A failed spawn leaves the pid unspecified; zero keeps StopEngine from signalling some
        // other process.
        engine.pid = 0;
        CloseFd(engine.toEngine);
        CloseFd(engine.fromEngine);
        return false;
    }
    return true;
}

bool SendBytes(EngineProcess& engine, std::string_view bytes, int timeoutMs) {
    const long long deadline = NowMs() + timeoutMs;
    while (!bytes.empty()) {
        if (engine.toEngine < 0) return false;
        const ssize_t written = write(engine.toEngine, bytes.data(), bytes.size());
        if (written > 0) {
            // A pipe may take only part: if 4 of 10 bytes went out, the next round offers the
            // other 6.
            bytes.remove_prefix(static_cast<std::size_t>(written));
            continue;
        }
        if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
        const int left = Remaining(deadline);
        if (left == 0) return false;
        pollfd descriptor{engine.toEngine, POLLOUT, 0};
        // The result is not needed, since the next write shows whether there is room, an error or
        // another wait.
        poll(&descriptor, 1, left);
    }
    return true;
}

bool SendLine(EngineProcess& engine, std::string_view text, int timeoutMs) {
    std::string line(text);
    line += '\n';
    return SendBytes(engine, line, timeoutMs);
}

bool ReadLine(EngineProcess& engine, std::string& line, int timeoutMs) {
    const long long deadline = NowMs() + timeoutMs;
    // Buffered lines come first, so one already read is returned even with a timeout of 0 or after
    // the output has ended.
    while (!TakeLine(engine, line)) {
        if (engine.fromEngine < 0) return false;
        const int left = Remaining(deadline);
        if (left == 0) return false;
        pollfd descriptor{engine.fromEngine, POLLIN, 0};
        const int ready = poll(&descriptor, 1, left);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        char buffer[65536];
        const ssize_t count = read(engine.fromEngine, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) {
            // Closing records that the output is over, which ReadToEnd relies on to tell the end
            // from a timeout.
            CloseFd(engine.fromEngine);
            return false;
        }
        engine.pending.append(buffer, static_cast<std::size_t>(count));
    }
    return true;
}

bool ReadUntil(EngineProcess& engine, std::string_view expected, std::vector<std::string>* before,
               int timeoutMs) {
    // One deadline covers all the lines, so an engine that keeps talking cannot stretch the wait.
    const long long deadline = NowMs() + timeoutMs;
    std::string line;
    while (ReadLine(engine, line, Remaining(deadline))) {
        if (line == expected) return true;
        if (before != nullptr) before->push_back(line);
    }
    return false;
}

bool ReadToEnd(EngineProcess& engine, std::vector<std::string>& lines, int timeoutMs) {
    const long long deadline = NowMs() + timeoutMs;
    std::string line;
    while (ReadLine(engine, line, Remaining(deadline))) lines.push_back(line);
    return engine.fromEngine < 0;
}

void CloseInput(EngineProcess& engine) {
    CloseFd(engine.toEngine);
}

bool WaitForExit(EngineProcess& engine, int timeoutMs) {
    if (engine.pid == 0) return engine.exited;
    const long long deadline = NowMs() + timeoutMs;
    while (true) {
        int status = 0;
        // WNOHANG returns at once, and the 5 ms sleeps between tries keep the deadline in force.
        // Once reaped, the pid is cleared because the system may give the number to another
        // process.
        const pid_t done = waitpid(engine.pid, &status, WNOHANG);
        if (done == engine.pid) {
            engine.exited = true;
            engine.exitStatus = status;
            engine.pid = 0;
            return true;
        }
        if (done < 0 && errno != EINTR) return false;
        if (Remaining(deadline) == 0) return false;
        const timespec pause{0, 5 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
}

void StopEngine(EngineProcess& engine) {
    CloseInput(engine);
    // The closed input asks the engine to leave by itself; after two seconds it is killed, and the
    // second wait collects its status.
    if (engine.pid != 0 && !WaitForExit(engine, 2000)) {
        kill(engine.pid, SIGKILL);
        WaitForExit(engine, 2000);
    }
    CloseFd(engine.fromEngine);
}

long ProcessStatusKilobytes(pid_t pid, std::string_view field) {
    std::ifstream status(pid == 0 ? std::string("/proc/self/status")
                                  : "/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // The colon must follow directly, so that a field name does not match a longer one that
        // begins with it. For VmHWM and "VmHWM:\t 1234 kB" the search starts at index 6, and
        // parsing stops at the blank after 1234.
        if (line.size() <= field.size() || !line.starts_with(field) || line[field.size()] != ':')
            continue;
        const std::size_t digits = line.find_first_not_of(" \t", field.size() + 1);
        if (digits == std::string::npos) return -1;
        long kilobytes = -1;
        std::from_chars(line.data() + digits, line.data() + line.size(), kilobytes);
        return kilobytes;
    }
    return -1;
}

}  // namespace kelvara
