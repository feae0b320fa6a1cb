// board/BitBoards.h: the engine's vocabulary types (squares, colours, pieces, moves, scores)
// and the bit primitives on 64-bit sets that every other unit computes with.
#pragma once

#include <array>
#include <bit>
#include <cassert>
#include <cstdint>

namespace kelvara {

using Bitboard = std::uint64_t;
using Move = int;       // 16 bits used: from 0-5, to 6-11, promotion 12-14, capture 15
using Score = int;      // hundredths of a pawn, side to move's view
using Square = int;     // 0..63, a1 = 0, h8 = 63; NoSquare = -1
using PieceCode = int;  // 1 pawn .. 6 king, positive white, negative black, 0 empty
using Colour = int;     // 0 white, 1 black
using Depth = int;      // half plies
static_assert(sizeof(int) == 4, "the engine's scalar fields are 32-bit");

// One ply of search depth. Depths count half plies so that an extension can add half a ply.
inline constexpr Depth OnePly = 2;

inline constexpr Colour White = 0, Black = 1;
inline constexpr Square NoSquare = -1;
inline constexpr PieceCode Pawn = 1, Knight = 2, Bishop = 3, Rook = 4, Queen = 5, King = 6;

// clang-format off
enum : Square {
    A1, B1, C1, D1, E1, F1, G1, H1,
    A2, B2, C2, D2, E2, F2, G2, H2,
    A3, B3, C3, D3, E3, F3, G3, H3,
    A4, B4, C4, D4, E4, F4, G4, H4,
    A5, B5, C5, D5, E5, F5, G5, H5,
    A6, B6, C6, D6, E6, F6, G6, H6,
    A7, B7, C7, D7, E7, F7, G7, H7,
    A8, B8, C8, D8, E8, F8, G8, H8,
};
// clang-format on

constexpr int FileOf(Square square) {
    return square & 7;
}
constexpr int RankOf(Square square) {
    return square >> 3;
}
constexpr int SignOf(Colour colour) {
    return colour == White ? 1 : -1;
}
constexpr Colour ColourOf(PieceCode code) {
    return code < 0 ? Black : White;
}
constexpr bool IsKing(PieceCode code) {
    return code == King || code == -King;
}

// An array indexed by PieceCode -6..6. Tables that only need -5..5 use it too and leave the
// king slots unused.
template <typename T>
struct PieceArray {
    T slot[13];
    constexpr T& operator[](PieceCode code) {
        assert(code >= -6 && code <= 6);
        return slot[code + 6];
    }
    constexpr const T& operator[](PieceCode code) const {
        assert(code >= -6 && code <= 6);
        return slot[code + 6];
    }
};

// Move word fields and masks. A promotion keeps the new piece's kind (Knight..Queen) in the
// promotion field.
inline constexpr Move MOVE_CAPTURE = 0x8000;
inline constexpr Move MOVE_PROMOTION = 0x7000;
inline constexpr int MovePromotionShift = 12;
constexpr Move PromotionFlag(PieceCode kind) {
    return kind << MovePromotionShift;
}
inline constexpr Move MOVE_PROMOTE_KNIGHT = PromotionFlag(Knight);
inline constexpr Move MOVE_PROMOTE_BISHOP = PromotionFlag(Bishop);
inline constexpr Move MOVE_PROMOTE_ROOK = PromotionFlag(Rook);
inline constexpr Move MOVE_PROMOTE_QUEEN = PromotionFlag(Queen);
static_assert(MOVE_PROMOTE_KNIGHT == 0x2000 && MOVE_PROMOTE_QUEEN == 0x5000);
static_assert((MOVE_PROMOTE_QUEEN & ~MOVE_PROMOTION) == 0);
inline constexpr Move MOVE_TACTICAL = MOVE_CAPTURE | MOVE_PROMOTION;  // capture or promotion
inline constexpr Move MOVE_FROM_TO = 0xFFF;
inline constexpr Move NoMove = 0;

constexpr Square MoveFrom(Move move) {
    return move & 63;
}
constexpr Square MoveTo(Move move) {
    return (move >> 6) & 63;
}
constexpr PieceCode MovePromotion(Move move) {
    return (move & MOVE_PROMOTION) >> MovePromotionShift;
}
constexpr bool IsCapture(Move move) {
    return (move & MOVE_CAPTURE) != 0;
}
constexpr bool IsTactical(Move move) {
    return (move & MOVE_TACTICAL) != 0;
}
constexpr Move MakeMoveWord(Square from, Square to) {
    return from + 64 * to;
}
static_assert(MakeMoveWord(E7, D8) + MOVE_PROMOTE_QUEEN + MOVE_CAPTURE == 57076);
static_assert(MovePromotion(MakeMoveWord(E7, D8) | MOVE_PROMOTE_QUEEN | MOVE_CAPTURE) == Queen);

// Coarse piece values for capture ordering and the exchange evaluation.
inline constexpr PieceArray<int> PieceValue = {{100, 10, 5, 3, 3, 1, 0, 1, 3, 3, 5, 10, 100}};

// Population count; the compiler uses the processor's instruction where the build allows it.
inline int PopCount(Bitboard bits) {
    return std::popcount(bits);
}

// Bit scans; the set must not be empty.
inline Square LowestBit(const Bitboard& bits) {
    assert(bits != 0);
    return std::countr_zero(bits);
}
inline Square HighestBit(const Bitboard& bits) {
    assert(bits != 0);
    return 63 - std::countl_zero(bits);
}
inline Square LowestBitOf(Bitboard bits) {
    return LowestBit(bits);
}

// Shifts by 64 or more are undefined in C++; the engine's shifts yield 0 there.
constexpr Bitboard ShiftRight(Bitboard bits, int count) {
    return count >= 64 ? 0 : bits >> count;
}
constexpr Bitboard ShiftLeft(Bitboard bits, int count) {
    return count >= 64 ? 0 : bits << count;
}

}  // namespace kelvara
