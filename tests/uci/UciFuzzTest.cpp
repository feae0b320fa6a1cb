// tests/uci/UciFuzzTest.cpp: seeded hostile sessions against the engine binary. A driver keeps
// its own copy of the game position, throws random and malformed commands at the engine (with
// searches running and without), and checks what any GUI relies on: every output line, with
// every "go" answered by exactly one legal "bestmove" (fuzz/OutputCheck.h), every "isready" by a
// "readyok", the position survives bad input, and the program never crashes or hangs. Long runs:
// KELVARA_FUZZ_SEED, KELVARA_FUZZ_SESSIONS and KELVARA_FUZZ_STEPS set the seed and the size;
// KELVARA_FUZZ_BINARY picks another binary.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "board/Board.h"
#include "board/fen.h"
#include "board/move.h"
#include "fuzz/OutputCheck.h"
#include "movegen/MoveGen.h"
#include "support/EngineProcess.h"

namespace kelvara {
namespace {

constexpr const char* GoodFens[] = {
    StartFen,
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3",  // checkmated
    "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1",                                 // stalemate
    "8/8/8/8/8/5k2/4q3/6K1 w - - 0 1",                                // one legal move
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",                          // mate in one
    "8/8/8/4k3/8/8/4K3/4R3 w - - 99 80",
    "8/8/8/4k3/8/8/4K3/4R3 b - - 100 80",
    "8/8/8/4k3/8/8/4K3/4R3 w - - 150 80",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    "8/P6k/8/8/8/8/6Kp/8 w - - 0 1",
    "4k3/8/8/8/8/8/8/4K2R w K - 0 1",
};

// Broken FEN texts. The position setter refuses some and reads others leniently into a sound
// position; either way the engine's position must be what the setter made of the text.
constexpr const char* HostileFens[] = {
    "",
    "garbage",
    "8/8/8/8/8/8/8/8 w - - 0 1",
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/8 w KQkq - 0 1",
    "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN w KQkq - 0 1",
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1",
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1",
    "4k3/8/8/8/8/8/8/4K1k1 w - - 0 1",
    "3kK3/8/8/8/8/8/8/8 w - - 0 1",
    "4k3/8/8/8/8/8/4R3/4K3 w - - 0 1",  // the side not to move is in check
    "P3k3/8/8/8/8/8/8/4K3 w - - 0 1",
    "4k3/8/8/8/8/8/8/4K2p b - - 0 1",
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e9 0 1",
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR",
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1",
    "////////",
    "8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8 w - - 0 1",
    "kkkkkkkk/8/8/8/8/8/8/KKKKKKKK w - - 0 1",
    "ppppkppp/pppppppp/8/8/8/8/PPPPPPPP/PPPPKPPP w - - 0 1",
};

// Go parameters with hostile values: zero, negative, past 64 bits, not numbers, missing.
constexpr const char* NumberWords[] = {"wtime", "btime", "winc", "binc",    "movestogo",
                                       "depth", "nodes", "mate", "movetime"};
constexpr const char* HostileNumbers[] = {"0",
                                          "-1",
                                          "-5",
                                          "1",
                                          "2",
                                          "7",
                                          "50",
                                          "300",
                                          "99999999999",
                                          "99999999999999999999999999",
                                          "-99999999999999999999999999",
                                          "2147483648",
                                          "4294967296",
                                          "abc",
                                          "1e9",
                                          "+3",
                                          "",
                                          "0x10"};

int EnvNumber(const char* name, int fallback) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != 0 ? std::atoi(text) : fallback;
}

// Lines of the session shown with a failure.
const std::size_t HistoryLines = static_cast<std::size_t>(EnvNumber("KELVARA_FUZZ_HISTORY", 60));

std::vector<std::string> LegalTexts(const std::string& fen) {
    static Position position;
    std::vector<std::string> texts;
    if (!SetFromFen(fen, position)) return texts;
    MoveList list;
    GenerateLegalMoves(position, list);
    for (int i = 1; i <= list.count; ++i) texts.push_back(MoveToText(list.moves[i]));
    return texts;
}

// The first four FEN fields: the halfmove clock and move number of a long move list are
// bookkeeping the driver does not track.
std::string PlacementFields(const std::string& fen) {
    std::size_t at = 0;
    for (int field = 0; field < 4 && at != std::string::npos; ++field) at = fen.find(' ', at + 1);
    return fen.substr(0, at);
}

class Fuzzer {
public:
    Fuzzer(std::uint64_t seed, const char* binary) : rng(seed) {
        started = StartEngine(engine, {}, binary);
        SetFromFen(StartFen, model);
    }
    ~Fuzzer() { StopEngine(engine); }

