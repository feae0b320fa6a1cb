// tests/uci/UciTest.cpp: the dispatcher and its handlers, run in-process with standard output
// captured: the protocol answers, options, "position" with its faults, and "d".
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "board/Board.h"
#include "board/fen.h"
#include "board/move.h"
#include "hash/hash.h"
#include "movegen/MoveGen.h"
#include "ordering/Sort.h"
#include "support/Epd.h"
#include "support/PositionCheck.h"
#include "uci/Uci.h"

namespace kelvara {
namespace {

// Runs engine commands in-process: a script goes line by line through DispatchCommand, the printed
// text is captured and split into lines, and the tests compare those lines or the state left
// behind. That state is one static Engine, which SetUp resets before each test, and the global
// transposition table, which is sized once for the suite. Since "d" prints the position, Fen and
// Key read it back through the same dispatcher, while game gives direct access to the position
// record. The tests without the fixture call the option text, word and number helpers directly.
class Uci : public testing::Test {
protected:
    // The table is global, so one allocation serves the suite. Eight megabytes is the least that
    // the Hash option accepts, which keeps the setup small.
    static void SetUpTestSuite() { ASSERT_TRUE(HashResize(HashBucketsPerMegabyte * 8)); }
    void SetUp() override { ResetEngine(engine); }

    // Dispatches each line of the script and returns the output lines.
    static std::vector<std::string> Run(std::string_view script) {
        // GoogleTest allows one stdout capture at a time, so a Run must end with GetCapturedStdout
        // before the next one starts. Nested calls such as LineStarting(Run("d"), ...) are fine,
        // because the inner Run has finished by then.
        testing::internal::CaptureStdout();
        while (!script.empty()) {
            // The last line may lack a line feed: find then returns npos, and the minimum turns
            // that into the length of the rest, so the line is dispatched whole.
            const std::size_t end = std::min(script.find('\n'), script.size());
            DispatchCommand(script.substr(0, end), engine);
            // Steps over the line and its feed. For "quitting\nquit now" the first pass removes 8
            // + 1 characters; the second finds no feed and removes just the remaining 8, since
            // remove_prefix beyond the size is undefined behaviour.
            script.remove_prefix(std::min(end + 1, script.size()));
        }
        const std::string output = testing::internal::GetCapturedStdout();
        std::vector<std::string> lines;
        for (std::size_t at = 0; at < output.size();) {
            const std::size_t end = output.find('\n', at);
            // A tail without a line feed fails the test and is dropped. Without the break below,
            // npos + 1 would wrap to 0 and the loop would start over without end.
            EXPECT_NE(end, std::string::npos) << "an output line without its line feed";
            if (end == std::string::npos) break;
            lines.push_back(output.substr(at, end - at));
            at = end + 1;
        }
        return lines;
    }
    // Returns the first line that begins with head, with head still in front; the callers cut it
    // off themselves.
    static std::string LineStarting(const std::vector<std::string>& lines, std::string_view head) {
        for (const std::string& line : lines)
            if (line.compare(0, head.size(), head) == 0) return line;
        // With no matching line, Fen and Key call substr(5) on this empty string, which throws
        // std::out_of_range. A missing line of "d" thus fails the test and is not taken for an
        // empty value.
        return std::string();
    }
    // The game position as "d" reports it.
    static std::string Fen() { return LineStarting(Run("d"), "Fen: ").substr(5); }
    // The key stays text, sixteen hex digits as printed, so tests can compare it with literals or
    // with an earlier Key().
    static std::string Key() { return LineStarting(Run("d"), "Key: ").substr(5); }

