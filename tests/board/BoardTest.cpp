// tests/board/BoardTest.cpp: keys, FEN reading and writing, make/unmake and the null move.
#include <gtest/gtest.h>

#include <algorithm>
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

TEST(Board, SquareFromNameIsExact) {
    EXPECT_EQ(SquareFromName("a1"), A1);
    EXPECT_EQ(SquareFromName("h8"), H8);
    EXPECT_EQ(SquareFromName("e4"), E4);
    for (const char* bad : {"i1", "a9", "A1", "a0", "e", "e44", ""})
        EXPECT_EQ(SquareFromName(bad), NoSquare) << bad;
}

TEST(Board, StartPositionFields) {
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

// Texts the record can represent read leniently; what cannot be right is dropped.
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
    {"r3k2r/8/8/8/8/8/8/R3K2R  b KQkq - 5 9", "r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1"},
    {"r3k2r/8/ 8/8/8 /8/8/R3K2R  w KQkq - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1"},
    {"r3k2r/8/ 8/8/8 /8/8/R3K2R w KQkq - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1"},
    {"rnbqkbnr/pppxppp0pp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", StartFen},
    {"4k3/8/8/8/8/8/8/4K", "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
    {"4k3/8/8/8/8/8/8/4K3 w - - 7", "4k3/8/8/8/8/8/8/4K3 w - - 7 1"},
    {"4k3/8/8/8/8/8/8/4K3 w - - 7 x", "4k3/8/8/8/8/8/8/4K3 w - - 7 1"},
    {"4k3/8/8/8/8/8/8/4K3 w - - 1234 5", "4k3/8/8/8/8/8/8/4K3 w - - 123 5"},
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

TEST(Board, FenIsReadLeniently) {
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

TEST(Board, FenFieldsReachTheRecord) {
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

// Texts the record cannot represent: each is refused and leaves the position as it was.
const char* const BadFens[] = {
    // More than eight squares on a rank, more than eight ranks
    "rnbqkbnrr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRR w KQkq - 0 1",
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR7 w KQkq - 0 1",
    "rnbqkbnr/pppppppp/88/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "rnbqkbnr/ppppppp2/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/8 w KQkq - 0 1",
    "4k3/8/8/8/8/8/8/4K2/ w - - 0 1",
    "k7/8/8/8/8/8/8/8/K7 w - - 0 1",
    // Kings
    "4k3/8/8/8/8/8/8/8 w - - 0 1",
    "8/8/8/8/8/8/8/4K3 w - - 0 1",
    "4k3/8/8/8/8/8/8/3KK3 w - - 0 1",
    "4k3/4k3/8/8/8/8/8/4K3 w - - 0 1",
    // Pawns on the first or last rank
    "4k3/8/8/8/8/8/8/3PK3 w - - 0 1",
    "3pk3/8/8/8/8/8/8/4K3 w - - 0 1",
    // Material no game can produce
    "4k3/8/8/8/8/P7/PPPPPPPP/4K3 w - - 0 1",
    "4k3/8/8/8/8/NNNNNNNN/NNN5/4K3 w - - 0 1",
    "QQQ1k3/8/8/8/8/8/PPPPPPP1/4K3 w - - 0 1",
    "rrrrk3/pppppppp/8/8/8/8/8/4K3 w - - 0 1",
    "4k3/pppppppp/8/8/8/8/8/nnn1K3 b - - 0 1",
    // The side not to move in check
    "4k3/8/8/8/8/8/8/4R1K1 w - - 0 1",
    "4k3/8/8/8/8/8/3p4/4K3 b - - 0 1",
};

TEST(Board, UnrepresentableFenIsRefused) {
    static Position position, before;
    ASSERT_TRUE(SetFromFen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 3 9",
                           position));
    PlayMoves(position, {"a2a4"});
    before = position;
    for (const char* fen : BadFens) {
        SCOPED_TRACE(fen);
        std::string why;
        int fullmove = 77;
        EXPECT_FALSE(SetFromFen(fen, position, &why, &fullmove));
        EXPECT_FALSE(why.empty());
        EXPECT_EQ(fullmove, 77);
        ExpectSamePosition(position, before);
    }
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

// The invariant check must see each kind of corruption on its own; a check that passes
// everything would make every test and fuzz target that relies on it blind.
struct Corruption {
    const char* what;
    void (*apply)(Position&);
    const char* fault;
};
const Corruption Corruptions[] = {
    {"stray pawn bit", [](Position& p) { p.pieceBB[Pawn] |= SquareMask[E4]; }, "piece board"},
    {"king slot set", [](Position& p) { p.pieceBB[-King] = SquareMask[E8]; }, "king piece board"},
    {"colour board", [](Position& p) { p.colorBB[Black] ^= SquareMask[D8]; }, "colour board"},
    {"rotated board", [](Position& p) { p.occupiedR45 ^= 1; }, "rotated occupancy"},
    {"king square", [](Position& p) { p.kingSquare[White] = D1; }, "king square"},
    {"piece count", [](Position& p) { ++p.pieceCount[Black]; }, "piece count"},
    {"hash key", [](Position& p) { p.hashKey ^= SideKey; }, "hash key"},
    {"pawn key", [](Position& p) { p.pawnKey ^= 1; }, "pawn key"},
    {"material key", [](Position& p) { p.materialKey ^= 1; }, "material key"},
    {"history entry", [](Position& p) { p.keyHistory[p.gamePly] ^= 1; }, "key history entry"},
    {"check flag", [](Position& p) { p.inCheck = true; }, "in-check flag"},
    {"castling right", [](Position& p) { p.castleRights |= CASTLE_WHITE_KINGSIDE; },
     "castling rights without king and rook at home"},
    {"en-passant square", [](Position& p) { p.epSquare = D6; },
     "en-passant square without a double step"},
};

TEST(Board, PositionFaultNamesEachBrokenInvariant) {
    // White has no king-side rook; black's d-pawn has not moved.
    static Position sound, position;
    ASSERT_TRUE(SetFromFen("r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K3 w Qkq - 0 1", sound));
    ASSERT_EQ(PositionFault(sound), nullptr);
    for (const Corruption& corruption : Corruptions) {
        SCOPED_TRACE(corruption.what);
        position = sound;
        corruption.apply(position);
        const char* fault = PositionFault(position);
        ASSERT_NE(fault, nullptr);
        EXPECT_STREQ(fault, corruption.fault);
    }
    // The side that just moved must not have left its king attacked: with black to move and
    // the white king in the rook's line the position cannot arise.
    ASSERT_TRUE(SetFromFen("4k3/8/8/8/8/8/4r3/R3K3 w Q - 0 1", position));
    position.sideToMove = Black;
    position.hashKey = position.keyHistory[0] = ComputeHashKey(position);
    EXPECT_STREQ(PositionFault(position), "the side not to move is in check");
}

}  // namespace
}  // namespace kelvara
