// tests/board/BoardTest.cpp: keys, make/unmake, the null move and the key history.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "board/Board.h"
#include "board/attacks.h"
#include "board/fen.h"
#include "board/move.h"
#include "movegen/MoveGen.h"
#include "support/PositionCheck.h"

namespace kelvara {
namespace {

std::string Hex(std::uint64_t key) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(key));
    return text;
}

// Sets the position, plays the moves one by one as the engine plays a move outside the search,
// and checks the keys and counts after each.
void PlayMoves(Position& position, const std::vector<std::string>& moves) {
    for (const std::string& text : moves) {
        SCOPED_TRACE(text);
        const Move move = TextToMove(text, position);
        ASSERT_NE(move, NoMove);
        UndoRecord undo;
        PlayMove(position, move, undo);
        ExpectConsistent(position);
    }
}

TEST(Board, KeysFollowTheFixedStream) {
    static Position position;
    ASSERT_TRUE(SetFromFen(StartFen, position));
    EXPECT_EQ(Hex(position.hashKey), "896a45003a91b27b");
    PlayMoves(position, {"e2e4"});
    EXPECT_EQ(Hex(position.hashKey), "779939a6b616790f");
    EXPECT_EQ(position.epSquare, NoSquare);  // no black pawn on d4 or f4
    EXPECT_EQ(position.halfmoveClock, 0);
}

TEST(Board, SideKeyIsTheOnlyDifferenceOfTheSideToMove) {
    static Position white, black;
    ASSERT_TRUE(SetFromFen("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", white));
    ASSERT_TRUE(SetFromFen("4k3/8/8/8/8/8/4P3/4K3 b - - 0 1", black));
    EXPECT_EQ(white.hashKey ^ black.hashKey, SideKey);
}

TEST(Board, TranspositionsShareTheirKeys) {
    static Position a, b;
    ASSERT_TRUE(SetFromFen(StartFen, a));
    ASSERT_TRUE(SetFromFen(StartFen, b));
    PlayMoves(a, {"g1f3", "g8f6", "b1c3", "b8c6"});
    PlayMoves(b, {"b1c3", "b8c6", "g1f3", "g8f6"});
    EXPECT_EQ(a.hashKey, b.hashKey);
    EXPECT_EQ(a.pawnKey, b.pawnKey);
    EXPECT_EQ(a.materialKey, b.materialKey);
}

struct MoveSequence {
    const char* fen;
    std::vector<std::string> moves;
    const char* finalFen;  // castling rights, en passant and clock after the last move
};

// Castling both ways, en passant for both colours, promotion with capture, a rook captured on
// h8 (black loses the king-side right), and double steps beside and away from enemy pawns.
const MoveSequence Sequences[] = {
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
     {"e1g1", "e8c8", "a2a4", "b4a3", "d5e6", "a3b2", "e6f7", "b2a1q"},
     "2kr3r/p1ppqPb1/bn3np1/4N3/4P3/2N2Q1p/2PBBPPP/q4RK1 w - - 0 1"},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
     {"e1c1", "e8g8", "d1d8", "a8d8"},
     "3r1rk1/8/8/8/8/8/8/2K4R w - - 0 1"},
    {"r3k2r/1P6/8/8/8/8/8/4K2R w Kkq - 0 1",
     {"h1h8", "e8d7", "b7a8n", "d7c6"},
     "N6R/8/2k5/8/8/8/8/4K3 w - - 1 1"},
    {"4k3/2p5/8/3P4/8/8/4P3/4K3 b - - 0 1", {"c7c5"}, "4k3/8/8/2pP4/8/8/4P3/4K3 w - c6 0 1"},
    {"4k3/2p5/8/3P4/8/8/4P3/4K3 b - - 0 1",
     {"c7c5", "d5c6", "e8d8", "e2e4"},
     "3k4/8/2P5/8/4P3/8/8/4K3 b - - 0 1"},
    {"4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1",
     {"e2e4", "d4e3", "e1d1", "e3e2"},
     "4k3/8/8/8/8/8/4p3/3K4 w - - 0 1"},
    {"4k3/1P6/8/8/8/8/8/4K3 w - - 5 40",
     {"b7b8q", "e8d7", "e1d2"},
     "1Q6/3k4/8/8/8/8/3K4/8 b - - 2 1"},
};

