// tests/support/PositionCheck.h: the position's own invariant check and field comparison as
// test expectations.
#pragma once

#include "board/Board.h"

namespace kelvara {

// Every field of the record; of the key history, entries 0..gamePly.
void ExpectSamePosition(const Position& actual, const Position& expected);

// Every invariant of the record holds (PositionFault finds nothing).
void ExpectConsistent(const Position& position);

}  // namespace kelvara
