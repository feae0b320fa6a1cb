// tests/support/EngineProcess.h: drives the engine binary as a GUI does, over two pipes, with a
// deadline on every wait so that a silent or stuck engine fails a test instead of hanging it.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace kelvara {

struct EngineProcess {
    pid_t pid;            // 0 when not running
    int toEngine;         // write end of the engine's standard input, -1 once closed
    int fromEngine;       // read end of the engine's standard output, -1 once closed
    std::string pending;  // output read but not yet split into lines
    bool exited;
    int exitStatus;  // as from waitpid, valid when exited
};

// Milliseconds of the monotonic clock, for the tests' own deadlines.
long long NowMs();
// Starts the binary (KELVARA_BINARY by default; a name without a slash is looked up in PATH)
// with the given arguments.
bool StartEngine(EngineProcess& engine, const std::vector<std::string>& arguments = {},
                 const char* path = nullptr);
// Writes the bytes as they are; false when they could not all be written before the deadline.
bool SendBytes(EngineProcess& engine, std::string_view bytes, int timeoutMs = 10000);
// Writes the text and a line feed.
bool SendLine(EngineProcess& engine, std::string_view text, int timeoutMs = 10000);
// The next output line without its line feed; false on timeout or end of output.
bool ReadLine(EngineProcess& engine, std::string& line, int timeoutMs = 10000);
// Reads lines until one equals expected; the lines before it go to before (when given).
bool ReadUntil(EngineProcess& engine, std::string_view expected,
               std::vector<std::string>* before = nullptr, int timeoutMs = 10000);
// Reads every line up to the end of the output.
bool ReadToEnd(EngineProcess& engine, std::vector<std::string>& lines, int timeoutMs = 10000);
void CloseInput(EngineProcess& engine);
// True when the process ended within the time.
bool WaitForExit(EngineProcess& engine, int timeoutMs);
// Ends the process if it still runs (closing its input, then killing it) and reaps it.
void StopEngine(EngineProcess& engine);

// A memory figure in kB from the system's status of the process (0: this one), such as VmRSS,
// VmHWM or VmSize; -1 where the system does not report it.
long ProcessStatusKilobytes(pid_t pid, std::string_view field);

}  // namespace kelvara
