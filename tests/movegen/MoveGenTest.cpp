// tests/movegen/MoveGenTest.cpp: the generators, the legality and check classification, and
// perft. Public reference counts check generation, legality and make/unmake at once; the order
// cases pin down the generation order that the move ordering's tie-breaks depend on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "board/Board.h"
#include "board/attacks.h"
#include "board/fen.h"
#include "board/move.h"
#include "movegen/MoveGen.h"
#include "support/Epd.h"
#include "support/Fixtures.h"
#include "support/PositionCheck.h"

namespace kelvara {
namespace {

std::vector<std::string> Texts(const MoveList& list) {
    std::vector<std::string> texts;
    for (int i = 1; i <= list.count; ++i) texts.push_back(MoveToText(list.moves[i]));
    return texts;
}

std::vector<std::string> TextsFrom(const MoveList& list, Square from) {
    std::vector<std::string> texts;
    for (int i = 1; i <= list.count; ++i)
        if (MoveFrom(list.moves[i]) == from) texts.push_back(MoveToText(list.moves[i]));
    return texts;
}

Move Find(const MoveList& list, const std::string& text) {
    for (int i = 1; i <= list.count; ++i)
        if (MoveToText(list.moves[i]) == text) return list.moves[i];
    return NoMove;
}

enum Generator { All, Captures, CapturesAndChecks, Evasions };

MoveList Generate(Position& position, Generator generator) {
    MoveList list{};
    CheckInfo checkInfo{};
    ComputeCheckInfo(position, checkInfo);
    switch (generator) {
        case All:
            GenerateAllMoves(position, list);
            break;
        case Captures:
            GenerateCaptures(position, list);
            break;
        case CapturesAndChecks:
            GenerateCapturesAndChecks(position, list, checkInfo);
            break;
        case Evasions:
            GenerateEvasions(position, list, checkInfo);
            break;
    }
    return list;
}

// Makes the move and asks the board itself: does the mover's king stand attacked, and is the
// enemy king attacked?
struct AfterMake {
    bool ownKingAttacked;
    bool givesCheck;
};
AfterMake MakeAndTest(Position& position, Move move) {
    const Colour side = position.sideToMove;
    UndoRecord undo;
    SaveState(position, undo);
    MakeMove(side, move, position, undo);
    const AfterMake result{IsSquareAttacked(position, side ^ 1, position.kingSquare[side]),
                           IsSquareAttacked(position, side, position.kingSquare[side ^ 1])};
    UnmakeMove(side, position, undo);
    return result;
}

// Every depth of every line whose count stays within the node budget.
void CheckPerftCounts(std::uint64_t minimumNodes, std::uint64_t maximumNodes) {
    const std::vector<PerftLine> lines = ReadPerftLines();
    ASSERT_EQ(lines.size(), 46u);
    for (const PerftLine& line : lines) {
        SCOPED_TRACE(line.fen);
        Position& position = PositionFrom(line.fen);
        for (std::size_t depth = 1; depth <= line.counts.size(); ++depth) {
            const std::uint64_t expected = line.counts[depth - 1];
            if (expected < minimumNodes || expected > maximumNodes) continue;
            EXPECT_EQ(Perft(position, static_cast<int>(depth)), expected) << "depth " << depth;
        }
    }
}

TEST(MoveGen, PerftMatchesReferenceCounts) {
    CheckPerftCounts(0, 200000);
}

TEST(MoveGen, PerftMatchesDeepReferenceCountsSlow) {
    CheckPerftCounts(200001, 5000000);
}

// A perft walk that checks, at every node, the incremental keys and counts against their
// from-scratch values, the check flag set from GivesCheck against the board, and that unmaking
// restores every field.
void WalkAndCheck(Position& position, int depth, std::vector<Position>& saved) {
    ExpectConsistent(position);
    ASSERT_EQ(position.inCheck, IsSquareAttacked(position, position.sideToMove ^ 1,
                                                 position.kingSquare[position.sideToMove]))
        << PositionToFen(position);
    if (depth == 0 || testing::Test::HasFailure()) return;
    MoveList list{};
    GenerateLegalMoves(position, list);
    CheckInfo checkInfo{};
    ComputeCheckInfo(position, checkInfo);
    Position& before = saved[depth];
    before = position;
    const Colour side = position.sideToMove;
    for (int i = 1; i <= list.count; ++i) {
        const Move move = list.moves[i];
        const bool check = GivesCheck(position, checkInfo, move);
        UndoRecord undo;
        SaveState(position, undo);
        ASSERT_TRUE(MakeClassifiedMove(position, move, Legality::Legal, check, undo));
        WalkAndCheck(position, depth - 1, saved);
        UnmakeMove(side, position, undo);
        ExpectSamePosition(position, before);
        if (testing::Test::HasFailure()) {
            ADD_FAILURE() << "after " << MoveToText(move) << " in " << PositionToFen(before);
            return;
        }
    }
}

TEST(MoveGen, PerftWalkKeepsKeysAndRestoresEveryField) {
    const char* const fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
        "r1b2r1k/pppnq1pp/4p3/4Pp2/2B3Q1/2P5/P4PPP/2BRR1K1 w - f6 0 1",
    };
    std::vector<Position> saved(4);
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        WalkAndCheck(PositionFrom(fen), 3, saved);
    }
}

