// tests/support/PositionCheck.cpp: field-by-field position comparison and consistency check.
#include "support/PositionCheck.h"

#include <gtest/gtest.h>

#include "board/attacks.h"

namespace kelvara {

void ExpectSamePosition(const Position& actual, const Position& expected) {
    EXPECT_EQ(actual.sideToMove, expected.sideToMove);
    for (PieceCode code = -6; code <= 6; ++code)
        EXPECT_EQ(actual.pieceBB[code], expected.pieceBB[code]) << "pieceBB " << code;
    EXPECT_EQ(actual.kingSquare[White], expected.kingSquare[White]);
    EXPECT_EQ(actual.kingSquare[Black], expected.kingSquare[Black]);
    for (Square square = 0; square < 64; ++square)
        EXPECT_EQ(actual.board[square], expected.board[square]) << "square " << square;
    EXPECT_EQ(actual.colorBB[White], expected.colorBB[White]);
    EXPECT_EQ(actual.colorBB[Black], expected.colorBB[Black]);
    EXPECT_EQ(actual.occupied, expected.occupied);
    EXPECT_EQ(actual.occupiedR90, expected.occupiedR90);
    EXPECT_EQ(actual.occupiedR45, expected.occupiedR45);
    EXPECT_EQ(actual.occupiedR315, expected.occupiedR315);
    EXPECT_EQ(actual.halfmoveClock, expected.halfmoveClock);
    EXPECT_EQ(actual.gamePly, expected.gamePly);
    if (actual.gamePly == expected.gamePly && actual.gamePly >= 0 &&
        actual.gamePly < KeyHistorySize) {
        for (int ply = 0; ply <= actual.gamePly; ++ply)
            EXPECT_EQ(actual.keyHistory[ply], expected.keyHistory[ply]) << "keyHistory " << ply;
    }
    EXPECT_EQ(actual.castleRights, expected.castleRights);
    EXPECT_EQ(actual.epSquare, expected.epSquare);
    EXPECT_EQ(actual.inCheck, expected.inCheck);
    EXPECT_EQ(actual.hashKey, expected.hashKey);
    EXPECT_EQ(actual.pawnKey, expected.pawnKey);
    EXPECT_EQ(actual.materialKey, expected.materialKey);
    EXPECT_EQ(actual.pieceCount[White], expected.pieceCount[White]);
    EXPECT_EQ(actual.pieceCount[Black], expected.pieceCount[Black]);
}

void ExpectConsistent(const Position& position) {
    EXPECT_EQ(position.hashKey, ComputeHashKey(position));
    EXPECT_EQ(position.pawnKey, ComputePawnKey(position));
    EXPECT_EQ(position.materialKey, ComputeMaterialKey(position));
    ASSERT_GE(position.gamePly, 0);
    ASSERT_LT(position.gamePly, KeyHistorySize);
    EXPECT_EQ(position.keyHistory[position.gamePly], position.hashKey);
    Bitboard colours[2] = {0, 0}, r90 = 0, r45 = 0, r315 = 0;
    int counts[2] = {0, 0};
    for (Square square = 0; square < 64; ++square) {
        const PieceCode code = position.board[square];
        if (code == 0) continue;
        const Colour colour = code > 0 ? White : Black;
        colours[colour] |= SquareMask[square];
        r90 |= SquareMaskR90[square];
        r45 |= SquareMaskR45[square];
        r315 |= SquareMaskR315[square];
        if (code == 6 || code == -6)
            EXPECT_EQ(position.kingSquare[colour], square);
        else
            EXPECT_TRUE(position.pieceBB[code] & SquareMask[square]) << "square " << square;
        if (code != 1 && code != -1 && code != 6 && code != -6) ++counts[colour];
    }
    EXPECT_EQ(position.colorBB[White], colours[White]);
    EXPECT_EQ(position.colorBB[Black], colours[Black]);
    EXPECT_EQ(position.occupied, colours[White] | colours[Black]);
    EXPECT_EQ(position.occupiedR90, r90);
    EXPECT_EQ(position.occupiedR45, r45);
    EXPECT_EQ(position.occupiedR315, r315);
    EXPECT_EQ(position.pieceCount[White], counts[White]);
    EXPECT_EQ(position.pieceCount[Black], counts[Black]);
}

}  // namespace kelvara