    // One session of the given number of steps, ended by "quit", the end of the input, or the
    // end of the input in the middle of a line. The first failure is recorded.
    void Run(int steps) {
        if (!started) return Fail("engine did not start");
        Send("uci");
        for (int step = 0; step < steps && failure.empty(); ++step) {
            if (searchesOpen() > 0)
                SearchingStep();
            else
                IdleStep();
            Drain(0);
        }
        if (failure.empty()) Finish();
    }

    std::string failure;
    int answers = 0, readyAnswers = 0;  // bestmove and readyok lines checked
    std::vector<std::string> history;   // the last lines sent and read, for the report

private:
    int searchesOpen() const { return static_cast<int>(goFens.size()); }

    int Pick(int n) { return static_cast<int>(rng() % static_cast<std::uint64_t>(n)); }
    bool Chance(int percent) { return Pick(100) < percent; }

    void Fail(const std::string& why) {
        if (failure.empty()) failure = why;
    }

    void Send(std::string_view line) { SendRaw(std::string(line) + "\n"); }
    void SendRaw(const std::string& bytes) {
        Note("> " + bytes);
        if (!SendBytes(engine, bytes, 30000)) Fail("engine stopped reading its input");
    }

    void SendGo(const std::string& line) {
        Send(line);
        goFens.push_back(PositionToFen(model));
    }
    void SendIsready() {
        Send("isready");
        ++readyExpected;
    }

    // Handles the engine's output until nothing arrives for the given time.
    void Drain(int timeoutMs) {
        std::string line;
        while (failure.empty() && ReadLine(engine, line, timeoutMs)) Check(line);
    }

    void Note(const std::string& text) {
        history.push_back(text.size() > 200 ? text.substr(0, 200) + "..." : text);
        if (history.size() > HistoryLines) history.erase(history.begin());
    }

    // Every line is checked against the position of the oldest unanswered search.
    void Check(const std::string& line) {
        if (line.rfind("info depth", 0) != 0) Note("< " + line);
        const bool open = !goFens.empty() && SetFromFen(goFens.front(), searched);
        if (const char* fault = OutputFault(line, open ? &searched : nullptr, progress))
            return Fail(std::string(fault) + ": '" + line + "'" +
                        (open ? " in " + goFens.front() : std::string()));
        if (line == "readyok") {
            if (--readyExpected < 0) Fail("readyok without isready");
            ++readyAnswers;
        } else if (line.rfind("bestmove", 0) == 0) {
            goFens.pop_front();
            ++answers;
        } else if (line.rfind("Fen: ", 0) == 0) {
            shownFen = line.substr(5);
        }
    }

    // Plays a move given as text when it is legal; false otherwise.
    static bool Play(Position& position, std::string_view text) {
        MoveList list;
        GenerateLegalMoves(position, list);
        for (int i = 1; i <= list.count; ++i) {
            if (MoveToText(list.moves[i]) != text) continue;
            UndoRecord undo;
            PlayMove(position, list.moves[i], undo);
            TrimKeyHistory(position);
            return true;
        }
        return false;
    }

    // A position command whose outcome the driver knows, applied to the model as the engine
    // must apply it: a good FEN or the start position, random legal moves, now and then a bad
    // move token that ends the list, or thousands of moves that repeat the position.
    std::string PositionLine() {
        const char* fen = GoodFens[Pick(std::size(GoodFens))];
        std::string line = fen == GoodFens[0] && Chance(50) ? "position startpos"
                                                            : std::string("position fen ") + fen;
        SetFromFen(fen, model);
        if (Chance(30)) return line;
        line += " moves";
        if (fen == GoodFens[0] && Chance(15)) {
            const int cycles = 1 + Pick(2500);
            for (int i = 0; i < cycles; ++i) line += " g1f3 g8f6 f3g1 f6g8";
            for (int i = 0; i < 4 * cycles; ++i)
                Play(model, std::string_view("g1f3g8f6f3g1f6g8").substr(4 * (i % 4), 4));
        }
        const int count = Pick(12);
        for (int i = 0; i < count; ++i) {
            if (Chance(8)) {
                // Words that name no move here; e2e5 or e2e4 can be a legal move, and then
                // the list goes on.
                constexpr const char* Bad[] = {"e1e1", "zz99", "a7a8k",  "e2e5",
                                               "0000", "e2",   "g1f3xx", "E2E4"};
                const std::string bad = Bad[Pick(std::size(Bad))];
                line += " " + bad;
                if (!Play(model, bad)) return line;  // the engine stops at it; so does the model
                continue;
            }
            MoveList list;
            GenerateLegalMoves(model, list);
            if (list.count == 0) break;
            const std::string text = MoveToText(list.moves[1 + Pick(list.count)]);
            line += " " + text;
            Play(model, text);
        }
        return line;
    }

