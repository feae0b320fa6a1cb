// search/Search.h: the search: iterative deepening with its reports, the root search over the
// legal root list, the principal-variation alpha-beta search, the quiescence search, and the
// small decisions they share (node preparation, draws, extensions, the threat test).
#pragma once

#include <cstdint>
#include <string>

#include "board/BitBoards.h"
#include "board/Board.h"
#include "movegen/MoveGen.h"
#include "ordering/History.h"
#include "ordering/Sort.h"

namespace kelvara {

// Being mated at ply p scores p - MateScore; the table's MateBound separates mate scores.
inline constexpr Score MateScore = 32000;
// Nodes at this ply or deeper return at once, which keeps every line and list within capacity.
inline constexpr int MaxPly = 63;
inline constexpr int MaxIterations = 64;
inline constexpr int PvCapacity = 128;

// A principal variation; only the first count slots are meaningful.
struct PvLine {
    std::int32_t count;
    Move moves[PvCapacity];
};

// What a "go" asks beyond its budget and the limits of the time manager; zero fields are
// absent. Set by the "go" handler and the bench before the search starts.
struct SearchLimits {
    int depth;            // last iteration to run
    int mate;             // answer once a mate in this many moves or fewer is found
    bool reportAll;       // print every finished iteration, not only the long ones
    bool offline;         // no "info" lines and no input: the bench depends on neither
    int searchMoveCount;  // root moves to search, 0 for all
    Move searchMoves[MaxMoves];
};
extern SearchLimits searchLimits;

// The legal moves of the position, each scored by the static evaluation of the position after
// it (from the opponent's side). The position is restored exactly.
void BuildRootMoves(Position& position, MoveList& list);

// Searches the position and leaves the answer in pv (empty when there is no legal move). The
// result is the score that the last "info" line reports for that line, or -MateScore when the
// search ended before it had one.
Score IterativeDeepening(Position& position, HistoryTables& tables, PvLine& pv);
void PromoteBestRootMove(MoveList& rootList, Move move);
Score RootSearch(Position& position, HistoryTables& tables, Score alpha, Score beta, Depth depth,
                 MoveList& rootList, PvLine& pv);
Score AlphaBeta(Position& position, HistoryTables& tables, Score alpha, Score beta, Depth depth,
                int ply, PvLine& pv, bool nullAllowed, Move excludedMove);
Score Quiesce(Position& position, Score alpha, Score beta, Depth qdepth, int ply, PvLine& pv);

bool IsDraw(const Position& position);
Depth SearchExtension(const Position& position, const MoveList& list, Move move, int pieceCount,
                      bool pvNode, bool givesCheck, bool& danger);
bool IsPassedPawnPush(const Position& position, Move move);

// The score part of an "info" line: " score cp N" or " score mate N".
std::string ScoreText(Score score);

// Selective search parameters. Depths are in half plies; the margins are in hundredths of a
// pawn. FutilityMargin serves razoring (by the node's depth) and futility pruning (by the
// child's reduced depth), so both stop at the same shallow horizon.
inline constexpr Score StaticNullMargin[8] = {90, 90, 135, 135, 180, 180, 225, 225};
inline constexpr Score FutilityMargin[8] = {200, 200, 220, 240, 260, 280, 300, 320};
inline constexpr int MoveCountLimit[14] = {3, 3, 3, 4, 4, 4, 6, 6, 10, 10, 10, 10, 20, 20};
inline constexpr int LateMoveStart[2] = {4, 10};        // by pvNode: non-PV, PV
inline constexpr Depth SingularMinDepth[2] = {16, 12};  // by pvNode
inline constexpr Depth IidMinDepth[2] = {16, 10};       // by pvNode
inline constexpr Depth ShallowDepthLimit = 8;  // razoring, static null and futility below it
inline constexpr Depth MoveCountDepthLimit = 14;
inline constexpr Depth LateMoveMinDepth = 6;
inline constexpr Score NullMoveMargin = 200;      // how far below beta a pass is still worth trying
inline constexpr Score NullMoveDeepMargin = 100;  // this far above beta, pass one ply shallower
inline constexpr Depth NullVerifyMinDepth = 12;
inline constexpr Depth NullVerifyReduction = 10;
inline constexpr Score IidWindowMargin = 100;
inline constexpr Score SingularMargin = 20;
inline constexpr Depth SingularDraftSlack = 6;  // a table draft this much shallower still counts
static_assert(sizeof(StaticNullMargin) / sizeof(Score) == ShallowDepthLimit);
static_assert(sizeof(FutilityMargin) / sizeof(Score) == ShallowDepthLimit);
static_assert(sizeof(MoveCountLimit) / sizeof(int) == MoveCountDepthLimit);

// Null-move reduction in plies. Deep nodes and nodes far above beta can afford to look less far
// after passing; the verification search guards the deep ones against zugzwang.
constexpr int NullMoveReduction(Depth depth, bool farAboveBeta) {
    const int reduction = depth >= 10 ? 3 + depth / 8 : 3;
    return farAboveBeta ? reduction + 1 : reduction;
}
static_assert(NullMoveReduction(8, false) == 3 && NullMoveReduction(8, true) == 4);
static_assert(NullMoveReduction(10, false) == 4 && NullMoveReduction(11, false) == 4);
static_assert(NullMoveReduction(10, true) == 5 && NullMoveReduction(16, false) == 5);

// The null move: the side to move passes. Call SaveState into undo first; UndoNullMove restores
// from the same record. Only for a side not in check.
void MakeNullMove(Position& position);
void UndoNullMove(Position& position, const UndoRecord& undo);

// A white pawn on its seventh rank or a black pawn on its second: a static score cannot be
// trusted when a promotion is one move away.
bool PawnAboutToPromote(const Position& position);

// Whether a quiet move does nothing against threatMove, the opponent's best answer to a pass
// (0 when there is none), so that move-count pruning may drop it.
bool IgnoresThreat(const Position& position, Move move, Move threatMove);

}  // namespace kelvara
