// search/Search.h: the search: iterative deepening with its reports, the root search over the
// legal root list, the principal-variation alpha-beta search, the quiescence search, and the
// small decisions they share (node preparation, draws, extensions, the threat test).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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

// Nodes between two polls: about 3 ms at a million nodes a second. A "ponderhit" or "stop"
// waits that long at most, which must stay below the few milliseconds a low clock has left;
// the poll itself costs about a microsecond.
inline constexpr int PollInterval = 4096;

// What a search is asked; zero fields are absent. Whoever starts the search sets them, and
// nothing changes them while it runs.
struct SearchLimits {
    int depth;                // last iteration to run
    int mate;                 // answer once a mate in this many moves or fewer is found
    std::uint64_t nodeLimit;  // "go nodes": stop once nodeCount reaches it
    bool infinite;            // "go infinite": the answer waits for "stop"
    bool fixedTime;           // "go movetime": the budget is exact, no early stop
    bool reportAll;           // print every finished iteration, not only the long ones
    bool offline;             // no "info" lines and no input: the bench depends on neither
    int searchMoveCount;      // root moves to search, 0 for all
    Move searchMoves[MaxMoves];
};

// The time budget, in milliseconds of the tick. Whoever starts the search fills it, the start
// tick with the control record; once the search runs, only the search writes it: it raises and
// lowers allottedTime between its two bounds, and ApplyPonderhit, which the poll calls for a
// "ponderhit", puts the saved clock budget in place.
struct SearchBudget {
    std::uint32_t startTick;          // tick at which the search was asked for
    std::uint32_t allottedTime;       // current budget; reaching it stops the search
    std::uint32_t maximumTime;        // the budget when the search needs more time
    std::uint32_t startAllottedTime;  // the normal budget, to tell whether it was raised
    std::uint32_t savedAllottedTime;  // the clock budget, kept aside while pondering
    std::uint32_t savedMaximumTime;
    bool pondering;  // set by "go ponder", cleared by "ponderhit"
};

// What changes at every node: the counters, and the stop flags that the search and its poll
// set. ResetSearchCounters starts them afresh.
struct SearchState {
    std::uint64_t nodeCount;  // nodes of this search
    int pollCountdown;        // nodes left until the next poll
    bool stopSearch;          // every search level unwinds at its next check
    bool stopRequested;       // "stop", "quit" or a command for an idle engine arrived
};

struct SearchControl;
// The search reaches the program around it only through these. The poll reads the input and
// the clock; it writes the control record's budget and state, and what it read for later (a "quit",
// a command that ended the search) straight into its context, which belongs to whoever started the
// search.
struct SearchHooks {
    void (*poll)(SearchControl& control, void* context);  // called when pollCountdown drops below 1
    void* context;
    std::uint32_t (*tick)();  // milliseconds from a fixed origin, wrapping at 2^32
    void (*writeLine)(std::string_view text);
};

// The control record of one search: its limits, budget, state and hooks. Whoever starts a search
// (the "go" handler, the bench, a test) owns one for its length and hands it to the search by
// reference; the front end's NewSearchControl gives a fresh one.
struct SearchControl {
    SearchLimits limits;
    SearchBudget budget;
    SearchState state;
    SearchHooks hooks;
};

// The counters of a new search: no nodes, no stop, the first poll due.
void ResetSearchCounters(SearchControl& control);
// Nodes until the next poll: the interval, or fewer so that "go nodes" stops on its count.
int CountdownToNextPoll(const SearchControl& control);

// The one test of whether the search is over its budget: the time since the start tick or the
// node limit. Once it is, stopSearch is set. The search makes the test as it counts its nodes,
// the poll after it has read its input, so that a "ponderhit" read there counts at once.
void CheckSearchLimits(SearchControl& control);
// "ponderhit": the kept clock budget takes over, counted from the start of the search; outside
// pondering nothing changes.
void ApplyPonderhit(SearchBudget& budget);

// One step of the countdown to the next poll, and the poll once it runs out; an offline search
// reads no input and only tests its limits there. The search takes a step per node, the perft
// walk per subtree.
inline void CountTowardsPoll(SearchControl& control) {
    if (--control.state.pollCountdown >= 1) return;
    if (control.limits.offline) {
        CheckSearchLimits(control);
        control.state.pollCountdown = CountdownToNextPoll(control);
    } else {
        control.hooks.poll(control, control.hooks.context);
    }
}

