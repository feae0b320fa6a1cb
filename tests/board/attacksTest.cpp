// tests/board/attacksTest.cpp: properties of the constant tables that their compile-time
// checks do not cover square by square.
#include <gtest/gtest.h>

#include "board/attacks.h"

namespace kelvara {
namespace {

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
            EXPECT_EQ(Direction[a][b], -Direction[b][a]);
            // b lies on one of a's rays exactly when a direction is known; the squares between
            // are that ray cut short before b.
            Bitboard onRay = 0;
            int ray = -1;
            for (int r = 0; r < 8; ++r)
                if (Rays[r][a] & SquareMask[b]) ray = r, onRay = Rays[r][a];
            EXPECT_EQ(Direction[a][b] != 0, ray >= 0);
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
    EXPECT_EQ(std::popcount(BishopRays[D4]), 13);
    EXPECT_EQ(std::popcount(RookLines[D4]), 15);
    EXPECT_EQ(Rays[0][D4], SquareMask[A4] | SquareMask[B4] | SquareMask[C4]);  // west
    EXPECT_EQ(Rays[7][D4], SquareMask[E3] | SquareMask[F2] | SquareMask[G1]);  // south-east
}

}  // namespace
}  // namespace kelvara
