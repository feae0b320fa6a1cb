// search/Search.cpp: iterative deepening and its reports, the root search, the main alpha-beta
// search and the quiescence search, with the tests of the position that the selective steps
// make (a pawn about to promote, a move that ignores a threat). Everything a node needs lives in
// its own call frame and its search frame; the only state shared between nodes is the run's
// position, history tables and control record, and the transposition table.
#include "search/Search.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <string>

#include "board/attacks.h"
#include "board/move.h"
#include "eval/Evaluation.h"
#include "eval/params.h"
#include "hash/hash.h"

namespace kelvara {

namespace {

// Bounds of the ordering score that the root list keeps per move: the best move of an
// iteration is marked above every node count, so a count must saturate below the mark.
constexpr int BestRootMoveMark = 2100000000;
constexpr std::uint64_t RootNodeScoreCap = 1999999999;
// The root search reduces late quiet moves by one ply once the list is this far in.
constexpr int RootReductionStart = 12;
constexpr Depth RootReductionMinDepth = 6;
// Long searches name the root move being searched: deep iterations of a large budget, once
// the search has run this long. A forced line reaches the deep iterations within milliseconds,
// and a line for every root move of each of them then floods the GUI.
constexpr Depth CurrentMoveMinDepth = 20;
constexpr std::uint32_t CurrentMoveMinTime = 3000;
constexpr std::uint32_t CurrentMoveMinElapsed = 1000;
// The next iteration gets the raised budget when the score moved by more than this.
constexpr Score UnstableScoreMargin = 20;
// Iterations above this are always reported.
constexpr int AlwaysReportedIteration = 9;
constexpr double ReportFraction = 0.5;
constexpr double StopFraction = 0.6;

// The table draft of a node without an entry: below every draft a store leaves (0 and up).
constexpr Depth NoTableDraft = -64;

// Nodes between two readings of the clock.
constexpr std::uint64_t ClockCheckMask = 1023;

// Quiescence search.
constexpr PieceArray<Score> DeltaValue = {
    {32000, 975, 500, 325, 325, 100, 0, 100, 325, 325, 500, 975, 32000}};
constexpr Score DeltaMargin = 120;
constexpr Score EnPassantDeltaBonus = 100;
constexpr Score CheckGenerationMargin = 10;
constexpr Depth SingleEvasionExtension = 2;
// Pieces on the board, kings included, up to which a quiescence node reads the table before it
// evaluates. In such endgames the table answers so many quiescence nodes that an evaluation
// made first is mostly thrown away (endgames of up to 7 pieces search 5% more nodes a second
// for it); with more pieces, evaluating first hides the time the table's bucket takes to load,
// where the parent's prefetch has started that load (not in WebAssembly, where the table always
// comes first: the bench runs about 6% faster for it there, and 2% slower natively).
constexpr int TableFirstPieces = 12;

// Extensions in half plies, indexed by pvNode.
constexpr Depth CheckExtension[2] = {1, 2};
constexpr Depth SingleReplyExtension[2] = {2, 2};
constexpr Depth PawnSeventhExtension[2] = {1, 1};
constexpr Depth PassedPawnExtension[2] = {0, 1};
constexpr Depth PieceCaptureExtension[2] = {2, 2};
constexpr Depth GoodCaptureExtension[2] = {0, 1};
constexpr Depth MaxExtension = 2;

// Pieces of the side to move that are not pawns, king included: the position keeps the count
// of the others up to date.
int NonPawnPieces(const Position& position) {
    return position.pieceCount[position.sideToMove] + 1;
}

// Every node counts itself. The input is read only every so many nodes (the countdown comes
// forward to the node limit, so "go nodes" stops on its count), but the limits are tested far
// more often: at fast time controls the budget can be a few milliseconds, less than a poll
// interval takes, and a search must never run past it. An offline search (the bench) reads no
// input, so that a closed or busy input cannot change its node count.
inline void CountNode(SearchControl& control) {
    ++control.state.nodeCount;
    if ((control.state.nodeCount & ClockCheckMask) == 0) CheckSearchLimits(control);
    CountTowardsPoll(control);
}

// The line m followed by the child's line. A line never outgrows its record: the ply limit
// keeps the child's line far shorter, and the bound makes that independent of it.
void PrependMove(PvLine& pv, Move move, const PvLine& child) {
    const int count = std::min(child.count, PvCapacity - 1);
    pv.moves[0] = move;
    std::copy(child.moves, child.moves + count, pv.moves + 1);
    pv.count = count + 1;
}

// A move's score against the node's best so far and its alpha: a higher score is the new best,
// and one above alpha raises alpha too and makes the move's line the node's. True then, when
// the caller's next question is whether the score reaches beta.
inline bool RaiseBest(Score v, Move move, const PvLine& childPv, Score& best, Score& alpha,
                      PvLine& pv) {
    if (v <= best) return false;
    best = v;
    if (v <= alpha) return false;
    alpha = v;
    PrependMove(pv, move, childPv);
    return true;
}

// A table hit may carry no move (a stand-pat or evaluation entry): its line stays empty, so a
// line never holds the move 0.
void SetTableLine(PvLine& pv, Move move) {
    pv.count = move != 0 ? 1 : 0;
    pv.moves[0] = move;
}

bool BoundAllowsCutoff(Bound bound, Score score, Score alpha, Score beta) {
    return bound == BOUND_EXACT || (bound == BOUND_LOWER && score >= beta) ||
           (bound == BOUND_UPPER && score <= alpha);
}

// The root move to answer with before any iteration has finished: the best by the static
// scores, which are the opponent's evaluation after the move (the first of the list on a tie).
Move BestStaticRootMove(const MoveList& rootList) {
    int best = 1;
    for (int i = 2; i <= rootList.count; ++i)
        if (rootList.scores[i] < rootList.scores[best]) best = i;
    return rootList.moves[best];
}

// "go searchmoves": keeps the listed root moves in their generation order. A list that names
// no legal move is ignored, so the answer is still a legal move.
void RestrictRootMoves(SearchControl& control, MoveList& rootList) {
    if (control.limits.searchMoveCount == 0) return;
    int kept = 0;
    for (int i = 1; i <= rootList.count; ++i) {
        const Move move = rootList.moves[i];
        const Move* begin = control.limits.searchMoves;
        const Move* end = begin + control.limits.searchMoveCount;
        if (std::find(begin, end, move) == end) continue;
        ++kept;
        rootList.moves[kept] = move;
        rootList.scores[kept] = rootList.scores[i];
    }
    if (kept > 0)
        rootList.count = kept;
    else if (!control.limits.offline)
        control.hooks.writeLine("info string searchmoves names no legal move; searching all moves");
}

std::string ReportLine(const SearchControl& control, Position& position, int iteration,
                       std::uint32_t elapsed, Score score, const PvLine& pv) {
    const std::uint64_t nodes = control.state.nodeCount;
    const std::uint64_t nps = elapsed == 0 ? 0 : nodes / elapsed * 1000;
    std::string line = "info depth " + std::to_string(iteration) + " time " +
                       std::to_string(elapsed) + " nodes " + std::to_string(nodes) + " nps " +
                       std::to_string(nps) + ScoreText(score) + " pv ";
    const int moves = MovesBeforeGameEnd(position, pv);
    for (int i = 0; i < moves; ++i) line += MoveToText(pv.moves[i]) + " ";
    return line;
}

// A move after the first, made in the node of the frame, searched with a null window on alpha
// to show that it is no better than the moves before it: one ply shallower first when it is
// reduced, and again at its full depth only when the shallow search failed to show it. A
// result above alpha asks the caller for a search with its full window.
Score ScoutSearch(SearchRun& run, SearchFrame* frame, Score alpha, Depth newDepth, bool reduced) {
    if (reduced) {
        const Score v = -AlphaBeta(run, ChildFrame(frame), -alpha - 1, -alpha, newDepth - OnePly);
        if (v <= alpha) return v;
    }
    return -AlphaBeta(run, ChildFrame(frame), -alpha - 1, -alpha, newDepth);
}

}  // namespace

void ResetSearchCounters(SearchControl& control) {
    control.state.nodeCount = 0;
    control.state.stopSearch = control.state.stopRequested = false;
    control.state.pollCountdown = CountdownToNextPoll(control);
}

void CheckSearchLimits(SearchControl& control) {
    const SearchBudget& budget = control.budget;
    const std::uint64_t nodeLimit = control.limits.nodeLimit;
    if (control.hooks.tick() - budget.startTick >= budget.allottedTime ||
        (nodeLimit != 0 && control.state.nodeCount >= nodeLimit))
        control.state.stopSearch = true;
}

void ApplyPonderhit(SearchBudget& budget) {
    if (!budget.pondering) return;
    // The opponent played the expected move: the clock budget applies from now on, counted
    // from the start of the search, so the time spent pondering is used up.
    budget.allottedTime = budget.savedAllottedTime;
    budget.maximumTime = budget.savedMaximumTime;
    budget.startAllottedTime = budget.allottedTime;
    budget.pondering = false;
}

// The first poll comes no later than the node limit, so "go nodes" stops on the count.
int CountdownToNextPoll(const SearchControl& control) {
    if (control.limits.nodeLimit == 0 || control.state.nodeCount >= control.limits.nodeLimit)
        return PollInterval;
    return static_cast<int>(
        std::min<std::uint64_t>(PollInterval, control.limits.nodeLimit - control.state.nodeCount));
}

std::string ScoreText(Score score) {
    // Mates are counted in moves. Being mated at ply p scores p - 32000; the root side's own
    // moves are the odd plies, so a side mated in one move reads "mate -1".
    if (score < -MateBound) return " score mate -" + std::to_string((score + MateScore) / 2);
    if (score > MateBound) return " score mate " + std::to_string((MateScore - score) / 2);
    return " score cp " + std::to_string(score);
}

void BuildRootMoves(Position& position, MoveList& list) {
    GenerateLegalMoves(position, list);
    const Colour side = position.sideToMove;
    for (int i = 1; i <= list.count; ++i) {
        UndoRecord undo;
        PlayMove(position, list.moves[i], undo);
        list.scores[i] = Evaluate(position);
        UnmakeMove(side, position, undo);
    }
}

void PromoteBestRootMove(MoveList& rootList, Move move) {
    for (int i = 1; i <= rootList.count; ++i)
        if (rootList.moves[i] == move) {
            rootList.scores[i] = BestRootMoveMark;
            return;
        }
}

Score IterativeDeepening(Position& position, HistoryTables& tables, SearchControl& control,
                         PvLine& pv) {
    const SearchLimits& limits = control.limits;
    SearchBudget& budget = control.budget;
    // Preparation
    ResetSearchCounters(control);
    ClearHistory(tables);
    HashNewSearch();
    MoveList rootList;
    BuildRootMoves(position, rootList);
    RestrictRootMoves(control, rootList);
    Score score = -MateScore, previousScore = -MateScore;
    budget.startAllottedTime = budget.allottedTime;
    SearchRun run{position, tables, control, {}};
    // A game that is over has nothing to search; its one report is the score of its end, so
    // that the answer "bestmove 0000" still comes with a score.
    if (rootList.count == 0) {
        pv.count = 0;
        if (!limits.offline)
            control.hooks.writeLine(position.inCheck ? "info depth 0 score mate 0"
                                                     : "info depth 0 score cp 0");
        return position.inCheck ? -MateScore : 0;
    }
    // Whatever stops the search from here on, the answer is a legal move of this position.
    pv.count = 1;
    pv.moves[0] = BestStaticRootMove(rootList);
    const int lastIteration =
        limits.depth > 0 ? std::min(limits.depth, MaxIterations) : MaxIterations;
    std::string report;
    bool reportPrinted = true;
    Move reportedMove = 0;
    Score reportedScore = -MateScore;

    int iteration = 1;
    for (; iteration <= lastIteration && rootList.count > 0; ++iteration) {
        // Budget of this iteration: more time while the score is unstable
        budget.allottedTime = std::abs(previousScore - score) > UnstableScoreMargin
                                  ? budget.maximumTime
                                  : budget.startAllottedTime;
        previousScore = score;
        score = RootSearch(run, -MateScore, MateScore, OnePly * (iteration - 1), rootList, pv);
        if (control.state.stopSearch) break;
        PromoteBestRootMove(rootList, pv.moves[0]);

        // Report
        const std::uint32_t elapsed = control.hooks.tick() - budget.startTick;
        report = ReportLine(control, position, iteration, elapsed, score, pv);
        reportedMove = pv.moves[0];
        reportedScore = score;
        reportPrinted = limits.reportAll || iteration > AlwaysReportedIteration ||
                        double(elapsed) > ReportFraction * double(budget.allottedTime);
        if (reportPrinted && !limits.offline) control.hooks.writeLine(report);

        // Whether to start another iteration
        if (limits.mate > 0 && score > MateBound && (MateScore - score) / 2 <= limits.mate) break;
        if (!limits.fixedTime && double(elapsed) > StopFraction * double(budget.allottedTime) &&
            budget.allottedTime == budget.startAllottedTime)
            break;
        // The poll would end the next iteration at once; it is not worth starting.
        if (elapsed >= budget.allottedTime) break;
    }
    // Every answer carries a score. When an interrupted iteration had already found a better
    // first move, the answer is that move, and the report is its line: the score the root
    // search returned is then that move's exact score.
    if (control.state.stopSearch && pv.count > 0 && pv.moves[0] != reportedMove &&
        score > -MateScore) {
        report = ReportLine(control, position, iteration, control.hooks.tick() - budget.startTick,
                            score, pv);
        reportedScore = score;
        reportPrinted = false;
    }
    if (!reportPrinted && !limits.offline) control.hooks.writeLine(report);
    return reportedScore;
}

Score RootSearch(SearchRun& run, Score alpha, Score beta, Depth depth, MoveList& rootList,
                 PvLine& pv) {
    Position& position = run.position;
    SearchControl& control = run.control;
    SearchFrame* const root = run.frames;
    root->ply = 1;
    const PvLine& childPv = root[1].line;
    PvLine bestLine = pv;
    pv.count = 0;
    if (rootList.count > 1) SortMoves(rootList);
    CheckInfo checkInfo;
    ComputeCheckInfo(position, checkInfo);
    const int pieceCount = NonPawnPieces(position);
    const Colour side = position.sideToMove;
    UndoRecord undo;
    SaveState(position, undo);
    Score best = -MateScore, v = -MateScore;

    for (int i = 1; i <= rootList.count; ++i) {
        const Move move = rootList.moves[i];
        if (depth > CurrentMoveMinDepth && control.budget.allottedTime > CurrentMoveMinTime &&
            !control.limits.offline &&
            control.hooks.tick() - control.budget.startTick >= CurrentMoveMinElapsed)
            control.hooks.writeLine("info currmove " + MoveToText(move) + " currmovenumber " +
                                    std::to_string(i));
        const bool givesCheck = GivesCheck(position, checkInfo, move);
        bool danger = false;
        constexpr bool rootIsPvNode = true;
        const Depth ext =
            SearchExtension(position, rootList, move, pieceCount, rootIsPvNode, givesCheck, danger);
        MakeClassifiedMove(position, move, Legality::Legal, givesCheck, undo);
        const std::uint64_t nodesBefore = control.state.nodeCount;
        const Depth newDepth = depth + ext - OnePly;

        if (i == 1) {
            v = -AlphaBeta(run, ChildFrame(root), -beta, -alpha, newDepth);
        } else {
            const bool reduced =
                depth >= RootReductionMinDepth && !danger && i > RootReductionStart;
            v = ScoutSearch(run, root, alpha, newDepth, reduced);
            if (v > alpha && !control.state.stopSearch) {
                // A new best move needs time to be confirmed.
                control.budget.allottedTime = control.budget.maximumTime;
                v = -AlphaBeta(run, ChildFrame(root), -beta, -alpha, newDepth);
            }
        }
        rootList.scores[i] = int(std::min(control.state.nodeCount - nodesBefore, RootNodeScoreCap));
        UnmakeMove(side, position, undo);
        if (control.state.stopSearch) break;

        if (RaiseBest(v, move, childPv, best, alpha, pv)) {
            bestLine = pv;
            if (v >= beta) return v;
        }
    }
    pv = bestLine;
    return best;
}

Score AlphaBeta(SearchRun& run, SearchFrame* frame, Score alpha, Score beta, Depth depth) {
    assert(frame + 1 < run.frames + FrameCount);
    // Quiescence at the horizon
    if (depth < OnePly) return Quiesce(run, frame, alpha, beta, 0);

    Position& position = run.position;
    HistoryTables& tables = run.tables;
    SearchControl& control = run.control;
    const int ply = frame->ply;
    const bool nullAllowed = frame->nullAllowed;
    const Move excludedMove = frame->excludedMove;
    PvLine& pv = frame->line;
    // Every search that the node starts, of a child or of its own position, leaves its line in
    // the next frame.
    const PvLine& childPv = frame[1].line;
    pv.count = 0;
    pv.moves[0] = 0;
    CountNode(control);

    // Draws, the ply limit and a stop
    if (IsDraw(position) || ply >= MaxPly || control.state.stopSearch) return 0;

    const bool pvNode = beta - alpha > 1;
    const Score origAlpha = alpha;
    const Colour side = position.sideToMove;
    const int pieceCount = NonPawnPieces(position);
    Move hashMove = 0;
    Score staticEval = -MateScore;
    int moveCount = 0, triedCount = 0;
    Score best = -MateScore;
    // The node's result, searched to its depth, with its evaluation.
    auto store = [&](Score score, Bound bound, Move move) {
        HashStore(position, excludedMove,
                  {ScoreToHash(score, ply), depth, bound, move, staticEval});
    };

    // Mate-distance pruning: no line from here scores worse than being mated at this ply or
    // better than mating at it, so a window outside those two scores is decided already.
    if (ply - MateScore >= beta) return beta;
    if (MateScore - ply <= alpha) return alpha;

    // Transposition table
    const HashHit hit = HashProbe(position, excludedMove);
    Score ttScore = -MateScore;
    Bound ttBound = BOUND_NONE;
    Depth ttDepth = NoTableDraft;
    if (hit.found) {
        hashMove = hit.move;
        ttScore = ScoreFromHash(hit.score, ply);
        ttBound = hit.bound;
        ttDepth = hit.depth;
        // A bound of at least this depth decides the node, except on the principal variation,
        // whose line is searched again so that the report shows it whole.
        if (!pvNode && hit.depth >= depth && BoundAllowsCutoff(hit.bound, ttScore, alpha, beta)) {
            SetTableLine(pv, hashMove);
            staticEval = hit.eval;
            if (staticEval == -MateScore && !position.inCheck) staticEval = Evaluate(position);
            // Stored again, so that the entry that served this search carries its generation
            // (and an evaluation, where it had none) and outlives the entries of earlier ones.
            HashStore(position, excludedMove,
                      {ScoreToHash(ttScore, ply), hit.depth, hit.bound, hashMove, staticEval});
            return ttScore;
        }
    }

    UndoRecord undo;
    SaveState(position, undo);

    // Static evaluation, cached in the table for later visits and the quiescence search
    if (!position.inCheck) {
        if (!hit.found) {
            staticEval = Evaluate(position);
            HashStore(position, excludedMove, {NoScore, NoDraft, BOUND_NONE, NoMove, staticEval});
        } else {
            staticEval = hit.eval;
        }
    }

    // A table bound at least as deep as this node narrows the guess the prunings judge by.
    Score refinedEval = staticEval;
    if (hit.found && !position.inCheck && depth >= ttDepth) {
        if ((ttBound == BOUND_LOWER || ttBound == BOUND_EXACT) && ttScore > refinedEval)
            refinedEval = ttScore;
        if ((ttBound == BOUND_UPPER || ttBound == BOUND_EXACT) && ttScore < refinedEval)
            refinedEval = ttScore;
    }

    Move threatMove = 0;
    bool mateThreat = false;

    // Razoring: far below alpha, a node whose captures cannot lift it is left at once. Close
    // to the horizon the quiet moves rarely make up the margin, so the captures alone, searched
    // by the quiescence search, decide; not with a pawn about to promote, which gains more in
    // one move, nor near a mate, which no margin measures.
    if (!pvNode && depth < ShallowDepthLimit && !position.inCheck && beta < MateBound &&
        hashMove == 0 && nullAllowed && excludedMove == 0 &&
        refinedEval + FutilityMargin[depth] <= alpha && !PawnAboutToPromote(position)) {
        const Score v = alpha - FutilityMargin[depth];
        const Score w = Quiesce(run, NestedFrame(frame, NoMove), v, v + 1, 0);
        if (w <= v) return w;
    }

    // The steps that pass need a side with a piece to move: with king and pawns alone, zugzwang
    // is the rule rather than the exception.
    if (!pvNode && nullAllowed && !position.inCheck && beta < MateBound && pieceCount > 1 &&
        excludedMove == 0) {
        // Static null-move pruning: this far above beta close to the horizon, no reply is
        // expected to win the margin back, so the score less the margin stands as the bound
        if (depth < ShallowDepthLimit && beta + StaticNullMargin[depth] <= refinedEval &&
            !PawnAboutToPromote(position))
            return refinedEval - StaticNullMargin[depth];

        // Null-move pruning with verification: a side that still holds beta after passing,
        // searched shallower, holds it with its best move too, unless passing was its best
        // move (zugzwang). Tried only where the static score is near beta or above it, where the
        // pass has a chance to hold.
        if (depth > OnePly && refinedEval + NullMoveMargin >= beta &&
            (depth >= ShallowDepthLimit || refinedEval >= beta)) {
            const int reduction =
                NullMoveReduction(depth, refinedEval - NullMoveDeepMargin >= beta);
            MakeNullMove(position);
            Score v = -AlphaBeta(run, PassFrame(frame), -beta, -alpha, depth - OnePly * reduction);
            UndoNullMove(position, undo);
            // A search cut short by the stop proves nothing and must not be stored as a bound.
            if (control.state.stopSearch) return 0;
            if (v >= beta) {
                // A mate found after passing says nothing about a mate with the real moves.
                if (v > MateBound) v = beta;
                if (depth < NullVerifyMinDepth ||
                    AlphaBeta(run, NestedFrame(frame, NoMove), alpha, beta,
                              depth - NullVerifyReduction) >= beta) {
                    if (control.state.stopSearch) return 0;
                    store(v, BOUND_LOWER, NoMove);
                    return v;
                }
            } else {
                // What the opponent would do with a free move: move-count pruning spares the
                // moves that answer it, and a mate threat stops the pruning altogether.
                mateThreat = v < -MateBound;
                if (childPv.count > 0) threatMove = childPv.moves[0];
            }
        }
    }

    // Internal iterative deepening: without a table move, a shallower search supplies one
    if (hashMove == 0 && depth >= IidMinDepth[pvNode] && excludedMove == 0 && !position.inCheck &&
        (pvNode || staticEval >= beta - IidWindowMargin)) {
        const Depth iidDepth = pvNode ? depth - 2 * OnePly : depth / 2;
        const Score v = AlphaBeta(run, NestedFrame(frame, NoMove), alpha, beta, iidDepth);
        if (v > alpha) {
            // Taken as a table entry would be, so that the singular test can judge the move.
            hashMove = childPv.moves[0];
            ttDepth = iidDepth;
            ttScore = pvNode ? v : beta;
            ttBound = BOUND_LOWER;
        }
    }

    CheckInfo checkInfo;
    MoveList list, badCaptures, triedMoves;
    ComputeCheckInfo(position, checkInfo);
    PrepareSearchList(position, list, badCaptures, ply, hashMove, tables, checkInfo);

    Move move;
    while ((move = PickMove(list, badCaptures, position, hashMove)) != 0) {
        if (move == excludedMove) continue;
        const Legality status = LegalityStatus(position, checkInfo, move);
        if (status == Legality::Illegal) continue;
        HashPrefetch(KeyAfterMove(position, move));
        const bool givesCheck = GivesCheck(position, checkInfo, move);
        bool danger = false;
        Depth ext = SearchExtension(position, list, move, pieceCount, pvNode, givesCheck, danger);
        // Singular extension test: the hash move is extended when every other move falls
        // clearly short of its score
        if (depth >= SingularMinDepth[pvNode] && excludedMove == 0 && move == hashMove &&
            ext < MaxExtension && (ttBound == BOUND_LOWER || ttBound == BOUND_EXACT) &&
            ttDepth >= depth - SingularDraftSlack && std::abs(ttScore) < MateBound) {
            const Score r = ttScore - SingularMargin;
            const Score v = AlphaBeta(run, NestedFrame(frame, move), r - 1, r, depth / 2);
            if (v < r) {
                ext = MaxExtension;
                danger = true;
            }
        }
        const Depth newDepth = depth + ext - OnePly;
        ++moveCount;
        const bool killer = move == tables.killers[ply][0] || move == tables.killers[ply][1];

        // Only quiet, unremarkable moves of a node under no mate threat may be dropped. Every
        // extended move is dangerous, so newDepth is depth - OnePly here.
        if (!pvNode && !position.inCheck && move != hashMove && !mateThreat && !danger && !killer) {
            bool pruned = false;
            // Move-count pruning: late in a well-ordered list a quiet move that does nothing
            // against the threat is not expected to beat the moves before it. Only once a move
            // has escaped being mated, so that no node fails low to a mate because the move
            // that saved it was dropped.
            if (depth < MoveCountDepthLimit && moveCount > MoveCountLimit[depth] &&
                best > -MateBound && IgnoresThreat(position, move, threatMove)) {
                pruned = true;
            } else {
                // Futility pruning, judged at the depth that a late move is reduced to: a quiet
                // move is taken to gain no more than the margin over the static score. A move
                // dropped so counts with that bound, so the node's fail-low score still bounds
                // every move it did not search.
                Depth futilityDepth = newDepth;
                if (moveCount > LateMoveStart[pvNode]) futilityDepth -= OnePly;
                futilityDepth = std::max(futilityDepth, 0);
                if (futilityDepth < ShallowDepthLimit) {
                    const Score futility = FutilityMargin[futilityDepth] + staticEval;
                    if (futility <= alpha) {
                        pruned = true;
                        if (futility >= best) best = futility;
                    }
                }
            }
            if (pruned) {
                // A dropped king move counts as a move of the node only if it was legal.
                if (status == Legality::LegalIfKingSafe) {
                    if (MakeClassifiedMove(position, move, status, givesCheck, undo))
                        UnmakeMove(side, position, undo);
                    else
                        --moveCount;
                }
                continue;
            }
        }
        ++triedCount;
        triedMoves.moves[triedCount] = move;

        if (!MakeClassifiedMove(position, move, status, givesCheck, undo)) {
            --moveCount;
            --triedCount;
            continue;
        }
        Score v;
        if (moveCount == 1) {
            v = -AlphaBeta(run, ChildFrame(frame), -beta, -alpha, newDepth);
        } else {
            // Late-move reduction: a late quiet move is first searched one ply shallower
            const bool reduced = depth >= LateMoveMinDepth && !givesCheck && !danger &&
                                 !mateThreat && moveCount > LateMoveStart[pvNode] && !killer;
            v = ScoutSearch(run, frame, alpha, newDepth, reduced);
            // Off the principal variation the window is the null window, and a score above
            // alpha is already a cut.
            if (pvNode && v > alpha && v < beta)
                v = -AlphaBeta(run, ChildFrame(frame), -beta, -alpha, newDepth);
        }
        UnmakeMove(side, position, undo);
        if (control.state.stopSearch) break;

        if (RaiseBest(v, move, childPv, best, alpha, pv) && v >= beta) {
            triedMoves.count = triedCount - 1;
            UpdateHistory(position, tables, move, ply, depth, triedMoves);
            store(v, BOUND_LOWER, move);
            return v;
        }
    }

    // Mate, stalemate, or the result of the moves searched
    if (moveCount == 0 && !control.state.stopSearch) {
        if (excludedMove != 0) return alpha;
        return position.inCheck ? ply - MateScore : 0;
    }
    if (!control.state.stopSearch) {
        if (alpha == origAlpha)
            store(best, BOUND_UPPER, NoMove);
        else
            store(best, BOUND_EXACT, pv.moves[0]);
    }
    return best;
}

Score Quiesce(SearchRun& run, SearchFrame* frame, Score alpha, Score beta, Depth qdepth) {
    assert(frame + 1 < run.frames + FrameCount);
    Position& position = run.position;
    SearchControl& control = run.control;
    const int ply = frame->ply;
    PvLine& pv = frame->line;
    const PvLine& childPv = frame[1].line;
    CountNode(control);
    pv.count = 0;
    pv.moves[0] = 0;
    if (IsDraw(position) || ply >= MaxPly || control.state.stopSearch) return 0;

    const bool pvNode = beta - alpha > 1;
    const Score origAlpha = alpha;
    const Colour side = position.sideToMove;
    const bool inCheck = position.inCheck;

    // The work that does not depend on the table's answer: the evaluation to stand pat on or,
    // in check, the evasions. With many pieces it comes first, so that it runs while the bucket
    // that the parent prefetched is still on its way. With few, the table cuts off or holds the
    // evaluation of so many nodes that the work would mostly be spent in vain, and it waits for
    // the table's answer.
    MoveList list;
    CheckInfo checkInfo;
    Score freshEval = -MateScore;
    const auto prepare = [&] {
        if (inCheck) {
            ComputeCheckInfo(position, checkInfo);
            PrepareQuiescenceList(position, list, checkInfo, qdepth);
        } else {
            freshEval = Evaluate(position);
        }
    };
    const bool tableFirst = !HashPrefetchLoads || PopCount(position.occupied) <= TableFirstPieces;
    if (!tableFirst) prepare();

    // Transposition table: every stored draft is at least 0, so any bound that fits cuts off
    const HashHit hit = HashProbe(position, NoMove);
    if (hit.found) {
        const Score ttScore = ScoreFromHash(hit.score, ply);
        if (!pvNode && hit.depth >= qdepth && BoundAllowsCutoff(hit.bound, ttScore, alpha, beta)) {
            SetTableLine(pv, hit.move);
            return ttScore;
        }
    }

    // Stand pat. An entry without an evaluation (none is ever stored for a position that is
    // not in check) would stand pat on -32000, so the fresh evaluation stands instead.
    const bool tableEval = hit.found && !inCheck && hit.eval != -MateScore;
    if (tableFirst && !tableEval) prepare();
    Score staticEval = tableEval ? hit.eval : freshEval;
    Score best = staticEval;
    if (staticEval >= beta) {
        if (!hit.found)
            HashStore(position, NoMove,
                      {ScoreToHash(staticEval, ply), NoDraft, BOUND_LOWER, NoMove, staticEval});
        return staticEval;
    }
    if (staticEval > alpha) alpha = staticEval;

    if (!inCheck) {
        // Close to beta, the second quiescence ply tries quiet checks as well.
        const bool checks = qdepth == -OnePly && staticEval >= beta - CheckGenerationMargin;
        ComputeCheckInfo(position, checkInfo);
        PrepareQuiescenceList(position, list, checkInfo, checks ? 0 : qdepth);
    }
    UndoRecord undo;
    SaveState(position, undo);
    Depth ext = 0;
    if (inCheck && list.count == 0) return ply - MateScore;
    if (inCheck && list.count == 1) ext = SingleEvasionExtension;
    const int pieceCount = NonPawnPieces(position);

    Move move;
    while (alpha < beta && (move = NextMove(list)) != 0) {
        const Legality status = LegalityStatus(position, checkInfo, move);
        if (status == Legality::Illegal) continue;
        HashPrefetch(KeyAfterMove(position, move));
        const bool givesCheck = GivesCheck(position, checkInfo, move);
        const bool promotion = MovePromotion(move) != 0;

        // Delta pruning: a capture that cannot bring the static score up to alpha even with
        // the whole victim and a margin is dropped, with that bound. Not where the static
        // score says little: with few pieces, in check, for a checking capture, a promotion or
        // a passed pawn's push.
        if (pieceCount > 2 && !pvNode && !inCheck && !givesCheck && !promotion &&
            !IsPassedPawnPush(position, move)) {
            const PieceCode victim = position.board[MoveTo(move)];
            Score futility = DeltaValue[victim] + staticEval + DeltaMargin;
            if (victim == 0 && IsCapture(move)) futility += EnPassantDeltaBonus;
            if (futility <= alpha) {
                best = std::max(best, futility);
                continue;
            }
        }
        // Exchange pruning: a capture that loses material in the exchange on its square does
        // not beat standing pat
        if (!pvNode && !inCheck && !promotion && StaticExchangeLoses(position, move)) continue;

        if (!MakeClassifiedMove(position, move, status, givesCheck, undo)) continue;
        const Score v = -Quiesce(run, ChildFrame(frame), -beta, -alpha, qdepth + ext - OnePly);
        UnmakeMove(side, position, undo);
        RaiseBest(v, move, childPv, best, alpha, pv);
    }

    const Bound bound = best <= origAlpha ? BOUND_UPPER : best >= beta ? BOUND_LOWER : BOUND_EXACT;
    if (!control.state.stopSearch)
        HashStore(position, NoMove,
                  {ScoreToHash(best, ply), NoDraft, bound, pv.moves[0], staticEval});
    return best;
}

bool IsDraw(const Position& position) {
    const int clock = position.halfmoveClock;
    if (clock > FiftyMoveLimit || (clock == FiftyMoveLimit && !position.inCheck)) return true;
    // Only positions of this game with the same side to move since the last irreversible move;
    // the history holds nothing before the set-up position, whatever the clock says.
    for (int i = 4; i <= clock && i <= position.gamePly; i += 2)
        if (position.keyHistory[position.gamePly - i] == position.hashKey) return true;
    return false;
}

Depth SearchExtension(const Position& position, const MoveList& list, Move move, int pieceCount,
                      bool pvNode, bool givesCheck, bool& danger) {
    const Square to = MoveTo(move);
    const PieceCode mover = position.board[MoveFrom(move)];
    const PieceCode victim = position.board[to];
    const bool tactical = IsTactical(move);
    Depth ext = 0;
    danger = tactical || position.inCheck || givesCheck;
    if (givesCheck && !StaticExchangeLoses(position, move)) ext += CheckExtension[pvNode];
    if (position.inCheck && list.count == 1) ext += SingleReplyExtension[pvNode];
    if (mover == Pawn || mover == -Pawn) {
        const Colour colour = mover == Pawn ? White : Black;
        const int seventhRank = mover == Pawn ? 6 : 1;
        if (RankOf(to) == seventhRank) {
            ext += PawnSeventhExtension[pvNode];
            danger = true;
        }
        if ((PassedMask[colour][to] & position.pieceBB[-mover]) == 0) {
            ext += PassedPawnExtension[pvNode];
            danger = true;
        }
    }
    if (tactical) {
        const int victimKind = victim < 0 ? -victim : victim;
        const bool promotion = MovePromotion(move) != 0;
        if (!promotion && victimKind >= Knight && victimKind <= Queen && pieceCount == 1)
            ext += PieceCaptureExtension[pvNode];
        if (pvNode && (victim != 0 || promotion) && victimKind != Pawn &&
            !StaticExchangeLoses(position, move))
            ext += GoodCaptureExtension[pvNode];
    }
    return std::min(ext, MaxExtension);
}

bool IsDeadPosition(const Position& position) {
    const Bitboard heavyOrPawns = position.pieceBB[Pawn] | position.pieceBB[-Pawn] |
                                  position.pieceBB[Rook] | position.pieceBB[-Rook] |
                                  position.pieceBB[Queen] | position.pieceBB[-Queen];
    if (heavyOrPawns != 0) return false;
    const Bitboard knights = position.pieceBB[Knight] | position.pieceBB[-Knight];
    const Bitboard bishops = position.pieceBB[Bishop] | position.pieceBB[-Bishop];
    // A lone knight, or bishops that all run on one colour of square: no king can be mated.
    if (bishops == 0) return PopCount(knights) <= 1;
    return knights == 0 && ((bishops & LightSquares) == 0 || (bishops & DarkSquares) == 0);
}

bool IsDrawnByRule(const Position& position) {
    return position.halfmoveClock >= FiftyMoveLimit || IsDeadPosition(position);
}

// The line is played on the position and taken back: the move after which the game is over
// by a rule ends it.
int MovesBeforeGameEnd(Position& position, const PvLine& line) {
    UndoRecord undo[PvCapacity];
    int played = 0;
    bool over = false;
    while (played < line.count && !over) {
        PlayMove(position, line.moves[played], undo[played]);
        ++played;
        over = IsDrawnByRule(position);
    }
    for (int i = played - 1; i >= 0; --i) UnmakeMove(position.sideToMove ^ 1, position, undo[i]);
    return played;
}

bool IsPassedPawnPush(const Position& position, Move move) {
    const Colour side = position.sideToMove;
    const PieceCode pawn = Pawn * SignOf(side);
    return position.board[MoveFrom(move)] == pawn &&
           (PassedMask[side][MoveTo(move)] & position.pieceBB[-pawn]) == 0;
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
