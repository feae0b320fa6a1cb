// tests/uci/UciEndToEndTest.cpp: the engine binary driven over pipes as a GUI drives it: the
// handshake, line framing, hostile input, and the end of the input; and the command line a user
// types at a shell.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "support/EngineProcess.h"
#include "support/Epd.h"
#include "uci/Uci.h"

namespace kelvara {
namespace {

class UciEndToEnd : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(StartEngine(engine)); }
    void TearDown() override { StopEngine(engine); }

    // "isready" is answered only after everything sent before it has been handled.
    void ExpectReady(std::vector<std::string>* before = nullptr) {
        ASSERT_TRUE(SendLine(engine, "isready"));
        ASSERT_TRUE(ReadUntil(engine, "readyok", before));
    }
    // The "Fen: " and "Key: " lines of "d".
    std::vector<std::string> FenAndKey() {
        std::vector<std::string> lines, found;
        EXPECT_TRUE(SendLine(engine, "d"));
        ExpectReady(&lines);
        for (const std::string& line : lines)
            if (line.rfind("Fen: ", 0) == 0 || line.rfind("Key: ", 0) == 0) found.push_back(line);
        return found;
    }

    EngineProcess engine{};
};

TEST_F(UciEndToEnd, HandshakeAnswersExactlyAndEndsOnQuit) {
    ASSERT_TRUE(SendBytes(engine, "uci\r\nisready\r\n"));
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadUntil(engine, "readyok", &lines));
    const std::vector<std::string> expected = {
        "id name " + std::string(EngineId),
        "id author Ostrevik",
        "option name Hash type spin default 64 min 8 max 512",
        "option name Ponder type check default true",
        "uciok",
    };
    EXPECT_EQ(lines, expected);
    ASSERT_TRUE(SendLine(engine, "  quit  "));
    lines.clear();
    EXPECT_TRUE(ReadToEnd(engine, lines));
    EXPECT_TRUE(lines.empty());
    ASSERT_TRUE(WaitForExit(engine, 5000));
    EXPECT_TRUE(WIFEXITED(engine.exitStatus));
    EXPECT_EQ(WEXITSTATUS(engine.exitStatus), 0);
}

// A GUI or a file saved with a byte-order mark before the first command is still understood.
TEST_F(UciEndToEnd, AByteOrderMarkBeforeTheFirstCommandIsSkipped) {
    ASSERT_TRUE(SendBytes(engine, "\xEF\xBB\xBFuci\n"));
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadUntil(engine, "uciok", &lines));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "id name " + std::string(EngineId));
}

// A Ponder value that is not exactly true or false is refused and leaves the option as it was:
// the answer keeps carrying no ponder move.
TEST_F(UciEndToEnd, APonderValueThatIsNotTrueOrFalseChangesNothing) {
    std::vector<std::string> lines;
    ASSERT_TRUE(SendLine(engine, "setoption name Ponder value false"));
    ASSERT_TRUE(SendLine(engine, "setoption name Ponder value untrue"));
    ExpectReady(&lines);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("info string Ponder value 'untrue' refused", 0), 0u) << lines[0];
    ASSERT_TRUE(SendLine(engine, "position startpos"));
    ASSERT_TRUE(SendLine(engine, "go depth 4"));
    std::string line;
    do {
        ASSERT_TRUE(ReadLine(engine, line));
    } while (!line.starts_with("bestmove "));
    EXPECT_EQ(line.find(" ponder "), std::string::npos) << line;
}