// Perft counts the moves of its last ply without listing them, with legality tests of its own,
// so the reference counts vouch for the generators and legality the search uses only where the
// two agree. The walk compares the count with the legal list at every node.
void CheckLastPlyCounts(Position& position, int depth) {
    MoveList list{};
    GenerateLegalMoves(position, list);
    ASSERT_EQ(Perft(position, 1), static_cast<std::uint64_t>(list.count))
        << PositionToFen(position);
    if (depth == 0) return;
    const Colour side = position.sideToMove;
    for (int i = 1; i <= list.count; ++i) {
        UndoRecord undo;
        PlayMove(position, list.moves[i], undo);
        CheckLastPlyCounts(position, depth - 1);
        UnmakeMove(side, position, undo);
        if (testing::Test::HasFatalFailure()) {
            ADD_FAILURE() << "after " << MoveToText(list.moves[i]) << " in "
                          << PositionToFen(position);
            return;
        }
    }
}

// Every node from which the reference counts up to maximumNodes reach a leaf, and (with
// sampleDepth) the walk to that depth from each of the sample positions.
void CheckLastPlyCountsOfTheData(std::uint64_t maximumNodes, int sampleDepth) {
    for (const PerftLine& line : ReadPerftLines()) {
        SCOPED_TRACE(line.fen);
        int depth = 0;
        while (depth < static_cast<int>(line.counts.size()) && line.counts[depth] <= maximumNodes)
            ++depth;
        if (depth > 0) CheckLastPlyCounts(PositionFrom(line.fen), depth - 1);
        if (testing::Test::HasFatalFailure()) return;
    }
    if (sampleDepth < 0) return;
    for (const EpdLine& line : ReadEpd("positions-500.epd")) {
        SCOPED_TRACE(line.fen);
        CheckLastPlyCounts(PositionFrom(line.fen), sampleDepth);
        if (testing::Test::HasFatalFailure()) return;
    }
}

TEST(MoveGen, PerftLastPlyCountsTheLegalMoves) {
    CheckLastPlyCountsOfTheData(200000, 1);
}

TEST(MoveGen, PerftLastPlyCountsTheLegalMovesOfTheDeepCountsSlow) {
    CheckLastPlyCountsOfTheData(5000000, -1);
}

struct OrderCase {
    const char* fen;
    Generator generator;
    Square from;  // -1: the whole list
    std::vector<std::string> expected;
};

