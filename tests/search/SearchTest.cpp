// tests/search/SearchTest.cpp: the search on known positions: mates found with their distance,
// draws scored 0, the legal root list, extensions, lines that replay legally, determinism, and
// the selective steps of the main search with the threat test.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "board/Board.h"
#include "board/fen.h"
#include "board/move.h"
#include "eval/Evaluation.h"
#include "eval/Material.h"
#include "eval/Pawn.h"
#include "hash/hash.h"
#include "movegen/MoveGen.h"
#include "ordering/History.h"
#include "platform/Platform.h"
#include "search/Search.h"
#include "uci/Uci.h"

namespace kelvara {
namespace {

class Search : public testing::Test {
protected:
    static void SetUpTestSuite() {
        InitHistoryBonus();
        AllocateMaterialTable();
        AllocatePawnTable();
        ASSERT_TRUE(HashResize(16384));  // 1 MB is plenty at these depths
    }

    void SetUp() override {
        HashClear();
        control = NewSearchControl(pending);
        control.limits.offline = true;  // reads no input, writes no lines
    }

    static void Set(const char* fen) { ASSERT_TRUE(SetFromFen(fen, position)) << fen; }

    // Plays a legal move for good, as the engine plays one outside the search.
    static void Play(Position& on, Move move) {
        UndoRecord undo;
        PlayMove(on, move, undo);
    }

    static void Play(const char* text) { Play(position, TextToMove(text, position)); }

    Score SearchToDepth(int depth) {
        control.limits.depth = depth;
        return IterativeDeepening(position, tables, control, pv);
    }

    static bool IsLegal(Position& on, Move move) {
        MoveList legal;
        GenerateLegalMoves(on, legal);
        for (int i = 1; i <= legal.count; ++i)
            if (legal.moves[i] == move) return true;
        return false;
    }

    // Replays pv from the searched position; every move must be legal where it is played.
    // The final position is left in replayed.
    void ExpectLegalLine() {
        replayed = position;
        for (int i = 0; i < pv.count; ++i) {
            SCOPED_TRACE("ply " + std::to_string(i + 1));
            ASSERT_NE(pv.moves[i], 0);
            ASSERT_TRUE(IsLegal(replayed, pv.moves[i])) << MoveToText(pv.moves[i]);
            Play(replayed, pv.moves[i]);
        }
    }

    // Positions of every kind, searched in several tests.
    static constexpr const char* Varied[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "3qkn1r/4Pp2/1p5p/3p2p1/1b1P1nb1/rpN1B3/8/2R1K1NR w Kk - 0 23",
        "rn1q1r2/pb1p1ppk/1p3n2/2pP2B1/8/2b1PN2/PP3PPP/R3KB1R w KQ - 0 11",
    };

