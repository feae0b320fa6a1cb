// eval/params.cpp: compile-time checks of the shared evaluation tables. The tables themselves
// live in the header, since the evaluation reads them from inline code.
#include "eval/params.h"

#include <initializer_list>

namespace kelvara {
namespace {

constexpr Bitboard Squares(std::initializer_list<Square> squares) {
    Bitboard set = 0;
    for (Square square : squares) set |= Bitboard{1} << square;
    return set;
}

constexpr Bitboard FileBits(int file) {
    return 0x0101010101010101ULL << file;
}

// Every piece-square table is the same on the a-side and the h-side; a transcription slip
// would break that, and with it the colour symmetry of the evaluation.
constexpr bool IsFileSymmetric(const EvalTable& table) {
    for (int square = 0; square < 64; ++square)
        if (table[square] != table[square ^ 7]) return false;
    return true;
}

static_assert(AdjacentFiles[D4] == (FileBits(2) | FileBits(4)));
static_assert(FrontSpan[White][E2] == (FileBits(4) & ~Squares({E1, E2})));
static_assert(FrontSpan[Black][A1] == 0);
static_assert(ConnectedMask[White][D4] == Squares({C3, E3, C4, E4}));
static_assert(ConnectedMask[White][A2] == Squares({B1, B2}));
static_assert(ConnectedMask[White][D8] == Squares({C7, E7}));
static_assert(ConnectedMask[Black][D1] == Squares({C2, E2}));
static_assert(PassedMask[White][H7] == Squares({G8, H8}));
static_assert(PassedMask[Black][D5] == Squares({C1, C2, C3, C4, D1, D2, D3, D4, E1, E2, E3, E4}));
static_assert(AdjacentBehind[White][D4] == Squares({C1, C2, C3, C4, E1, E2, E3, E4}));
static_assert(AdjacentBehind[Black][D4] == Squares({C4, C5, C6, C7, C8, E4, E5, E6, E7, E8}));

static_assert(KnightSquareMg[G1] == -25 && KnightSquareEg[G1] == -30);
static_assert(KnightSquareMg[A8] == -100 && KnightSquareMg[A1] == -30);
static_assert(KingSquareMg[G1] == 0 && KingSquareEg[G1] == -40);
static_assert(PawnSquareMg[D4] == 25 && PawnSquareMg[A2] == -10 && PawnSquareMg[E7] == 5);
static_assert(QueenSquareMg[A1] == -7 && QueenSquareMg[A2] == -5 && BishopSquareMg[A2] == -15);
static_assert(IsFileSymmetric(KnightSquareMg) && IsFileSymmetric(KnightSquareEg) &&
              IsFileSymmetric(BishopSquareMg) && IsFileSymmetric(BishopSquareEg) &&
              IsFileSymmetric(RookSquareMg) && IsFileSymmetric(QueenSquareMg) &&
              IsFileSymmetric(QueenSquareEg) && IsFileSymmetric(PawnSquareMg) &&
              IsFileSymmetric(KingSquareMg) && IsFileSymmetric(KingSquareEg));
static_assert((LightSquares & DarkSquares) == 0 && (LightSquares | DarkSquares) == ~Bitboard{0});
static_assert((LightSquares & Squares({H1, A8})) == Squares({H1, A8}));

}  // namespace
}  // namespace kelvara
