// tests/search/SearchEndToEndTest.cpp: "go" in every form, driven over pipes as a GUI drives
// the engine: when it answers, what it reports first, what it does with input meanwhile, and a
// game whose every answer is checked against the legal moves.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "board/Board.h"
#include "board/fen.h"
#include "board/move.h"
#include "movegen/MoveGen.h"
#include "support/EngineProcess.h"

namespace kelvara {
namespace {

// The fields of an "info depth" line that the tests read.
struct Info {
    int depth = -1;
    std::uint64_t nodes = 0;
    std::string score;  // "cp 12" or "mate -1"
    std::vector<std::string> pv;
};

bool ParseInfo(const std::string& line, Info& info) {
    if (line.rfind("info depth ", 0) != 0) return false;
    std::istringstream words(line);
    std::string word;
    words >> word;
    bool time = false, nps = false;
    while (words >> word) {
        if (word == "depth") {
            words >> info.depth;
        } else if (word == "nodes") {
            words >> info.nodes;
        } else if (word == "time") {
            time = true;
        } else if (word == "nps") {
            nps = true;
        } else if (word == "score") {
            std::string kind, value;
            words >> kind >> value;
            info.score = kind + " " + value;
        } else if (word == "pv") {
            while (words >> word) info.pv.push_back(word);
        }
    }
    return info.depth >= 1 && time && nps && !info.score.empty() && !info.pv.empty();
}

// The legal moves of a position as text.
std::vector<std::string> LegalMoves(Position& position) {
    MoveList list;
    GenerateLegalMoves(position, list);
    std::vector<std::string> texts;
    for (int i = 1; i <= list.count; ++i) texts.push_back(MoveToText(list.moves[i]));
    return texts;
}

bool Contains(const std::vector<std::string>& texts, const std::string& text) {
    for (const std::string& t : texts)
        if (t == text) return true;
    return false;
}

void Play(Position& position, const std::string& text) {
    UndoRecord undo;
    PlayMove(position, TextToMove(text, position), undo);
}

class SearchEndToEnd : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(StartEngine(engine));
        ASSERT_TRUE(SendLine(engine, "uci"));
        ASSERT_TRUE(ReadUntil(engine, "uciok"));
        ASSERT_TRUE(SendLine(engine, "isready"));
        ASSERT_TRUE(ReadUntil(engine, "readyok"));
    }
    void TearDown() override { StopEngine(engine); }

    // Reads up to the answer. The lines before it go to before; move and ponder get its words.
    void ReadAnswer(std::string& move, std::vector<std::string>* before = nullptr,
                    std::string* ponder = nullptr) {
        std::string line;
        while (true) {
            ASSERT_TRUE(ReadLine(engine, line, 60000)) << "no bestmove";
            if (line.rfind("bestmove ", 0) == 0) break;
            transcript.push_back(line);
            if (before != nullptr) before->push_back(line);
        }
        std::istringstream words(line.substr(9));
        std::string word;
        words >> move;
        if (words >> word) {
            ASSERT_EQ(word, "ponder") << line;
            ASSERT_TRUE(words >> word) << line;
            if (ponder != nullptr) *ponder = word;
        }
    }

    // The search must still be running after this long: no answer may come.
    void ExpectNoAnswerFor(int milliseconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        std::string line;
        while (std::chrono::steady_clock::now() < end) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (!ReadLine(engine, line, int(left.count()) + 1)) continue;
            ASSERT_NE(line.rfind("bestmove", 0), 0u) << "answered early: " << line;
            transcript.push_back(line);
        }
    }

    // The answer of a search of the position: a legal move, and the last line printed before
    // it an "info depth" line whose line starts with that move.
    void ExpectLegalAnswer(const char* fen, std::string& move, Info* last = nullptr) {
        std::string ponder;
        ReadAnswer(move, nullptr, &ponder);
        ASSERT_TRUE(SetFromFen(fen, position));
        ASSERT_TRUE(Contains(LegalMoves(position), move)) << move;
        std::vector<std::string> infos;
        for (const std::string& line : transcript)
            if (line.rfind("info currmove", 0) != 0) infos.push_back(line);
        transcript.clear();
        ASSERT_FALSE(infos.empty());
        Info info;
        ASSERT_TRUE(ParseInfo(infos.back(), info)) << infos.back();
        EXPECT_EQ(info.pv.front(), move) << infos.back();
        if (!ponder.empty()) {
            Play(position, move);
            EXPECT_TRUE(Contains(LegalMoves(position), ponder)) << ponder;
        }
        if (last != nullptr) *last = info;
    }

    static constexpr const char* Start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    EngineProcess engine{};
    std::vector<std::string> transcript;  // lines read since the last answer
    static inline Position position;
};

