// tests/search/SearchSelectTest.cpp: the selective steps of the main search: when each may run,
// what it returns, and the threat test of move-count pruning.
#include <gtest/gtest.h>

#include "board/Board.h"
#include "board/fen.h"
#include "board/move.h"
#include "eval/Evaluation.h"
#include "eval/Material.h"
#include "eval/Pawn.h"
#include "hash/hash.h"
#include "ordering/History.h"
#include "search/Search.h"
#include "support/Fixtures.h"
#include "uci/Uci.h"

namespace kelvara {
namespace {

TEST(SearchSelect, PawnAboutToPromoteSeesEitherSide) {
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
        EXPECT_EQ(PawnAboutToPromote(PositionFrom(c.fen)), c.expected);
    }
}

TEST(SearchSelect, IgnoresThreatKnowsTheAnswersToAThreat) {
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
        const Position& position = PositionFrom(c.fen);
        const Move threat = c.threat ? TextToMove(c.threat, position) : NoMove;
        EXPECT_EQ(IgnoresThreat(position, TextToMove(c.move, position), threat), c.ignores);
    }
}

// A node searched on its own, with fresh tables, as the root search would call it.
class SelectiveSearch : public testing::Test {
protected:
    static void SetUpTestSuite() {
        InitHistoryBonus();
        AllocateMaterialTable();
        AllocatePawnTable();
        ASSERT_TRUE(HashResize(16384));
    }

    void SetUp() override {
        HashClear();
        control = NewSearchControl(pending);
        control.limits.offline = true;
        ClearHistory(tables);
    }

    static Position& Set(const char* fen) {
        EXPECT_TRUE(SetFromFen(fen, position)) << fen;
        return position;
    }

    Score Search(Score alpha, Score beta, Depth depth, bool nullAllowed = true, Move excluded = 0) {
        SearchFrame* const node = run.frames;
        node->ply = NodePly;
        node->nullAllowed = nullAllowed;
        node->excludedMove = excluded;
        return AlphaBeta(run, node, alpha, beta, depth);
    }

    static constexpr int NodePly = 2;
    static inline Position position;
    static inline HistoryTables tables;
    PendingInput pending{};  // the poll of an offline search never runs
    SearchControl control = NewSearchControl(pending);
    SearchRun run{position, tables, control, {}};
};

TEST_F(SelectiveSearch, MateFoundAfterAPassIsCutToBeta) {
    // Black, given the move, has only Ka7, and Qa2 mates: the pass "finds" a mate that is
    // white's own, not a refutation of black's moves. Depth 12 also runs the verification.
    Set("k7/2K5/8/8/8/8/7Q/8 w - - 0 1");
    const Score eval = Evaluate(position);
    const Score beta = eval + 150;  // only a mate clears it, and a pass is still worth trying
    EXPECT_EQ(Search(beta - 1, beta, 12), beta);
    const HashHit hit = HashProbe(position, NoMove);
    ASSERT_TRUE(hit.found);
    EXPECT_EQ(ScoreFromHash(hit.score, NodePly), beta);
    EXPECT_EQ(hit.bound, BOUND_LOWER);
}

TEST_F(SelectiveSearch, FutilitySparesTheHashMoveKillersChecksAndPvNodes) {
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
        SetUp();
        Set(c.fen);
        const Score eval = Evaluate(position);
        const Score alpha = eval + 500;
        const Move knightMove = TextToMove("h1g3", position);
        if (c.exempt == HashMove)
            HashStore(position, NoScore, NoDraft, eval, NoMove, knightMove, BOUND_NONE);
        if (c.exempt == Killer) tables.killers[NodePly][1] = knightMove;
        const Score v = Search(alpha, c.exempt == Pv ? alpha + 100 : alpha + 1, 4, false);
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

TEST_F(SelectiveSearch, StaticNullMoveOnlyWhereAPassIsSafe) {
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
        SetUp();
        Set(c.fen);
        const Score eval = position.inCheck ? 0 : Evaluate(position);
        const Score beta = eval - 300;
        const Move excluded = c.excluded ? TextToMove("b1b2", position) : 0;
        const Score v = Search(c.pv ? beta - 100 : beta - 1, beta, 4, c.nullAllowed, excluded);
        if (c.pruned) {
            EXPECT_EQ(v, eval - StaticNullMargin[4]);
            EXPECT_EQ(control.state.nodeCount, 1u);
        } else {
            EXPECT_GT(control.state.nodeCount, 1u);
        }
    }
}

TEST_F(SelectiveSearch, RazoringOnlyWhereNothingIsAboutToPromote) {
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
        SetUp();
        Set(c.fen);
        const Score eval = position.inCheck ? 0 : Evaluate(position);
        const Score alpha = eval + 400;
        const Score v = Search(alpha, c.pv ? alpha + 100 : alpha + 1, 4, c.nullAllowed);
        if (c.razored)
            EXPECT_EQ(v, eval);
        else
            EXPECT_NE(v, eval);
    }
}

TEST_F(SelectiveSearch, RazoringStartsExactlyAtItsMargin) {
    // One point closer to alpha than the margin of the depth, the node is not razored, and the
    // move loop drops every quiet move by futility instead, failing low on the early moves'
    // value one ply down; at the margin, razoring answers with the static evaluation.
    for (Depth depth = 2; depth < ShallowDepthLimit; ++depth)
        for (const bool atMargin : {true, false}) {
            SCOPED_TRACE("depth " + std::to_string(depth) + (atMargin ? " at" : " inside") +
                         " the margin");
            SetUp();
            Set("kq6/8/8/8/8/8/8/K6N w - - 0 1");
            const Score eval = Evaluate(position);
            const Score alpha = eval + FutilityMargin[depth] - (atMargin ? 0 : 1);
            const Score v = Search(alpha, alpha + 1, depth);
            EXPECT_EQ(v, atMargin ? eval : eval + FutilityMargin[depth - 2]);
            EXPECT_EQ(control.state.nodeCount, atMargin ? 2u : 1u);
        }
}

TEST_F(SelectiveSearch, SingularTestNeedsADeepEnoughTableMove) {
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
        SetUp();
        Set("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
        const Score eval = Evaluate(position);
        // No pass: in a non-PV node the null move would answer first.
        Search(c.pv ? -MateScore : eval - 60, c.pv ? MateScore : eval - 59, c.depth, false);
        EXPECT_EQ(HashProbe(position, 1).found, c.tested);
    }
}

}  // namespace
}  // namespace kelvara
