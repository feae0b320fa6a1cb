// tests/eval/MaterialTest.cpp: the material record (score, phase, scales, flags) of known
// material configurations.
#include <gtest/gtest.h>

#include "eval/Material.h"
#include "support/EvalTables.h"

namespace kelvara {
namespace {

struct MaterialCase {
    const char* fen;
    int mg, eg, phase, whiteScale, blackScale;
    std::uint32_t flags;
};

constexpr MaterialCase MaterialCases[] = {
    // Start position: pairs cancel, full phase.
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0, 0, 24, 16, 16,
     MAT_WHITE_QUEEN | MAT_BLACK_QUEEN},
    // Bare kings: the pawn-ending 24 gives way to 0 for a side with nothing.
    {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0, 0, 0, 0, 0, MAT_NO_PAWNS | MAT_PAWNS_ONLY},
    {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", 80, 100, 0, 24, 0, MAT_PAWNS_ONLY},
    // Bishop and knight: a piece ahead with the full scale earns the 30.
    {"4k3/8/8/8/8/8/8/2B1KN2 w - - 0 1", 680, 680, 2, 16, 0, MAT_NO_PAWNS | MAT_KBN_VS_K},
    {"2b1kn2/8/8/8/8/8/8/4K3 w - - 0 1", -680, -680, 2, 0, 16, MAT_NO_PAWNS | MAT_KBN_VS_K},
    {"r3k3/8/8/8/8/8/8/R3K3 w - - 0 1", 0, 0, 4, 4, 4, MAT_NO_PAWNS | MAT_ROOK_ENDING},
    // One pawn against a rook needs units + 2 - enemy units < 2: 2 + 2 - 2 is not.
    {"r3k3/8/8/8/8/8/P7/R3K3 w - - 0 1", 80, 100, 4, 16, 4, MAT_ROOK_ENDING | MAT_KRP_VS_KR},
    {"r3k3/p7/8/8/8/8/8/R3K3 w - - 0 1", -80, -100, 4, 4, 16, MAT_ROOK_ENDING | MAT_KRP_VS_KR},
    {"r3k3/8/8/8/8/8/8/Q3K3 w - - 0 1", 505, 505, 6, 16, 4, MAT_NO_PAWNS | MAT_WHITE_QUEEN},
    {"4k3/8/8/8/8/8/8/1N2K1N1 w - - 0 1", 650, 650, 2, 0, 0, MAT_NO_PAWNS},
    // Two knights against a pawn: 4; the pawn's side, against minors, gets 12.
    {"4k3/4p3/8/8/8/8/8/1N2K1N1 w - - 0 1", 570, 550, 2, 4, 12, 0},
    {"4k3/8/8/8/8/8/8/2B1KB1n w - - 0 1", 375, 375, 3, 8, 0, MAT_NO_PAWNS},
    // A pawn and a rook against a knight: 2 + 1 - 1 is not below 2, so no damping to 12.
    {"4k3/8/8/8/8/8/P7/R3K1n1 w - - 0 1", 285, 305, 3, 16, 0, 0},
    // Opposite bishops override every other rule, the 0 of a side without pawns too.
    {"4k3/8/8/8/8/8/3PB3/4K1b1 w - - 0 1", 80, 100, 2, 8, 8, 0},
    {"4k3/8/8/8/8/8/3P4/4KB1b w - - 0 1", 80, 100, 2, 8, 0, 0},  // same-coloured: no override
    {"4k3/8/8/8/8/8/P7/2B1K3 w - - 0 1", 435, 455, 1, 16, 0, MAT_LONE_BISHOP_PAWNS},
    {"3qk3/8/8/8/8/8/1P6/3QK3 w - - 0 1", 80, 100, 8, 16, 4,
     MAT_WHITE_QUEEN | MAT_BLACK_QUEEN | MAT_QUEEN_ENDING},
    // Rook pair and queen with rook cost the side that has them.
    {"4k3/8/8/8/8/8/8/R2QK2R w - - 0 1", 1981, 1957, 8, 16, 0, MAT_NO_PAWNS | MAT_WHITE_QUEEN},
    {"2bbk3/pppppppp/8/8/8/8/PPPPPPPP/4K3 w - - 0 1", -730, -730, 2, 16, 16, 0},
};

TEST(Material, RecordsOfKnownConfigurations) {
    static Position position;
    FreshEvalTables();
    for (const MaterialCase& c : MaterialCases) {
        SCOPED_TRACE(c.fen);
        if (!SetTestPosition(c.fen, position)) continue;
        const MaterialHashEntry& record = EvaluateMaterial(position);
        ASSERT_EQ(&record, &materialTable[position.materialKey & 0xFFFF]);
        EXPECT_EQ(record.mg, c.mg);
        EXPECT_EQ(record.eg, c.eg);
        EXPECT_EQ(record.phase, c.phase);
        EXPECT_EQ(record.whiteScale, c.whiteScale);
        EXPECT_EQ(record.blackScale, c.blackScale);
        EXPECT_EQ(record.materialFlags, c.flags);
    }
}

// The table keeps a record for its configuration only: a slot that holds another one's is
// rebuilt. The evaluation's recognizers rescale a copy, so the kept record keeps its scales.
TEST(Material, RecordIsKeptForItsConfigurationOnly) {
    static Position position;
    FreshEvalTables();
    // Rook and pawn against rook in a setup the defence holds: the recognizer scales white to 4.
    SetTestPosition("R7/P5k1/8/8/4K3/8/r7/8 w - - 0 1", position);
    MaterialHashEntry& record = EvaluateMaterial(position);
    EvalTrace trace;
    Evaluate(position, &trace);
    EXPECT_EQ(trace.whiteScale, 4);
    EXPECT_EQ(&EvaluateMaterial(position), &record);
    EXPECT_EQ(record.whiteScale, 16);
    record.key ^= 1;
    record.mg = 1234;
    EXPECT_EQ(&EvaluateMaterial(position), &record);
    EXPECT_EQ(record.mg, 80);
}

}  // namespace
}  // namespace kelvara
