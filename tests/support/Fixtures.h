// tests/support/Fixtures.h: the small fixtures that the tests of several units share: a position
// read from a FEN, and a set of squares written as a list.
#pragma once

#include <initializer_list>
#include <string_view>

#include "board/BitBoards.h"
#include "board/Board.h"

namespace kelvara {

// The position of the FEN, in one static record that every call reuses (a Position, about
// 33 KB, is too large for a test's stack). A FEN the reader refuses fails the test.
Position& PositionFrom(std::string_view fen);

// The set of the listed squares.
Bitboard Squares(std::initializer_list<Square> squares);

}  // namespace kelvara
