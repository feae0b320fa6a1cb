// ordering/History.cpp: the run-time history bonus table and the cutoff updates of the killer
// and history tables.
#include "ordering/History.h"

#include <algorithm>

#include "movegen/MoveGen.h"

namespace kelvara {

std::array<int, MaxHistoryDepth + 1> HistoryBonus;

namespace {

// Halving keeps the order among the counters while making room for new credit; division
// rounds toward zero so a counter never changes sign.
void HalveHistory(HistoryTables& tables) {
    for (auto& row : tables.history.slot)
        for (int& counter : row) counter /= 2;
}

// Depths above the table's end take its last entry rather than reading past it.
int BonusFor(Depth depth) {
    return HistoryBonus[std::clamp(depth, 0, MaxHistoryDepth)];
}

}  // namespace

void InitHistoryBonus() {
    for (int i = 0; i <= MaxHistoryDepth; ++i) HistoryBonus[i] = i * i;
}

void ClearHistory(HistoryTables& tables) {
    tables = HistoryTables{};
}

void UpdateHistory(const Position& position, HistoryTables& tables, Move move, int ply, Depth depth,
                   const MoveList& triedMoves) {
    // A capture or promotion that cuts off says nothing about the quiet moves.
    if (IsTactical(move)) return;
    assert(ply >= 0 && ply < KillerPlies);
    const int bonus = BonusFor(depth);

    // Credit the cutoff move.
    int& credit = tables.history[position.board[MoveFrom(move)]][MoveTo(move)];
    credit += bonus;
    if (credit >= HistoryLimit) HalveHistory(tables);

    // Killers: a move already first keeps the second killer in place.
    Move* killers = tables.killers[ply];
    if (killers[0] != move) {
        killers[1] = killers[0];
        killers[0] = move;
    }

    // Debit the quiet moves that failed to cut off before it.
    for (int i = 1; i <= triedMoves.count; ++i) {
        const Move tried = triedMoves.moves[i];
        if (IsTactical(tried)) continue;
        int& debit = tables.history[position.board[MoveFrom(tried)]][MoveTo(tried)];
        debit -= bonus;
        if (debit <= -HistoryLimit) HalveHistory(tables);
    }
}

}  // namespace kelvara
