// tests/board/BoardTest.cpp: keys, FEN reading and writing, and make/unmake.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "board/Board.h"
#include "board/attacks.h"
#include "board/move.h"
#include "movegen/MoveGen.h"
#include "support/Epd.h"
#include "support/PositionCheck.h"

namespace kelvara {
namespace {

std::string Hex(std::uint64_t key) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(key));
    return text;
}

// Sets the position, makes the moves one by one with the calling protocol of the search, and
// checks the keys and counts after each.
void PlayMoves(Position& position, const std::vector<std::string>& moves) {
    for (const std::string& text : moves) {
        SCOPED_TRACE(text);
        const Move move = TextToMove(text, position);
        ASSERT_NE(move, NoMove);
        UndoRecord undo;
        SaveState(position, undo);
        MakeMove(position.sideToMove, move, position, undo);
        position.inCheck = IsSquareAttacked(position, position.sideToMove ^ 1,
                                            position.kingSquare[position.sideToMove]);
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

TEST(Board, StartPositionFields) {
    static Position position;
    ASSERT_TRUE(SetFromFen(StartFen, position));
    EXPECT_EQ(PopCount(position.occupied), 32);
    EXPECT_EQ(position.sideToMove, White);
    EXPECT_EQ(position.castleRights, 15);
    EXPECT_EQ(position.epSquare, NoSquare);
    EXPECT_EQ(position.gamePly, 0);
    EXPECT_FALSE(position.inCheck);
    EXPECT_EQ(position.pieceCount[White], 7);
    EXPECT_EQ(position.pieceCount[Black], 7);
    ExpectConsistent(position);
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

TEST(Board, EveryDataFenRoundTrips) {
    static Position position;
    for (const char* file : {"perft.epd", "positions-500.epd"}) {
        const std::vector<EpdLine> lines = ReadEpd(file);
        ASSERT_FALSE(lines.empty()) << file;
        for (const EpdLine& line : lines) {
            SCOPED_TRACE(line.fen);
            std::string why;
            int fullmove = 0;
            ASSERT_TRUE(SetFromFen(line.fen, position, &why, &fullmove)) << why;
            EXPECT_EQ(PositionToFen(position, fullmove), line.fen);
            ExpectConsistent(position);
        }
    }
}

struct MoveSequence {
    const char* fen;
    std::vector<std::string> moves;
};

// Castling both ways, en passant for both colours, promotion with capture, a rook captured on
// h8 (black loses the king-side right), and a double step beside an enemy pawn.
const MoveSequence Sequences[] = {
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
     {"e1g1", "e8c8", "a2a4", "b4a3", "d5e6", "a3b2", "e6f7", "b2a1q"}},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", {"e1c1", "e8g8", "d1d8", "a8d8"}},
    {"r3k2r/1P6/8/8/8/8/8/4K2R w Kkq - 0 1", {"h1h8", "e8d7", "b7a8n", "d7c7"}},
    {"4k3/2p5/8/3P4/8/8/4P3/4K3 b - - 0 1", {"c7c5", "d5c6", "e8d8", "e2e4"}},
    {"4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1", {"e2e4", "d4e3", "e1d1", "e3e2"}},
    {"4k3/1P6/8/8/8/8/8/4K3 w - - 5 40", {"b7b8q", "e8d7", "e1d2"}},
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
            SaveState(position, undos[i]);
            MakeMove(side, move, position, undos[i]);
            position.inCheck = IsSquareAttacked(position, side, position.kingSquare[side ^ 1]);
            ExpectConsistent(position);
            // Unmake and remake at once: the record must come back whole.
            UnmakeMove(side, position, undos[i]);
            ExpectSamePosition(position, before);
            SaveState(position, undos[i]);
            MakeMove(side, move, position, undos[i]);
            position.inCheck = IsSquareAttacked(position, side, position.kingSquare[side ^ 1]);
            sides.push_back(side);
        }
        // Unwind the whole line back to the set-up position.
        static Position start;
        ASSERT_TRUE(SetFromFen(sequence.fen, start));
        for (std::size_t i = sequence.moves.size(); i-- > 0;)
            UnmakeMove(sides[i], position, undos[i]);
        ExpectSamePosition(position, start);
    }
}

}  // namespace
}  // namespace kelvara
