// tests/uci/UciPerftTest.cpp: the "perft" command through the dispatcher, and the legality test
// that "position" applies to its move list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/Board.h"
#include "board/fen.h"
#include "support/EngineProcess.h"
#include "support/PositionCheck.h"
#include "uci/Uci.h"

namespace kelvara {
namespace {

class UciPerft : public testing::Test {
protected:
    void SetUp() override { ResetEngine(engine); }

    // Dispatches each line of the script and returns the output lines.
    static std::vector<std::string> Run(const std::vector<std::string>& script) {
        testing::internal::CaptureStdout();
        for (const std::string& line : script) DispatchCommand(line, engine);
        const std::string output = testing::internal::GetCapturedStdout();
        std::vector<std::string> lines;
        for (std::size_t at = 0; at < output.size();) {
            const std::size_t end = output.find('\n', at);
            if (end == std::string::npos) break;
            lines.push_back(output.substr(at, end - at));
            at = end + 1;
        }
        return lines;
    }
    static std::string Fen() {
        for (const std::string& line : Run({"d"}))
            if (line.rfind("Fen: ", 0) == 0) return line.substr(5);
        return std::string();
    }

    static Engine engine;
    static inline Position& game = engine.position;
};
Engine UciPerft::engine;

TEST_F(UciPerft, CountsEachRootMoveInGenerationOrder) {
    const std::vector<std::string> output = Run({"perft 2"});
    const char* const roots[] = {"b1a3", "b1c3", "g1f3", "g1h3", "a2a3", "b2b3", "c2c3",
                                 "d2d3", "e2e3", "f2f3", "g2g3", "h2h3", "a2a4", "b2b4",
                                 "c2c4", "d2d4", "e2e4", "f2f4", "g2g4", "h2h4"};
    ASSERT_EQ(output.size(), 22u);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(output[i], std::string(roots[i]) + ": 20");
    EXPECT_EQ(output[20], "");
    EXPECT_EQ(output[21], "Nodes searched: 400");

    // From a set-up position, with castling, en passant and promotions at the root.
    Run({"position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"});
    const std::string fen = Fen();
    const std::vector<std::string> kiwipete = Run({"perft 3"});
    ASSERT_EQ(kiwipete.size(), 48u + 2u);
    EXPECT_EQ(kiwipete.back(), "Nodes searched: 97862");
    EXPECT_EQ(Fen(), fen);
    ExpectConsistent(game);
}

// "go perft N" is "perft N", refusals included, and starts no search.
TEST_F(UciPerft, GoPerftIsPerft) {
    const char* const positions[] = {
        "position startpos",
        "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "position fen 4k3/8/5N2/8/8/8/8/4R1K1 b - - 0 1",  // double check
    };
    for (const char* position : positions) {
        SCOPED_TRACE(position);
        Run({position});
        const std::vector<std::string> perft = Run({"perft 2"});
        ASSERT_GT(perft.size(), 2u);
        EXPECT_EQ(Run({"go perft 2"}), perft);
    }
    for (const char* depth : {"", " 0", " x", " 2 3"}) {
        SCOPED_TRACE(depth);
        const std::vector<std::string> refusal = Run({std::string("perft") + depth});
        ASSERT_EQ(refusal.size(), 1u);
        EXPECT_EQ(Run({std::string("go perft") + depth}), refusal);
    }
}

TEST_F(UciPerft, ACheckmatedSideCountsNothing) {
    Run({"position startpos moves f2f3 e7e5 g2g4 d8h4"});
    EXPECT_EQ(Run({"perft 1"}), (std::vector<std::string>{"", "Nodes searched: 0"}));
}

TEST_F(UciPerft, ABadDepthIsRefusedWithOneLine) {
    for (const char* line : {"perft", "perft 0", "perft -1", "perft x", "perft 21", "perft 2 3",
                             "perft 99999999999999999999"}) {
        SCOPED_TRACE(line);
        const std::vector<std::string> output = Run({line});
        ASSERT_EQ(output.size(), 1u);
        EXPECT_EQ(output[0].rfind("info string ", 0), 0u);
        EXPECT_EQ(Fen(), StartFen);
    }
}

// d8h4 is no legal move there: the black king on e7 blocks the queen's diagonal. The list stops
// before it, and the moves after it are ignored too.
TEST_F(UciPerft, PositionStopsAtTheFirstIllegalMove) {
    const std::vector<std::string> output =
        Run({"position startpos moves e2e4 e7e5 e1e2 e8e7 e2e1 d8h4 g8f6"});
    ASSERT_EQ(output.size(), 1u);
    EXPECT_EQ(output[0].rfind("info string ", 0), 0u);
    EXPECT_NE(output[0].find("d8h4"), std::string::npos);
    EXPECT_EQ(Fen(), "rnbq1bnr/ppppkppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR b - - 3 3");
    EXPECT_EQ(game.gamePly, 5);
    ExpectConsistent(game);
}

// The capture and promotion bits come from the generated move, not from the text alone.
TEST_F(UciPerft, PositionTakesTheFlagsOfTheLegalMove) {
    Run({"position fen r3k3/1P6/8/8/8/8/8/4K3 w q - 0 1 moves b7a8n"});
    EXPECT_EQ(Fen(), "N3k3/8/8/8/8/8/8/4K3 b - - 0 1");
    Run({"position fen 4k3/8/8/2PpP3/8/8/8/4K3 w - d6 0 1 moves e5d6"});
    EXPECT_EQ(Fen(), "4k3/8/3P4/2P5/8/8/8/4K3 b - - 0 1");
    ExpectConsistent(game);
}

// A deep perft, which would run for days, reads its input as a search does: "isready" is
// answered while it runs, and "stop", "quit" and the end of the input end it with the counts of
// the root moves it finished. Only after "stop" does the engine go on.
TEST_F(UciPerft, ADeepCountAnswersIsreadyAndEndsOnStopQuitOrEndOfInput) {
    enum class Ending { Stop, Quit, EndOfInput };
    for (const Ending ending : {Ending::Stop, Ending::Quit, Ending::EndOfInput}) {
        SCOPED_TRACE(static_cast<int>(ending));
        EngineProcess process{};
        ASSERT_TRUE(StartEngine(process));
        ASSERT_TRUE(SendLine(process, "perft 12"));
        ASSERT_TRUE(SendLine(process, "isready"));
        std::vector<std::string> before;
        ASSERT_TRUE(ReadUntil(process, "readyok", &before));
        if (ending == Ending::EndOfInput) {
            CloseInput(process);
        } else {
            ASSERT_TRUE(SendLine(process, ending == Ending::Stop ? "stop" : "quit"));
        }
        std::vector<std::string> lines;
        ASSERT_TRUE(ReadUntil(process, "", &lines));
        std::string total, stopped;
        ASSERT_TRUE(ReadLine(process, total));
        ASSERT_TRUE(ReadLine(process, stopped));
        lines.insert(lines.begin(), before.begin(), before.end());
        // Each finished root move is a "move: count" line, and the total is their sum.
        std::uint64_t sum = 0;
        for (const std::string& line : lines) {
            const std::size_t colon = line.find(": ");
            ASSERT_NE(colon, std::string::npos) << line;
            sum += std::stoull(line.substr(colon + 2));
        }
        EXPECT_EQ(total, "Nodes searched: " + std::to_string(sum));
        EXPECT_EQ(stopped, "info string perft stopped after " + std::to_string(lines.size()) +
                               " of 20 root moves");
        if (ending == Ending::Stop) {
            ASSERT_TRUE(SendLine(process, "isready"));
            ASSERT_TRUE(ReadUntil(process, "readyok"));
            CloseInput(process);
        }
        ASSERT_TRUE(WaitForExit(process, 10000));
        StopEngine(process);
    }
}

}  // namespace
}  // namespace kelvara