    static inline Position position;  // about 33 KB: kept off the stack
    static inline Position replayed;
    static inline HistoryTables tables;
    PvLine pv{};
    PendingInput pending{};  // the poll of an offline search never runs
    SearchControl control = NewSearchControl(pending);
    // For the nodes searched on their own: the first frame is the node's, set up as its parent
    // would, and its line is the node's line.
    SearchRun nodeRun{position, tables, control, {}};
    const PvLine& line = nodeRun.frames[0].line;
    SearchFrame* Frame(int ply, bool nullAllowed = true) {
        nodeRun.frames[0].ply = ply;
        nodeRun.frames[0].nullAllowed = nullAllowed;
        nodeRun.frames[0].excludedMove = NoMove;
        return nodeRun.frames;
    }
    // The node at NodePly searched on its own, as the root search would call it.
    Score SearchNode(Score alpha, Score beta, Depth depth, bool nullAllowed = true,
                     Move excluded = NoMove) {
        SearchFrame* const node = Frame(NodePly, nullAllowed);
        node->excludedMove = excluded;
        return AlphaBeta(nodeRun, node, alpha, beta, depth);
    }
    // A case of the selective steps starts afresh on its position: an empty table, no history
    // and no nodes counted.
    void StartCase(const char* fen) {
        HashClear();
        ClearHistory(tables);
        ResetSearchCounters(control);
        Set(fen);
    }
    static constexpr int NodePly = 2;
};

TEST_F(Search, FindsMatesAndCountsTheirDistance) {
    struct Case {
        const char* fen;
        int depth;
        Score score;
    };
    constexpr Case cases[] = {
        {"6k1/5ppp/8/8/8/8/8/R3K3 w - - 0 1", 2, MateScore - 2},     // mates in one
        {"k7/8/2K5/8/8/8/8/7R w - - 0 1", 4, MateScore - 4},         // mates in two
        {"7k/8/6K1/8/8/8/8/R7 b - - 0 1", 3, -(MateScore - 3)},      // is mated in one
        {"r5k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1", 6, MateScore - 2},  // a deeper search agrees
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        Set(c.fen);
        EXPECT_EQ(SearchToDepth(c.depth), c.score);
        ExpectLegalLine();
        // The line ends in the mate it announces.
        MoveList replies;
        GenerateLegalMoves(replayed, replies);
        EXPECT_EQ(replies.count, 0);
        EXPECT_TRUE(replayed.inCheck);
    }
}

TEST_F(Search, MateScoresReadInMovesForEitherSide) {
    struct Case {
        Score score;
        const char* text;
    };
    constexpr Case cases[] = {
        {MateScore - 2, " score mate 1"},
        {MateScore - 4, " score mate 2"},
        {-(MateScore - 3), " score mate -1"},
        {-(MateScore - 5), " score mate -2"},
        {31872, " score cp 31872"},
        {-31872, " score cp -31872"},
        {0, " score cp 0"},
    };
    for (const Case& c : cases) EXPECT_EQ(ScoreText(c.score), c.text) << c.score;
}

TEST_F(Search, MateAndStalemateEndTheNode) {
    ResetSearchCounters(control);
    // Mated at ply 5 in the main search and at ply 9 in the quiescence search.
    Set("7k/6Q1/6K1/8/8/8/8/8 b - - 0 1");
    EXPECT_EQ(AlphaBeta(nodeRun, Frame(5), -MateScore, MateScore, 4), 5 - MateScore);
    EXPECT_EQ(Quiesce(nodeRun, Frame(9), -MateScore, MateScore, 0), 9 - MateScore);
    EXPECT_EQ(line.count, 0);
    // Stalemate, and a root without legal moves answers with an empty line.
    Set("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
    EXPECT_EQ(AlphaBeta(nodeRun, Frame(2), -MateScore, MateScore, 4), 0);
    SearchToDepth(3);
    EXPECT_EQ(pv.count, 0);
}

TEST_F(Search, RepetitionIsADrawWithinTheGameOnly) {
    // A queen up, but the position repeats: the node is a draw before anything is searched.
    Set("4k3/8/8/8/8/8/8/Q3K3 w - - 0 1");
    for (const char* move : {"e1d1", "e8d8", "d1e1", "d8e8"}) Play(move);
    EXPECT_TRUE(IsDraw(position));
    ResetSearchCounters(control);
    EXPECT_EQ(AlphaBeta(nodeRun, Frame(2), -MateScore, MateScore, 6), 0);

    struct Case {
        const char* fen;
        bool draw;
    };
    constexpr Case cases[] = {
        {"4k3/8/8/8/8/8/8/Q3K3 w - - 99 80", false},
        {"4k3/8/8/8/8/8/8/Q3K3 w - - 100 80", true},
        {"4k3/8/8/8/8/8/8/4K2q w - - 100 80", false},  // in check: the move may still mate
        {"4k3/8/8/8/8/8/8/4K2q w - - 101 80", true},
        // The clock reaches back before the set-up position, which the history does not hold.
        {"4k3/8/8/8/8/8/8/Q3K3 w - - 50 80", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        Set(c.fen);
        EXPECT_EQ(IsDraw(position), c.draw);
    }
}

TEST_F(Search, RootListHoldsTheLegalMovesWithStaticScores) {
    // The start position: the 20 moves, each scored from the opponent's side after it.
    Set("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    MoveList list;
    BuildRootMoves(position, list);
    ASSERT_EQ(list.count, 20);
    for (int i = 1; i <= list.count; ++i) {
        replayed = position;
        Play(replayed, list.moves[i]);
        EXPECT_EQ(list.scores[i], Evaluate(replayed)) << MoveToText(list.moves[i]);
    }

    // The list holds exactly the legal moves: the engine's perft below each of them gives the
    // reference counts, and the position comes back.
    struct Case {
        const char* fen;
        int depth;
        std::uint64_t count;
    };
    constexpr Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 3, 8902},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 2, 2039},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 3, 2812},
        {"8/8/8/K2Pp2r/8/8/8/4k3 w - e6 0 1", 1, 6},  // d5xe6 would expose the king: dropped
        {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", 1, 0},     // checkmated
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 1, 0},     // stalemated
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        Set(c.fen);
        const std::string before = PositionToFen(position);
        BuildRootMoves(position, list);
        std::uint64_t count = 0;
        for (int i = 1; i <= list.count; ++i) {
            UndoRecord undo;
            const Colour side = position.sideToMove;
            PlayMove(position, list.moves[i], undo);
            count += Perft(position, c.depth - 1);
            UnmakeMove(side, position, undo);
        }
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(PositionToFen(position), before);
        EXPECT_EQ(position.hashKey, ComputeHashKey(position));
    }
}

TEST_F(Search, ExtensionsAreCappedAndMarkTheMoveDangerous) {
    struct Case {
        const char* fen;
        const char* move;
        bool pvNode;
        Depth ext;
        bool danger;
    };
    constexpr Case cases[] = {
        // A defended pawn check on the seventh, passed: 2 + 1 + 1 in a PV node, capped at 2.
        {"4k3/8/2KP4/8/8/8/8/8 w - - 0 1", "d6d7", true, 2, true},
        {"4k3/8/2KP4/8/8/8/8/8 w - - 0 1", "d6d7", false, 2, true},
        // A check that loses the queen to a knight earns nothing but is still dangerous.
        {"4k3/8/2n5/8/8/8/8/Q3K3 w - - 0 1", "a1e5", true, 0, true},
        // The only reply to a check.
        {"k6R/8/2K5/8/8/8/8/8 b - - 0 1", "a8a7", false, 2, true},
        // A quiet piece move: nothing.
        {"4k3/8/8/8/8/8/8/Q3K3 w - - 0 1", "a1b2", true, 0, false},
        // Each award alone, outside and inside the principal variation.
        {"4k3/8/8/8/8/8/8/Q3K3 w - - 0 1", "a1a4", false, 1, true},  // safe check
        {"4k3/8/8/8/8/8/8/Q3K3 w - - 0 1", "a1a4", true, 2, true},
        {"k7/8/3P4/8/8/8/8/4K3 w - - 0 1", "d6d7", false, 1, true},  // seventh rank
        {"k7/8/3P4/8/8/8/8/4K3 w - - 0 1", "d6d7", true, 2, true},   // ... and passed
        {"k7/8/8/8/3P4/8/8/4K3 w - - 0 1", "d4d5", false, 0, true},  // passed only
        {"k7/8/8/8/3P4/8/8/4K3 w - - 0 1", "d4d5", true, 1, true},
        {"k7/4p3/8/3P4/8/8/8/4K3 w - - 0 1", "d5d6", true, 0, false},  // stoppable pawn
        {"8/7k/8/8/8/8/r7/Q3K3 w - - 0 1", "a1a2", false, 0, true},    // safe capture
        {"8/7k/8/8/8/8/r7/Q3K3 w - - 0 1", "a1a2", true, 1, true},
        {"7k/8/8/8/8/8/3n4/4K3 w - - 0 1", "e1d2", false, 2, true},  // the lone king's capture
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        Set(c.fen);
        MoveList list;
        BuildRootMoves(position, list);
        const Move move = TextToMove(c.move, position);
        ASSERT_TRUE(IsLegal(position, move));
        CheckInfo checkInfo;
        ComputeCheckInfo(position, checkInfo);
        const bool givesCheck = GivesCheck(position, checkInfo, move);
        const int pieces = PopCount(position.colorBB[position.sideToMove]) -
                           PopCount(position.pieceBB[Pawn * SignOf(position.sideToMove)]);
        bool danger = false;
        EXPECT_EQ(SearchExtension(position, list, move, pieces, c.pvNode, givesCheck, danger),
                  c.ext);
        EXPECT_EQ(danger, c.danger);
    }
}

// A table entry may decide a node only outside the principal variation, and a window that no
// mate at this distance can reach is answered before the table is read.
TEST_F(Search, TableCutsOffOnlyOutsidePvNodesAfterMateDistancePruning) {
    Set("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    constexpr Score Planted = 1234;  // no search of this position comes near it
    const Depth depth = 6;
    const int ply = 2;
    struct Case {
        const char* what;
        Score alpha, beta, expected;
        bool searched;  // more than the node itself was visited
    };
    const Case cases[] = {
        {"non-PV node takes the entry", 0, 1, Planted, false},
        {"PV node searches", -100, 100, 0, true},
        {"no mate this near can be beaten", MateScore - ply, MateScore - ply + 1, MateScore - ply,
         false},
        {"no mate this near can be suffered", ply - MateScore - 1, ply - MateScore, ply - MateScore,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HashClear();
        HashStore(position, NoMove, {Planted, 40, BOUND_EXACT, NoMove, Evaluate(position)});
        ResetSearchCounters(control);
        control.budget.startTick = Tick();
        const Score v = AlphaBeta(nodeRun, Frame(ply), c.alpha, c.beta, depth);
        EXPECT_EQ(control.state.nodeCount > 1, c.searched);
        if (c.searched) {
            EXPECT_LT(std::abs(v), 1000);
        } else {
            EXPECT_EQ(v, c.expected);
            EXPECT_EQ(line.count, 0);  // neither the entry nor the pruning gives a move
        }
    }
}

// In check with one evasion the quiescence search does not step down a generation: the reply
// still tries quiet checks, here the rook's mate on the back rank, though it stands far below
// beta.
TEST_F(Search, QuiescenceSingleEvasionKeepsQuietChecksInReach) {
    Set("r7/8/1Q6/7k/1PPP4/4p3/5nPP/7K w - - 0 1");
    ASSERT_TRUE(position.inCheck);
    ResetSearchCounters(control);
    control.budget.startTick = Tick();
    EXPECT_EQ(Quiesce(nodeRun, Frame(1), -MateScore, MateScore, 0), 3 - MateScore);
    ASSERT_EQ(line.count, 2);
    EXPECT_EQ(MoveToText(line.moves[0]), "h1g1");
    EXPECT_EQ(MoveToText(line.moves[1]), "a8a1");
}

// A capture that cannot lift the score to alpha even with its margin is dropped, and the node
// fails low on the most it could have gained: a pawn, the margin, and for en passant (whose
// target square is empty) the extra allowance.
TEST_F(Search, DeltaPruningFailsSoftToTheCaptureMargin) {
    constexpr const char* fens[] = {
        "7k/8/8/3p4/8/8/8/1N1RK3 w - - 0 1",      // the rook takes a loose pawn
        "k7/4p3/8/3pP3/8/8/8/1N2K2R w - d6 0 1",  // en passant
    };
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        Set(fen);
        HashClear();
        ResetSearchCounters(control);
        control.budget.startTick = Tick();
        const Score staticEval = Evaluate(position);
        EXPECT_EQ(Quiesce(nodeRun, Frame(1), staticEval + 300, staticEval + 301, -2),
                  staticEval + 220);
        EXPECT_EQ(line.count, 0);
    }
}

// The quiescence search records a stand pat as a lower bound, and otherwise what its window
// made of the static evaluation: exact inside it, an upper bound at or below alpha.
TEST_F(Search, QuiescenceStoresTheBoundItsWindowGives) {
    Set("4k3/8/8/3p4/3P4/8/8/4K3 w - - 0 1");  // nothing to capture, no check to give
    const Score eval = Evaluate(position);
    struct Case {
        Score alpha, beta;
        Bound bound;
    };
    const Case cases[] = {
        {eval - 100, eval - 99, BOUND_LOWER},
        {eval - 50, eval + 50, BOUND_EXACT},
        {eval, eval + 1, BOUND_UPPER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bound);
        HashClear();
        ResetSearchCounters(control);
        control.budget.startTick = Tick();
        EXPECT_EQ(Quiesce(nodeRun, Frame(1), c.alpha, c.beta, 0), eval);
        const HashHit hit = HashProbe(position, NoMove);
        ASSERT_TRUE(hit.found);
        EXPECT_EQ(hit.bound, c.bound);
        EXPECT_EQ(hit.depth, 0);
        EXPECT_EQ(ScoreFromHash(hit.score, 1), eval);
    }
}

// A quiet move that cuts off is credited, becomes the first killer and is stored with a lower
// bound; an exact result is stored with the first move of its line.
TEST_F(Search, CutoffsAndExactResultsAreRecorded) {
    constexpr int ply = 2;
    Set("7k/8/8/8/8/8/8/K6N w - - 0 1");
    const Score eval = Evaluate(position);
    const Move knightMove = TextToMove("h1g3", position);
    ClearHistory(tables);
    HashClear();
    HashStore(position, NoMove, {NoScore, NoDraft, BOUND_NONE, knightMove, eval});
    ResetSearchCounters(control);
    control.budget.startTick = Tick();
    const Score beta = eval - 1000;
    EXPECT_GE(AlphaBeta(nodeRun, Frame(ply, false), beta - 1, beta, 4), beta);
    EXPECT_EQ(tables.history[Knight][G3], HistoryBonus[4]);
    EXPECT_EQ(tables.killers[ply][0], knightMove);
    HashHit hit = HashProbe(position, NoMove);
    ASSERT_TRUE(hit.found);
    EXPECT_EQ(hit.bound, BOUND_LOWER);
    EXPECT_EQ(hit.move, knightMove);

    HashClear();
    ResetSearchCounters(control);
    const Score v = AlphaBeta(nodeRun, Frame(ply), -MateScore, MateScore, 4);
    EXPECT_LT(std::abs(v), MateBound);
    ASSERT_GT(line.count, 0);
    hit = HashProbe(position, NoMove);
    ASSERT_TRUE(hit.found);
    EXPECT_EQ(hit.bound, BOUND_EXACT);
    EXPECT_EQ(hit.move, line.moves[0]);
}

// The root search orders its list by the scores it is given, highest first and stable, and
// leaves each move's subtree size as its score for the next iteration.
TEST_F(Search, RootSearchOrdersByScoreAndRecordsEachMovesNodes) {
    Set(Varied[1]);
    MoveList rootList;
    BuildRootMoves(position, rootList);
    ASSERT_GT(rootList.count, 3);
    const Move last = rootList.moves[rootList.count], second = rootList.moves[2];
    for (int i = 1; i <= rootList.count; ++i) rootList.scores[i] = 0;
    rootList.scores[rootList.count] = 2;
    rootList.scores[2] = 1;
    ResetSearchCounters(control);
    control.budget.startTick = Tick();
    RootSearch(nodeRun, -MateScore, MateScore, 4, rootList, pv);
    EXPECT_EQ(rootList.moves[1], last);
    EXPECT_EQ(rootList.moves[2], second);
    std::uint64_t total = 0;
    for (int i = 1; i <= rootList.count; ++i) {
        EXPECT_GT(rootList.scores[i], 0);
        total += std::uint64_t(rootList.scores[i]);
    }
    EXPECT_EQ(total, control.state.nodeCount);
}

TEST_F(Search, LinesReplayLegallyAlsoFromTableHits) {
    for (const char* fen : Varied) {
        SCOPED_TRACE(fen);
        Set(fen);
        // The second and third searches meet the entries of the first.
        for (int depth : {5, 6, 4}) {
            SearchToDepth(depth);
            ASSERT_GE(pv.count, 1);
            ExpectLegalLine();
        }
    }
}

TEST_F(Search, SameSearchGivesTheSameNodesScoreAndLine) {
    for (const char* fen : Varied) {
        SCOPED_TRACE(fen);
        std::uint64_t nodes[2];
        Score scores[2];
        std::string lines[2];
        for (int run = 0; run < 2; ++run) {
            HashClear();
            Set(fen);
            scores[run] = SearchToDepth(6);
            nodes[run] = control.state.nodeCount;
            for (int i = 0; i < pv.count; ++i) lines[run] += MoveToText(pv.moves[i]) + " ";
        }
        EXPECT_EQ(nodes[0], nodes[1]);
        EXPECT_EQ(scores[0], scores[1]);
        EXPECT_EQ(lines[0], lines[1]);
    }
}

// A search without a poll stops on its node limit too, with a legal answer: at the count, and
// the nodes that unwind after it are few.
TEST_F(Search, AnOfflineSearchStopsOnItsNodeLimit) {
    for (const std::uint64_t limit : {1u, 3000u, 2 * PollInterval + 5u}) {
        SCOPED_TRACE(limit);
        HashClear();
        Set(Varied[1]);
        control.limits.nodeLimit = limit;
        SearchToDepth(0);
        EXPECT_GE(control.state.nodeCount, limit);
        EXPECT_LT(control.state.nodeCount, limit + PollInterval);
        ASSERT_GE(pv.count, 1);
        ExpectLegalLine();
    }
}

TEST_F(Search, SearchmovesRestrictsTheRootUnlessItNamesNoLegalMove) {
    Set("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    control.limits.searchMoves[0] = TextToMove("a2a3", position);
    control.limits.searchMoves[1] = TextToMove("h2h4", position);
    control.limits.searchMoveCount = 2;
    SearchToDepth(4);
    ASSERT_GE(pv.count, 1);
    EXPECT_TRUE(pv.moves[0] == TextToMove("a2a3", position) ||
                pv.moves[0] == TextToMove("h2h4", position));
    // e2e5 is no move of this position: the whole list is searched instead.
    control.limits.searchMoves[0] = TextToMove("e2e5", position);
    control.limits.searchMoveCount = 1;
    SearchToDepth(2);
    ASSERT_GE(pv.count, 1);
    EXPECT_TRUE(IsLegal(position, pv.moves[0]));
}

// A search that is not offline writes its lines through its hooks; these record them, and read
// a clock that the test sets.
std::vector<std::string> hookLines;
std::uint32_t hookNow;
void RecordLine(std::string_view text) {
    hookLines.emplace_back(text);
}
std::uint32_t HookTick() {
    return hookNow;
}
void HookPoll(SearchControl& control, void*) {
    control.state.pollCountdown = PollInterval;
}

// A game that is over is reported with the score of its end and nothing else.
TEST_F(Search, ARootWithoutMovesReportsItsScoreAtDepthZero) {
    struct Case {
        const char* fen;
        Score score;
        const char* line;
    };
    constexpr Case cases[] = {
        {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", -MateScore, "info depth 0 score mate 0"},
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 0, "info depth 0 score cp 0"},
    };
    control.limits.offline = false;
    control.hooks = {HookPoll, nullptr, Tick, RecordLine};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        Set(c.fen);
        hookLines.clear();
        EXPECT_EQ(SearchToDepth(5), c.score);
        EXPECT_EQ(pv.count, 0);
        EXPECT_EQ(hookLines, std::vector<std::string>{c.line});
    }
}

// The root names the move it searches only in long searches: deep iterations of a large
// budget, once a second has passed.
TEST_F(Search, RootMovesAreNamedOnlyInLongSearches) {
    struct Case {
        Depth depth;
        std::uint32_t allotted, elapsed;
        bool named;
    };
    constexpr Case cases[] = {
        {22, 5000, 1000, true},
        {22, 5000, 999, false},
        {20, 5000, 4000, false},
        {22, 3000, 2000, false},
    };
    Set("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");  // mate in one: deep iterations are quick
    control.limits.offline = false;
    control.hooks = {HookPoll, nullptr, HookTick, RecordLine};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "depth " << c.depth << ", budget " << c.allotted
                                        << " ms, after " << c.elapsed << " ms");
        MoveList rootList;
        BuildRootMoves(position, rootList);
        ResetSearchCounters(control);
        control.budget.startTick = 50000;
        hookNow = control.budget.startTick + c.elapsed;
        control.budget.allottedTime = control.budget.maximumTime = c.allotted;
        hookLines.clear();
        RootSearch(nodeRun, -MateScore, MateScore, c.depth, rootList, pv);
        EXPECT_EQ(hookLines.size(), c.named ? std::size_t(rootList.count) : 0u);
        if (c.named) {
            EXPECT_EQ(hookLines[0],
                      "info currmove " + MoveToText(rootList.moves[1]) + " currmovenumber 1");
        }
    }
}

