// ordering/Sort.h: the move list that every generator fills and every search loop consumes,
// with its scoring, sorting and staged picking.
#pragma once

#include "board/BitBoards.h"

namespace kelvara {

inline constexpr int MaxMoves = 256;

// Moves live in slots 1..count; slot 0 is never written.
struct MoveList {
    int count;
    int cursor;   // slot handed out last; 0 before the first
    int stage;    // staged picker: 0 good captures, 1 remaining moves, 2 deferred captures
    Move moves[MaxMoves + 1];
    int scores[MaxMoves + 1];
};

}  // namespace kelvara