    // Static because Run, Fen and Key are static and work on it. It outlives the single test, so a
    // clean start depends on the reset in SetUp.
    static Engine engine;
    // Refers to the position inside engine, not to a copy, so it shows the effect of a Run at
    // once.
    static inline Position& game = engine.position;
};
Engine Uci::engine;

TEST_F(Uci, UciAnswersIdentityOptionsAndUciok) {
    const std::vector<std::string> expected = {
        "id name " + std::string(EngineId),
        "id author Ostrevik",
        "option name Hash type spin default 64 min 8 max 512",
        "option name Ponder type check default true",
        "uciok",
    };
    // Compares the whole list, so the order of the lines counts and an extra line fails too. A new
    // option or a changed range has to be entered here as well.
    EXPECT_EQ(Run("uci"), expected);
    // Blanks around the command and a trailing carriage return are ignored, so input with CR LF
    // line ends works.
    EXPECT_EQ(Run("  isready \r"), std::vector<std::string>{"readyok"});
}

TEST(UciOptions, UsageListsEachOptionWithItsValuesAndDefault) {
    EXPECT_EQ(OptionUsage(HashOption),
              "  Hash       the transposition table in MB: 8 to 512, default 64");
    EXPECT_EQ(OptionUsage(PonderOption),
              "  Ponder     whether bestmove carries a ponder move: true or false, default true");
}

TEST_F(Uci, UnknownCommandsAndEmptyLinesAreSilent) {
    // Near misses are mixed in: "gone" merely begins like "go", and "uci x" and "isready now"
    // carry a word too many. "stop" and "ponderhit" arrive with no search running. A bare
    // "position" is silent, whereas "position fen" without a FEN is refused with a line.
    EXPECT_TRUE(Run("\nxyzzy\ndebug on\nstop\nponderhit\ngone\nuci x\nisready now\nposition\n"
                    "register later\nsetoption\n")
                    .empty());
    // The key of the start position, as the test of "d" also expects it: none of the lines above
    // moved the game.
    EXPECT_EQ(Key(), "896a45003a91b27b");
    EXPECT_FALSE(engine.pending.quitRequested);
}

// The dispatcher reports quit through a flag and returns, which lets the test read the result in
// its own process.
TEST_F(Uci, QuitIsRecognizedOnlyAsAWholeLine) {
    Run("quitting\nquit now");
    EXPECT_FALSE(engine.pending.quitRequested);
    Run("  quit  ");
    EXPECT_TRUE(engine.pending.quitRequested);
}

// setoption finds the option by its name in any case and reads the value by the option's type:
// a check takes exactly true or false, a spin a whole number, brought into its range. Any
// other value is refused with one line and changes nothing; other options are not ours.
TEST_F(Uci, SetoptionReadsTheValueByTheOptionsType) {
    // Refused and Clamped both mean one "info string" line, told apart by the words "refused" and
    // "taken as". None means silence, whether the option was set or the line was ignored.
    enum class Output { None, Refused, Clamped };
    struct Case {
        const char* line;
        bool ponder;          // from false
        std::size_t buckets;  // from a table of one bucket
        Output output;
    };
    // The bucket counts follow from 16384 buckets per megabyte: 8 gives 131072, 16 gives 262144,
    // 128 gives 2097152 and 512 gives 8388608. Values outside 8 to 512 end at the nearer bound, so
    // 0 and -64 give 131072, and the twenty-digit number gives 8388608 instead of overflowing.
    const Case cases[] = {
        {"setoption name Ponder value true", true, 1, Output::None},
        {"setoption name PONDER VALUE True", true, 1, Output::None},
        {"setoption name ponder value TRUE", true, 1, Output::None},
        {"setoption name Ponder value untrue", false, 1, Output::Refused},
        {"setoption name Ponder value truely", false, 1, Output::Refused},
        {"setoption name Ponder value true false", false, 1, Output::Refused},
        {"setoption name Ponder value 1", false, 1, Output::Refused},
        {"setoption name Ponder value", false, 1, Output::Refused},
        {"setoption name Ponder true", false, 1, Output::None},  // the name is "Ponder true"
        {"setoption name Hash value 128", false, 2097152, Output::None},
        {"setoption name hash value 8", false, 131072, Output::None},
        {"setoption name HASH VALUE 512", false, 8388608, Output::None},
        {"setoption name Hash value +16", false, 262144, Output::None},
        {"setoption name Hash value 100000", false, 8388608, Output::Clamped},
        {"setoption name Hash value 99999999999999999999", false, 8388608, Output::Clamped},
        {"setoption name Hash value 0", false, 131072, Output::Clamped},
        {"setoption name Hash value -64", false, 131072, Output::Clamped},
        {"setoption name Hash value abc", false, 1, Output::Refused},
        {"setoption name Hash value 16mb", false, 1, Output::Refused},
        {"setoption name Hash value 1e3", false, 1, Output::Refused},
        {"setoption name Hash", false, 1, Output::Refused},
        {"setoption name Hashes value 16", false, 1, Output::None},
        {"setoption name Ponder Hash value true", false, 1, Output::None},
        {"setoption name UCI_AnalyseMode value true", false, 1, Output::None},
        {"setoption Ponder value true", false, 1, Output::None},
        {"SETOPTION name Ponder value true", false, 1, Output::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Both settings go back to a known state before each case, so no case sees the effect of
        // the one before.
        engine.ponderEnabled = false;
        // One bucket is a size that no Hash value can produce, the smallest being 131072, so a
        // count of 1 afterwards proves that the table was left alone.
        ASSERT_TRUE(HashResize(1));
        const std::vector<std::string> output = Run(c.line);
        EXPECT_EQ(engine.ponderEnabled, c.ponder);
        EXPECT_EQ(hashTable.bucketCount, c.buckets);
        // Silence fits both a valid setting and a foreign name; the two state checks above tell
        // them apart.
        if (c.output == Output::None) {
            EXPECT_TRUE(output.empty());
        } else {
            ASSERT_EQ(output.size(), 1u);
            EXPECT_EQ(output[0].rfind("info string ", 0), 0u);
            EXPECT_NE(output[0].find(c.output == Output::Refused ? "refused" : "taken as"),
                      std::string::npos)
                << output[0];
        }
    }
    // The loop starts each case from false, where setting false would show nothing. Starting from
    // true makes the change visible.
    engine.ponderEnabled = true;
    Run("setoption name Ponder value False");
    EXPECT_FALSE(engine.ponderEnabled);
}

TEST_F(Uci, NewGameClearsTheTableAndSetsTheStartPosition) {
    Run("position startpos moves e2e4 e7e5");
    HashStore(game, NoMove, {10, 4, BOUND_EXACT, NoMove, 0});
    HashNewSearch();
    Run("ucinewgame");
    EXPECT_FALSE(HashProbe(game, NoMove).found);
    EXPECT_EQ(hashTable.generation, 0);
    // The game had moved on by e2e4 e7e5, so the start position here can only come from the reset.
    EXPECT_EQ(Fen(), StartFen);
}

TEST_F(Uci, PositionSetsTheFenAndPlaysTheMoves) {
    struct Case {
        const char* line;
        const char* fen;
    };
    // The expected FENs also pin the counters. White's castling takes "0 1" to "1 1", Black's
    // takes "3 40" to "4 41", as the move number rises after Black's move, and the capture e5f6
    // leaves the clock at 0. That capture is en passant: the pawn on f5 disappears although the
    // move ends on f6.
    const Case cases[] = {
        {"position startpos", StartFen},
        {"position startpos moves e2e4 e7e5",
         "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2"},
        {"position startpos moves", StartFen},
        {"position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1 moves e1g1",
         "r3k2r/8/8/8/8/8/8/R4RK1 b kq - 1 1"},
        {"position fen r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 3 40 moves e8c8",
         "2kr3r/8/8/8/8/8/8/R3K2R w KQ - 4 41"},
        {"position fen 4k3/P7/8/8/8/8/8/4K3 w - - 0 1 moves a7a8q",
         "Q3k3/8/8/8/8/8/8/4K3 b - - 0 1"},
        {"position fen rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3 moves e5f6",
         "rnbqkbnr/ppp1p1pp/5P2/3p4/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 3"},
        {"position fen 8/8/8/8/8/8/8/K6k w - - 12 40", "8/8/8/8/8/8/8/K6k w - - 12 40"},
        // Fields and words are separated by runs of blanks, tabs among them.
        {"position fen r3k2r/8/8/8/8/8/8/R3K2R  b KQkq - 3 40",
         "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 3 40"},
        {"position fen\t4k3/8/8/8/8/8/8/4K3\tb \t-\t-\t0\t1\tmoves\te8e7",
         "8/4k3/8/8/8/8/8/4K3 w - - 1 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // An accepted position prints nothing, so any output here would be a refusal or a stopped
        // move list.
        EXPECT_TRUE(Run(c.line).empty());
        EXPECT_EQ(Fen(), c.fen);
        ExpectConsistent(game);
    }
    Run("position startpos moves e2e4 e7e5");
    // gamePly counts the moves played since the position was set up: two here, and 0 again after
    // the next FEN, whatever move number that FEN states.
    EXPECT_EQ(game.gamePly, 2);
    // The double step e7e5 leaves no en passant square, because no white pawn stands on d5 or f5
    // to capture on e6.
    EXPECT_EQ(game.epSquare, NoSquare);
    Run("position fen 4k3/8/8/8/8/8/8/4K2R w K - 0 1");
    EXPECT_EQ(game.gamePly, 0);
}

TEST_F(Uci, DShowsTheBoardFenKeyAndCheckers) {
    struct Case {
        const char* line;
        const char* fen;
        // With nullptr the printed key is compared with game.hashKey alone. A literal also pins
        // the value itself, which a consistent change of the hash keys would alter unnoticed
        // otherwise.
        const char* key;
        const char* checkers;
    };
    const Case cases[] = {
        {"position startpos", StartFen, "896a45003a91b27b", "Checkers:"},
        {"position startpos moves e2e4",
         "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", "779939a6b616790f",
         "Checkers:"},
        // Mate by the queen, and a double check by rook and knight, lowest square first.
        {"position startpos moves f2f3 e7e5 g2g4 d8h4",
         "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", nullptr, "Checkers: h4"},
        {"position fen 4k3/8/5N2/8/8/8/8/4R1K1 b - - 0 1", "4k3/8/5N2/8/8/8/8/4R1K1 b - - 0 1",
         nullptr, "Checkers: e1 f6"},
        {"position startpos moves e2e4 e7e5 g1f3",
         "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2", nullptr, "Checkers:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Run(c.line);
        const std::vector<std::string> output = Run("d");
        ASSERT_EQ(output.size(), 12u);
        EXPECT_EQ(output[8], "   a b c d e f g h");
        EXPECT_EQ(output[9], std::string("Fen: ") + c.fen);
        // Sixteen hex digits and the terminating null. The zero padding in the format matters for
        // keys with leading zeros, and the cast gives the argument the type that %llx requires.
        char key[17];
        std::snprintf(key, sizeof key, "%016llx", static_cast<unsigned long long>(game.hashKey));
        EXPECT_EQ(output[10], std::string("Key: ") + key);
        if (c.key != nullptr) {
            EXPECT_EQ(output[10], std::string("Key: ") + c.key);
        }
        EXPECT_EQ(output[11], c.checkers);
    }
    const std::vector<std::string> diagram = Run("d");
    EXPECT_EQ(diagram[0], "8  r n b q k b n r");
    EXPECT_EQ(diagram[3], "5  . . . . p . . .");
    EXPECT_EQ(diagram[5], "3  . . . . . N . .");
    EXPECT_EQ(diagram[7], "1  R N B Q K B . R");
}

TEST_F(Uci, ARejectedPositionKeepsTheGameAndSkipsItsMoves) {
    // Covers faults of the command words, of the FEN's shape, such as nine squares in a rank, nine
    // ranks or an unknown piece letter, and of the position itself: a missing or second king,
    // pawns on an end rank, or the side that is not to move standing in check.
    const char* const badPositions[] = {
        "position foo bar",
        "position startpos foo moves e2e4",
        "position moves e2e4",
        "position Startpos",
        "position fen8/8/8/8/8/8/8/K6k w - - 0 1",
        "position fen rnbqkbnrr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 moves e2e4",
        "position fen 8/8/8/8/8/8/8/8/8 w - - 0 1",
        "position fen 8/8/8/8/8/8/8/4K3 w - - 0 1 moves e1e2",
        "position fen 4k3/8/8/8/8/8/8/3KK3 w - - 0 1",
        "position fen P3k3/8/8/8/8/8/8/4K3 w - - 0 1",
        "position fen 4k3/8/8/8/8/8/PPPPPPPP/PPPPK3 w - - 0 1",
        "position fen 4k3/8/8/8/8/8/8/4K2r b - - 0 1 moves e8e7",
        "position fen garbage moves e2e4",  // too short to be a FEN, so not the start position
        "position fen //////// moves e2e4",
        "position fen",
        "position fen rnbqkbnr/ppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 moves e2e4",
        "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKB?R w KQkq - 0 1",
        "position fen 4k3/8/8/8/8/8/8/4K3 w moves e1e2",
    };
    // A game other than the start position, so that falling back to the start would be noticed as
    // well as setting the bad position.
    Run("position startpos moves d2d4");
    const std::string fen = Fen();
    const std::string key = Key();
    for (const char* line : badPositions) {
        SCOPED_TRACE(line);
        const std::vector<std::string> output = Run(line);
        // One line for the whole command: the moves behind a bad position are neither played on
        // the kept game nor reported separately.
        ASSERT_EQ(output.size(), 1u);
        EXPECT_EQ(output[0].rfind("info string ", 0), 0u);
        EXPECT_EQ(Fen(), fen);
        EXPECT_EQ(Key(), key);
        EXPECT_EQ(Run("isready"), std::vector<std::string>{"readyok"});
    }
}

TEST_F(Uci, AMoveListStopsAtTheFirstMoveThatCannotBePlayed) {
    struct Case {
        const char* fen;   // empty: the start position
        const char* good;  // the moves before the bad one
        const char* bad;
    };
    // In each case the good moves are legal and the bad one is not, through its text, its piece,
    // its promotion letter or the safety of the king.
    const Case cases[] = {
        {"", "d2d4", "0000"},
        {"", "d2d4", "e9e4"},
        {"", "d2d4", "d7"},
        {"", "d2d4", "d7d5xx"},
        {"", "d2d4", "e4e5"},        // no piece on the from-square
        {"", "d2d4", "e2e4"},        // the other side's turn
        {"", "d2d4 e7e5", "d1d4"},   // onto an own piece
        {"", "d2d4 e7e5", "e2e4q"},  // a promotion short of the last rank
        {"", "d2d4 e7e5", "g1f3n"},  // a promotion of a knight
        {"", "e2e4 d7d5 e4d5 e8d7 d5d6 d7c6 d6e7 c6b6", "e7f8"},  // no promotion on the last rank
        {"", "e2e4 e7e5 g1f3 d7d6 f1b5", "a7a6"},                 // leaves the own king in check
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "", "e1g1"},            // no rook to castle with
        {"4k3/8/8/8/8/8/8/4KB1R w K - 0 1", "", "e1g1"},          // a piece in the way
        {"4k3/8/8/8/8/8/K7/7R w - - 0 1", "", "a2g1"},      // a two-file step off the home rank
        {"4k3/8/8/8/8/8/8/q3K3 w - - 0 1", "", "e1f1"},     // walks into an attack
        {"4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1", "", "e2d3"},  // a pinned piece
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "", "a1e8"},     // onto the enemy king
    };
    for (const Case& c : cases) {
        const std::string head =
            std::string("position ") + (c.fen[0] != 0 ? std::string("fen ") + c.fen : "startpos");
        const std::string good = c.good[0] != 0 ? std::string(" moves ") + c.good : "";
        // The first case becomes "position startpos moves d2d4 0000 a2a3"; with no good moves the
        // bad one directly follows "moves". The closing a2a3 stands for the rest of the list,
        // which must be skipped without a second message.
        const std::string line = head + (c.good[0] != 0 ? good + " " : " moves ") + c.bad + " a2a3";
        SCOPED_TRACE(line);
        // Plays the good moves alone to obtain the expected key, FEN and ply. They must be read
        // before the next Run replaces the game.
        Run(head + good);
        const std::string expectedKey = Key(), expectedFen = Fen();
        const int expectedPly = game.gamePly;
        // Moves the game elsewhere first. Otherwise a handler that dropped the whole line would
        // leave the expected position in place and pass.
        Run("position startpos moves b1c3");
        const std::vector<std::string> output = Run(line);
        ASSERT_EQ(output.size(), 1u);
        EXPECT_EQ(output[0].rfind("info string ", 0), 0u);
        EXPECT_NE(output[0].find(c.bad), std::string::npos);
        EXPECT_EQ(Key(), expectedKey);
        EXPECT_EQ(Fen(), expectedFen);
        EXPECT_EQ(game.gamePly, expectedPly);
        ExpectConsistent(game);
    }
}

// Every legal move of every data position is accepted by "position ... moves", with the move
// number counted on and the record consistent; and "d" reads every FEN back as it was given.
TEST_F(Uci, DataPositionsRoundTripAndAcceptEveryLegalMove) {
    static Position reference;
    static MoveList legal;
    for (const char* file : {"perft.epd", "positions-500.epd"}) {
        const std::vector<EpdLine> lines = ReadEpd(file);
        ASSERT_FALSE(lines.empty()) << file;
        for (const EpdLine& epd : lines) {
            SCOPED_TRACE(epd.fen);
            EXPECT_TRUE(Run("position fen " + epd.fen).empty());
            EXPECT_EQ(Fen(), epd.fen);
            const int fullmove = engine.fullmoveNumber;
            // The reference is set directly from the FEN, past the dispatcher, and no move is
            // played on it, so its move list and side to move hold for the whole inner loop.
            ASSERT_TRUE(SetFromFen(epd.fen, reference));
            GenerateLegalMoves(reference, legal);
            // The move list is one-based: the moves are at 1 to count, and index 0 is not one of
            // them.
            for (int i = 1; i <= legal.count; ++i) {
                const std::string move = MoveToText(legal.moves[i]);
                SCOPED_TRACE(move);
                ASSERT_TRUE(Run("position fen " + epd.fen + " moves " + move).empty());
                // The FEN is set again for each move, so the ply is 1 and does not add up over the
                // loop.
                ASSERT_EQ(game.gamePly, 1);
                // sideToMove is that of the position before the move, 0 for White and 1 for Black,
                // so the number rises after a black move only.
                EXPECT_EQ(engine.fullmoveNumber, fullmove + reference.sideToMove);
                ExpectConsistent(game);
            }
        }
    }
}

TEST_F(Uci, ThousandsOfMovesStayWithinTheKeyHistory) {
    std::string line = "position startpos moves";
    // Both knights go out and back, four plies that restore the start position. 2500 rounds make
    // 10000 plies, hence the clock of 10000 and the move number 1 + 5000 = 5001 below.
    for (int i = 0; i < 2500; ++i) line += " g1f3 g8f6 f3g1 f6g8";
    EXPECT_TRUE(Run(line).empty());
    EXPECT_EQ(Fen(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 10000 5001");
    // The same key as at the start: neither the clock nor the move number enters it.
    EXPECT_EQ(Key(), "896a45003a91b27b");
    // The ply must stay below the size of the key history however long the list is, so it cannot
    // be relied on as the total number of moves played.
    EXPECT_LT(game.gamePly, KeyHistorySize);
    ExpectConsistent(game);
}

// Every command splits its words and reads its numbers through these two.
TEST(UciText, WordsAreSeparatedBySpacesAndControlBytes) {
    struct Case {
        const char* text;
        std::vector<std::string> words;
    };
    // Tabs, carriage returns and other control bytes separate words just as blanks do, in runs and
    // at either end. The blank after \x01 is needed, because the b of btime is a hex digit and
    // would join the escape.
    const Case cases[] = {
        {"go wtime 60000 btime 1000", {"go", "wtime", "60000", "btime", "1000"}},
        {"  go   wtime\t-250 \r\x01 btime ", {"go", "wtime", "-250", "btime"}},
        {"", {}},
        {" \t ", {}},
        {"e2e4", {"e2e4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string_view text = c.text;
        std::vector<std::string> words;
        // NextWord takes its word off the front of text, so repeated calls walk through the line;
        // an empty word means that nothing is left.
        for (std::string_view word = NextWord(text); !word.empty(); word = NextWord(text))
            words.emplace_back(word);
        EXPECT_EQ(words, c.words);
        // Trailing separators are used up too, so a caller can test for an empty rest to detect
        // surplus words.
        EXPECT_TRUE(text.empty());
    }
}

TEST(UciText, NumbersReadAsZeroUnlessTheyStartTheWordAndSaturate) {
    struct Case {
        const char* word;
        std::int64_t value;
        // Tells whether the whole word was a number. It separates "0" from "abc", which both have
        // the value 0, and "12" from "12abc", which both give 12.
        bool whole;
    };
    // A number beyond 64 bits takes the nearest limit and still counts as whole, while a letter
    // after its digits makes it not whole. 99999999999 is read exactly, though it would not fit in
    // 32 bits.
    const Case cases[] = {
        {"1000", 1000, true},
        {"-250", -250, true},
        {"0", 0, true},
        {"", 0, false},
        {"abc", 0, false},
        {"-", 0, false},
        {"+5", 0, false},  // no plus sign: only the Hash option allows one
        {"12abc", 12, false},
        {"99999999999", 99999999999, true},
        {"99999999999999999999", INT64_MAX, true},
        {"-99999999999999999999", INT64_MIN, true},
        {"99999999999999999999x", INT64_MAX, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        const NumberWord number = ReadNumber(c.word);
        EXPECT_EQ(number.value, c.value);
        EXPECT_EQ(number.whole, c.whole);
    }
}

}  // namespace
}  // namespace kelvara