// The reported line ends where the game is drawn: with the move that brings the halfmove clock
// to 100, which pawn moves and captures reset, or that leaves no side a way to mate.
TEST_F(Search, LinesAreReportedUpToTheDraw) {
    struct Case {
        const char* fen;
        const char* line;
        int moves;
    };
    constexpr Case cases[] = {
        {"8/8/8/4k3/8/8/4K3/4R3 w - - 97 80", "e2f1 e5d4 f1e2 d4e5", 3},
        {"8/8/8/4k3/8/8/4K3/4R3 w - - 98 80", "e2f1 e5d4 f1e2 d4e5", 2},
        {"8/8/8/4k3/8/8/4K3/4R3 w - - 99 80", "e2f1 e5d4 f1e2 d4e5", 1},
        {"8/8/8/4k3/8/8/4K3/4R3 w - - 120 80", "e2f1 e5d4", 1},  // over already: one move
        {"8/8/8/4k3/8/8/4K3/4R3 w - - 0 80", "e2f1 e5d4 f1e2 d4e5", 4},
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 99 80", "e2e4 e8d8 e1d2 d8e8", 4},   // a pawn move
        {"4k3/4p3/8/8/8/8/8/4K3 b - - 99 80", "e7e5 e1d1 e8d8 d1c1", 4},   // black's pawn
        {"4k3/8/8/8/8/8/4r3/4K2R w - - 99 80", "e1e2 e8d7 e2d3 d7e6", 4},  // a capture
        {"4k3/8/8/8/8/8/4r3/4K3 w - - 99 80", "e1d1 e2e1 d1e1 e8d7", 1},
        {"8/8/7k/7R/8/8/8/2K5 b - - 0 93", "h6h5 c1d2 h5g4", 1},             // bare kings
        {"4k3/8/8/8/8/8/4r3/3BK3 w - - 0 80", "e1e2 e8d7 e2d3", 1},          // a lone bishop
        {"4k3/b7/8/8/8/8/4r3/2B1K3 w - - 0 80", "e1e2 e8d7 e2d3", 1},        // bishops, one colour
        {"4k3/1b6/8/8/8/8/4r3/2B1K3 w - - 0 80", "e1e2 e8d7 e2d3 d7e6", 4},  // and both colours
        {"4k3/8/8/8/8/8/4q3/3NK3 w - - 0 80", "e1e2 e8d7 e2d3", 1},          // a lone knight
        {"4k3/8/8/8/8/8/4q3/3NKN2 w - - 0 80", "e1e2 e8d7 e2d3", 3},         // two knights
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " / " + c.line);
        Set(c.fen);
        replayed = position;
        PvLine played{};
        std::istringstream words(c.line);
        for (std::string word; words >> word;) {
            played.moves[played.count] = TextToMove(word, replayed);
            ASSERT_TRUE(IsLegal(replayed, played.moves[played.count])) << word;
            Play(replayed, played.moves[played.count++]);
        }
        const std::uint64_t key = position.hashKey;
        EXPECT_EQ(MovesBeforeGameEnd(position, played), c.moves);
        EXPECT_EQ(position.hashKey, key);  // the line is taken back
    }
}

