// tests/board/fenTest.cpp: FEN reading and writing, the square names, and the texts that are
// refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/Board.h"
#include "board/fen.h"
#include "board/move.h"
#include "movegen/MoveGen.h"
#include "support/Epd.h"
#include "support/PositionCheck.h"

namespace kelvara {
namespace {

TEST(Fen, SquareFromNameIsExact) {
    EXPECT_EQ(SquareFromName("a1"), A1);
    EXPECT_EQ(SquareFromName("h8"), H8);
    EXPECT_EQ(SquareFromName("e4"), E4);
    for (const char* bad : {"i1", "a9", "A1", "a0", "e", "e44", ""})
        EXPECT_EQ(SquareFromName(bad), NoSquare) << bad;
}

TEST(Fen, StartPositionFields) {
    static Position position;
    ASSERT_TRUE(SetFromFen(StartFen, position));
    EXPECT_EQ(PopCount(position.occupied), 32);
    EXPECT_EQ(position.sideToMove, White);
    EXPECT_EQ(position.castleRights, CASTLE_ALL);
    EXPECT_EQ(position.epSquare, NoSquare);
    EXPECT_EQ(position.gamePly, 0);
    EXPECT_FALSE(position.inCheck);
    EXPECT_EQ(position.pieceCount[White], 7);
    EXPECT_EQ(position.pieceCount[Black], 7);
    ExpectConsistent(position);
}

TEST(Fen, EveryDataFenRoundTrips) {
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

// Texts the record can represent; what cannot be right is dropped. The fields are split at runs
// of blanks, and the fields after the castling rights may be left off.
struct FenReading {
    const char* text;
    const char* fen;  // as written back, move number included
};
const FenReading Readings[] = {
    {"", StartFen},
    {"rnbqkbnr", StartFen},
    {"8/8/8/8/8/8/8/K6k w - - 12 40", "8/8/8/8/8/8/8/K6k w - - 12 40"},
    {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
     "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1"},
    {"r3k2r/8/8/8/8/8/8/R3K2R  b KQkq - 5 9", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 5 9"},
    {"r3k2r/8/8/8/8/8/8/R3K2R\tb \t KQkq\t\t-   5\t9", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 5 9"},
    {"r3k2r/8/8/8/8/8/8/R3K2R\001b\nKQkq\r-\v5\f9", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 5 9"},
    {"  4k3/8/8/8/8/8/8/4K3 b - -\t ", "4k3/8/8/8/8/8/8/4K3 b - - 0 1"},
    {"4k3/8/8/8/8/8/8/4K3 w - - 7", "4k3/8/8/8/8/8/8/4K3 w - - 7 1"},
    {"4k3/8/8/8/8/8/8/4K3 w - - 999 0", "4k3/8/8/8/8/8/8/4K3 w - - 999 1"},
    {"4k3/8/8/8/8/8/8/4K3 w - - 0 99999999999", "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
    // Castling rights without their king and rook at home
    {"r3k2r/8/8/8/8/8/8/R3K1R1 w KQkq - 0 1", "r3k2r/8/8/8/8/8/8/R3K1R1 w Qkq - 0 1"},
    {"r3k2r/8/8/8/8/8/8/R2K3R w KQkq - 0 1", "r3k2r/8/8/8/8/8/8/R2K3R w kq - 0 1"},
    {"1r2k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "1r2k2r/8/8/8/8/8/8/R3K2R b KQk - 0 1"},
    // En-passant squares: kept when a double step can have led there, capturable or not
    {"4k3/8/8/3p4/8/8/8/4K3 w - d6 0 1", "4k3/8/8/3p4/8/8/8/4K3 w - d6 0 1"},
    {"4k3/8/8/8/4P3/8/8/4K3 b - e3 0 1", "4k3/8/8/8/4P3/8/8/4K3 b - e3 0 1"},
    {"4k3/8/8/8/8/8/8/4K3 w - d6 0 1", "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
    {"4k3/8/8/3p4/8/8/8/4K3 w - d3 0 1", "4k3/8/8/3p4/8/8/8/4K3 w - - 0 1"},
    {"4k3/3p4/8/3p4/8/8/8/4K3 w - d6 0 1", "4k3/3p4/8/3p4/8/8/8/4K3 w - - 0 1"},
    {"4k3/8/3n4/3p4/8/8/8/4K3 w - d6 0 1", "4k3/8/3n4/3p4/8/8/8/4K3 w - - 0 1"},
    {"4k3/8/8/8/4P3/8/8/4K3 w - e3 0 1", "4k3/8/8/8/4P3/8/8/4K3 w - - 0 1"},
};

TEST(Fen, SoundTextsAreRead) {
    static Position position;
    for (const FenReading& reading : Readings) {
        SCOPED_TRACE(reading.text);
        std::string why;
        int fullmove = 0;
        ASSERT_TRUE(SetFromFen(reading.text, position, &why, &fullmove)) << why;
        EXPECT_EQ(PositionToFen(position, fullmove), reading.fen);
        ExpectConsistent(position);
    }
}

TEST(Fen, FenFieldsReachTheRecord) {
    static Position position;
    ASSERT_TRUE(SetFromFen("8/8/8/8/8/8/8/K6k w - - 12 40", position));
    EXPECT_EQ(position.halfmoveClock, 12);
    EXPECT_EQ(position.pieceCount[White], 0);
    EXPECT_EQ(position.pieceCount[Black], 0);
    ASSERT_TRUE(
        SetFromFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", position));
    EXPECT_EQ(position.epSquare, E3);
    EXPECT_EQ(position.hashKey ^ Keys.pieceSquareKeys[0][E3], [] {
        static Position noEp;
        SetFromFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", noEp);
        return noEp.hashKey;
    }());
    ASSERT_TRUE(SetFromFen("4k3/8/8/8/8/8/8/r3K3 w - - 0 1", position));
    EXPECT_TRUE(position.inCheck);
}

// Texts that are broken or that the record cannot represent: each is refused, says why, and
// leaves the position as it was. Read around, a broken text would become some other position.
struct BadFen {
    const char* text;
    const char* why;  // a part of the reason given
};
const BadFen BadFens[] = {
    // Placement: more or fewer than eight squares on a rank, more or fewer than eight ranks,
    // a byte that is no square, a blank inside it
    {"rnbqkbnrr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "more than eight squares"},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRR w KQkq - 0 1", "more than eight squares"},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR7 w KQkq - 0 1", "more than eight squares"},
    {"rnbqkbnr/pppppppp/88/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "more than eight squares"},
    {"rnbqkbnr/ppppppp2/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "more than eight squares"},
    {"rnbqkbnr/ppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "fewer than eight squares"},
    {"4k3/8/8/8/8/8/8/4K w - - 0 1", "fewer than eight squares"},
    {"4k3/8/8/8/8/8/8/4K2/ w - - 0 1", "fewer than eight squares"},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/8 w KQkq - 0 1", "more than eight ranks"},
    {"k7/8/8/8/8/8/8/8/K7 w - - 0 1", "more than eight ranks"},
    {"4k3/8/8/8/8/8/4K3 w - - 0 1", "fewer than eight ranks"},
    {"rnbqkbnr/pppxpppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "not a piece"},
    {"4k3/8/8/8/0/8/8/4K3 w - - 0 1", "not a piece"},
    {"4k3/8/8/8/9/8/8/4K3 w - - 0 1", "not a piece"},
    {"4k3/8/8/8/8/8/8/4K3\x80 w - - 0 1", "not a piece"},
    {"r3k2r/8/8/8/8 /8/8/R3K2R w KQkq - 0", "fewer than eight ranks"},
    // Fields missing, broken or too many
    {"4k3/8/8/8/8/8/8/4K3", "missing"},
    {"4k3/8/8/8/8/8/8/4K3 w", "missing"},
    {"4k3/8/8/8/8/8/8/4K3 \t ", "missing"},
    {"4k3/8/8/8/8/8/8/4K3 W - - 0 1", "side to move"},
    {"4k3/8/8/8/8/8/8/4K3 wb - - 0 1", "side to move"},
    {"4k3/8/8/8/8/8/8/4K3 - w - 0 1", "side to move"},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQxq - 0 1", "castling"},
    {"r3k2r/8/8/8/8/8/8/R3K2R w -- - 0 1", "castling"},
    {"4k3/8/8/8/8/8/8/4K3 w - e9 0 1", "en-passant"},
    {"4k3/8/8/8/8/8/8/4K3 w - 0 1", "en-passant"},
    {"4k3/8/8/8/8/8/8/4K3 w - - 1234 5", "halfmove clock"},
    {"4k3/8/8/8/8/8/8/4K3 w - - -1 5", "halfmove clock"},
    {"4k3/8/8/8/8/8/8/4K3 w - - 7x 5", "halfmove clock"},
    {"4k3/8/8/8/8/8/8/4K3 w - - 7 x", "move number"},
    {"4k3/8/8/8/8/8/8/4K3 w - - 7 +5", "move number"},
    {"4k3/8/8/8/8/8/8/4K3 w - - 0 1 moves", "more than six fields"},
    // Kings
    {"4k3/8/8/8/8/8/8/8 w - - 0 1", "king"},
    {"8/8/8/8/8/8/8/4K3 w - - 0 1", "king"},
    {"4k3/8/8/8/8/8/8/3KK3 w - - 0 1", "king"},
    {"4k3/4k3/8/8/8/8/8/4K3 w - - 0 1", "king"},
    // Pawns on the first or last rank
    {"4k3/8/8/8/8/8/8/3PK3 w - - 0 1", "pawn"},
    {"3pk3/8/8/8/8/8/8/4K3 w - - 0 1", "pawn"},
    // Material no game can produce
    {"4k3/8/8/8/8/P7/PPPPPPPP/4K3 w - - 0 1", "more men"},
    {"4k3/8/8/8/8/NNNNNNNN/NNN5/4K3 w - - 0 1", "more men"},
    {"QQQ1k3/8/8/8/8/8/PPPPPPP1/4K3 w - - 0 1", "more men"},
    {"rrrrk3/pppppppp/8/8/8/8/8/4K3 w - - 0 1", "more men"},
    {"4k3/pppppppp/8/8/8/8/8/nnn1K3 b - - 0 1", "more men"},
    // The side not to move in check
    {"4k3/8/8/8/8/8/8/4R1K1 w - - 0 1", "not to move is in check"},
    {"4k3/8/8/8/8/8/3p4/4K3 b - - 0 1", "not to move is in check"},
};

TEST(Fen, BrokenOrUnrepresentableFenIsRefused) {
    static Position position, before;
    ASSERT_TRUE(SetFromFen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 3 9",
                           position));
    UndoRecord undo;
    PlayMove(position, TextToMove("a2a4", position), undo);
    before = position;
    for (const BadFen& bad : BadFens) {
        SCOPED_TRACE(bad.text);
        std::string why;
        int fullmove = 77;
        EXPECT_FALSE(SetFromFen(bad.text, position, &why, &fullmove));
        EXPECT_NE(why.find(bad.why), std::string::npos) << why;
        EXPECT_EQ(fullmove, 77);
        ExpectSamePosition(position, before);
    }
}

}  // namespace
}  // namespace kelvara
