// eval/params.h: the constant tables every evaluation term shares: 1-based rank and file
// numbers, king distance, square colours and the piece-square tables.
// All of them are computed or written at compile time; nothing writes to them.
#pragma once

#include <array>
#include <cstdint>

#include "board/BitBoards.h"

namespace kelvara {

using EvalTable = std::array<int, 64>;

// The evaluation states every rank and file condition in 1-based numbers (rank 1 is 1).
constexpr EvalTable NumberTable(bool ranks) {
    EvalTable table{};
    // RankOf and FileOf count from 0, so adding 1 makes the entries run from 1 to 8: e4 gives rank
    // 4 and file 5.
    for (int square = 0; square < 64; ++square)
        table[square] = (ranks ? RankOf(square) : FileOf(square)) + 1;
    return table;
}
// Must stay above RelativeRank and Distance, whose static_asserts read it at compile time.
inline constexpr EvalTable RankNumber = NumberTable(true);
inline constexpr EvalTable FileNumber = NumberTable(false);
static_assert(RankNumber[A1] == 1 && RankNumber[H8] == 8 && FileNumber[H1] == 8);

// Relative rank 1..8: the rank as seen from the colour's own side. Worked out from the square
// rather than read from RankNumber: the terms ask it for nearly every man, and a shift is
// cheaper than a load.
constexpr int RelativeRank(Colour colour, Square square) {
    return (colour == White ? RankOf(square) : 7 - RankOf(square)) + 1;
}
static_assert(RelativeRank(White, E2) == 2 && RelativeRank(Black, E2) == 7);

// The king distance, likewise worked out from the squares.
constexpr int Distance(Square a, Square b) {
    const int ranks = RankOf(a) > RankOf(b) ? RankOf(a) - RankOf(b) : RankOf(b) - RankOf(a);
    const int files = FileOf(a) > FileOf(b) ? FileOf(a) - FileOf(b) : FileOf(b) - FileOf(a);
    return ranks > files ? ranks : files;
}
static_assert(Distance(A1, H8) == 7 && Distance(E4, E4) == 0 && Distance(A1, B3) == 2);

// Each byte is one rank, rank 1 lowest and the a-file in bit 0. 0xAA sets bits 1, 3, 5 and 7, so
// b1, d1, f1 and h1; the bytes alternate with 0x55 because the colours shift by one file per rank.
inline constexpr Bitboard LightSquares = 0x55AA55AA55AA55AAULL;  // h1 and a8 are light
inline constexpr Bitboard DarkSquares = 0xAA55AA55AA55AA55ULL;   // a1 and h8 are dark

// Piece-square tables, written as a board is printed (rank 8 first, files a to h) and stored
// by square. A white piece on s adds T[s]; a black one subtracts T[63 - s].
constexpr EvalTable FromPrinted(const EvalTable& printed) {
    EvalTable table{};
    // The printed rows start at rank 8 while squares count up from a1, so the row is flipped and
    // the file kept: a1 (square 0) reads printed[56], the first number of the last row.
    for (int square = 0; square < 64; ++square)
        table[square] = printed[8 * (7 - RankOf(square)) + FileOf(square)];
    // The index 63 - s turns the board half round, swapping files as well as ranks: a black pawn
    // on e7 (52) reads square 11, which is d2 and not e2. Both colours score alike only while
    // every row reads the same from either end, so change entries in mirrored pairs or the
    // symmetry checks in params.cpp stop the build.
    return table;
}

// clang-format off
inline constexpr EvalTable KnightSquareMg = FromPrinted({
    -100, -25, -15, -10, -10, -15, -25, -100,
     -20, -10,   0,   5,   5,   0, -10,  -20,
      -5,   5,  10,  15,  15,  10,   5,   -5,
      -5,   5,  10,  15,  15,  10,   5,   -5,
     -10,   0,   5,  10,  10,   5,   0,  -10,
     -15,  -5,   0,   5,   5,   0,  -5,  -15,
     -20, -15, -10,  -5,  -5, -10, -15,  -20,
     -30, -25, -20, -15, -15, -20, -25,  -30});

// The rows also mirror from top to bottom, so a knight's end-game value is the same for both
// colours on a given square; in the middle game a8 costs 100 but a1 only 30.
inline constexpr EvalTable KnightSquareEg = FromPrinted({
    -40, -30, -20, -15, -15, -20, -30, -40,
    -30, -20, -10,  -5,  -5, -10, -20, -30,
    -20, -10,   0,   5,   5,   0, -10, -20,
    -15,  -5,   5,  10,  10,   5,  -5, -15,
    -15,  -5,   5,  10,  10,   5,  -5, -15,
    -20, -10,   0,   5,   5,   0, -10, -20,
    -30, -20, -10,  -5,  -5, -10, -20, -30,
    -40, -30, -20, -15, -15, -20, -30, -40});

inline constexpr EvalTable BishopSquareMg = FromPrinted({
     -8,  -8,  -6,  -5,  -5,  -6,  -8,  -8,
    -10,   0,  -2,   0,   0,  -2,   0, -10,
     -4,  -2,   4,   2,   2,   4,  -2,  -4,
     -2,   2,   2,   8,   8,   2,   2,  -2,
     -2,   2,   2,   8,   8,   2,   2,  -2,
     -8,   0,   4,   2,   2,   4,   0,  -8,
    -15,   2,  -2,   0,   0,  -2,   2, -15,
    -15, -15, -12, -10, -10, -12, -15, -15});

inline constexpr EvalTable BishopSquareEg = FromPrinted({
    -18, -12,  -9,  -6,  -6,  -9, -12, -18,
    -12,  -6,  -3,   0,   0,  -3,  -6, -12,
     -9,  -3,   0,   3,   3,   0,  -3,  -9,
     -6,   0,   3,   6,   6,   3,   0,  -6,
     -6,   0,   3,   6,   6,   3,   0,  -6,
     -9,  -3,   0,   3,   3,   0,  -3,  -9,
    -12,  -6,  -3,   0,   0,  -3,  -6, -12,
    -18, -12,  -9,  -6,  -6,  -9, -12, -18});

// Every row is equal, so only the file counts: a rook going from a1 to d1 gains 9.
inline constexpr EvalTable RookSquareMg = FromPrinted({
    -6, -3, 0, 3, 3, 0, -3, -6,
    -6, -3, 0, 3, 3, 0, -3, -6,
    -6, -3, 0, 3, 3, 0, -3, -6,
    -6, -3, 0, 3, 3, 0, -3, -6,
    -6, -3, 0, 3, 3, 0, -3, -6,
    -6, -3, 0, 3, 3, 0, -3, -6,
    -6, -3, 0, 3, 3, 0, -3, -6,
    -6, -3, 0, 3, 3, 0, -3, -6});

inline constexpr EvalTable QueenSquareMg = FromPrinted({
     0,  0,  0,  0,  0,  0,  0,  0,
     0,  0,  0,  0,  0,  0,  0,  0,
     0,  0,  0,  0,  0,  0,  0,  0,
     0,  0,  0,  0,  0,  0,  0,  0,
     0,  0,  0,  0,  0,  0,  0,  0,
     0,  0,  0,  0,  0,  0,  0,  0,
    -5,  0,  0,  0,  0,  0,  0, -5,
    -7, -5, -5, -5, -5, -5, -5, -7});

inline constexpr EvalTable QueenSquareEg = FromPrinted({
    -24, -16, -12,  -8,  -8, -12, -16, -24,
    -16,  -8,  -4,   0,   0,  -4,  -8, -16,
    -12,  -4,   0,   4,   4,   0,  -4, -12,
     -8,   0,   4,   8,   8,   4,   0,  -8,
     -8,   0,   4,   8,   8,   4,   0,  -8,
    -12,  -4,   0,   4,   4,   0,  -4, -12,
    -16,  -8,  -4,   0,   0,  -4,  -8, -16,
    -24, -16, -12,  -8,  -8, -12, -16, -24});

// Ranks 1 and 8 are filler, as no pawn can stand there. The peak is on the fourth rank, not
// further on: d4 is worth 25, d5 15 and d7 5.
inline constexpr EvalTable PawnSquareMg = FromPrinted({
      0,  0, 0,  0,  0, 0,  0,   0,
    -10, -5, 0,  5,  5, 0, -5, -10,
    -10, -5, 2,  5,  5, 2, -5, -10,
    -10, -5, 4, 15, 15, 4, -5, -10,
    -10, -5, 8, 25, 25, 8, -5, -10,
    -10, -5, 4, 15, 15, 4, -5, -10,
    -10, -5, 0,  5,  5, 0, -5, -10,
      0,  0, 0,  0,  0, 0,  0,   0});

// Castling from e1 to g1 raises this term from -35 to 0.
inline constexpr EvalTable KingSquareMg = FromPrinted({
    -80, -80, -80, -80, -80, -80, -80, -80,
    -80, -80, -80, -80, -80, -80, -80, -80,
    -80, -80, -80, -80, -80, -80, -80, -80,
    -80, -80, -80, -80, -80, -80, -80, -80,
    -70, -70, -70, -70, -70, -70, -70, -70,
    -30, -30, -40, -60, -60, -40, -30, -30,
     -5, -10, -30, -40, -40, -30, -10,  -5,
     -5,   0, -20, -35, -35, -20,   0,  -5});

// Here the centre pays instead: e4 is worth 20 and g1 -40.
inline constexpr EvalTable KingSquareEg = FromPrinted({
    -60, -40, -30, -20, -20, -30, -40, -60,
    -40, -20, -10,   0,   0, -10, -20, -40,
    -30, -10,   0,  10,  10,   0, -10, -30,
    -20,   0,  10,  20,  20,  10,   0, -20,
    -20,   0,  10,  20,  20,  10,   0, -20,
    -30, -10,   0,  10,  10,   0, -10, -30,
    -40, -20, -10,   0,   0, -10, -20, -40,
    -60, -40, -30, -20, -20, -30, -40, -60});
// clang-format on

}  // namespace kelvara
