// search/SearchSelect.cpp: the selective search's work on the position outside the node loop:
// the promotion test of the static prunings and the threat test of move-count pruning.
#include "board/attacks.h"
#include "movegen/MoveGen.h"
#include "ordering/Sort.h"
#include "search/Search.h"

namespace kelvara {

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
