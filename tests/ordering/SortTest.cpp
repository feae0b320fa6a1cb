// tests/ordering/SortTest.cpp: ordering keys, the stable sort, the staged picker, the list
// preparation of both searches, and the static exchange test.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "board/Board.h"
#include "board/fen.h"
#include "board/move.h"
#include "movegen/MoveGen.h"
#include "ordering/History.h"
#include "ordering/Sort.h"
#include "support/Fixtures.h"

namespace kelvara {
namespace {

// Holds only the promotion flag. It is combined with a from/to word through M: alone for a push to
// the last rank, or-ed with MOVE_CAPTURE when the pawn also takes.
constexpr Move Queening = MOVE_PROMOTE_QUEEN;

// The flags have to match what the move does on the board, since they are set by hand here: en
// passant carries MOVE_CAPTURE like an ordinary capture, and a move without flags is a plain quiet
// one.
constexpr Move M(Square from, Square to, Move flags = 0) {
    return MakeMoveWord(from, to) | flags;
}

// Lists count from 1: count is raised before the store, so it is both the number of moves and the
// index of the last one, and slot 0 stays unused. Scores are left for the caller to fill.
MoveList ListOf(std::initializer_list<Move> moves) {
    MoveList list{};
    for (Move move : moves) list.moves[++list.count] = move;
    return list;
}

// Copies slots 1 to count in their current order, leaving out slot 0, so that whole lists can be
// compared with ==. An empty list gives an empty vector.
std::vector<Move> Moves(const MoveList& list) {
    return std::vector<Move>(list.moves + 1, list.moves + 1 + list.count);
}

TEST(Sort, MainSearchKeysRankHashTacticalKillerAndHistory) {
    // White pawns d5 (en passant on e6 possible) and e7 (can queen on e8 or take the queen on
    // d8), white king e1.
    const Position& position = PositionFrom("3q3k/4P3/8/3Pp3/8/8/8/4K3 w - e6 0 1");
    // All counters and killers start at zero, so a key below departs from its plain value only
    // through the five entries set here. The two king killers sit at ply 4 and the queening at ply
    // 5, which lets the same move be scored both with and without its killer slot.
    HistoryTables tables{};
    tables.killers[4][0] = M(E1, D2);
    tables.killers[4][1] = M(E1, F2);
    tables.killers[5][0] = M(E7, E8, Queening);
    tables.history[King][F1] = 50;
    tables.history[Pawn][D6] = -30;
    struct Case {
        Move move;
        int ply;
        Move hashMove;
        int score;
    };
    // The sums spell out the parts of each key. A pawn taking a pawn gives 1 * 128 - 1 = 127, and
    // a pawn taking the queen 10 * 128 - 1 = 1279, so the victim outweighs the attacker. King e1
    // to f1 has history 50, which adds itself and a further 10000, giving 10045 and still staying
    // far below the killers at 500000 and 499999.
    const Case cases[] = {
        {M(E1, E2), 4, M(E1, E2), 800000},
        {M(E7, D8, Queening | MOVE_CAPTURE), 4, M(E7, D8, Queening | MOVE_CAPTURE), 800000},
        {M(D5, E6, MOVE_CAPTURE), 4, NoMove, 700000 + 127},                      // en passant
        {M(E7, E8, Queening), 4, NoMove, 700000 + 10},                           // quiet queening
        {M(E7, D8, Queening | MOVE_CAPTURE), 4, NoMove, 700000 + 10 * 128 - 1},  // takes queen
        {M(E7, E8, Queening), 5, NoMove, 700000 + 10},  // a tactical killer keeps its key
        {M(E1, D2), 4, NoMove, 500000},
        {M(E1, F2), 4, NoMove, 499999},
        {M(E1, D2), 5, NoMove, 20 - 15},               // killers belong to their ply
        {M(E1, F1), 4, NoMove, 50 + 10000 + 10 - 15},  // positive history jumps ahead
        {M(D5, D6), 4, NoMove, -30 + 25 - 30},         // negative history gets no jump
        {M(E1, D1), 4, NoMove, 15 - 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(MoveToText(c.move) + " at ply " + std::to_string(c.ply));
        EXPECT_EQ(MoveScore(position, tables, c.move, c.ply, c.hashMove), c.score);
    }
}

// The promotion without a capture shares the key of the plain king move here, although the main
// search ranks it among the tactical moves. The two captures keep their main search keys.
TEST(Sort, QuiescenceKeysPutEveryNonCaptureBehindTheCaptures) {
    const Position& position = PositionFrom("3q3k/4P3/8/3Pp3/8/8/8/4K3 w - e6 0 1");
    MoveList list = ListOf({M(E7, E8, Queening), M(D5, E6, MOVE_CAPTURE),
                            M(E7, D8, Queening | MOVE_CAPTURE), M(E1, E2)});
    // Scoring fills the scores but leaves the moves in place, so scores[1] to scores[4] can be
    // checked against the order in which the list was built.
    ScoreQuiescenceMoves(position, list);
    EXPECT_EQ(list.scores[1], -20000);
    EXPECT_EQ(list.scores[2], 700127);
    EXPECT_EQ(list.scores[3], 701279);
    EXPECT_EQ(list.scores[4], -20000);
}

TEST(Sort, SortIsDescendingAndKeepsTheOrderOfEqualScores) {
    // The numbers 1 to 6 serve as labels rather than playable moves, each naming its starting
    // slot. The three scores of 7 sit at 2, 4 and 6 and the two of 5 at 1 and 3, so a sort that
    // swaps equals would break the expected order.
    MoveList list = ListOf({1, 2, 3, 4, 5, 6});
    const int scores[] = {5, 7, 5, 7, -1, 7};
    for (int i = 0; i < 6; ++i) list.scores[i + 1] = scores[i];
    SortMoves(list);
    EXPECT_EQ(Moves(list), (std::vector<Move>{2, 4, 6, 1, 3, 5}));
    const int sorted[] = {7, 7, 7, 5, 5, -1};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(list.scores[i + 1], sorted[i]);  // scores travel along
}

TEST(Sort, EmptyListsHandOutNothing) {
    const Position& position = PositionFrom(StartFen);
    MoveList list{}, bad{};
    // With a count of zero both pickers must answer NoMove without reading a move slot. PickMove
    // runs through its stages to Deferred within that one call, and asking again must neither
    // change the answer nor restart the stages.
    EXPECT_EQ(NextMove(list), NoMove);
    EXPECT_EQ(PickMove(list, bad, position, NoMove), NoMove);
    EXPECT_EQ(list.stage, PickStage::Deferred);
    EXPECT_EQ(PickMove(list, bad, position, NoMove), NoMove);
}

TEST(Sort, PickerDefersLosingCapturesBehindEveryQuietMove) {
    // White: king e1, rook d1, knight c3, pawn e4; black: pawns c6 and d5. Pawn takes d5 wins;
    // knight and rook takes d5 lose to the c6 pawn.
    const Position& position = PositionFrom("4k3/8/2p5/3p4/4P3/2N5/8/3RK3 w - - 0 1");
    // Three captures land on the same pawn, so their sorted order comes from the attacker alone:
    // pawn, knight, rook. Only the first survives the exchange test, since c6 can retake on d5.
    const Move pxd5 = M(E4, D5, MOVE_CAPTURE), nxd5 = M(C3, D5, MOVE_CAPTURE),
               rxd5 = M(D1, D5, MOVE_CAPTURE), kf1 = M(E1, F1), ke2 = M(E1, E2), nb5 = M(C3, B5),
               kf2 = M(E1, F2), ra1 = M(D1, A1);
    struct Case {
        const char* name;
        Move hashMove;
        Move killer;
        std::vector<Move> picks;
    };
    const Case cases[] = {
        // The quiet hash move first, then the winning capture, the killer, the quiet moves by
        // key (equal keys in list order), and last the losing captures in sorted order.
        {"quiet hash move", kf1, ke2, {kf1, pxd5, ke2, nb5, kf2, ra1, nxd5, rxd5}},
        // A losing hash move is handed out first, without the exchange test.
        {"losing hash move", rxd5, ke2, {rxd5, pxd5, ke2, nb5, kf2, kf1, ra1, nxd5}},
        {"no hash move", NoMove, NoMove, {pxd5, ke2, nb5, kf2, kf1, ra1, nxd5, rxd5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Tables and both lists are built anew for each case, so no killer, cursor or deferred
        // capture carries over from the previous one.
        HistoryTables tables{};
        tables.killers[3][0] = c.killer;
        // The list starts with a losing capture and ends with the winning one, so handing moves
        // out in list order would fail every case.
        MoveList list = ListOf({nxd5, nb5, rxd5, ra1, ke2, kf1, kf2, pxd5});
        MoveList bad{};
        // The order of calls matters: scoring writes the keys, sorting arranges moves by them, and
        // only then can the picker walk the list. The ply must be 3, where the killer was stored,
        // and the hash move must be the one later given to PickMove, which exempts it from the
        // exchange test.
        ScoreMoves(position, list, tables, 3, c.hashMove);
        SortMoves(list);
        std::vector<Move> picks;
        for (Move m; (m = PickMove(list, bad, position, c.hashMove)) != NoMove;) picks.push_back(m);
        EXPECT_EQ(picks, c.picks);
        // NoMove marks the end for good: the stage stays at Deferred, and a further call hands out
        // nothing a second time.
        EXPECT_EQ(list.stage, PickStage::Deferred);
        EXPECT_EQ(PickMove(list, bad, position, c.hashMove), NoMove);
    }
}

// The picker hands out the whole list in sorted order, but for the tactical moves that lose
// material, which come last in that order: the hash move, the other tactical moves, the quiet
// moves (killers, then by history), the losing tactical moves.
TEST(Sort, SearchListPicksTheGeneratedMovesInSortedOrder) {
    const char* fens[] = {
        StartFen, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "4k3/8/8/8/8/8/4r3/4K2R w K - 0 1",  // in check: evasions only
    };
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        Position& position = PositionFrom(fen);
        CheckInfo checkInfo;
        ComputeCheckInfo(position, checkInfo);
        MoveList expected{};
        // The expected list must come from the same generator that the prepared list uses, because
        // moves with equal keys keep their generation order through the stable sort.
        if (position.inCheck)
            GenerateEvasions(position, expected, checkInfo);
        else
            GenerateAllMoves(position, expected);
        // Stops the test before moves[count] is read as the hash move below, and makes sure there
        // is an order to check at all.
        ASSERT_GT(expected.count, 1);
        // Histories of both signs, which take the quiet moves far from their generation order.
        HistoryTables tables{};
        // The table is indexed by signed piece, black pieces being negative, so the loop starts at
        // -King. For one piece, the next square's value rises by 37 or wraps around the modulus of
        // 101, which scatters neighbouring squares and leaves few ties.
        for (int piece = -King; piece <= King; ++piece)
            for (int square = 0; square < 64; ++square)
                tables.history[piece][square] = (square * 37 + piece * 11) % 101 - 50;
        // Taking the last generated move as hash move means that it has to travel the full length
        // of the list to reach slot 1.
        const Move hashMove = expected.moves[expected.count];  // the generator's last move
        MoveList list{}, bad{};
        // Leftover values as from an earlier use of the lists: preparation has to reset cursor,
        // stage and the deferred list itself, or the picker would start in the middle.
        list.cursor = 9;
        list.stage = PickStage::Deferred;
        bad.count = bad.cursor = 5;
        PrepareSearchList(position, list, bad, 2, hashMove, tables, checkInfo);
        EXPECT_EQ(list.cursor, 0);
        EXPECT_EQ(list.stage, PickStage::GoodTactical);
        EXPECT_EQ(bad.count, 0);
        EXPECT_EQ(bad.cursor, 0);
        EXPECT_EQ(list.moves[1], hashMove);

        // Builds the reference order by hand, with the same ply, tables and hash move as the call
        // above.
        ScoreMoves(position, expected, tables, 2, hashMove);
        SortMoves(expected);
        std::vector<Move> order, losing, picked;
        // The hash move is checked first, so it goes to order even when it loses material. The
        // conditional selects which vector receives the move, and both keep the sorted order;
        // appending losing afterwards puts those moves at the very end.
        for (Move m : Moves(expected))
            (m != hashMove && IsTactical(m) && StaticExchangeLoses(position, m) ? losing : order)
                .push_back(m);
        order.insert(order.end(), losing.begin(), losing.end());
        for (Move m; (m = PickMove(list, bad, position, hashMove)) != NoMove;) picked.push_back(m);
        EXPECT_EQ(picked, order);
    }
}

TEST(Sort, QuiescenceListTriesQuietChecksOnlyAtNonNegativeDepth) {
    // Rook a1 to a8 is a quiet check; king takes the knight on d2 is the capture.
    Position& position = PositionFrom("4k3/8/8/8/8/8/3n4/R3K3 w - - 0 1");
    CheckInfo checkInfo;
    ComputeCheckInfo(position, checkInfo);
    const Move check = M(A1, A8), capture = M(E1, D2, MOVE_CAPTURE);
    struct Case {
        Depth qdepth;
        bool hasCheck;
    };
    // Depth 0 is the boundary that still admits quiet checks, while -2 and -4 are both below it.
    for (const Case c : {Case{0, true}, Case{-2, false}, Case{-4, false}}) {
        SCOPED_TRACE(c.qdepth);
        MoveList list{};
        list.cursor = 3;
        PrepareQuiescenceList(position, list, checkInfo, c.qdepth);
        const std::vector<Move> moves = Moves(list);
        EXPECT_EQ(list.cursor, 0);
        // Must stop here when the list is empty, as moves[0] is read next.
        ASSERT_FALSE(moves.empty());
        EXPECT_EQ(moves[0], capture);
        // Counting, rather than searching, also catches the check being added twice.
        EXPECT_EQ(std::count(moves.begin(), moves.end(), check), c.hasCheck ? 1 : 0);
        if (!c.hasCheck) {
            for (Move m : moves) EXPECT_TRUE(IsTactical(m)) << MoveToText(m);
        }
    }
}

// Being in check overrides the depth rule: even at -4 the list holds the quiet king steps to d1
// and f1, not just the capture on e2.
TEST(Sort, QuiescenceListInCheckHoldsTheEvasions) {
    Position& position = PositionFrom("4k3/8/8/8/8/8/4r3/4K2R w K - 0 1");
    CheckInfo checkInfo;
    ComputeCheckInfo(position, checkInfo);
    MoveList expected{}, list{};
    GenerateEvasions(position, expected, checkInfo);
    PrepareQuiescenceList(position, list, checkInfo, -4);
    std::vector<Move> a = Moves(expected), b = Moves(list);
    // Preparation may order the evasions differently from the generator, so both sides are sorted
    // by move value. The comparison then covers content and duplicates, not order.
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b);
}

// A move loses only when the exchange on its target square ends with material down, so even trades
// give false. Knight takes pawn, pawn takes knight loses; knight for a defended bishop does not.
TEST(Sort, StaticExchangeFindsTheLosingMoves) {
    struct Case {
        const char* fen;
        Move move;
        bool loses;
        const char* why;
    };
    // The cases with a rear piece depend on attackers uncovered during the exchange. With rooks d2
    // and d1 against pawn d5 and rook d8, White takes the pawn, loses a rook and retakes a rook,
    // ending a pawn up; without the d1 rook it would be a rook for a pawn. These cases cover
    // files, ranks and diagonals from several sides, since each line of approach can fail
    // separately.
    const Case cases[] = {
        {"4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", M(E4, D5, MOVE_CAPTURE), false, "pawn takes knight"},
        {"4k3/8/2p5/3b4/8/4N3/8/4K3 w - - 0 1", M(E3, D5, MOVE_CAPTURE), false,
         "knight takes a defended bishop"},
        {"4k3/8/2p5/3n4/8/8/6B1/4K3 w - - 0 1", M(G2, D5, MOVE_CAPTURE), false,
         "bishop takes a defended knight"},
        {"4k3/8/2p5/3p4/8/4N3/8/4K3 w - - 0 1", M(E3, D5, MOVE_CAPTURE), true,
         "knight takes a pawn defended by a pawn"},
        {"4k3/8/5n2/3n4/8/8/8/3RK3 w - - 0 1", M(D1, D5, MOVE_CAPTURE), true,
         "rook takes a knight defended by a knight"},
        {"4k3/8/5n2/3r4/8/8/8/3QK3 w - - 0 1", M(D1, D5, MOVE_CAPTURE), true,
         "queen takes a rook defended by a knight"},
        {"4k3/5p2/8/3Pp3/8/8/8/4K3 w - e6 0 1", M(D5, E6, MOVE_CAPTURE), false,
         "en passant onto a defended square"},
        {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", M(E1, G1), false, "castling"},
        {"7k/8/8/1b6/8/8/8/3QK3 w - - 0 1", M(D1, D3), true,
         "quiet queen move onto a bishop's diagonal"},
        {"4k3/8/8/3p4/8/8/8/3RK3 w - - 0 1", M(D1, D5, MOVE_CAPTURE), false,
         "capture that nothing answers"},
        {"3rk3/8/8/3p4/8/8/3R4/3RK3 w - - 0 1", M(D2, D5, MOVE_CAPTURE), false,
         "rear rook joins through the file"},
        {"4k3/8/8/8/RR2p2r/8/8/4K3 w - - 0 1", M(B4, E4, MOVE_CAPTURE), false,
         "rear rook joins through the rank"},
        {"4k3/6b1/8/4p3/8/2B5/1Q6/4K3 w - - 0 1", M(C3, E5, MOVE_CAPTURE), false,
         "queen joins behind the bishop, a1-h8 diagonal"},
        {"4k3/1q6/2b5/8/4P3/8/6B1/4K3 b - - 0 1", M(C6, E4, MOVE_CAPTURE), false,
         "queen joins behind the bishop, h1-a8 diagonal"},
        {"4k3/8/8/8/r2p2RR/8/8/4K3 w - - 0 1", M(G4, D4, MOVE_CAPTURE), false,
         "rear rook joins through the rank, from the east"},
        {"3R4/7k/3R4/8/3p4/8/7K/3r4 w - - 0 1", M(D6, D4, MOVE_CAPTURE), false,
         "rear rook joins through the file, from the north"},
        {"4k3/8/5Q2/4B3/8/2p5/8/b3K3 w - - 0 1", M(E5, C3, MOVE_CAPTURE), false,
         "queen joins behind the bishop, from the north-east"},
        {"6k1/b7/1p6/8/3B4/4Q3/8/4K3 w - - 0 1", M(D4, B6, MOVE_CAPTURE), false,
         "queen joins behind the bishop, from the south-east"},
        {"4k3/8/5n2/3b4/8/8/3R4/3RK3 w - - 0 1", M(D2, D5, MOVE_CAPTURE), false,
         "rook takes a bishop that a knight defends, and the rear rook retakes"},
        {"8/8/4k3/3p4/8/8/8/3RK3 w - - 0 1", M(D1, D5, MOVE_CAPTURE), true, "the king recaptures"},
        {"8/8/4k3/3p4/1N6/8/8/3RK3 w - - 0 1", M(D1, D5, MOVE_CAPTURE), false,
         "the king cannot recapture a defended square"},
        {"3rk3/1P6/8/8/8/8/8/4K3 w - - 0 1", M(B7, B8, Queening), true,
         "queening where the pawn is simply lost"},
        {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", M(B7, B8, Queening), false, "queening safely"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(StaticExchangeLoses(PositionFrom(c.fen), c.move), c.loses) << c.fen;
    }
}

}  // namespace
}  // namespace kelvara