// The selective steps of the main search: when each may run, what it returns, and the threat
// test of move-count pruning.

TEST_F(Search, PawnAboutToPromoteSeesEitherSide) {
    struct Case {
        const char* fen;
        bool expected;
    };
    constexpr Case cases[] = {
        {"6k1/1P6/8/8/8/8/8/6K1 w - - 0 1", true},     // white pawn on its seventh
        {"6k1/8/8/8/8/8/1p6/6K1 w - - 0 1", true},     // black pawn on its second, white to move
        {"6k1/1p6/8/8/8/8/1P6/6K1 w - - 0 1", false},  // both still at home
        {"6k1/8/1P6/8/8/1p6/8/6K1 b - - 0 1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        Set(c.fen);
        EXPECT_EQ(PawnAboutToPromote(position), c.expected);
    }
}

TEST_F(Search, IgnoresThreatKnowsTheAnswersToAThreat) {
    // Black's rook threatens the undefended knight on e4 (in the guarded and blocking cases),
    // or black's pawn threatens it (where guarding is no answer).
    constexpr const char* Rook = "4r1k1/6pp/8/8/3PN3/5N2/1B4PP/6K1 w - - 0 1";
    constexpr const char* RookNoPawn = "4r1k1/6pp/8/8/4N3/5N2/6PP/6K1 w - - 0 1";
    constexpr const char* PawnThreat = "6k1/6pp/8/3p4/4N3/5N2/6PP/6K1 w - - 0 1";
    struct Case {
        const char* fen;
        const char* move;
        const char* threat;
        bool ignores;
    };
    constexpr Case cases[] = {
        {Rook, "g1h1", nullptr, true},       // no threat: any move may go
        {Rook, "e4c3", "e8e4", false},       // the target steps away
        {Rook, "f3d2", "e8e4", false},       // guards the target
        {Rook, "f3e5", "e8e4", false},       // blocks the line, defended by d4
        {RookNoPawn, "f3e5", "e8e4", true},  // a block that just loses the blocker
        {Rook, "g1h1", "e8e4", true},
        {PawnThreat, "f3d2", "d5e4", true},  // a cheaper attacker wins even a guarded target
        {PawnThreat, "e4c3", "d5e4", false},
        {Rook, "e4c5", "e8e6", true},  // a quiet threat is not answered by guarding
        // A knight against a knight: guarding the target answers it.
        {"6k1/6pp/8/2n5/4N3/5N2/6PP/6K1 w - - 0 1", "f3d2", "c5e4", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move + " " + (c.threat ? c.threat : "-"));
        Set(c.fen);
        const Move threat = c.threat ? TextToMove(c.threat, position) : NoMove;
        EXPECT_EQ(IgnoresThreat(position, TextToMove(c.move, position), threat), c.ignores);
    }
}

TEST_F(Search, MateFoundAfterAPassIsCutToBeta) {
    // Black, given the move, has only Ka7, and Qa2 mates: the pass "finds" a mate that is
    // white's own, not a refutation of black's moves. Depth 12 also runs the verification.
    StartCase("k7/2K5/8/8/8/8/7Q/8 w - - 0 1");
    const Score eval = Evaluate(position);
    const Score beta = eval + 150;  // only a mate clears it, and a pass is still worth trying
    EXPECT_EQ(SearchNode(beta - 1, beta, 12), beta);
    const HashHit hit = HashProbe(position, NoMove);
    ASSERT_TRUE(hit.found);
    EXPECT_EQ(ScoreFromHash(hit.score, NodePly), beta);
    EXPECT_EQ(hit.bound, BOUND_LOWER);
}

TEST_F(Search, FutilitySparesTheHashMoveKillersChecksAndPvNodes) {
    // Far below alpha every quiet move would be dropped; the exempt ones are searched. With the
    // pass steps off (no null move allowed) nothing but the move loop runs.
    constexpr const char* Quiet = "7k/8/8/8/8/8/8/K6N w - - 0 1";
    constexpr const char* KnightCanCheck = "7k/8/8/6N1/8/8/8/K7 w - - 0 1";
    enum Exempt { None, Pv, HashMove, Killer };
    struct Case {
        const char* fen;
        Exempt exempt;
        bool allPruned;
    };
    constexpr Case cases[] = {
        {Quiet, None, true},           {Quiet, Pv, false},
        {Quiet, HashMove, false},      {Quiet, Killer, false},
        {KnightCanCheck, None, false},  // g5f7 gives check
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " exempt " + std::to_string(c.exempt));
        StartCase(c.fen);
        const Score eval = Evaluate(position);
        const Score alpha = eval + 500;
        const Move knightMove = TextToMove("h1g3", position);
        if (c.exempt == HashMove)
            HashStore(position, NoMove, {NoScore, NoDraft, BOUND_NONE, knightMove, eval});
        if (c.exempt == Killer) tables.killers[NodePly][1] = knightMove;
        const Score v = SearchNode(alpha, c.exempt == Pv ? alpha + 100 : alpha + 1, 4, false);
        if (c.allPruned) {
            // The best futility value is that of the early moves, judged one ply down.
            EXPECT_EQ(v, eval + FutilityMargin[2]);
            EXPECT_EQ(control.state.nodeCount, 1u);
            const HashHit hit = HashProbe(position, NoMove);
            ASSERT_TRUE(hit.found);
            EXPECT_EQ(hit.bound, BOUND_UPPER);
            EXPECT_EQ(hit.move, 0);
        } else {
            EXPECT_GT(control.state.nodeCount, 1u);
        }
    }
}

