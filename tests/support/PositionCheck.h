// tests/support/PositionCheck.h: field-by-field comparison of two positions, and a check that
// the incremental keys and counts of a position equal their from-scratch values.
#pragma once

#include "board/Board.h"

namespace kelvara {

// Every field of the record; of the key history, entries 0..gamePly.
void ExpectSamePosition(const Position& actual, const Position& expected);

// The keys, piece counts, occupancies and history entry agree with the board array.
void ExpectConsistent(const Position& position);

}  // namespace kelvara
