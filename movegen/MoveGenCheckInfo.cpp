// movegen/MoveGenCheckInfo.cpp: the check information (check squares and line blockers) that the
// check-aware generators and the legality and gives-check tests read.
#include "movegen/MoveGen.h"

namespace kelvara {

namespace {

// Adds to blockers every piece standing alone between the king and a sniper of the group; a
// sniper behind another sniper of its group is left to the nearer one.
void AddLineBlockers(const Position& position, Square king, Bitboard snipers, Bitboard& blockers) {
    for (Bitboard bits = snipers; bits != 0; bits &= ClearMask[LowestBit(bits)]) {
        const Bitboard between = Between[king][LowestBit(bits)];
        if (between & snipers) continue;
        const Bitboard b = between & position.occupied;
        if (PopCount(b) == 1) blockers |= b;
    }
}

}  // namespace

void ComputeCheckInfo(const Position& position, CheckInfo& checkInfo) {
    const Colour c = position.sideToMove;
    const int s = SignOf(c);
    const Square enemyKing = position.kingSquare[c ^ 1];
    checkInfo.checkSquares[Pawn * s] = PawnAttacks[c ^ 1][enemyKing];
    checkInfo.checkSquares[Knight * s] = KnightAttacks[enemyKing];
    checkInfo.checkSquares[Bishop * s] = BishopAttacks(position, enemyKing);
    checkInfo.checkSquares[Rook * s] = RookAttacks(position, enemyKing);
    checkInfo.checkSquares[Queen * s] =
        checkInfo.checkSquares[Bishop * s] | checkInfo.checkSquares[Rook * s];
    checkInfo.checkSquares[King * s] = 0;

    checkInfo.blockers[White] = LineBlockers(position, White);
    checkInfo.blockers[Black] = LineBlockers(position, Black);
}

Bitboard LineBlockers(const Position& position, Colour colour) {
    const Square king = position.kingSquare[colour];
    const int e = -SignOf(colour);
    const Bitboard queens = position.pieceBB[Queen * e];
    Bitboard blockers = 0;
    AddLineBlockers(position, king, (position.pieceBB[Rook * e] | queens) & RookLines[king],
                    blockers);
    AddLineBlockers(position, king, (position.pieceBB[Bishop * e] | queens) & BishopRays[king],
                    blockers);
    return blockers;
}

}  // namespace kelvara