TEST_F(Search, StaticNullMoveOnlyWhereAPassIsSafe) {
    // White is far above beta at a shallow node: the static step answers at once, unless the
    // node may not pass or a promotion is in the air.
    struct Case {
        const char* fen;
        bool pv;
        bool nullAllowed;
        bool excluded;
        bool pruned;
    };
    constexpr Case cases[] = {
        {"k7/8/8/8/8/8/8/KQ6 w - - 0 1", false, true, false, true},
        {"k7/8/8/8/8/8/8/KQ6 w - - 0 1", true, true, false, false},
        {"k7/8/8/8/8/8/8/KQ6 w - - 0 1", false, false, false, false},
        {"k7/8/8/8/8/8/8/KQ6 w - - 0 1", false, true, true, false},
        {"k7/6P1/8/8/8/8/8/KQ6 w - - 0 1", false, true, false, false},  // own pawn on the 7th
        {"k7/8/8/8/8/8/6p1/KQ6 w - - 0 1", false, true, false, false},  // black pawn on the 2nd
        {"k7/8/8/8/8/8/PP6/K7 w - - 0 1", false, true, false, false},   // king and pawns only
        {"k7/8/8/r7/8/8/8/KQ6 w - - 0 1", false, true, false, false},   // in check
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + (c.pv ? " pv" : "") + (c.nullAllowed ? "" : " no-null") +
                     (c.excluded ? " excluded" : ""));
        StartCase(c.fen);
        const Score eval = position.inCheck ? 0 : Evaluate(position);
        const Score beta = eval - 300;
        const Move excluded = c.excluded ? TextToMove("b1b2", position) : 0;
        const Score v = SearchNode(c.pv ? beta - 100 : beta - 1, beta, 4, c.nullAllowed, excluded);
        if (c.pruned) {
            EXPECT_EQ(v, eval - StaticNullMargin[4]);
            EXPECT_EQ(control.state.nodeCount, 1u);
        } else {
            EXPECT_GT(control.state.nodeCount, 1u);
        }
    }
}

