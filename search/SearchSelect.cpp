// search/SearchSelect.cpp: the selective search's work on the position outside the node loop:
// the null move and its undo, the promotion test of the static prunings, and the threat test
// of move-count pruning.
#include <cassert>

#include "board/attacks.h"
#include "movegen/MoveGen.h"
#include "ordering/Sort.h"
#include "search/Search.h"

namespace kelvara {

void MakeNullMove(Position& position) {
    assert(!position.inCheck);
    assert(position.gamePly + 1 < KeyHistorySize);
    // The clock restarts, so the draw test never compares a position from before the pass: a
    // pass is no move, and a "repetition" across it would be an artefact.
    position.halfmoveClock = 0;
    // The new entry keeps the key from before the pass. The draw test only ever compares it with
    // positions of the other side to move, so the passed position never counts as an earlier
    // occurrence either.
    ++position.gamePly;
    position.keyHistory[position.gamePly] = position.hashKey;
    position.sideToMove ^= 1;
    position.hashKey ^= SideKey;
    if (position.epSquare >= 0) {
        position.hashKey ^= Keys.pieceSquareKeys[0][position.epSquare];
        position.epSquare = NoSquare;
    }
}

void UndoNullMove(Position& position, const UndoRecord& undo) {
    --position.gamePly;
    position.sideToMove ^= 1;
    position.halfmoveClock = undo.savedHalfmoveClock;
    position.epSquare = undo.savedEpSquare;
    position.hashKey = undo.savedHashKey;
}

bool PawnAboutToPromote(const Position& position) {
    return ((position.pieceBB[Pawn] & RankMask[6]) | (position.pieceBB[-Pawn] & RankMask[1])) != 0;
}

bool IgnoresThreat(const Position& position, Move move, Move threatMove) {
    if (threatMove == NoMove) return true;
    const Square threatFrom = MoveFrom(threatMove), threatTo = MoveTo(threatMove);
    // The threatened piece steps away.
    if (threatTo == MoveFrom(move)) return false;
    // A capture by a piece worth at least its target only works on an undefended target, so a
    // move that guards the target answers it.
    if (IsCapture(threatMove) &&
        PieceValue[position.board[threatFrom]] >= PieceValue[position.board[threatTo]] &&
        MoveAttacksSquare(position, move, threatTo))
        return false;
    // Blocking the threat's line answers it, unless the blocker is simply lost there.
    if ((Between[threatFrom][threatTo] & SquareMask[MoveTo(move)]) != 0 &&
        !StaticExchangeLoses(position, move))
        return false;
    return true;
}

}  // namespace kelvara
