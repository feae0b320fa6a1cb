// tests/ports/PortTest.cpp: an engine binary of another platform, run through its emulator
// (Wine, qemu-user) or directly, driven over pipes like a GUI drives it: the handshake and
// position answers with the input from a pipe and from a file, the perft counts of the data file,
// the bench total, the end of the input during a search, and whole games between two of its
// processes with a referee that checks every move. The environment variable KELVARA_PORT names the
// engine binary and KELVARA_PORT_RUNNER the program that runs it (wine, qemu-aarch64; unset or
// empty for none), each taken whole, so paths with spaces work; the Linux build of this tree is
// the reference for what the answers must be.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "board/Board.h"
#include "movegen/MoveGen.h"
#include "support/EngineProcess.h"
#include "support/Epd.h"
#include "uci/Uci.h"

namespace kelvara {
namespace {

// Emulated start-up and searches are slow: every wait is generous.
constexpr int StartupMs = 60000;
constexpr int ReplyMs = 120000;

// The engine command: the runner of KELVARA_PORT_RUNNER if one is set, then the binary of
// KELVARA_PORT; empty when no binary is named.
std::vector<std::string> PortCommand() {
    const char* binary = std::getenv("KELVARA_PORT");
    if (binary == nullptr || *binary == '\0') return {};
    const char* runner = std::getenv("KELVARA_PORT_RUNNER");
    if (runner == nullptr || *runner == '\0') return {binary};
    return {runner, binary};
}

// The command of the port, or of this build's engine, with the arguments after it.
std::vector<std::string> EngineCommand(bool port, const std::vector<std::string>& arguments = {}) {
    std::vector<std::string> command =
        port ? PortCommand() : std::vector<std::string>{KELVARA_BINARY};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
}

bool Start(EngineProcess& engine, std::vector<std::string> command) {
    if (command.empty()) return false;
    const std::string program = command.front();
    command.erase(command.begin());
    return StartEngine(engine, command, program.c_str());
}

bool StartPort(EngineProcess& engine) {
    return Start(engine, EngineCommand(true));
}

// Every line the engine writes for the input, which ends after the last byte. The input comes
// down the pipe, or from a file that the shell opens as standard input.
std::vector<std::string> Transcript(std::vector<std::string> command, std::string_view input,
                                    bool fromFile = false) {
    std::string path;
    if (fromFile) {
        path = testing::TempDir() + "kelvara-port-input-XXXXXX";
        const int fd = mkstemp(path.data());
        EXPECT_GE(fd, 0);
        EXPECT_EQ(write(fd, input.data(), input.size()), static_cast<ssize_t>(input.size()));
        close(fd);
        command.insert(command.begin(), {"sh", "-c", "exec \"$@\" <\"$0\"", path});
        input = {};
    }
    EngineProcess engine{};
    std::vector<std::string> lines;
    const bool started = Start(engine, command);
    EXPECT_TRUE(started);
    if (started) {
        EXPECT_TRUE(SendBytes(engine, input, StartupMs));
        CloseInput(engine);
        EXPECT_TRUE(ReadToEnd(engine, lines, ReplyMs));
        EXPECT_TRUE(WaitForExit(engine, StartupMs));
        EXPECT_TRUE(WIFEXITED(engine.exitStatus) && WEXITSTATUS(engine.exitStatus) == 0);
        StopEngine(engine);
    }
    if (fromFile) unlink(path.c_str());
    return lines;
}

class Port : public testing::Test {
protected:
    void SetUp() override {
        if (PortCommand().empty()) GTEST_SKIP() << "KELVARA_PORT names no engine binary";
    }
};

TEST_F(Port, AnswersLikeTheLinuxBuildFromAPipeAndFromAFile) {
    // CRLF line ends, as a Windows GUI sends them, a blank line and a last line without its end;
    // the position and evaluation answers must agree to the bit on every platform.
    const std::string input =
        "uci\r\n\r\nsetoption name Hash value 16\r\nisready\r\n"
        "position startpos moves e2e4 e7e5 g1f3 b8c6 f1b5\r\nd\r\neval\r\nquit";
    for (const bool fromFile : {false, true}) {
        SCOPED_TRACE(fromFile ? "from a file" : "from a pipe");
        const std::vector<std::string> expected = Transcript(EngineCommand(false), input, fromFile);
        ASSERT_GE(expected.size(), 10u);
        EXPECT_EQ(Transcript(EngineCommand(true), input, fromFile), expected);
    }
}

TEST_F(Port, GivesThePerftCountsOfTheDataFile) {
    // Per position the deepest count of at most a few hundred thousand leaves.
    constexpr std::uint64_t LeafLimit = 400000;
    std::vector<std::string> inputs, fens, expected;
    for (const PerftLine& line : ReadPerftLines()) {
        int depth = 0;
        std::uint64_t deepest = 0;
        for (std::size_t d = 0; d < line.counts.size(); ++d)
            if (line.counts[d] <= LeafLimit) {
                depth = static_cast<int>(d) + 1;
                deepest = line.counts[d];
            }
        ASSERT_GT(depth, 0) << line.fen;
        inputs.push_back("position fen " + line.fen + "\nperft " + std::to_string(depth) + "\n");
        fens.push_back(line.fen);
        expected.push_back("Nodes searched: " + std::to_string(deepest));
    }
    // One count at a time: a command that arrives during a count ends it, as the end of the
    // input would.
    EngineProcess engine{};
    ASSERT_TRUE(StartPort(engine));
    std::vector<std::string> totals;
    std::string line;
    for (const std::string& commands : inputs) {
        ASSERT_TRUE(SendBytes(engine, commands));
        while (ReadLine(engine, line, ReplyMs) && line.rfind("Nodes searched: ", 0) != 0) {
        }
        totals.push_back(line);
    }
    StopEngine(engine);
    ASSERT_EQ(totals.size(), expected.size());
    for (std::size_t i = 0; i < totals.size(); ++i) EXPECT_EQ(totals[i], expected[i]) << fens[i];
}

// The node total of "kelvara bench", the last line's first word.
std::string BenchTotal(bool port) {
    const std::vector<std::string> lines = Transcript(EngineCommand(port, {"bench"}), "");
    if (lines.empty()) return "no output";
    return lines.back().substr(0, lines.back().find(' '));
}

TEST_F(Port, BenchGivesTheNodeTotalOfTheLinuxBuild) {
    EXPECT_EQ(BenchTotal(true), BenchTotal(false));
}

TEST_F(Port, EndOfInputDuringASearchEndsItWithAnAnswer) {
    struct Case {
        const char* input;
        bool waitForSearch;  // close the input only once the search reports
    };
    const Case cases[] = {
        {"position startpos\ngo infinite\n", true},
        {"position startpos moves e2e4\ngo wtime 600000 btime 600000\n", true},
        {"ucinewgame\nposition startpos moves d2d4\ngo infinite", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        EngineProcess engine{};
        ASSERT_TRUE(StartPort(engine));
        ASSERT_TRUE(SendBytes(engine, c.input));
        std::string line;
        if (c.waitForSearch) {
            while (ReadLine(engine, line, StartupMs) && line.rfind("info depth", 0) != 0) {
            }
            EXPECT_EQ(line.rfind("info depth", 0), 0u);
        }
        CloseInput(engine);
        std::vector<std::string> lines;
        EXPECT_TRUE(ReadToEnd(engine, lines, ReplyMs));
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().rfind("bestmove ", 0), 0u) << lines.back();
        EXPECT_TRUE(WaitForExit(engine, StartupMs));
        EXPECT_TRUE(WIFEXITED(engine.exitStatus) && WEXITSTATUS(engine.exitStatus) == 0);
        StopEngine(engine);
    }
}

// Games between two processes of the port on a real clock. The referee knows the rules; any
// fault ends the game, as a match runner would score it.
struct Faults {
    int time = 0;       // no answer within the clock
    int illegal = 0;    // a well-formed move the position does not allow
    int malformed = 0;  // an answer without a move in coordinate form
    int null = 0;       // "bestmove 0000" where moves exist
    int crash = 0;      // the process ended during the game
    int stall = 0;      // no "readyok" when the game was set up
    int Total() const { return time + illegal + malformed + null + crash + stall; }
};

bool WellFormed(std::string_view move) {
    if (move.size() != 4 && move.size() != 5) return false;
    for (int i = 0; i < 4; ++i) {
        const char expected = i % 2 == 0 ? 'a' : '1';
        if (move[i] < expected || move[i] > expected + 7) return false;
    }
    return move.size() == 4 || std::string_view("qrbn").find(move[4]) != std::string_view::npos;
}

// Why the game is over by the rules, or nullptr while it goes on. keys holds the position key
// after every ply since the last capture or pawn move.
const char* GameOver(Position& position, const std::vector<std::uint64_t>& keys) {
    MoveList legal;
    GenerateLegalMoves(position, legal);
    if (legal.count == 0) return position.inCheck ? "checkmate" : "stalemate";
    if (position.halfmoveClock >= 100) return "fifty moves";
    int repeated = 0;
    for (const std::uint64_t key : keys) repeated += key == position.hashKey;
    if (repeated >= 3) return "repetition";
    int minors = 0;
    for (const PieceCode code : position.board) {
        const int kind = code < 0 ? -code : code;
        if (kind == 1 || kind == 4 || kind == 5) return nullptr;
        minors += kind == 2 || kind == 3;
    }
    return minors <= 1 ? "insufficient material" : nullptr;
}

// Reads up to the "bestmove" line, which ends in line; false when none came in the time.
bool ReadBestMove(EngineProcess& engine, std::string& line, int timeoutMs) {
    const long long deadline = NowMs() + timeoutMs;
    while (ReadLine(engine, line, static_cast<int>(std::max(deadline - NowMs(), 0LL))))
        if (line.rfind("bestmove", 0) == 0) return true;
    return false;
}

struct GameRecord {
    const char* ending = nullptr;  // the rule that ended it; nullptr after a fault
    int plies = 0;
};

// One game from the start position and the opening moves; white is players[0].
GameRecord PlayGame(EngineProcess* const players[2], const std::string& opening, Faults& faults) {
    // Both clocks: base and increment in milliseconds. The clock kept here also counts the pipes'
    // and the emulator's latency, which the engine never sees: as a match runner does, a move is
    // lost on time only when it drains the clock by more than MarginMs, and a smaller overrun
    // leaves the clock at zero.
    constexpr long long BaseMs = 2000, IncrementMs = 50, MarginMs = 1000;
    static Engine referee;
    ResetEngine(referee);
    std::string moves = opening;
    EXPECT_EQ(ApplyMoveList(referee, moves), 2) << opening;
    std::vector<std::uint64_t> keys{referee.position.hashKey};
    long long clock[2] = {BaseMs, BaseMs};
    GameRecord record;
    for (int side = 0; side < 2; ++side) {
        EngineProcess& player = *players[side];
        if (!SendLine(player, "ucinewgame") || !SendLine(player, "isready") ||
            !ReadUntil(player, "readyok", nullptr, StartupMs)) {
            ++faults.stall;
            return record;
        }
    }
    while ((record.ending = GameOver(referee.position, keys)) == nullptr) {
        const Colour side = referee.position.sideToMove;
        EngineProcess& player = *players[side];
        const std::string go = "go wtime " + std::to_string(clock[0]) + " btime " +
                               std::to_string(clock[1]) + " winc " + std::to_string(IncrementMs) +
                               " binc " + std::to_string(IncrementMs);
        const long long start = NowMs();
        std::string line;
        const bool answered = SendLine(player, "position startpos moves " + moves) &&
                              SendLine(player, go) &&
                              ReadBestMove(player, line, static_cast<int>(clock[side]) + ReplyMs);
        clock[side] -= NowMs() - start;
        if (!answered) {
            ++(WaitForExit(player, 0) ? faults.crash : faults.time);
            return record;
        }
        if (clock[side] < -MarginMs) {
            ++faults.time;
            return record;
        }
        clock[side] = std::max(clock[side], 0LL);
        std::istringstream words(line);
        std::string word, move;
        words >> word >> move;
        if (move == "0000") {
            ++faults.null;
            return record;
        }
        if (!WellFormed(move)) {
            ++faults.malformed;
            return record;
        }
        if (ApplyMoveList(referee, move) != 1) {
            ++faults.illegal;
            return record;
        }
        moves += " " + move;
        clock[side] += IncrementMs;
        ++record.plies;
        if (referee.position.halfmoveClock == 0) keys.clear();
        keys.push_back(referee.position.hashKey);
    }
    return record;
}

TEST_F(Port, PlaysCompleteGamesOverPipesWithoutFaults) {
    // Each opening is played twice, the processes swapping colours.
    const char* const openings[] = {"e2e4 c7c5", "d2d4 g8f6"};
    EngineProcess processes[2] = {};
    for (EngineProcess& process : processes) {
        ASSERT_TRUE(StartPort(process));
        ASSERT_TRUE(SendLine(process, "uci"));
        ASSERT_TRUE(ReadUntil(process, "uciok", nullptr, StartupMs));
    }
    Faults faults;
    std::ostringstream games;  // one line a game, shown when the test fails
    for (const char* opening : openings) {
        for (int first = 0; first < 2; ++first) {
            EngineProcess* const players[2] = {&processes[first], &processes[1 - first]};
            const GameRecord record = PlayGame(players, opening, faults);
            games << "(" << opening << ", first process white: " << (first == 0 ? "yes" : "no")
                  << "): " << (record.ending != nullptr ? record.ending : "a fault") << " after "
                  << record.plies << " plies\n";
            if (record.ending == nullptr) break;
        }
    }
    for (EngineProcess& process : processes) StopEngine(process);
    EXPECT_EQ(faults.Total(), 0) << "faults: time " << faults.time << " illegal " << faults.illegal
                                 << " malformed " << faults.malformed << " null " << faults.null
                                 << " crash " << faults.crash << " stall " << faults.stall << "\n"
                                 << games.str();
}

}  // namespace
}  // namespace kelvara