TEST_F(Search, RazoringOnlyWhereNothingIsAboutToPromote) {
    // White is a queen down at a shallow node far below alpha, with no capture or check to
    // rescue it: razoring returns the quiescence score, the static evaluation. Where it may not
    // run, the move loop drops the quiet moves by futility instead, or searches them.
    struct Case {
        const char* fen;
        bool pv;
        bool nullAllowed;
        bool razored;
    };
    constexpr Case cases[] = {
        {"kq6/8/8/8/8/8/8/K6N w - - 0 1", false, true, true},
        {"kq6/8/8/8/8/8/8/K6N w - - 0 1", true, true, false},
        {"kq6/8/8/8/8/8/8/K6N w - - 0 1", false, false, false},
        {"kq6/8/8/8/8/8/6p1/K6N w - - 0 1", false, true, false},  // black pawn on the 2nd
        {"kq6/8/8/8/8/8/8/K5rN w - - 0 1", false, true, false},   // in check
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + (c.pv ? " pv" : "") + (c.nullAllowed ? "" : " no-null"));
        StartCase(c.fen);
        const Score eval = position.inCheck ? 0 : Evaluate(position);
        const Score alpha = eval + 400;
        const Score v = SearchNode(alpha, c.pv ? alpha + 100 : alpha + 1, 4, c.nullAllowed);
        if (c.razored)
            EXPECT_EQ(v, eval);
        else
            EXPECT_NE(v, eval);
    }
}

