// movegen/MoveGen.h: attack queries on a position, the check information of a node, and the
// move generators.
#pragma once

#include "board/BitBoards.h"
#include "board/Board.h"
#include "board/attacks.h"
#include "ordering/Sort.h"

namespace kelvara {

struct CheckInfo {
    // For each piece kind of the side to move (codes k * sign), the squares from which such a
    // piece would attack the enemy king. Only the side to move's six entries are written.
    PieceArray<Bitboard> checkSquares;
    // blockers[c]: every piece of either colour standing alone between the king of colour c
    // and an enemy slider aligned with it.
    Bitboard blockers[2];
};

// Slider attacks from a square on the current occupancy; every ray includes its first
// occupied square whatever its colour. Each line is one shift, one mask and one load.
inline Bitboard RankAttackSet(const Position& position, Square square) {
    return RankAttacks[square][(position.occupied >> RankShift[square]) & RankIndexMask[square]];
}
inline Bitboard FileAttackSet(const Position& position, Square square) {
    return FileAttacks[square][(position.occupiedR90 >> FileShift[square]) & FileIndexMask[square]];
}
inline Bitboard Diag45AttackSet(const Position& position, Square square) {
    return Diag45Attacks[square]
                        [(position.occupiedR45 >> Diag45Shift[square]) & Diag45IndexMask[square]];
}
inline Bitboard Diag315AttackSet(const Position& position, Square square) {
    return Diag315Attacks[square][(position.occupiedR315 >> Diag315Shift[square]) &
                                  Diag315IndexMask[square]];
}
inline Bitboard RookAttacks(const Position& position, Square square) {
    return RankAttackSet(position, square) | FileAttackSet(position, square);
}
inline Bitboard BishopAttacks(const Position& position, Square square) {
    return Diag45AttackSet(position, square) | Diag315AttackSet(position, square);
}
inline Bitboard QueenAttacks(const Position& position, Square square) {
    return RookAttacks(position, square) | BishopAttacks(position, square);
}

bool IsSquareAttacked(const Position& position, Colour colour, Square square);
Bitboard Checkers(const Position& position, Colour colour);
Bitboard AttackersOf(const Position& position, Square square);
bool MoveAttacksSquare(const Position& position, Move move, Square square);
void ComputeCheckInfo(const Position& position, CheckInfo& checkInfo);

}  // namespace kelvara