    std::string GoLine(bool& needsStop) {
        std::string line = "go";
        needsStop = false;
        if (Chance(10)) {
            line += " infinite";
            needsStop = true;
        }
        if (Chance(15)) {
            line += " ponder";
            needsStop = true;
        }
        const int parameters = Pick(5);
        for (int i = 0; i < parameters; ++i) {
            line += std::string(" ") + NumberWords[Pick(std::size(NumberWords))];
            line += std::string(" ") + HostileNumbers[Pick(std::size(HostileNumbers))];
        }
        if (Chance(15)) {
            line += " searchmoves";
            const std::vector<std::string> legal = LegalTexts(PositionToFen(model));
            const int moves = 1 + Pick(4);
            for (int i = 0; i < moves; ++i) {
                if (!legal.empty() && Chance(60))
                    line += " " + legal[Pick(static_cast<int>(legal.size()))];
                else
                    line += Chance(50) ? " a1h8" : " x9y9";
            }
        }
        // A short limit keeps most searches quick; the rest are stopped.
        if (Chance(60)) line += Chance(50) ? " movetime 20" : " depth 3";
        if (line == "go") needsStop = true;  // a bare go is an analysis
        return line;
    }

    // Lines that must leave the position and the engine's answers as they are.
    std::string NoiseBytes() {
        switch (Pick(9)) {
            case 0:
                return "\n";
            case 1:
                return "\r";
            case 2:
                return "\t \t\n";
            case 3:
                return std::string("\0position startpos moves e2e4\n", 30);
            case 4:
                return "debug on\n";
            case 5:
                return "register later\n";
            case 6:
                return "positionstartpos\n";
            case 7:
                return "setoption name Nonsense value 5\n";
            default:
                return std::string(1 + Pick(3000), 'x') + "\n";
        }
    }

    std::string OptionLine() {
        constexpr const char* Values[] = {"0",  "-1",          "8",   "9", "512",   "513",
                                          "64", "99999999999", "abc", "",  "1 2 3", "16"};
        if (Chance(20))
            return Chance(50) ? "setoption name Ponder value false"
                              : "setoption name Ponder value true";
        return std::string("setoption name Hash value ") + Values[Pick(std::size(Values))];
    }

    void IdleStep() {
        switch (Pick(12)) {
            case 0:
                Send(PositionLine());
                break;
            case 1: {  // a refused FEN keeps the position and skips its moves
                const std::string fen = HostileFens[Pick(std::size(HostileFens))];
                const bool withMove = Chance(50);
                Send("position fen " + fen + (withMove ? " moves e2e4" : ""));
                if (fen.size() >= 10 && SetFromFen(fen, model) && withMove) Play(model, "e2e4");
                CompareShownPosition();
                break;
            }
            case 2:
                Send(OptionLine());
                break;
            case 3: {
                const int storm = 1 + Pick(Chance(20) ? 200 : 3);
                for (int i = 0; i < storm; ++i) SendIsready();
                break;
            }
            case 4:
                Send(Chance(50) ? "stop" : "ponderhit");
                break;
            case 5:
                Send("ucinewgame");
                SetFromFen(StartFen, model);
                break;
            case 6:
                SendRaw(NoiseBytes());
                break;
            case 7:
                CompareShownPosition();
                break;
            default: {
                bool needsStop = false;
                SendGo(GoLine(needsStop));
                if (!needsStop && Chance(60)) WaitForAnswers(300);
                break;
            }
        }
    }