TEST_F(SearchEndToEnd, DepthSearchReportsEveryIterationThenAnswers) {
    ASSERT_TRUE(SendLine(engine, "position startpos"));
    ASSERT_TRUE(SendLine(engine, "go depth 5"));
    std::vector<std::string> before;
    std::string move;
    ReadAnswer(move, &before);
    ASSERT_EQ(before.size(), 5u);
    for (int depth = 1; depth <= 5; ++depth) {
        Info info;
        ASSERT_TRUE(ParseInfo(before[depth - 1], info)) << before[depth - 1];
        EXPECT_EQ(info.depth, depth);
    }
    Info last;
    ParseInfo(before.back(), last);
    EXPECT_EQ(last.pv.front(), move);
}

TEST_F(SearchEndToEnd, ClockSearchesAnswerALegalMoveWithAScore) {
    struct Case {
        const char* position;
        const char* fen;
        const char* go;
    };
    constexpr Case cases[] = {
        {"position startpos", Start, "go wtime 2000 btime 2000 winc 20 binc 20"},
        {"position startpos moves e2e4",
         "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1",
         "go wtime 60000 btime 300 movestogo 0"},
        // A fallen flag: the clock reads as 0, and the answer still comes.
        {"position startpos", Start, "go wtime -250 btime -250"},
        {"position startpos", Start, "go movetime 150"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.go);
        ASSERT_TRUE(SendLine(engine, c.position));
        ASSERT_TRUE(SendLine(engine, c.go));
        std::string move;
        ExpectLegalAnswer(c.fen, move);
    }
}

TEST_F(SearchEndToEnd, MovetimeIsUsedInFull) {
    ASSERT_TRUE(SendLine(engine, "position startpos"));
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(SendLine(engine, "go movetime 300"));
    std::string move;
    ExpectLegalAnswer(Start, move);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    EXPECT_GE(took.count(), 280);  // no clock budget's early stop cuts a movetime short
}

TEST_F(SearchEndToEnd, AnalysisAnswersOnlyWhenStoppedAndStaysResponsive) {
    for (const char* go : {"go infinite", "go", "go infinite depth 2", "go infinite nodes 500"}) {
        SCOPED_TRACE(go);
        ASSERT_TRUE(SendLine(engine, "position startpos"));
        ASSERT_TRUE(SendLine(engine, go));
        ExpectNoAnswerFor(300);
        // "isready" is answered at once, whether the search runs or waits.
        ASSERT_TRUE(SendLine(engine, "isready"));
        std::vector<std::string> before;
        ASSERT_TRUE(ReadUntil(engine, "readyok", &before, 5000));
        for (const std::string& line : before) EXPECT_NE(line.rfind("bestmove", 0), 0u) << line;
        // On a loaded machine the first reports may come only now; they belong to this search.
        transcript.insert(transcript.end(), before.begin(), before.end());
        ExpectNoAnswerFor(100);
        ASSERT_TRUE(SendLine(engine, "stop"));
        std::string move;
        ExpectLegalAnswer(Start, move);
    }
}

// A GUI that skips "stop" still gets one answer per "go", each for the position it last sent.
TEST_F(SearchEndToEnd, ANewPositionOrGoDuringASearchEndsItAndRunsNext) {
    const char* afterE4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1";
    std::string move;
    for (const char* first : {"go infinite", "go ponder", "go wtime 100000 btime 100000"}) {
        SCOPED_TRACE(first);
        ASSERT_TRUE(SendLine(engine, "position startpos"));
        ASSERT_TRUE(SendLine(engine, first));
        ExpectNoAnswerFor(200);
        ASSERT_TRUE(SendLine(engine, "position startpos moves e2e4"));
        ASSERT_TRUE(SendLine(engine, "go depth 2"));
        ExpectLegalAnswer(Start, move);
        ExpectLegalAnswer(afterE4, move);
    }
    // Two searches sent back to back into a running one.
    ASSERT_TRUE(SendLine(engine, "position startpos"));
    ASSERT_TRUE(SendLine(engine, "go infinite"));
    ASSERT_TRUE(SendLine(engine, "go depth 1"));
    ASSERT_TRUE(SendLine(engine, "go infinite"));
    ExpectLegalAnswer(Start, move);
    ExpectLegalAnswer(Start, move);
    ExpectNoAnswerFor(200);
    ASSERT_TRUE(SendLine(engine, "stop"));
    ExpectLegalAnswer(Start, move);
}