TEST(MoveGen, GeneratorsKeepTheirOrder) {
    const OrderCase cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
         All,
         NoSquare,
         {"b1a3", "b1c3", "g1f3", "g1h3", "a2a3", "b2b3", "c2c3", "d2d3", "e2e3", "f2f3",
          "g2g3", "h2h3", "a2a4", "b2b4", "c2c4", "d2d4", "e2e4", "f2f4", "g2g4", "h2h4"}},
        // Push promotions first, then the captures; queen, knight, rook, bishop each time.
        {"r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1",
         All,
         B7,
         {"b7b8q", "b7b8n", "b7b8r", "b7b8b", "b7a8q", "b7a8n", "b7a8r", "b7a8b"}},
        {"r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1",
         Captures,
         NoSquare,
         {"b7b8q", "b7b8n", "b7b8r", "b7b8b", "b7a8q", "b7a8n", "b7a8r", "b7a8b"}},
        {"4k3/8/8/2PpP3/8/8/8/4K3 w - d6 0 1", Captures, NoSquare, {"c5d6", "e5d6"}},
        {"4k3/8/8/1N6/8/8/8/4K3 w - - 0 1", CapturesAndChecks, NoSquare, {"b5d6", "b5c7"}},
        {"4k3/8/8/1N6/8/8/8/4K3 w - - 0 1", Captures, NoSquare, {}},
        {"4k3/6P1/8/8/8/8/8/4K3 w - - 0 1",
         CapturesAndChecks,
         NoSquare,
         {"g7g8q", "g7g8n", "g7g8r", "g7g8b"}},
        // Rook checked along the e-file: the king cannot step back along the line; then the
        // bishop's capture, then the rook's interposition.
        {"4r2k/8/8/1B6/R7/8/4K3/8 w - - 0 1",
         Evasions,
         NoSquare,
         {"e2d1", "e2f1", "e2d2", "e2f2", "e2d3", "e2f3", "b5e8", "a4e4"}},
        // Evasion pushes promote queen, knight, bishop, rook.
        {"r6K/2P5/8/8/8/8/8/k7 w - - 0 1", Evasions, C7, {"c7c8q", "c7c8n", "c7c8b", "c7c8r"}},
        // Double check: the queen could take the knight, but only the king may move.
        {"4r2k/8/8/8/8/Q2n4/8/4K3 w - - 0 1", Evasions, NoSquare, {"e1d1", "e1f1", "e1d2"}},
        // A knight check is not blocked: king steps and the bishop's capture of f3 only.
        {"4k3/8/8/8/8/5n2/8/R3K2B w - - 0 1",
         Evasions,
         NoSquare,
         {"e1d1", "e1f1", "e1e2", "e1f2", "h1f3"}},
        // A pinned piece never evades, not even by taking the checker.
        {"4k3/8/8/8/1b6/5n2/3N4/4K3 w - - 0 1", Evasions, D2, {}},
        {"7k/8/8/3pP3/2K5/8/8/8 w - d6 0 1", Evasions, E5, {"e5d6"}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.fen);
        Position& position = PositionFrom(c.fen);
        const MoveList list = Generate(position, c.generator);
        EXPECT_EQ(c.from == NoSquare ? Texts(list) : TextsFrom(list, c.from), c.expected);
    }
}