    // While a search runs: noise, readiness checks, commands that end the search, the end.
    void SearchingStep() {
        switch (Pick(10)) {
            case 0:
                SendIsready();
                break;
            case 1:
                SendRaw(NoiseBytes());
                break;
            case 2:
                Send(Chance(50) ? "ponderhit" : "stop");
                break;
            case 3:
                Send("stop");
                break;
            case 4:
                Send(OptionLine());
                break;
            case 5:
                Send(PositionLine());
                break;
            case 6: {
                bool needsStop = false;
                SendGo(GoLine(needsStop));
                break;
            }
            default:
                std::this_thread::sleep_for(std::chrono::milliseconds(Pick(40)));
                break;
        }
    }

    // Waits for the open searches to answer, stopping them when they take longer.
    void WaitForAnswers(int patienceMs) {
        Drain(patienceMs);
        for (int attempt = 0; attempt < 3 && searchesOpen() > 0 && failure.empty(); ++attempt) {
            Send("stop");
            Drain(0);
            std::string line;
            while (searchesOpen() > 0 && failure.empty()) {
                if (!ReadLine(engine, line, 30000)) return Fail("no bestmove after stop");
                Check(line);
            }
            Drain(50);  // a held "go" may have started another search meanwhile
        }
    }

    // The engine's position, as "d" shows it, must be the model's.
    void CompareShownPosition() {
        WaitForAnswers(0);
        shownFen.clear();
        Send("d");
        SendIsready();
        std::string line;
        while (readyExpected > 0 && failure.empty()) {
            if (!ReadLine(engine, line, 30000)) return Fail("no readyok");
            Check(line);
        }
        if (failure.empty() && PlacementFields(shownFen) != PlacementFields(PositionToFen(model)))
            Fail("position is " + shownFen + ", expected " + PositionToFen(model));
    }

    void Finish() {
        WaitForAnswers(200);
        CompareShownPosition();
        if (!failure.empty()) return;
        // The session ends with a search running, idle, or inside a line.
        switch (Pick(3)) {
            case 0:
                if (Chance(50)) SendGo("go infinite");
                Send("quit");
                break;
            case 1:
                if (Chance(50)) SendGo("go infinite");
                break;
            default:  // no line end: still read, then the end
                SendRaw("isready");
                ++readyExpected;
                break;
        }
        CloseInput(engine);
        std::string line;
        while (ReadLine(engine, line, 30000)) Check(line);
        if (!failure.empty()) return;
        if (searchesOpen() > 0) return Fail("a search ended by the end of input did not answer");
        if (!WaitForExit(engine, 30000)) return Fail("engine did not exit");
        if (!WIFEXITED(engine.exitStatus) || WEXITSTATUS(engine.exitStatus) != 0)
            Fail("engine exit status " + std::to_string(engine.exitStatus));
    }

    std::mt19937_64 rng;
    EngineProcess engine{};
    bool started = false;
    static inline Position model;     // about 33 KB: kept off the stack
    static inline Position searched;  // the position of the oldest unanswered go
    std::deque<std::string> goFens;   // the position of every unanswered go, oldest first
    SearchOutput progress{};          // what the lines of that search have said
    int readyExpected = 0;
    std::string shownFen;
};

void RunSessions(std::uint64_t seed, int sessions, int steps) {
    const char* binary = std::getenv("KELVARA_FUZZ_BINARY");
    int answers = 0, readyAnswers = 0;
    for (int session = 0; session < sessions; ++session) {
        SCOPED_TRACE("seed " + std::to_string(seed + session));
        Fuzzer fuzzer(seed + session, binary);
        fuzzer.Run(steps);
        std::string sent;
        for (const std::string& line : fuzzer.history)
            sent += line.back() == '\n' ? line : line + "|\n";
        ASSERT_EQ(fuzzer.failure, "") << "last lines sent (>) and read (<):\n" << sent;
        answers += fuzzer.answers;
        readyAnswers += fuzzer.readyAnswers;
    }
    testing::Test::RecordProperty("bestmove", answers);
    testing::Test::RecordProperty("readyok", readyAnswers);
}

TEST(UciFuzz, HostileSessionsAlwaysAnswer) {
    RunSessions(static_cast<std::uint64_t>(EnvNumber("KELVARA_FUZZ_SEED", 1)),
                EnvNumber("KELVARA_FUZZ_SESSIONS", 4), EnvNumber("KELVARA_FUZZ_STEPS", 60));
}

}  // namespace
}  // namespace kelvara
