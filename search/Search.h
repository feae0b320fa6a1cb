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

void PrepareSearchNode(Position& position, CheckInfo& checkInfo, MoveList& list,
                       MoveList& badCaptures, const HistoryTables& tables, Move hashMove, int ply);
void PrepareQuiescenceNode(Position& position, Depth mode, MoveList& list, UndoRecord& undo,
                           CheckInfo& checkInfo);

bool IsDraw(const Position& position);
Depth SearchExtension(const Position& position, const MoveList& list, Move move, int pieceCount,
                      bool pvNode, bool givesCheck, bool& danger);
bool IsPassedPawnPush(const Position& position, Move move);

// The score part of an "info" line: " score cp N" or " score mate N".
std::string ScoreText(Score score);

}  // namespace kelvara