TEST_F(Search, RazoringStartsExactlyAtItsMargin) {
    // One point closer to alpha than the margin of the depth, the node is not razored, and the
    // move loop drops every quiet move by futility instead, failing low on the early moves'
    // value one ply down; at the margin, razoring answers with the static evaluation.
    for (Depth depth = 2; depth < ShallowDepthLimit; ++depth)
        for (const bool atMargin : {true, false}) {
            SCOPED_TRACE("depth " + std::to_string(depth) + (atMargin ? " at" : " inside") +
                         " the margin");
            StartCase("kq6/8/8/8/8/8/8/K6N w - - 0 1");
            const Score eval = Evaluate(position);
            const Score alpha = eval + FutilityMargin[depth] - (atMargin ? 0 : 1);
            const Score v = SearchNode(alpha, alpha + 1, depth);
            EXPECT_EQ(v, atMargin ? eval : eval + FutilityMargin[depth - 2]);
            EXPECT_EQ(control.state.nodeCount, atMargin ? 2u : 1u);
        }
}

TEST_F(Search, SingularTestNeedsADeepEnoughTableMove) {
    // The singular search stores under the excluded-move key, so its entry shows that the test
    // ran. With an empty table the hash move comes from internal iterative deepening: deep
    // enough in a PV node, but in a non-PV node its draft (half the depth) is always more than
    // six half plies short of a depth that allows the test.
    struct Case {
        bool pv;
        Depth depth;
        bool tested;
    };
    constexpr Case cases[] = {{true, 12, true}, {true, 10, false}, {false, 16, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pv ? "pv" : "non-pv") + " depth " + std::to_string(c.depth));
        StartCase("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
        const Score eval = Evaluate(position);
        // No pass: in a non-PV node the null move would answer first.
        SearchNode(c.pv ? -MateScore : eval - 60, c.pv ? MateScore : eval - 59, c.depth, false);
        EXPECT_EQ(HashProbe(position, 1).found, c.tested);
    }
}

}  // namespace
}  // namespace kelvara
