// tests/movegen/AttacksTest.cpp: the attack queries on positions, and the rotated lookups
// against a plain ray walk.
#include <gtest/gtest.h>

#include "board/attacks.h"
#include "movegen/MoveGen.h"
#include "support/Epd.h"

namespace kelvara {
namespace {

// ORs one mask per square, so a repeated square does no harm and an empty list gives the empty
// set.
Bitboard Squares(std::initializer_list<Square> squares) {
    Bitboard set = 0;
    for (Square square : squares) set |= SquareMask[square];
    return set;
}

// The slow reference for the rotated lookups. Both ray bounds are inclusive and rely on the order
// of the steps: 0-1 run along the rank, 2-3 along the file, 4-7 along the diagonals, so 0-7 is a
// queen. Reordering the table would change what every caller compares.
Bitboard WalkRays(Bitboard occupied, Square square, int firstRay, int lastRay) {
    constexpr int steps[8][2] = {{-1, 0}, {1, 0}, {0, 1},   {0, -1},
                                 {-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
    Bitboard attacks = 0;
    for (int r = firstRay; r <= lastRay; ++r) {
        // The walk starts one step out, so the square itself is never in the result, nor does a
        // piece on it stop anything.
        int file = FileOf(square) + steps[r][0], rank = RankOf(square) + steps[r][1];
        // File and rank are checked separately, because 8 * rank + file alone would carry a ray
        // from the h-file on to the a-file of the next rank.
        for (; file >= 0 && file < 8 && rank >= 0 && rank < 8;
             file += steps[r][0], rank += steps[r][1]) {
            // Added before the occupancy test, so the first piece met is part of the set, whatever
            // its colour.
            attacks |= SquareMask[8 * rank + file];
            if (occupied & SquareMask[8 * rank + file]) break;
        }
    }
    return attacks;
}

// Every square of many real positions: the rotated lookups on the kept occupancies equal a walk
// along the rays of the normal occupancy.
TEST(Attacks, SliderLookupsMatchARayWalk) {
    static Position position;
    for (const EpdLine& line : ReadEpd("positions-500.epd")) {
        ASSERT_TRUE(SetFromFen(line.fen, position));
        // The lookups take a square rather than a piece, so empty squares and squares holding
        // other pieces are compared too.
        for (Square square = 0; square < 64; ++square) {
            const Bitboard occupied = position.occupied;
            ASSERT_EQ(RankAttackSet(position, square), WalkRays(occupied, square, 0, 1))
                << line.fen << " " << square;
            ASSERT_EQ(FileAttackSet(position, square), WalkRays(occupied, square, 2, 3))
                << line.fen << " " << square;
            ASSERT_EQ(BishopAttacks(position, square), WalkRays(occupied, square, 4, 7))
                << line.fen << " " << square;
            ASSERT_EQ(QueenAttacks(position, square), WalkRays(occupied, square, 0, 7));
        }
    }
}

TEST(Attacks, RookAttacksStopAtTheFirstPieceEitherColour) {
    static Position position;
    ASSERT_TRUE(SetFromFen("4k3/3p4/8/8/3R4/8/3P4/4K3 w - - 0 1", position));
    // Upwards the ray ends on the black d7 pawn, downwards on White's own d2 pawn, and both
    // squares count as attacked. The rest of the fourth rank is empty.
    EXPECT_EQ(RookAttacks(position, D4),
              Squares({D2, D3, D5, D6, D7}) | (RankMask[3] & ~SquareMask[D4]));
}

// The colour is the attacking side. The first two cases fix the pawn direction: a black pawn on d5
// attacks e4, one on d3 does not.
TEST(Attacks, IsSquareAttackedByEachKind) {
    static Position position;
    const struct {
        const char* fen;
        Colour colour;
        Square square;
        bool attacked;
    } cases[] = {
        {"4k3/8/8/3p4/8/8/8/4K3 w - - 0 1", Black, E4, true},
        {"4k3/8/8/8/8/3p4/8/4K3 w - - 0 1", Black, E4, false},
        {"8/7K/8/8/8/8/8/k7 w - - 0 1", White, G8, true},
        {"4k3/8/8/8/8/5n2/8/4K3 w - - 0 1", Black, E1, true},
        {"4k3/8/8/b7/8/8/8/4K3 w - - 0 1", Black, E1, true},
        {"4k3/8/8/b7/8/2P5/8/4K3 w - - 0 1", Black, E1, false},
        {"4k3/8/8/8/8/8/8/q3K3 w - - 0 1", Black, E1, true},
        {"4k3/8/8/8/8/8/8/qN2K3 w - - 0 1", Black, E1, false},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", White, E7, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        ASSERT_TRUE(SetFromFen(c.fen, position));
        EXPECT_EQ(IsSquareAttacked(position, c.colour, c.square), c.attacked);
    }
}

// The colour passed is that of the king in check. With rooks on e8 and e7 only the nearer one
// counts, since e7 blocks the file.
TEST(Attacks, CheckersAreTheEnemyPiecesOnTheKing) {
    static Position position;
    const struct {
        const char* fen;
        Bitboard checkers;
    } cases[] = {
        {"4r2k/8/8/8/8/5n2/8/4K3 w - - 0 1", Squares({F3, E8})},
        {"4r2k/8/8/8/8/5n2/3p4/4K3 w - - 0 1", Squares({F3, E8, D2})},
        {"4r2k/4r3/8/8/8/8/8/4K3 w - - 0 1", Squares({E7})},
        {"7k/8/8/8/8/8/8/4K3 w - - 0 1", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        ASSERT_TRUE(SetFromFen(c.fen, position));
        EXPECT_EQ(Checkers(position, White), c.checkers);
    }
}

TEST(Attacks, AttackersOfIncludesBothColours) {
    static Position position;
    ASSERT_TRUE(SetFromFen("4k3/8/3p4/8/3P1K2/8/8/1B5r w - - 0 1", position));
    // The two pawns attack e5 from opposite sides, d4 upwards and d6 downwards, so each must be
    // looked up in its own colour's direction.
    EXPECT_EQ(AttackersOf(position, E5), Squares({D4, D6, F4}));
    EXPECT_EQ(AttackersOf(position, D3), Squares({B1}));
    EXPECT_EQ(AttackersOf(position, H4), Squares({H1}));
}

TEST(Attacks, MoveAttacksSquareOnlyForTheSideToMove) {
    static Position position;
    ASSERT_TRUE(SetFromFen("4k3/8/8/8/8/8/8/4K1N1 w - - 0 1", position));
    // The attack is judged from the destination: a knight on g1 does not reach e5, but from f3 it
    // does.
    EXPECT_TRUE(MoveAttacksSquare(position, MakeMoveWord(G1, F3), E5));
    EXPECT_FALSE(MoveAttacksSquare(position, MakeMoveWord(G1, F3), F5));
    EXPECT_FALSE(MoveAttacksSquare(position, MakeMoveWord(A1, A2), A3));  // empty square
    ASSERT_TRUE(SetFromFen("4k3/8/8/8/8/8/8/4K1N1 b - - 0 1", position));
    EXPECT_FALSE(MoveAttacksSquare(position, MakeMoveWord(G1, F3), E5));
}

TEST(Attacks, CheckInfoFindsLineBlockers) {
    static Position position;
    // One record serves all the cases, so ComputeCheckInfo must overwrite the blockers: the third
    // case expects 0 right after two that gave e4.
    CheckInfo info;
    const struct {
        const char* fen;
        // Indexed by the colour of the king behind the blocker, not of the blocker itself: e4 is
        // expected for a white knight and a black bishop alike. Two pieces on the line, as on e4
        // and e6, leave no blocker.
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
    // White is to move, so these are the squares from which each kind would check the king on e8.
    // A white pawn does so from d7 or f7, one rank below.
    EXPECT_EQ(info.checkSquares[Pawn], Squares({D7, F7}));
    EXPECT_EQ(info.checkSquares[Knight], KnightAttacks[E8]);
    EXPECT_EQ(info.checkSquares[Rook], RookAttacks(position, E8));
    EXPECT_EQ(info.checkSquares[Queen], RookAttacks(position, E8) | BishopAttacks(position, E8));
    // A king can never give check itself, so its set stays empty.
    EXPECT_EQ(info.checkSquares[King], 0u);
}

}  // namespace
}  // namespace kelvara