TEST(MoveGen, CaptureFlagsFollowTheTarget) {
    Position& position = PositionFrom("4k3/8/8/2PpP3/8/8/8/4K3 w - d6 0 1");
    const MoveList list = Generate(position, All);
    EXPECT_TRUE(IsCapture(Find(list, "c5d6")));
    EXPECT_TRUE(IsCapture(Find(list, "e5d6")));
    EXPECT_FALSE(IsCapture(Find(list, "c5c6")));
    PositionFrom("r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
    const MoveList promotions = Generate(position, All);
    EXPECT_EQ(Find(promotions, "b7a8q"), MakeMoveWord(B7, A8) | MOVE_PROMOTE_QUEEN | MOVE_CAPTURE);
    EXPECT_EQ(Find(promotions, "b7b8q"), MakeMoveWord(B7, B8) | MOVE_PROMOTE_QUEEN);
    PositionFrom("4r2k/8/8/1B6/R7/8/4K3/8 w - - 0 1");
    EXPECT_TRUE(IsCapture(Find(Generate(position, Evasions), "b5e8")));
    PositionFrom("7k/8/8/3pP3/2K5/8/8/8 w - d6 0 1");
    EXPECT_TRUE(IsCapture(Find(Generate(position, Evasions), "e5d6")));
}

struct PresenceCase {
    const char* fen;
    Generator generator;
    const char* move;
    bool present;
};

TEST(MoveGen, CastlingAndQuietChecksFollowTheirConditions) {
    const PresenceCase cases[] = {
        // Only the crossed square matters to the generator; g1, c1 and b1 may be attacked.
        {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", All, "e1g1", true},
        {"4k1r1/8/8/8/8/8/8/4K2R w K - 0 1", All, "e1g1", true},
        {"4kr2/8/8/8/8/8/8/4K2R w K - 0 1", All, "e1g1", false},
        {"4r1k1/8/8/8/8/8/8/4K2R w K - 0 1", All, "e1g1", false},  // in check
        {"1r2k3/8/8/8/8/8/8/R3K3 w Q - 0 1", All, "e1c1", true},
        {"2r1k3/8/8/8/8/8/8/R3K3 w Q - 0 1", All, "e1c1", true},
        {"3rk3/8/8/8/8/8/8/R3K3 w Q - 0 1", All, "e1c1", false},
        {"4k3/8/8/8/8/8/8/RN2K3 w Q - 0 1", All, "e1c1", false},
        // The full generator is pseudo-legal: a pinned bishop still leaves its line.
        {"4k3/8/8/8/1b6/8/3B4/4K3 w - - 0 1", All, "d2e3", true},
        // Direct pawn check, discovered pawn check, castling that checks.
        {"3k4/8/4P3/8/8/8/8/4K3 w - - 0 1", CapturesAndChecks, "e6e7", true},
        {"8/7k/8/8/4P3/8/8/1B2K3 w - - 0 1", CapturesAndChecks, "e4e5", true},
        {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", CapturesAndChecks, "e1g1", true},
        {"k7/8/8/8/8/8/8/4K2R w K - 0 1", CapturesAndChecks, "e1g1", false},
        // The king hides the rook: steps off the file check, steps along it do not.
        {"3k4/8/8/8/8/3K4/8/3R4 w - - 0 1", CapturesAndChecks, "d3e3", true},
        {"3k4/8/8/8/8/3K4/8/3R4 w - - 0 1", CapturesAndChecks, "d3d2", false},
        {"3k4/8/8/8/8/3K4/8/3R4 w - - 0 1", CapturesAndChecks, "d3d4", false},
        // A rook in front of a queen is a sniper itself, not a discoverer: its quiet moves
        // are kept only where they check.
        {"3k4/8/3p4/8/8/3R4/8/3Q3K w - - 0 1", CapturesAndChecks, "d3d6", true},
        {"3k4/8/3p4/8/8/3R4/8/3Q3K w - - 0 1", CapturesAndChecks, "d3d4", false},
        {"3k4/8/3p4/8/8/3R4/8/3Q3K w - - 0 1", CapturesAndChecks, "d3d2", false},
        {"3k4/8/3p4/8/8/3R4/8/3Q3K w - - 0 1", CapturesAndChecks, "d3e3", false},
        // A discovering bishop generates every move, the ones that stay on the line too.
        {"3k4/8/8/8/8/3B4/8/3R3K w - - 0 1", CapturesAndChecks, "d3e2", true},
        {"3k4/8/8/8/8/3B4/8/3R3K w - - 0 1", CapturesAndChecks, "d3h7", true},
        {"3k4/8/8/8/8/3B4/8/3R3K w - - 0 1", CapturesAndChecks, "d3a6", true},
    };
    for (const PresenceCase& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        Position& position = PositionFrom(c.fen);
        EXPECT_EQ(Find(Generate(position, c.generator), c.move) != NoMove, c.present);
    }
}

TEST(MoveGen, InitialPositionHasNoQuiescenceMoves) {
    Position& position = PositionFrom(StartFen);
    EXPECT_EQ(Generate(position, Captures).count, 0);
    EXPECT_EQ(Generate(position, CapturesAndChecks).count, 0);
}

TEST(MoveGen, CheckInfoFindsLineBlockers) {
    static Position position;
    CheckInfo info;
    const struct {
        const char* fen;
        Bitboard blackBlockers, whiteBlockers;
    } cases[] = {
        {"4k3/8/8/8/4N3/8/8/K3R3 w - - 0 1", Squares({E4}), 0},
        {"4k3/8/8/8/4b3/8/8/K3R3 w - - 0 1", Squares({E4}), 0},
        {"4k3/8/4p3/8/4N3/8/8/K3R3 w - - 0 1", 0, 0},
        {"4k3/8/8/8/4N3/8/4R3/K3R3 w - - 0 1", Squares({E4}), 0},  // nearer sniper only
        {"4k3/8/8/8/8/2b5/1P6/K7 w - - 0 1", 0, Squares({B2})},
        {"4k3/8/8/8/8/2q5/1P6/K7 w - - 0 1", 0, Squares({B2})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        ASSERT_TRUE(SetFromFen(c.fen, position));
        ComputeCheckInfo(position, info);
        EXPECT_EQ(info.blockers[Black], c.blackBlockers);
        EXPECT_EQ(info.blockers[White], c.whiteBlockers);
    }
    ASSERT_TRUE(SetFromFen("4k3/8/8/8/8/8/8/K2R4 w - - 0 1", position));
    ComputeCheckInfo(position, info);
    EXPECT_EQ(info.checkSquares[Pawn], Squares({D7, F7}));
    EXPECT_EQ(info.checkSquares[Knight], KnightAttacks[E8]);
    EXPECT_EQ(info.checkSquares[Rook], RookAttacks(position, E8));
    EXPECT_EQ(info.checkSquares[Queen], RookAttacks(position, E8) | BishopAttacks(position, E8));
    EXPECT_EQ(info.checkSquares[King], 0u);
}

struct ClassifyCase {
    const char* fen;
    const char* move;
    Legality status;
    bool givesCheck;
};

TEST(MoveGen, ClassificationFollowsPinsAndLines) {
    using enum Legality;
    const ClassifyCase cases[] = {
        // A pinned rook may take its pinner or slide along the pin, never leave it.
        {"4k3/8/8/8/4r3/8/4R3/4K3 w - - 0 1", "e2e4", Legal, true},
        {"4k3/8/8/8/4r3/8/4R3/4K3 w - - 0 1", "e2e3", Legal, false},
        {"4k3/8/8/8/4r3/8/4R3/4K3 w - - 0 1", "e2d2", Illegal, false},
        // A pinned bishop moving toward its king along the pin; off the pin line.
        {"4k3/8/8/8/1b6/8/3B4/4K3 w - - 0 1", "d2c3", Legal, false},
        {"4k3/8/8/8/1b6/8/3B4/4K3 w - - 0 1", "d2b4", Legal, false},
        {"4k3/8/8/8/1b6/8/3B4/4K3 w - - 0 1", "d2e3", Illegal, false},
        // King moves and en passant are verified after making them.
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "e1e2", LegalIfKingSafe, false},
        {"4k3/8/8/K2Pp2r/8/8/8/8 w - e6 0 1", "d5e6", LegalIfKingSafe, false},
        // Discovered checks by a knight wherever it lands; a pawn pushing along the file does
        // not uncover anything.
        {"4k3/8/8/8/4N3/8/8/4R1K1 w - - 0 1", "e4c5", Legal, true},
        {"4k3/8/8/8/4N3/8/8/4R1K1 w - - 0 1", "e4g3", Legal, true},
        {"4k3/8/8/8/4P3/8/8/4R1K1 w - - 0 1", "e4e5", Legal, false},
        // A quiet promotion that checks through the new queen.
        {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8q", Legal, true},
        {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8n", Legal, false},
        // The castling king is the only piece between the enemy king and its own rook: the
        // rook then checks from f1 although the king stayed on the line.
        {"8/7p/8/8/8/8/8/k3K2R w K - 0 1", "e1g1", LegalIfKingSafe, true},
        {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", LegalIfKingSafe, true},
        // In check every evasion but en passant is taken as it stands.
        {"4r2k/8/8/1B6/R7/8/4K3/8 w - - 0 1", "a4e4", Legal, false},
        {"4r2k/8/8/1B6/R7/8/4K3/8 w - - 0 1", "e2d2", Legal, false},
    };
    for (const ClassifyCase& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        Position& position = PositionFrom(c.fen);
        CheckInfo checkInfo{};
        ComputeCheckInfo(position, checkInfo);
        const Move move = TextToMove(c.move, position);
        EXPECT_EQ(LegalityStatus(position, checkInfo, move), c.status);
        EXPECT_EQ(GivesCheck(position, checkInfo, move), c.givesCheck);
    }
}

// An en-passant evasion that a FEN can state though no game reaches it: the pawn that made the
// double step shields the king from a bishop, so taking it leaves the king in check.
TEST(MoveGen, EnPassantEvasionIsVerified) {
    Position& position = PositionFrom("7k/5b2/8/3pP3/2K5/8/8/8 w - d6 0 1");
    MoveList list{};
    GenerateLegalMoves(position, list);
    EXPECT_EQ(Find(list, "e5d6"), NoMove);
    EXPECT_EQ(list.count, 7);  // the king's seven steps
}

// The classified make refuses exactly the moves that leave the own king attacked, leaving the
// position as it was, and a move it plays carries the check flag it was given.
TEST(MoveGen, ClassifiedMakeRefusesAnExposedKingAndKeepsTheCheckFlag) {
    struct MakeCase {
        const char* fen;
        const char* move;
        bool played;
        bool inCheckAfter;
    };
    const MakeCase cases[] = {
        {"4k3/8/8/8/8/8/3r4/4K3 w - - 0 1", "e1e2", false, false},    // along the rook's rank
        {"4k3/8/8/8/8/8/3r4/4K3 w - - 0 1", "e1d2", true, false},     // takes the rook
        {"4k3/8/8/K2Pp2r/8/8/8/8 w - e6 0 1", "d5e6", false, false},  // opens the fifth rank
        {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", true, true},       // the rook checks
        {"4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1", "e2d3", false, false},  // a pinned bishop
    };
    static Position before;
    for (const MakeCase& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        Position& position = PositionFrom(c.fen);
        before = position;
        CheckInfo checkInfo{};
        ComputeCheckInfo(position, checkInfo);
        const Move move = TextToMove(c.move, position);
        // Every move is treated as one to verify, even one that LegalityStatus would rule out,
        // so the after-make test itself is what is judged.
        UndoRecord undo;
        SaveState(position, undo);
        const bool played = MakeClassifiedMove(position, move, Legality::LegalIfKingSafe,
                                               GivesCheck(position, checkInfo, move), undo);
        ASSERT_EQ(played, c.played);
        if (!played) {
            ExpectSamePosition(position, before);
            continue;
        }
        EXPECT_EQ(position.inCheck, c.inCheckAfter);
        EXPECT_EQ(position.inCheck, IsSquareAttacked(position, position.sideToMove ^ 1,
                                                     position.kingSquare[position.sideToMove]));
        UnmakeMove(before.sideToMove, position, undo);
        ExpectSamePosition(position, before);
    }
}

// Over 500 positions from real games, the classification agrees with making the move and asking
// the board, and the generators agree with each other.
TEST(MoveGen, ClassificationAgreesWithMakeAndTestOnGamePositions) {
    const std::vector<EpdLine> lines = ReadEpd("positions-500.epd");
    ASSERT_EQ(lines.size(), 500u);
    for (const EpdLine& line : lines) {
        SCOPED_TRACE(line.fen);
        Position& position = PositionFrom(line.fen);
        CheckInfo checkInfo{};
        ComputeCheckInfo(position, checkInfo);
        const MoveList pseudo = Generate(position, position.inCheck ? Evasions : All);
        std::set<Move> legal;
        for (int i = 1; i <= pseudo.count; ++i) {
            const Move move = pseudo.moves[i];
            SCOPED_TRACE(MoveToText(move));
            const AfterMake after = MakeAndTest(position, move);
            const Legality status = LegalityStatus(position, checkInfo, move);
            if (status == Legality::Legal) {
                EXPECT_FALSE(after.ownKingAttacked);
            }
            if (status == Legality::Illegal) {
                EXPECT_TRUE(after.ownKingAttacked);
            }
            // A king step next to the enemy king counts as an attack; only legal moves check.
            if (!after.ownKingAttacked) {
                EXPECT_EQ(GivesCheck(position, checkInfo, move), after.givesCheck);
            }
            if (!after.ownKingAttacked) legal.insert(move);
        }
        MoveList list{};
        GenerateLegalMoves(position, list);
        EXPECT_EQ(std::set<Move>(list.moves + 1, list.moves + 1 + list.count), legal);

        // In check, the evasions are exactly the legal moves of the full generator.
        if (position.inCheck) {
            const MoveList all = Generate(position, All);
            std::set<Move> fromAll;
            for (int i = 1; i <= all.count; ++i)
                if (!MakeAndTest(position, all.moves[i]).ownKingAttacked)
                    fromAll.insert(all.moves[i]);
            EXPECT_EQ(legal, fromAll);
            continue;
        }
        // Out of check, the quiescence lists are the tactical moves, plus for the second one
        // the quiet checks (a queen's discovered check aside) and the other quiet moves of a
        // discovering minor piece or rook.
        const std::set<Move> all(pseudo.moves + 1, pseudo.moves + 1 + pseudo.count);
        const MoveList captures = Generate(position, Captures);
        const MoveList checks = Generate(position, CapturesAndChecks);
        std::set<Move> tactical;
        for (Move move : all)
            if (IsTactical(move)) tactical.insert(move);
        EXPECT_EQ(std::set<Move>(captures.moves + 1, captures.moves + 1 + captures.count),
                  tactical);
        const std::set<Move> withChecks(checks.moves + 1, checks.moves + 1 + checks.count);
        EXPECT_EQ(withChecks.size(), static_cast<std::size_t>(checks.count));
        const Colour side = position.sideToMove;
        for (Move move : all) {
            const Square from = MoveFrom(move);
            const int kind = position.board[from] * SignOf(side);
            const bool discoverer = (checkInfo.blockers[side ^ 1] & SquareMask[from]) != 0;
            const AfterMake after = MakeAndTest(position, move);
            const bool checks_ = !after.ownKingAttacked && after.givesCheck;
            const bool wanted = IsTactical(move) || (checks_ && !(kind == Queen && discoverer));
            // The generator does not judge legality: a pinned piece's check is allowed too.
            const bool allowed = wanted || after.givesCheck ||
                                 (discoverer && (kind == Knight || kind == Bishop || kind == Rook));
            const bool present = withChecks.count(move) != 0;
            if (wanted) {
                EXPECT_TRUE(present) << MoveToText(move);
            }
            if (!allowed) {
                EXPECT_FALSE(present) << MoveToText(move);
            }
        }
        for (Move move : withChecks) EXPECT_TRUE(all.count(move)) << MoveToText(move);
    }
}

}  // namespace
}  // namespace kelvara
