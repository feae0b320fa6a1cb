// ordering/Sort.h: the scoring, sorting and staged picking of the move lists that the generators
// fill and the search loops consume, and the static exchange test.
#pragma once

#include <array>

#include "board/BitBoards.h"

namespace kelvara {

struct Position;
struct HistoryTables;
struct CheckInfo;
struct MoveList;

// Ordering marks of the main search: every class sorts above the next, and quiet moves with
// a positive history sit above those without.
inline constexpr int HashMoveScore = 800000;
inline constexpr int TacticalScore = 700000;
inline constexpr int FirstKillerScore = 500000;
inline constexpr int SecondKillerScore = 499999;
inline constexpr int GoodHistoryBonus = 10000;
// Quiescence moves that capture nothing come after every capture.
inline constexpr int QuietQuiescenceScore = -20000;

// 5 x (file distance + rank distance from the nearer edges): corners 0, centre squares 30.
constexpr std::array<int, 64> CentreBonusTable() {
    std::array<int, 64> table{};
    for (int square = 0; square < 64; ++square) {
        const int file = square & 7, rank = square >> 3;
        const int fileDistance = file < 7 - file ? file : 7 - file;
        const int rankDistance = rank < 7 - rank ? rank : 7 - rank;
        table[square] = 5 * (fileDistance + rankDistance);
    }
    return table;
}
inline constexpr std::array<int, 64> CentreBonus = CentreBonusTable();
static_assert(CentreBonus[A1] == 0 && CentreBonus[H8] == 0 && CentreBonus[D4] == 30);
static_assert(CentreBonus[E5] == 30 && CentreBonus[D1] == 15 && CentreBonus[B4] == 20);

int CaptureScore(const Position& position, Move move);
int HistoryScore(const Position& position, const HistoryTables& tables, Move move);
int MoveScore(const Position& position, const HistoryTables& tables, Move move, int ply,
              Move hashMove);
// The scores of a whole list, by which the lists that PrepareSearchList and PrepareQuiescenceList
// make are ordered: those score each move in the pass that orders it.
void ScoreMoves(const Position& position, MoveList& list, const HistoryTables& tables, int ply,
                Move hashMove);
void ScoreQuiescenceMoves(const Position& position, MoveList& list);
// Stable insertion sort by descending score: equal scores keep generation order.
void SortMoves(MoveList& list);
// The next move in slot order, or 0 once the list is used up.
Move NextMove(MoveList& list);

// Stages of the staged picker, in the order it runs them; the move list keeps its own.
enum class PickStage : int {
    GoodTactical,  // the hash move and the tactical moves that do not lose material
    Remaining,     // the quiet moves, in sorted order
    Deferred,      // the tactical moves that lose material
};

// The main search's list: generated and scored, the hash move and the tactical moves sorted in
// front of the quiet moves, which PickMove sorts once it reaches them.
void PrepareSearchList(Position& position, MoveList& list, MoveList& badCaptures, int ply,
                       Move hashMove, const HistoryTables& tables, const CheckInfo& checkInfo);
void PrepareQuiescenceList(Position& position, MoveList& list, const CheckInfo& checkInfo,
                           Depth qdepth);
// Hands out the hash move and the tactical moves that do not lose material, then the quiet
// moves in sorted order, then the losing tactical moves; 0 once all are out.
Move PickMove(MoveList& list, MoveList& badCaptures, const Position& position, Move hashMove);

// True when the move loses material once both sides keep capturing on its target square with
// their least valuable pieces, each free to stop. Quiet moves ask whether the moved piece can
// be won there.
bool StaticExchangeLoses(const Position& position, Move move);

}  // namespace kelvara