TEST_F(SearchEndToEnd, PonderWaitsForPonderhitThenKeepsTheClock) {
    const char* fen = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1";
    ASSERT_TRUE(SendLine(engine, "position startpos moves e2e4"));
    // The budget of this clock is far below the time already spent pondering.
    ASSERT_TRUE(SendLine(engine, "go ponder wtime 3000 btime 3000"));
    ExpectNoAnswerFor(400);
    ASSERT_TRUE(SendLine(engine, "ponderhit"));
    std::string move;
    ExpectLegalAnswer(fen, move);
    // A ponder search that the GUI stops answers as well.
    ASSERT_TRUE(SendLine(engine, "go ponder wtime 3000 btime 3000"));
    ExpectNoAnswerFor(200);
    ASSERT_TRUE(SendLine(engine, "stop"));
    ExpectLegalAnswer(fen, move);
}

TEST_F(SearchEndToEnd, QuitOrTheEndOfInputDuringASearchEndsTheProgram) {
    for (bool closeInput : {false, true}) {
        SCOPED_TRACE(closeInput ? "end of input" : "quit");
        if (engine.pid == 0) {
            ASSERT_TRUE(StartEngine(engine));
        }
        ASSERT_TRUE(SendLine(engine, "position startpos"));
        ASSERT_TRUE(SendLine(engine, "go infinite"));
        ExpectNoAnswerFor(200);
        if (closeInput)
            CloseInput(engine);
        else
            ASSERT_TRUE(SendLine(engine, "quit"));
        ASSERT_TRUE(WaitForExit(engine, 10000));
        EXPECT_TRUE(WIFEXITED(engine.exitStatus));
        EXPECT_EQ(WEXITSTATUS(engine.exitStatus), 0);
        StopEngine(engine);
        engine = {};
    }
}

// A game that is over answers the null move, after one line with the score of its end, which
// clients read as the result of the search.
TEST_F(SearchEndToEnd, NoLegalMoveAnswersTheNullMoveWithTheScoreOfTheEnd) {
    const struct {
        const char* fen;
        const char* report;
    } cases[] = {
        {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "info depth 0 score mate 0"},
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "info depth 0 score cp 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        ASSERT_TRUE(SendLine(engine, std::string("position fen ") + c.fen));
        ASSERT_TRUE(SendLine(engine, "go wtime 1000 btime 1000"));
        std::string move;
        std::vector<std::string> before;
        ReadAnswer(move, &before);
        EXPECT_EQ(move, "0000");
        EXPECT_EQ(before, std::vector<std::string>{c.report});
        // In analysis, only once stopped.
        transcript.clear();
        ASSERT_TRUE(SendLine(engine, "go infinite"));
        ExpectNoAnswerFor(200);
        ASSERT_TRUE(SendLine(engine, "stop"));
        ReadAnswer(move);
        EXPECT_EQ(move, "0000");
        EXPECT_EQ(transcript, std::vector<std::string>{c.report});
    }
}

// An analysis of a forced mate runs through its last iteration within milliseconds; the root
// moves of those deep iterations are not named, since the search has not run long.
TEST_F(SearchEndToEnd, AShortAnalysisNamesNoRootMoves) {
    for (const char* go : {"go infinite", "go ponder"}) {
        SCOPED_TRACE(go);
        ASSERT_TRUE(SendLine(engine, "position fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1"));
        transcript.clear();
        ASSERT_TRUE(SendLine(engine, go));
        ExpectNoAnswerFor(300);
        ASSERT_TRUE(SendLine(engine, "stop"));
        std::string move;
        ReadAnswer(move);
        EXPECT_EQ(move, "d1d8");
        // The iterations that would name root moves in a long search were reached.
        Info last;
        ASSERT_FALSE(transcript.empty());
        ASSERT_TRUE(ParseInfo(transcript.back(), last)) << transcript.back();
        EXPECT_GE(last.depth, 12) << transcript.back();
        for (const std::string& line : transcript) EXPECT_NE(line.rfind("info currmove", 0), 0u);
    }
}

