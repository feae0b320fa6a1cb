// tests/ordering/HistoryTest.cpp: killer and history updates at a cutoff, and the halving
// that keeps the counters in range.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "board/Board.h"
#include "board/fen.h"
#include "movegen/MoveGen.h"
#include "ordering/History.h"

namespace kelvara {
namespace {

// White: king e1, rook a1, knight g1, pawn e4; black: king e8, pawn d5.
constexpr const char* HistoryFen = "4k3/8/8/3p4/4P3/8/8/R3K1N1 w - - 0 1";

MoveList Tried(std::initializer_list<Move> moves) {
    MoveList list{};
    for (Move move : moves) list.moves[++list.count] = move;
    return list;
}

class HistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitHistoryBonus();
        ASSERT_TRUE(SetFromFen(HistoryFen, position));
        ClearHistory(tables);
    }
    static inline Position position;  // about 33 KB: kept off the stack
    HistoryTables tables;
};

const Move KnightF3 = MakeMoveWord(G1, F3), RookA5 = MakeMoveWord(A1, A5),
           KingD2 = MakeMoveWord(E1, D2), PawnTakesD5 = MakeMoveWord(E4, D5) | MOVE_CAPTURE;

TEST_F(HistoryTest, CaptureCutoffLeavesEverythingAsItWas) {
    tables.killers[3][0] = KingD2;
    tables.history[Knight][F3] = 7;
    const HistoryTables before = tables;
    UpdateHistory(position, tables, PawnTakesD5, 3, 8, Tried({KnightF3, RookA5}));
    EXPECT_EQ(std::memcmp(&before, &tables, sizeof tables), 0);
}

TEST_F(HistoryTest, QuietCutoffCreditsItselfAndDebitsTheQuietMovesBeforeIt) {
    // Depth 20 half plies is worth 20 * 20; the capture tried before is not debited.
    UpdateHistory(position, tables, KingD2, 3, 20, Tried({KnightF3, PawnTakesD5, RookA5}));
    EXPECT_EQ(tables.history[King][D2], 400);
    EXPECT_EQ(tables.history[Knight][F3], -400);
    EXPECT_EQ(tables.history[Rook][A5], -400);
    EXPECT_EQ(tables.history[Pawn][D5], 0);
    EXPECT_EQ(tables.killers[3][0], KingD2);
    EXPECT_EQ(tables.killers[3][1], NoMove);
    EXPECT_EQ(tables.killers[2][0], NoMove);
    EXPECT_EQ(tables.killers[4][0], NoMove);
}

TEST_F(HistoryTest, KillerSlotsKeepTheTwoMostRecentDistinctCutoffs) {
    const Move a = KnightF3, b = RookA5, c = KingD2;
    struct Step {
        Move cutoff;
        Move first, second;
    };
    const Step steps[] = {
        {a, a, NoMove}, {b, b, a}, {b, b, a},  // already first: the second killer stays
        {a, a, b},                             // the second killer moves up, the first steps down
        {c, c, a},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.cutoff);
        UpdateHistory(position, tables, step.cutoff, 5, 4, Tried({}));
        EXPECT_EQ(tables.killers[5][0], step.first);
        EXPECT_EQ(tables.killers[5][1], step.second);
    }
}

TEST_F(HistoryTest, CounterReachingTheLimitHalvesTheWholeTable) {
    // Each case moves one counter by the depth-2 bonus of 4; a far-away witness shows whether
    // the table was halved (toward zero: -5 becomes -2).
    struct Case {
        int knightF3, rookA5;
        bool rookTried;
        int expectKnightF3, expectRookA5, expectWitness;
    };
    const Case cases[] = {
        {16380, 0, false, 8192, 0, -2},    // credit reaches 16384: halved
        {16379, 0, false, 16383, 0, -5},   // 16383: not yet
        {0, -16380, true, 2, -8192, -2},   // debit reaches -16384: halves the new credit too
        {0, -16379, true, 4, -16383, -5},  // -16383: not yet
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.knightF3 + c.rookA5);
        ClearHistory(tables);
        tables.history[Knight][F3] = c.knightF3;
        tables.history[Rook][A5] = c.rookA5;
        tables.history[-Bishop][C5] = -5;
        UpdateHistory(position, tables, KnightF3, 2, 2, c.rookTried ? Tried({RookA5}) : Tried({}));
        EXPECT_EQ(tables.history[Knight][F3], c.expectKnightF3);
        EXPECT_EQ(tables.history[Rook][A5], c.expectRookA5);
        EXPECT_EQ(tables.history[-Bishop][C5], c.expectWitness);
    }
}

}  // namespace
}  // namespace kelvara
