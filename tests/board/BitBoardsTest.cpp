// tests/board/BitBoardsTest.cpp: the bit scans and population counts on both 32-bit halves.
#include <gtest/gtest.h>

#include "board/BitBoards.h"
#include "board/attacks.h"

namespace kelvara {
namespace {

// With a1 as bit 0, h4 is bit 31 and a5 is bit 32, so these pairs sit on either side of the join:
// a scan must try the right half first and fall back to the other only when that half is empty.
TEST(BitBoards, ScansCrossTheHalves) {
    EXPECT_EQ(LowestBit(SquareMask[H8]), H8);
    EXPECT_EQ(LowestBit(SquareMask[H4] | SquareMask[H8]), H4);
    EXPECT_EQ(LowestBit(SquareMask[A5]), A5);
    EXPECT_EQ(LowestBitOf(SquareMask[A5] | SquareMask[H8]), A5);
    EXPECT_EQ(HighestBit(SquareMask[A1] | SquareMask[D4]), D4);
    EXPECT_EQ(HighestBit(SquareMask[A1] | SquareMask[A5]), A5);
    EXPECT_EQ(HighestBit(SquareMask[A1]), A1);
}

TEST(BitBoards, PopCountCoversBothHalves) {
    EXPECT_EQ(PopCount(~Bitboard{0}), 64);
    EXPECT_EQ(PopCount(0), 0);
    EXPECT_EQ(PopCount(SquareMask[A1] | SquareMask[H4] | SquareMask[A5] | SquareMask[H8]), 4);
    // One bit at each far end, so a count that skips either half gives 1.
    EXPECT_EQ(PopCount(0x8000000000000001ULL), 2);
}

// C++ leaves a 64-bit shift by 64 undefined, so the helpers must give zero themselves. A count of
// 63 must still keep one bit.
TEST(BitBoards, ShiftsBeyondTheWordGiveNothing) {
    EXPECT_EQ(ShiftRight(~Bitboard{0}, 64), 0u);
    EXPECT_EQ(ShiftRight(~Bitboard{0}, 63), 1u);
    EXPECT_EQ(ShiftLeft(1, 64), 0u);
}

}  // namespace
}  // namespace kelvara