// One node of the search's stack. Every call of AlphaBeta and Quiesce takes the frame after its
// caller's, also the searches that a node starts on its own position at its own ply (internal
// deepening, the null-move verification, the singular test, razoring), so that none of them
// overwrites what the node was asked.
struct SearchFrame {
    int ply;            // half moves from the root, which is at ply 1
    bool nullAllowed;   // a null move may be tried: not right after one, nor in a nested search
    Move excludedMove;  // the move the singular test leaves out, 0 for none
    PvLine line;        // the node's principal variation
};
// Frames for the longest chain of nested nodes. Each call down the chain either adds a ply, up
// to MaxPly, or is a nested search at the same ply whose depth is at least four half plies
// less, and no depth exceeds two half plies per iteration: together fewer than
// MaxPly + MaxIterations frames, which AlphaBeta and Quiesce assert.
inline constexpr int FrameCount = MaxPly + MaxIterations;

// What one search works on. The frames live with the search, not on the call stack, so that a
// node can hand its children their frame.
struct SearchRun {
    Position& position;
    HistoryTables& tables;
    SearchControl& control;
    SearchFrame frames[FrameCount];
};

// The frame of a child node after a move: one ply deeper, every step allowed.
inline SearchFrame* ChildFrame(SearchFrame* frame) {
    SearchFrame* child = frame + 1;
    child->ply = frame->ply + 1;
    child->nullAllowed = true;
    child->excludedMove = NoMove;
    return child;
}
// The frame of the node after a null move: one ply deeper, and no second pass in a row.
inline SearchFrame* PassFrame(SearchFrame* frame) {
    SearchFrame* child = ChildFrame(frame);
    child->nullAllowed = false;
    return child;
}
// The frame of a search of the node's own position: the same ply, no pass, and the move that
// the search leaves out (NoMove for none).
inline SearchFrame* NestedFrame(SearchFrame* frame, Move excluded) {
    SearchFrame* nested = frame + 1;
    nested->ply = frame->ply;
    nested->nullAllowed = false;
    nested->excludedMove = excluded;
    return nested;
}

// The legal moves of the position, each scored by the static evaluation of the position after
// it (from the opponent's side). The position is restored exactly.
void BuildRootMoves(Position& position, MoveList& list);

// Searches the position and leaves the answer in pv (empty when there is no legal move). The
// result is the score that the last "info" line reports for that line, or -MateScore when the
// search ended before it had one. A position without a legal move is reported at depth 0 with
// its score (-MateScore for a mated side, 0 for stalemate), and nothing is searched.
Score IterativeDeepening(Position& position, HistoryTables& tables, SearchControl& control,
                         PvLine& pv);
void PromoteBestRootMove(MoveList& rootList, Move move);
// The root node, in the run's first frame at ply 1; its line is pv.
Score RootSearch(SearchRun& run, Score alpha, Score beta, Depth depth, MoveList& rootList,
                 PvLine& pv);
// The node of the frame; its line is left in frame->line.
Score AlphaBeta(SearchRun& run, SearchFrame* frame, Score alpha, Score beta, Depth depth);
Score Quiesce(SearchRun& run, SearchFrame* frame, Score alpha, Score beta, Depth qdepth);

bool IsDraw(const Position& position);
Depth SearchExtension(const Position& position, const MoveList& list, Move move, int pieceCount,
                      bool pvNode, bool givesCheck, bool& danger);
bool IsPassedPawnPush(const Position& position, Move move);

// Whether neither side can ever mate: no pawn, rook or queen, and either at most one knight
// and no bishop, or no knight and bishops on squares of one colour only.
bool IsDeadPosition(const Position& position);
// Whether the game is over at the position by a rule of the reports: the fifty-move rule (the
// halfmove clock at 100 or more) or a dead position.
bool IsDrawnByRule(const Position& position);
// The number of moves of the line, from the position, that the game can still see: the line
// ends with the move after which the game is drawn, by the fifty-move rule (the halfmove clock
// reaching 100; pawn moves and captures reset it) or by a dead position, as it ends at a mate.
// The search goes on past those draws, the reports do not. The position is given back as it
// came.
int MovesBeforeGameEnd(Position& position, const PvLine& line);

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

// A white pawn on its seventh rank or a black pawn on its second: a static score cannot be
// trusted when a promotion is one move away.
bool PawnAboutToPromote(const Position& position);

// Whether a quiet move does nothing against threatMove, the opponent's best answer to a pass
// (0 when there is none), so that move-count pruning may drop it.
bool IgnoresThreat(const Position& position, Move move, Move threatMove);

}  // namespace kelvara
