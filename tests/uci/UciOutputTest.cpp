// tests/uci/UciOutputTest.cpp: the checker of the engine's output lines (fuzz/OutputCheck.h),
// first on lines with one fault each, then on every line that the engine binary writes in
// searches of positions chosen for their lines: mates for either side, no legal move, a ponder
// search and searches stopped at any moment.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/Board.h"
#include "board/fen.h"
#include "fuzz/OutputCheck.h"
#include "support/EngineProcess.h"
#include "support/Fixtures.h"

namespace kelvara {
namespace {

constexpr const char* MateInOneFen = "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1";
constexpr const char* MatedInOneFen = "k7/8/1K6/8/8/8/8/7R b - - 0 1";
constexpr const char* MatedFen = "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3";
constexpr const char* StalemateFen = "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1";
// A rook ending one move short of the fifty-move draw.
constexpr const char* FiftyMoveFen = "8/8/8/4k3/8/8/4K3/4R3 w - - 99 80";
// Black takes the last piece that could mate: the game is drawn after h6h5.
constexpr const char* DeadAfterCaptureFen = "8/8/7k/7R/8/8/8/2K5 b - - 0 93";

TEST(OutputCheck, EachBrokenPropertyIsNamed) {
    struct Case {
        const char* fen;       // the searched position; nullptr: no search open
        const char* previous;  // a line of the same search before, or nullptr
        const char* line;
        const char* fault;  // a part of the fault, or nullptr for a sound line
    };
    const Case cases[] = {
        {StartFen, nullptr, "info depth 1 time 0 nodes 33 nps 0 score cp 44 pv e2e4 ", nullptr},
        {StartFen, nullptr, "info depth 3 time 4 nodes 152 nps 38000 score cp 3 pv e2e4 e7e5 ",
         nullptr},
        {StartFen, "info depth 2 time 0 nodes 53 nps 0 score cp 44 pv e2e4 ",
         "info depth 2 time 0 nodes 60 nps 0 score cp 44 pv e2e4 ", "does not rise"},
        {StartFen, "info depth 2 time 0 nodes 53 nps 0 score cp 44 pv e2e4 ",
         "info depth 3 time 0 nodes 52 nps 0 score cp 44 pv e2e4 ", "shrinks"},
        {StartFen, "info depth 2 time 9 nodes 53 nps 5000 score cp 44 pv e2e4 ",
         "info depth 3 time 8 nodes 60 nps 7000 score cp 44 pv e2e4 ", "time goes back"},
        {StartFen, nullptr, "info depth 1 time 2 nodes 33 nps 0 score cp 44 pv e2e4 ", "nps"},
        {StartFen, nullptr, "info depth 0 time 0 nodes 33 nps 0 score cp 44 pv e2e4 ",
         "legal move"},
        {StartFen, nullptr, "info depth 65 time 0 nodes 33 nps 0 score cp 44 pv e2e4 ", "range"},
        {StartFen, nullptr, "info depth 1 time 0 nodes 033 nps 0 score cp 44 pv e2e4 ",
         "malformed"},
        {StartFen, nullptr, "info depth 1  time 0 nodes 33 nps 0 score cp 44 pv e2e4 ",
         "malformed"},
        {StartFen, nullptr, "info depth 1 time 0 nps 0 nodes 33 score cp 44 pv e2e4 ", "malformed"},
        {StartFen, nullptr, "info depth 1 time 0 nodes 33 nps 0 score cp 31873 pv e2e4 ",
         "cp out of range"},
        {StartFen, nullptr, "info depth 1 time 0 nodes 33 nps 0 score cp -31872 pv e2e4 ", nullptr},
        {StartFen, nullptr, "info depth 1 time 0 nodes 33 nps 0 score mate 0 pv e2e4 ", "mate"},
        {StartFen, nullptr, "info depth 1 time 0 nodes 33 nps 0 score mate -64 pv e2e4 ", "mate"},
        {StartFen, nullptr, "info depth 1 time 0 nodes 33 nps 0 score cp 44 pv e2e5 ", "illegal"},
        {StartFen, nullptr, "info depth 1 time 0 nodes 33 nps 0 score cp 44 pv e2e4 e2e4 ",
         "illegal"},
        {StartFen, nullptr, "info depth 1 time 0 nodes 33 nps 0 score cp 44 pv e2e4", "pv"},
        {StartFen, nullptr, "info depth 1 time 0 nodes 33 nps 0 score cp 44 pv ", "pv"},
        {StartFen, nullptr, "info depth 1 time 0 nodes 33 nps 0 score cp 44", "pv"},
        // A line that ends in mate carries that mate, for the side to move or against it
        {MateInOneFen, nullptr, "info depth 2 time 0 nodes 9 nps 0 score mate 1 pv d1d8 ", nullptr},
        {MateInOneFen, nullptr, "info depth 2 time 0 nodes 9 nps 0 score mate 2 pv d1d8 ",
         "ends in mate"},
        {MateInOneFen, nullptr, "info depth 2 time 0 nodes 9 nps 0 score cp 900 pv d1d8 ",
         "ends in mate"},
        {MatedInOneFen, nullptr, "info depth 2 time 0 nodes 9 nps 0 score mate -1 pv a8b8 h1h8 ",
         nullptr},
        {MatedInOneFen, nullptr, "info depth 2 time 0 nodes 9 nps 0 score mate 1 pv a8b8 h1h8 ",
         "ends in mate"},
        {MatedInOneFen, nullptr, "info depth 2 time 0 nodes 9 nps 0 score mate -3 pv a8b8 ",
         nullptr},
        // Search lines belong to a search
        {nullptr, nullptr, "info depth 1 time 0 nodes 33 nps 0 score cp 44 pv e2e4 ", "outside"},
        {nullptr, nullptr, "info currmove e2e4 currmovenumber 1", "outside"},
        {nullptr, nullptr, "bestmove e2e4", "outside"},
        {StartFen, nullptr, "info currmove e2e4 currmovenumber 20", nullptr},
        {StartFen, nullptr, "info currmove e2e4 currmovenumber 21", "malformed"},
        {StartFen, nullptr, "info currmove e2e5 currmovenumber 1", "illegal"},
        {StartFen, nullptr, "bestmove e2e4 ponder e7e5", nullptr},
        {StartFen, nullptr, "bestmove e2e5", "illegal"},
        {StartFen, nullptr, "bestmove e2e4 ponder e2e4", "ponder move is illegal"},
        {StartFen, nullptr, "bestmove e2e4 e7e5", "only a ponder move"},
        {StartFen, nullptr, "bestmove 0000", "illegal"},
        {MatedFen, "info depth 0 score mate 0", "bestmove 0000", nullptr},
        {MatedFen, nullptr, "bestmove 0000", "without its info depth 0"},
        {MatedFen, "info depth 0 score mate 0", "bestmove e2e4", "0000"},
        // A game that is over reports the score of its end at depth 0, and only then
        {StalemateFen, nullptr, "info depth 0 score cp 0", nullptr},
        {StalemateFen, nullptr, "info depth 0 score mate 0", "the score of the game's end"},
        {MatedFen, nullptr, "info depth 0 score cp 0", "the score of the game's end"},
        {MatedFen, nullptr, "info depth 0 score mate 0 pv ", "the score of the game's end"},
        {MatedFen, "info depth 0 score mate 0", "info depth 0 score mate 0", "only report"},
        {StartFen, nullptr, "info depth 0 score cp 0", "a legal move"},
        // Nothing is played after the fifty-move draw or a dead position
        {FiftyMoveFen, nullptr, "info depth 3 time 0 nodes 90 nps 0 score cp 0 pv e2f1 ", nullptr},
        {FiftyMoveFen, nullptr, "info depth 3 time 0 nodes 90 nps 0 score cp 0 pv e2f1 e5d4 ",
         "drawn"},
        {FiftyMoveFen, nullptr, "bestmove e2f1", nullptr},
        {FiftyMoveFen, nullptr, "bestmove e2f1 ponder e5d4", "drawn"},
        {DeadAfterCaptureFen, nullptr, "info depth 3 time 0 nodes 90 nps 0 score cp 0 pv h6h5 ",
         nullptr},
        {DeadAfterCaptureFen, nullptr,
         "info depth 3 time 0 nodes 90 nps 0 score cp 0 pv h6h5 c1d2 ", "drawn"},
        {DeadAfterCaptureFen, nullptr, "bestmove h6h5 ponder c1d2", "drawn"},
        // Free text only on info string; the other protocol lines have their exact forms
        {nullptr, nullptr, "info string Hash value 0 taken as 8 (range 8..512)", nullptr},
        {nullptr, nullptr, "info string", "without text"},
        {nullptr, nullptr, "info nodes 500", "other than"},
        {StartFen, nullptr, "info score cp 5", "other than"},
        {nullptr, nullptr, "readyok", nullptr},
        {nullptr, nullptr, "readyok readyok", "text after"},
        {nullptr, nullptr, "uciok ", "text after"},
        {nullptr, nullptr, "id name Kelvara", nullptr},
        {nullptr, nullptr, "id version 5", "malformed id"},
        {nullptr, nullptr, "option name Hash type spin default 64 min 8 max 512", nullptr},
        {nullptr, nullptr, "option Hash", "malformed option"},
        {nullptr, nullptr, "registration checking", "never sends"},
        {nullptr, nullptr, "info string a\tb", "control byte"},
        {nullptr, nullptr, "Fen: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
         nullptr},
        {nullptr, nullptr, "Nodes searched: 20", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const Position* searched = c.fen != nullptr ? &PositionFrom(c.fen) : nullptr;
        SearchOutput progress{};
        if (c.previous != nullptr) {
            ASSERT_EQ(OutputFault(c.previous, searched, progress), nullptr);
        }
        const char* fault = OutputFault(c.line, searched, progress);
        if (c.fault == nullptr) {
            EXPECT_EQ(fault, nullptr) << fault;
        } else {
            ASSERT_NE(fault, nullptr);
            EXPECT_NE(std::string(fault).find(c.fault), std::string::npos) << fault;
        }
    }
}

// Searches of the engine binary, every line checked: the lines of each search until its
// bestmove against its position, and nothing of a search after it, up to the next readyok.
class UciOutput : public testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, yet TearDown still runs. Each test
    // gets its own engine process.
    void SetUp() override { ASSERT_TRUE(StartEngine(engine)); }
    void TearDown() override { StopEngine(engine); }

    // Runs one search, sending stop after stopAfterMs when it is not negative, and returns its
    // lines, and the lines up to a readyok after it.
    std::vector<std::string> Search(const char* fen, const std::string& go, int stopAfterMs = -1) {
        EXPECT_TRUE(SendLine(engine, std::string("position fen ") + fen));
        EXPECT_TRUE(SendLine(engine, go));
        std::vector<std::string> lines;
        const auto answered = [&lines] {
            return !lines.empty() && lines.back().starts_with("bestmove ");
        };
        const long long stopAt = NowMs() + stopAfterMs;
        std::string line;
        while (stopAfterMs >= 0 && !answered() && NowMs() < stopAt &&
               ReadLine(engine, line, static_cast<int>(stopAt - NowMs())))
            lines.push_back(line);
        if (stopAfterMs >= 0) {
            EXPECT_TRUE(SendLine(engine, "stop"));
        }
        while (!answered() && ReadLine(engine, line, 30000)) lines.push_back(line);
        EXPECT_TRUE(answered()) << "no bestmove for " << go;
        EXPECT_TRUE(SendLine(engine, "isready"));
        EXPECT_TRUE(ReadUntil(engine, "readyok", &lines));
        lines.push_back("readyok");

        const Position& searched = PositionFrom(fen);
        SearchOutput progress{};
        bool open = true;
        for (const std::string& text : lines) {
            SCOPED_TRACE(text);
            const char* fault = OutputFault(text, open ? &searched : nullptr, progress);
            EXPECT_EQ(fault, nullptr) << fault;
            if (text.starts_with("bestmove ")) open = false;
        }
        return lines;
    }

    EngineProcess engine{};
};

// Whether one of the lines starts with the text.
bool AnyStartsWith(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& line : lines)
        if (line.starts_with(text)) return true;
    return false;
}

// For text inside a line: score and pv come after time, nodes and nps, whose values differ from
// run to run.
bool AnyContains(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

TEST_F(UciOutput, SearchesToADepthReportSoundLines) {
    const std::vector<std::string> start = Search(StartFen, "go depth 7");
    EXPECT_TRUE(AnyStartsWith(start, "info depth 7 "));
    const std::vector<std::string> kiwipete = Search(
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", "go nodes 30000");
    EXPECT_TRUE(AnyStartsWith(kiwipete, "info depth "));
    EXPECT_TRUE(AnyContains(
        Search("r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1", "go depth 6"),
        " score mate 2 pv d5f6 g7f6 c4f7 "));
    EXPECT_TRUE(AnyContains(Search(MatedInOneFen, "go depth 5"), " score mate -1 pv a8b8 h1h8 "));
    EXPECT_EQ(Search(MatedFen, "go depth 3"),
              (std::vector<std::string>{"info depth 0 score mate 0", "bestmove 0000", "readyok"}));
    EXPECT_EQ(Search(StalemateFen, "go wtime 1000 btime 1000"),
              (std::vector<std::string>{"info depth 0 score cp 0", "bestmove 0000", "readyok"}));
    EXPECT_TRUE(AnyContains(Search(FiftyMoveFen, "go depth 8"), " score cp 0 pv e2f1 "));
    const std::vector<std::string> dead = Search(DeadAfterCaptureFen, "go depth 8");
    EXPECT_TRUE(AnyContains(dead, " score cp 0 pv h6h5 "));
    EXPECT_EQ(dead[dead.size() - 2], "bestmove h6h5");
}

TEST_F(UciOutput, StoppedAndTimedSearchesReportSoundLines) {
    // The results are dropped here because Search checks every line itself.
    Search(StartFen, "go ponder", 100);
    Search(StartFen, "go infinite", 300);
    Search("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", "go", 1);
    // No stop is sent, so the engine has to end this search on its own clock.
    Search(StartFen, "go wtime 2000 btime 2000 winc 20 binc 20");
    // Eleven runs, with stop after 0, 4, 8 and so on up to 40 ms, so that it meets the search at
    // different points. White can promote on a8 with the first move, which brings promotion moves
    // into the lines.
    for (int stopAfterMs = 0; stopAfterMs <= 40; stopAfterMs += 4)
        Search("8/P6k/8/8/8/8/6Kp/8 w - - 0 1", "go infinite", stopAfterMs);
}

}  // namespace
}  // namespace kelvara
