// tests/search/SearchSelectTest.cpp: the null move on the position and the threat test of
// move-count pruning.
#include <gtest/gtest.h>

#include "board/Board.h"
#include "board/move.h"
#include "search/Search.h"
#include "support/PositionCheck.h"

namespace kelvara {
namespace {

Position& PositionFrom(const char* fen) {
    static Position position;  // about 33 KB: kept off the stack
    EXPECT_TRUE(SetFromFen(fen, position));
    return position;
}

TEST(SearchSelect, NullMovePassesAndUndoRestoresEveryField) {
    const char* const fens[] = {
        StartFen,
        // Black to move with an en-passant square and a running clock: the pass must drop the
        // square from the key and restart the clock.
        "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 3",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 13 40",
    };
    static Position before;
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        Position& position = PositionFrom(fen);
        before = position;
        UndoRecord undo;
        SaveState(position, undo);
        MakeNullMove(position);
        EXPECT_EQ(position.sideToMove, before.sideToMove ^ 1);
        EXPECT_EQ(position.epSquare, NoSquare);
        EXPECT_EQ(position.halfmoveClock, 0);
        EXPECT_EQ(position.gamePly, before.gamePly + 1);
        EXPECT_EQ(position.keyHistory[position.gamePly], before.hashKey);
        EXPECT_EQ(position.hashKey, ComputeHashKey(position));
        EXPECT_EQ(position.castleRights, before.castleRights);
        EXPECT_EQ(position.pawnKey, before.pawnKey);
        EXPECT_EQ(position.materialKey, before.materialKey);
        EXPECT_FALSE(position.inCheck);
        UndoNullMove(position, undo);
        ExpectSamePosition(position, before);
        ExpectConsistent(position);
    }
}

TEST(SearchSelect, NullMoveNestsUnderOrdinaryMoves) {
    // A pass inside a line of real moves leaves the line's own undo records valid.
    Position& position = PositionFrom(StartFen);
    static Position before;
    before = position;
    UndoRecord first, pass, second;
    SaveState(position, first);
    MakeMove(White, TextToMove("e2e4", position), position, first);
    SaveState(position, pass);
    MakeNullMove(position);
    SaveState(position, second);
    MakeMove(White, TextToMove("d2d4", position), position, second);
    EXPECT_EQ(position.hashKey, ComputeHashKey(position));
    UnmakeMove(White, position, second);
    UndoNullMove(position, pass);
    ExpectConsistent(position);
    UnmakeMove(White, position, first);
    ExpectSamePosition(position, before);
}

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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move + " " + (c.threat ? c.threat : "-"));
        const Position& position = PositionFrom(c.fen);
        const Move threat = c.threat ? TextToMove(c.threat, position) : NoMove;
        EXPECT_EQ(IgnoresThreat(position, TextToMove(c.move, position), threat), c.ignores);
    }
}

}  // namespace
}  // namespace kelvara
