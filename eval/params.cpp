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

// Every piece-square table is the same on the a-side and the h-side; a transcription slip
// would break that, and with it the colour symmetry of the evaluation.
constexpr bool IsFileSymmetric(const EvalTable& table) {
    for (int square = 0; square < 64; ++square)
        if (table[square] != table[square ^ 7]) return false;
    return true;
}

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
