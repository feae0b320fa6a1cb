// tests/board/InvariantsTest.cpp: the invariant check names each kind of corruption.
#include <gtest/gtest.h>

#include "board/Board.h"
#include "board/Invariants.h"
#include "board/fen.h"

namespace kelvara {
namespace {

// The invariant check must see each kind of corruption on its own; a check that passes
// everything would make every test and fuzz target that relies on it blind.
struct Corruption {
    const char* what;
    void (*apply)(Position&);
    const char* fault;
};
const Corruption Corruptions[] = {
    {"stray pawn bit", [](Position& p) { p.pieceBB[Pawn] |= SquareMask[E4]; }, "piece board"},
    {"king slot set", [](Position& p) { p.pieceBB[-King] = SquareMask[E8]; }, "king piece board"},
    {"colour board", [](Position& p) { p.colorBB[Black] ^= SquareMask[D8]; }, "colour board"},
    {"rotated board", [](Position& p) { p.occupiedR45 ^= 1; }, "rotated occupancy"},
    {"king square", [](Position& p) { p.kingSquare[White] = D1; }, "king square"},
    {"piece count", [](Position& p) { ++p.pieceCount[Black]; }, "piece count"},
    {"hash key", [](Position& p) { p.hashKey ^= SideKey; }, "hash key"},
    {"pawn key", [](Position& p) { p.pawnKey ^= 1; }, "pawn key"},
    {"material key", [](Position& p) { p.materialKey ^= 1; }, "material key"},
    {"history entry", [](Position& p) { p.keyHistory[p.gamePly] ^= 1; }, "key history entry"},
    {"check flag", [](Position& p) { p.inCheck = true; }, "in-check flag"},
    {"castling right", [](Position& p) { p.castleRights |= CASTLE_WHITE_KINGSIDE; },
     "castling rights without king and rook at home"},
    {"en-passant square", [](Position& p) { p.epSquare = D6; },
     "en-passant square without a double step"},
};

TEST(Invariants, PositionFaultNamesEachBrokenInvariant) {
    // White has no king-side rook; black's d-pawn has not moved.
    static Position sound, position;
    ASSERT_TRUE(SetFromFen("r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K3 w Qkq - 0 1", sound));
    ASSERT_EQ(PositionFault(sound), nullptr);
    for (const Corruption& corruption : Corruptions) {
        SCOPED_TRACE(corruption.what);
        position = sound;
        corruption.apply(position);
        const char* fault = PositionFault(position);
        ASSERT_NE(fault, nullptr);
        EXPECT_STREQ(fault, corruption.fault);
    }
    // The side that just moved must not have left its king attacked: with black to move and
    // the white king in the rook's line the position cannot arise.
    ASSERT_TRUE(SetFromFen("4k3/8/8/8/8/8/4r3/R3K3 w Q - 0 1", position));
    position.sideToMove = Black;
    position.hashKey = position.keyHistory[0] = ComputeHashKey(position);
    EXPECT_STREQ(PositionFault(position), "the side not to move is in check");
}

}  // namespace
}  // namespace kelvara