TEST_F(UciEndToEnd, DReportsFenAndKeyOfTheGamePosition) {
    struct Case {
        const char* line;  // nullptr: nothing sent, the position from start-up
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {nullptr,
         {"Fen: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
          "Key: 896a45003a91b27b"}},
        {"position startpos moves e2e4",
         {"Fen: rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1",
          "Key: 779939a6b616790f"}},
        {"position startpos",
         {"Fen: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
          "Key: 896a45003a91b27b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line != nullptr ? c.line : "start-up");
        if (c.line != nullptr) {
            ASSERT_TRUE(SendLine(engine, c.line));
        }
        EXPECT_EQ(FenAndKey(), c.expected);
    }
    ASSERT_TRUE(SendLine(engine, "position startpos moves e2e4 e7e5 g1f3"));
    const std::vector<std::string> lines = FenAndKey();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Fen: rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2");
}

TEST_F(UciEndToEnd, MegabyteLinesAreReadWholeOrDroppedWhole) {
    // A line of more than a megabyte counts whole: its moves stand at its end.
    ASSERT_TRUE(
        SendLine(engine, "position startpos " + std::string(1536 * 1024, ' ') + "moves e2e4"));
    ExpectReady();
    const std::vector<std::string> afterLongLine = FenAndKey();
    ASSERT_EQ(afterLongLine.size(), 2u);
    EXPECT_EQ(afterLongLine[1], "Key: 779939a6b616790f");
    // A line beyond the limit is dropped whole: its head must not reset the position either.
    ASSERT_TRUE(
        SendLine(engine, "position startpos " + std::string(5 * 1024 * 1024, ' ') + "moves d2d4"));
    std::vector<std::string> lines;
    ExpectReady(&lines);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("info string ", 0), 0u);
    EXPECT_EQ(FenAndKey(), afterLongLine);
}

TEST_F(UciEndToEnd, HostileInputLeavesTheEngineAnswering) {
    // Random bytes, line ends and zero bytes among them.
    std::uint64_t state = 0x2545F4914F6CDD1DULL;
    std::string noise;
    for (int i = 0; i < 200000; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        noise += static_cast<char>(state >> 56);
    }
    ASSERT_TRUE(SendBytes(engine, noise));
    ASSERT_TRUE(SendLine(engine, ""));
    ExpectReady();
    const char* const lines[] = {
        "position fen",
        "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRR w KQkq - 0 1",
        "position fen 8/8/8/8/8/8/8/8/8/8/8/8 w - - 0 1 moves a1a2",
        "position fen kkkkkkkk/8/8/8/8/8/8/KKKKKKKK b - - 0 1",
        "position fen /////////////////////////// w",
        "position fen 4k3/8/8/8/8/8/8/4K3 w - - 99999999999999999999 -5",
        "position startpos moves e3e4 e2e4",
        "position startpos moves 0000",
        "position startpos moves e2e4 e7e5 e1e2 e8e7 e2e3 e7e6 e3e4",
        "setoption name Hash value 99999999999999999999999",
        "setoption name Hash value -1",
        "setoption name Ponder value",
        "ucinewgame",
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        ASSERT_TRUE(SendLine(engine, line));
        ExpectReady();
    }
    EXPECT_EQ(FenAndKey(), (std::vector<std::string>{
                               "Fen: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                               "Key: 896a45003a91b27b"}));
}

TEST_F(UciEndToEnd, ClosingTheInputEndsTheEngine) {
    ASSERT_TRUE(SendLine(engine, "position startpos moves e2e4"));
    ExpectReady();
    CloseInput(engine);
    EXPECT_TRUE(WaitForExit(engine, 1000));
    EXPECT_TRUE(WIFEXITED(engine.exitStatus));
    EXPECT_EQ(WEXITSTATUS(engine.exitStatus), 0);
}

// The old table is released before the new one is allocated, so the resident size never holds
// two: over resizes from 64 to 256 MB and from 256 to 256 MB the peak stays within a few MB of
// one 256 MB table.
TEST_F(UciEndToEnd, AResizeNeverHoldsTwoTables) {
    ASSERT_TRUE(SendLine(engine, "setoption name Hash value 256"));
    ExpectReady();
    const long oneTable = ProcessStatusKilobytes(engine.pid, "VmRSS");
    if (oneTable < 0) GTEST_SKIP() << "no resident size on this system";
    ASSERT_TRUE(SendLine(engine, "setoption name Hash value 256"));
    ExpectReady();
    EXPECT_LE(ProcessStatusKilobytes(engine.pid, "VmHWM"), oneTable + 8 * 1024);
}

// An engine whose address space is capped at 200 MB cannot have a 512 MB or a 256 MB table: it
// takes the largest half that it gets, says so, and plays on. The sanitizers reserve far more
// address space than any cap that would let the engine start.
TEST(UciMemory, ATableTooLargeForTheSystemIsHalvedAndTheEnginePlaysOn) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address-space cap leaves no room for the sanitizers";
#endif
    EngineProcess engine{};
    ASSERT_TRUE(
        StartEngine(engine, {"-c", R"(ulimit -v 200000 && exec "$0")", KELVARA_BINARY}, "/bin/sh"));
    std::vector<std::string> lines;
    ASSERT_TRUE(SendLine(engine, "setoption name Hash value 512"));
    ASSERT_TRUE(SendLine(engine, "isready"));
    ASSERT_TRUE(ReadUntil(engine, "readyok", &lines));
    EXPECT_EQ(
        lines,
        (std::vector<std::string>{"info string Hash 512 MB cannot be had; the table has 128 MB"}));
    ASSERT_TRUE(SendLine(engine, "position startpos moves e2e4"));
    ASSERT_TRUE(SendLine(engine, "go nodes 5000"));
    std::string line;
    do {
        ASSERT_TRUE(ReadLine(engine, line));
    } while (!line.starts_with("bestmove "));
    lines.clear();
    ASSERT_TRUE(SendLine(engine, "setoption name Hash value 64"));
    ASSERT_TRUE(SendLine(engine, "isready"));
    ASSERT_TRUE(ReadUntil(engine, "readyok", &lines));
    EXPECT_TRUE(lines.empty());
    StopEngine(engine);
}

// The binary run with these arguments and no input: its standard output and exit status. With
// errorsOnly, standard output goes to /dev/null and standard error is read in its place.
struct CommandRun {
    std::vector<std::string> lines;
    int status;  // the exit status, or -1 when it did not end normally
};
CommandRun RunCommand(const std::vector<std::string>& arguments, bool errorsOnly = false) {
    std::vector<std::string> shellArguments = {
        "-c", errorsOnly ? R"(exec "$0" "$@" 2>&1 >/dev/null)" : R"(exec "$0" "$@" 2>/dev/null)",
        KELVARA_BINARY};
    shellArguments.insert(shellArguments.end(), arguments.begin(), arguments.end());
    EngineProcess process{};
    CommandRun run{{}, -1};
    EXPECT_TRUE(StartEngine(process, shellArguments, "/bin/sh"));
    CloseInput(process);
    EXPECT_TRUE(ReadToEnd(process, run.lines));
    if (WaitForExit(process, 5000) && WIFEXITED(process.exitStatus))
        run.status = WEXITSTATUS(process.exitStatus);
    StopEngine(process);
    return run;
}

// The version is the name that "uci" announces; without an argument the engine speaks UCI, as
// the handshake test above shows.
TEST(CommandLine, VersionPrintsTheNameThatUciAnnounces) {
    EngineProcess engine{};
    ASSERT_TRUE(StartEngine(engine));
    ASSERT_TRUE(SendLine(engine, "uci"));
    std::string idName;
    ASSERT_TRUE(ReadLine(engine, idName));
    StopEngine(engine);
    ASSERT_EQ(idName.rfind("id name ", 0), 0u) << idName;

    const CommandRun run = RunCommand({"--version"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.lines, std::vector<std::string>{idName.substr(8)});
}

// The usage names the modes and every option the engine announces, with its default and range.
TEST(CommandLine, HelpNamesTheModesAndTheAnnouncedOptions) {
    const CommandRun run = RunCommand({"--help"});
    EXPECT_EQ(run.status, 0);
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(run.lines[0].rfind("Usage: kelvara", 0), 0u) << run.lines[0];
    const auto lineStarting = [&run](const std::string& start) {
        for (const std::string& line : run.lines)
            if (line.rfind(start, 0) == 0) return line;
        return std::string();
    };
    for (const char* mode : {"  bench ", "  perft DEPTH [FEN]", "  --help ", "  --version "})
        EXPECT_NE(lineStarting(mode), "") << mode;

    EngineProcess engine{};
    ASSERT_TRUE(StartEngine(engine));
    ASSERT_TRUE(SendLine(engine, "uci"));
    std::vector<std::string> identity;
    ASSERT_TRUE(ReadUntil(engine, "uciok", &identity));
    StopEngine(engine);
    int options = 0;
    for (const std::string& option : identity) {
        // option name <name> type <type> default <value> [min <low> max <high>]
        std::istringstream words(option);
        std::string word, name, value, low, high;
        words >> word;
        if (word != "option") continue;
        ++options;
        while (words >> word) {
            if (word == "name") words >> name;
            if (word == "default") words >> value;
            if (word == "min") words >> low;
            if (word == "max") words >> high;
        }
        SCOPED_TRACE(option);
        const std::string line = lineStarting("  " + name + " ");
        ASSERT_NE(line, "");
        EXPECT_NE(line.find("default " + value), std::string::npos) << line;
        if (!low.empty()) {
            EXPECT_NE(line.find(low + " to " + high), std::string::npos) << line;
        }
    }
    EXPECT_GT(options, 0);
}

// "kelvara perft" counts to the end with its input closed, which would stop the UCI command, and
// prints what that command prints: the same root lines and total.
TEST(CommandLine, PerftCountsToTheEndAndPrintsWhatTheCommandPrints) {
    EngineProcess engine{};
    ASSERT_TRUE(StartEngine(engine));
    ASSERT_TRUE(SendLine(engine, "perft 3"));
    std::vector<std::string> command;
    ASSERT_TRUE(ReadUntil(engine, "Nodes searched: 8902", &command));
    StopEngine(engine);
    command.push_back("Nodes searched: 8902");
    EXPECT_EQ(RunCommand({"perft", "3"}).lines, command);

    // Every position of the perft file at the deepest count up to 200,000 leaves, its FEN as
    // one argument; the first also with the FEN's fields as separate arguments.
    const std::vector<PerftLine> positions = ReadPerftLines();
    ASSERT_FALSE(positions.empty());
    for (const PerftLine& position : positions) {
        std::size_t depth = 1;
        while (depth < position.counts.size() && position.counts[depth] <= 200000) ++depth;
        SCOPED_TRACE(position.fen + " depth " + std::to_string(depth));
        const CommandRun run = RunCommand({"perft", std::to_string(depth), position.fen});
        EXPECT_EQ(run.status, 0);
        ASSERT_FALSE(run.lines.empty());
        EXPECT_EQ(run.lines.back(),
                  "Nodes searched: " + std::to_string(position.counts[depth - 1]));
    }
    std::vector<std::string> split = {"perft", "2"};
    std::istringstream fields(positions[0].fen);
    for (std::string field; fields >> field;) split.push_back(field);
    EXPECT_EQ(RunCommand(split).lines.back(),
              "Nodes searched: " + std::to_string(positions[0].counts[1]));
}

// The peak resident size in kB of the binary run with these arguments, with no input and its
// output dropped, as the system counts it for the ended child (which includes what this test
// program held when it forked); -1 when it did not run.
long PeakKilobytes(const std::vector<std::string>& arguments) {
    std::vector<char*> argv = {const_cast<char*>(KELVARA_BINARY)};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        execv(KELVARA_BINARY, argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss;
}

// "kelvara perft" reads no table, so it allocates none: its peak is that of "--version", which
// starts nothing, where the command loop's peak holds the 64 MB that the transposition table
// fills at start-up.
TEST(CommandLine, PerftAllocatesNoTable) {
    const long version = PeakKilobytes({"--version"});
    const long loop = PeakKilobytes({});
    const long perft = PeakKilobytes({"perft", "3"});
    ASSERT_GT(version, 0);
    ASSERT_GT(perft, 0);
    if (loop - version < 48 * 1024) GTEST_SKIP() << "this system maps the table only as it is used";
    EXPECT_LT(perft - version, 8 * 1024);
}

// A mistake at the shell starts no engine and counts nothing: nothing goes to standard output,
// the status is 2, and standard error has the usage for an argument the program does not know,
// one line with the reason for a perft with a bad depth or FEN.
TEST(CommandLine, AMistakeGoesToStandardErrorWithStatus2) {
    const std::string usage = "Usage: kelvara", reason = "kelvara: ";
    const struct {
        std::vector<std::string> arguments;
        const std::string& start;
    } cases[] = {
        {{"--hepl"}, usage},
        {{"-h"}, usage},
        {{"BENCH"}, usage},
        {{"uci"}, usage},
        {{""}, usage},
        {{"perft"}, reason},
        {{"perft", "0"}, reason},
        {{"perft", "21"}, reason},
        {{"perft", "3x"}, reason},
        {{"perft", ""}, reason},
        {{"perft", "2", "junk"}, reason},
        {{"perft", "2", "8/8/8/8/8/8/8/8 w - - 0 1"}, reason},
        {{"perft", "2", "4k3/4R3/8/8/8/8/8/4K3 w - - 0 1"}, reason},
    };
    for (const auto& [arguments, start] : cases) {
        std::string shown;
        for (const std::string& argument : arguments) shown += " '" + argument + "'";
        SCOPED_TRACE("arguments" + shown);
        const CommandRun output = RunCommand(arguments);
        EXPECT_EQ(output.status, 2);
        EXPECT_TRUE(output.lines.empty());
        const CommandRun errors = RunCommand(arguments, true);
        EXPECT_EQ(errors.status, 2);
        ASSERT_FALSE(errors.lines.empty());
        EXPECT_EQ(errors.lines[0].rfind(start, 0), 0u) << errors.lines[0];
        if (&start == &reason) {
            EXPECT_EQ(errors.lines.size(), 1u);
        }
    }
}

}  // namespace
}  // namespace kelvara
