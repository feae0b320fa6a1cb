// tests/support/PositionCheck.cpp: the position's invariant check and field comparison as
// test expectations.
#include "support/PositionCheck.h"

#include <gtest/gtest.h>

#include "board/Invariants.h"
#include "board/fen.h"

namespace kelvara {

void ExpectSamePosition(const Position& actual, const Position& expected) {
    const char* difference = PositionDifference(actual, expected);
    EXPECT_TRUE(difference == nullptr) << "differs in " << difference;
}

void ExpectConsistent(const Position& position) {
    const char* fault = PositionFault(position);
    EXPECT_TRUE(fault == nullptr) << "broken invariant: " << fault << "\n"
                                  << PositionToFen(position);
}

}  // namespace kelvara
