// ordering/History.h: the killer moves and history counters that order quiet moves, and the
// bonus table that weighs a cutoff by the depth it saved.
#pragma once

#include <array>

#include "board/BitBoards.h"
#include "board/Board.h"

namespace kelvara {

struct MoveList;

// Rows for plies 0..64: the main search stops at ply 63, so every row it touches exists.
inline constexpr int KillerPlies = 65;
// A counter that reaches this magnitude halves the whole table, so counters stay comparable
// with the fixed ordering marks of the quiet moves.
inline constexpr int HistoryLimit = 16384;
// The bonus table covers remaining depths 0..128 half plies.
inline constexpr int MaxHistoryDepth = 128;

struct HistoryTables {
    Move killers[KillerPlies][2];  // slot 0 the most recent killer, 0 = none
    PieceArray<int[64]> history;   // moving piece's code, target square
};

// HistoryBonus[d] = d * d; filled by InitHistoryBonus at start-up.
extern std::array<int, MaxHistoryDepth + 1> HistoryBonus;
void InitHistoryBonus();

void ClearHistory(HistoryTables& tables);
// Credits a quiet cutoff move, makes it the first killer of its ply and debits the quiet moves
// that were searched before it. The position is the node's, with the cutoff move already
// unmade, so each move's piece stands on its from-square.
void UpdateHistory(const Position& position, HistoryTables& tables, Move move, int ply, Depth depth,
                   const MoveList& triedMoves);

}  // namespace kelvara