TEST(Board, UnmakeRestoresEveryField) {
    static Position position, before;
    for (const MoveSequence& sequence : Sequences) {
        SCOPED_TRACE(sequence.fen);
        ASSERT_TRUE(SetFromFen(sequence.fen, position));
        std::vector<UndoRecord> undos(sequence.moves.size());
        std::vector<Colour> sides;
        for (std::size_t i = 0; i < sequence.moves.size(); ++i) {
            SCOPED_TRACE(sequence.moves[i]);
            const Move move = TextToMove(sequence.moves[i], position);
            ASSERT_NE(position.board[MoveFrom(move)], 0);
            before = position;
            const Colour side = position.sideToMove;
            PlayMove(position, move, undos[i]);
            ExpectConsistent(position);
            // Unmake and remake at once: the record must come back whole.
            UnmakeMove(side, position, undos[i]);
            ExpectSamePosition(position, before);
            PlayMove(position, move, undos[i]);
            sides.push_back(side);
        }
        EXPECT_EQ(PositionToFen(position), sequence.finalFen);
        // Unwind the whole line back to the set-up position.
        static Position start;
        ASSERT_TRUE(SetFromFen(sequence.fen, start));
        for (std::size_t i = sequence.moves.size(); i-- > 0;)
            UnmakeMove(sides[i], position, undos[i]);
        ExpectSamePosition(position, start);
    }
}

TEST(Board, NullMovePassesAndUndoRestoresEveryField) {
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
        static Position position;
        ASSERT_TRUE(SetFromFen(fen, position));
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

TEST(Board, NullMoveNestsUnderOrdinaryMoves) {
    // A pass inside a line of real moves leaves the line's own undo records valid.
    static Position position;
    ASSERT_TRUE(SetFromFen(StartFen, position));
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

// A game far longer than the key history: the history keeps its last stretch, stays consistent
// and still shows the repetitions of the shuffle.
TEST(Board, KeyHistoryStaysWithinItsCapacity) {
    static Position position;
    ASSERT_TRUE(SetFromFen(StartFen, position));
    const char* const shuffle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    int maxPly = 0;
    for (int ply = 0; ply < 3 * (KeyHistorySize - 1); ++ply) {
        UndoRecord undo;
        SaveState(position, undo);
        MakeMove(position.sideToMove, TextToMove(shuffle[ply % 4], position), position, undo);
        TrimKeyHistory(position);
        maxPly = std::max(maxPly, position.gamePly);
        ASSERT_EQ(position.keyHistory[position.gamePly], position.hashKey);
    }
    EXPECT_LE(maxPly, KeyHistoryTrimPly);
    ASSERT_GE(position.gamePly, 4);
    EXPECT_EQ(position.keyHistory[position.gamePly - 4], position.hashKey);
    ExpectConsistent(position);
    // With a fresh clock the trimmed history still reaches back to the last irreversible move.
    PlayMoves(position, {"e2e4"});
    const char* const blackFirst[] = {"g8f6", "g1f3", "f6g8", "f3g1"};
    for (int ply = 0; ply < KeyHistoryTrimPly; ++ply) {
        UndoRecord undo;
        SaveState(position, undo);
        MakeMove(position.sideToMove, TextToMove(blackFirst[ply % 4], position), position, undo);
        TrimKeyHistory(position);
        ASSERT_EQ(position.keyHistory[position.gamePly], position.hashKey);
        ASSERT_GE(position.gamePly, std::min(position.halfmoveClock, 100));
    }
}

}  // namespace
}  // namespace kelvara