// The reported line and the ponder move stop at the move after which the fifty-move rule draws,
// here the first: nothing is played after it.
TEST_F(SearchEndToEnd, TheLineEndsAtTheFiftyMoveDraw) {
    ASSERT_TRUE(SendLine(engine, "position fen 8/8/8/4k3/8/8/4K3/4R3 w - - 99 80"));
    ASSERT_TRUE(SendLine(engine, "go depth 8"));
    std::string move, ponder;
    std::vector<std::string> before;
    ReadAnswer(move, &before, &ponder);
    EXPECT_EQ(ponder, "");
    ASSERT_FALSE(before.empty());
    for (const std::string& line : before) {
        Info info;
        ASSERT_TRUE(ParseInfo(line, info)) << line;
        EXPECT_EQ(info.pv, std::vector<std::string>{move}) << line;
    }
}

TEST_F(SearchEndToEnd, LimitsEndTheSearch) {
    // A node limit: no finished iteration reports more nodes than the limit.
    ASSERT_TRUE(SendLine(engine, "position startpos"));
    ASSERT_TRUE(SendLine(engine, "go nodes 30000"));
    std::vector<std::string> before;
    std::string move;
    ReadAnswer(move, &before);
    for (const std::string& line : before) {
        Info info;
        if (ParseInfo(line, info)) {
            EXPECT_LE(info.nodes, 30000u) << line;
        }
    }
    // A mate limit: the mate in two is announced, and found within three iterations.
    const char* fen = "k7/8/2K5/8/8/8/8/7R w - - 0 1";
    ASSERT_TRUE(SendLine(engine, std::string("position fen ") + fen));
    ASSERT_TRUE(SendLine(engine, "go mate 2"));
    Info last;
    ExpectLegalAnswer(fen, move, &last);
    EXPECT_EQ(last.score, "mate 2");
    EXPECT_LE(last.depth, 3);
    // Stopped before its first iteration ends, a search answers the statically best move.
    ASSERT_TRUE(SendLine(engine, "position fen 4k3/8/8/3q4/8/8/8/3RK3 w - - 0 1"));
    ASSERT_TRUE(SendLine(engine, "go nodes 1"));
    ReadAnswer(move);
    EXPECT_EQ(move, "d1d5");
    // Root moves limited to the listed ones.
    ASSERT_TRUE(SendLine(engine, "position startpos"));
    ASSERT_TRUE(SendLine(engine, "go depth 4 searchmoves h2h3 a2a4"));
    ExpectLegalAnswer(Start, move);
    EXPECT_TRUE(move == "h2h3" || move == "a2a4") << move;
}

TEST_F(SearchEndToEnd, FreshEnginesSearchAlike) {
    // Apart from time and speed, two fresh engines print the same lines.
    std::vector<std::string> reports[2];
    for (auto& report : reports) {
        EngineProcess fresh{};
        ASSERT_TRUE(StartEngine(fresh));
        ASSERT_TRUE(SendLine(fresh, "position startpos moves d2d4 g8f6 c2c4"));
        ASSERT_TRUE(SendLine(fresh, "go depth 7"));
        std::string line;
        while (ReadLine(fresh, line, 60000)) {
            if (line.rfind("info depth", 0) == 0) {
                Info info;
                ASSERT_TRUE(ParseInfo(line, info)) << line;
                std::string pv;
                for (const std::string& m : info.pv) pv += m + " ";
                report.push_back(std::to_string(info.depth) + " " + std::to_string(info.nodes) +
                                 " " + info.score + " " + pv);
            }
            if (line.rfind("bestmove", 0) == 0) {
                report.push_back(line);
                break;
            }
        }
        StopEngine(fresh);
    }
    EXPECT_EQ(reports[0].size(), 8u);
    EXPECT_EQ(reports[0], reports[1]);
}

TEST_F(SearchEndToEnd, AGameFedBackMoveByMoveStaysLegal) {
    // Each answer goes back into the move list, as a GUI plays a game.
    static Position game;
    ASSERT_TRUE(SetFromFen(Start, game));
    std::string moves;
    ASSERT_TRUE(SendLine(engine, "ucinewgame"));
    for (int ply = 0; ply < 80; ++ply) {
        SCOPED_TRACE("ply " + std::to_string(ply + 1) + " after" + moves);
        const std::vector<std::string> legal = LegalMoves(game);
        if (legal.empty()) break;  // the game is over
        ASSERT_TRUE(
            SendLine(engine, "position startpos" + (moves.empty() ? "" : " moves" + moves)));
        ASSERT_TRUE(SendLine(engine, "go wtime 1500 btime 1500 winc 20 binc 20"));
        std::string move;
        ReadAnswer(move);
        ASSERT_TRUE(Contains(legal, move)) << move;
        Play(game, move);
        moves += " " + move;
    }
}

}  // namespace
}  // namespace kelvara
