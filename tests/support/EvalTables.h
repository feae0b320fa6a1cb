// tests/support/EvalTables.h: the evaluation's run-time tables for tests, a position read from a
// FEN into one static record (a Position is too large for a test's stack), and the state that
// the piece walk leaves.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "board/Board.h"
#include "board/fen.h"
#include "eval/Evaluation.h"
#include "eval/Material.h"
#include "eval/Pawn.h"

namespace kelvara {

// Allocates the material and pawn tables once and empties them, as a fresh engine has them.
inline void FreshEvalTables() {
    AllocateMaterialTable();
    AllocatePawnTable();
}

// Sets `position` from the FEN; fails the test on a FEN the board rejects.
inline bool SetTestPosition(const std::string& fen, Position& position) {
    std::string why;
    const bool ok = SetFromFen(fen, position, &why);
    EXPECT_TRUE(ok) << fen << ": " << why;
    return ok;
}

// The state of the position's evaluation after the walk over its pieces, which counts the
// threats and the attacks on each king's zone.
inline EvalState WalkPieces(const Position& position) {
    EvalState state;
    PrepareEvalState(position, EvaluateMaterial(position).materialFlags, state);
    EvaluatePieces(position, state);
    return state;
}

}  // namespace kelvara
