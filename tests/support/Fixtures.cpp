// tests/support/Fixtures.cpp: the shared fixtures of the tests.
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <string>

#include "board/attacks.h"
#include "board/fen.h"

namespace kelvara {

Position& PositionFrom(std::string_view fen) {
    // A later call overwrites what earlier returned references show.
    static Position position;
    std::string why;
    // EXPECT_TRUE records the failure without returning, so the caller still gets the record.
    EXPECT_TRUE(SetFromFen(fen, position, &why)) << fen << ": " << why;
    return position;
}

Bitboard Squares(std::initializer_list<Square> squares) {
    Bitboard set = 0;
    // OR makes repeated squares harmless; an empty list gives 0.
    for (Square square : squares) set |= SquareMask[square];
    return set;
}

}  // namespace kelvara
