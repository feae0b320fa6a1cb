// tests/board/attacksTest.cpp: properties of the constant tables that their compile-time
// checks do not cover square by square, the attack queries on positions, and the rotated
// lookups against a plain ray walk.
#include <gtest/gtest.h>

#include "board/Board.h"
#include "board/attacks.h"
#include "board/fen.h"
#include "support/Epd.h"
#include "support/Fixtures.h"

namespace kelvara {
namespace {

// A union of 64 single-bit masks is full only when no two squares share a bit: one collision
// leaves some bit unset, so the three comparisons after the loop catch a duplicated entry without
// knowing the layout of each rotation.
TEST(Attacks, RotatedMasksPlaceEverySquareOnItsOwnBit) {
    Bitboard r90 = 0, r45 = 0, r315 = 0;
    for (Square square = 0; square < 64; ++square) {
        r90 |= SquareMaskR90[square];
        r45 |= SquareMaskR45[square];
        r315 |= SquareMaskR315[square];
        EXPECT_EQ(ClearMaskR45[square], ~SquareMaskR45[square]);
    }
    EXPECT_EQ(r90, ~Bitboard{0});
    EXPECT_EQ(r45, ~Bitboard{0});
    EXPECT_EQ(r315, ~Bitboard{0});
}

TEST(Attacks, BetweenAndDirectionAgreeWithTheRays) {
    for (Square a = 0; a < 64; ++a)
        for (Square b = 0; b < 64; ++b) {
            EXPECT_EQ(Between[a][b], Between[b][a]);
            // b lies on one of a's rays exactly when a direction is known, and that ray is the
            // direction's; the squares between are that ray cut short before b.
            Bitboard onRay = 0;
            // For a == b no ray holds the square, so ray keeps NoDirection and the else branch
            // expects an empty set. The test ray >= 0 needs NoDirection to be negative, because 0
            // is a real ray index.
            int ray = NoDirection;
            for (int r = 0; r < 8; ++r)
                if (Rays[r][a] & SquareMask[b]) ray = r, onRay = Rays[r][a];
            EXPECT_EQ(LineDirection[a][b], ray);
            // With a = A1 and b = A4 the ray up the file is A2 to A8. Removing A4 and the ray that
            // continues from A4 (A5 to A8) leaves A2 and A3.
            if (ray >= 0)
                EXPECT_EQ(Between[a][b], onRay & ~SquareMask[b] & ~Rays[ray][b]);
            else
                EXPECT_EQ(Between[a][b], 0u);
        }
}

TEST(Attacks, EmptyBoardLinesAndLeapers) {
    EXPECT_EQ(PawnAttacks[White][E4], SquareMask[D5] | SquareMask[F5]);
    EXPECT_EQ(PawnAttacks[Black][E4], SquareMask[D3] | SquareMask[F3]);
    EXPECT_EQ(PawnAttacks[White][H8], 0u);
    EXPECT_EQ(KnightAttacks[E4] & SquareMask[F6], SquareMask[F6]);
    EXPECT_EQ(std::popcount(KnightAttacks[E4]), 8);
    EXPECT_EQ(std::popcount(KingAttacks[E4]), 8);
    // From D4 the diagonals hold 3 + 4 + 3 + 3 = 13 squares without D4 itself. The rook's 15 are
    // the 7 other squares of the rank, the 7 of the file and D4, so RookLines includes its own
    // square and BishopRays does not.
    EXPECT_EQ(std::popcount(BishopRays[D4]), 13);
    EXPECT_EQ(std::popcount(RookLines[D4]), 15);
    EXPECT_EQ(Rays[West][D4], SquareMask[A4] | SquareMask[B4] | SquareMask[C4]);
    EXPECT_EQ(Rays[SouthEast][D4], SquareMask[E3] | SquareMask[F2] | SquareMask[G1]);
}

// Reference for the slider lookups, built from coordinates and the normal occupancy alone. The
// order of the steps matters to callers, who select by range: 0-1 is the rank, 2-3 the file, 4-7
// the diagonals and 0-7 the queen.
Bitboard WalkRays(Bitboard occupied, Square square, int firstRay, int lastRay) {
    constexpr int steps[8][2] = {{-1, 0}, {1, 0}, {0, 1},   {0, -1},
                                 {-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
    Bitboard attacks = 0;
    for (int r = firstRay; r <= lastRay; ++r) {
        int file = FileOf(square) + steps[r][0], rank = RankOf(square) + steps[r][1];
        // The walk starts one step away, so the slider's own square is never in the result.
        for (; file >= 0 && file < 8 && rank >= 0 && rank < 8;
             file += steps[r][0], rank += steps[r][1]) {
            // The square is added before the occupancy test, so the first blocker counts as
            // attacked, whatever its colour.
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
    // Upwards the rook stops on the black pawn at D7, downwards on its own pawn at D2, and both
    // squares belong to the set. The fourth rank is empty apart from the rook, hence the whole
    // rank less D4.
    EXPECT_EQ(RookAttacks(position, D4),
              Squares({D2, D3, D5, D6, D7}) | (RankMask[3] & ~SquareMask[D4]));
}

// The colour is the attacking side. White is to move in every case, yet black attacks are found,
// so the answer does not hang on the turn. The negative cases cover a pawn attacking only forwards
// (D3 does not reach E4) and lines cut at C3 and B1.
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

// Here the colour is the side whose king is attacked, the reverse of IsSquareAttacked. In the
// third case the rook on E8 stands behind the one on E7 and is left out, since only the nearer one
// reaches E1.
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
    // White's pawn and king and black's pawn all bear on E5. On D3 the pawn at D4 does not count,
    // and the bishop arrives through C2.
    EXPECT_EQ(AttackersOf(position, E5), Squares({D4, D6, F4}));
    EXPECT_EQ(AttackersOf(position, D3), Squares({B1}));
    EXPECT_EQ(AttackersOf(position, H4), Squares({H1}));
}

// IgnoresThreat uses this query to see whether a move guards the threatened piece. The knight
// attacks E5 only from F3, not from G1, so the first case shows that the destination square is
// what counts.
TEST(Attacks, MoveAttacksSquareOnlyForTheSideToMove) {
    static Position position;
    ASSERT_TRUE(SetFromFen("4k3/8/8/8/8/8/8/4K1N1 w - - 0 1", position));
    EXPECT_TRUE(MoveAttacksSquare(position, MakeMoveWord(G1, F3), E5));
    EXPECT_FALSE(MoveAttacksSquare(position, MakeMoveWord(G1, F3), F5));
    EXPECT_FALSE(MoveAttacksSquare(position, MakeMoveWord(A1, A2), A3));  // empty square
    ASSERT_TRUE(SetFromFen("4k3/8/8/8/8/8/8/4K1N1 b - - 0 1", position));
    // Same squares and same knight as the first case; only the turn differs, which makes the mover
    // a piece of the wrong side.
    EXPECT_FALSE(MoveAttacksSquare(position, MakeMoveWord(G1, F3), E5));
}

}  // namespace
}  // namespace kelvara
