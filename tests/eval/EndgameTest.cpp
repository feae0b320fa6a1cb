// tests/eval/EndgameTest.cpp: the recognizers' draws, the scales they set, and the pawnless
// king-distance rule.
#include <gtest/gtest.h>

#include "eval/Endgame.h"
#include "eval/Evaluation.h"
#include "eval/Material.h"
#include "support/EvalTables.h"

namespace kelvara {
namespace {

struct DrawCase {
    const char* fen;
    bool draw;
};

TEST(Endgame, RookPawnAndWrongBishopDraws) {
    static Position position;
    FreshEvalTables();
    const DrawCase cases[] = {
        // The defending king within one step of the rook pawn's corner.
        {"1k6/8/P4K2/8/8/8/8/8 w - - 0 1", true},
        {"2k5/8/P4K2/8/8/8/8/8 w - - 0 1", false},  // two steps away
        {"8/8/8/8/8/2k4p/8/6K1 b - - 0 1", true},   // black's h-pawn, white king on g1
        {"k7/8/8/8/8/8/PP6/K7 w - - 0 1", false},   // not all on the a-file
        // Wrong bishop: dark bishop for the light a8 corner.
        {"8/1k6/8/P7/8/8/8/2B1K3 w - - 0 1", true},
        {"8/1k6/8/P7/8/8/8/3BK3 w - - 0 1", false},    // light bishop controls a8
        {"4k3/8/8/8/p7/8/8/1K1b4 w - - 0 1", true},    // black light bishop, a1 is dark
        {"7k/8/7P/8/8/8/8/3BK3 w - - 0 1", true},      // light bishop, dark h8 corner
        {"8/1k6/8/P6P/8/8/8/2B1K3 w - - 0 1", false},  // pawns on two files
    };
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(c.fen);
        if (!SetTestPosition(c.fen, position)) continue;
        if (c.draw) {
            EXPECT_EQ(Evaluate(position), 0);
        } else {
            EXPECT_NE(Evaluate(position), 0);
        }
    }
}

// A pawn ending the recognizer leaves alone keeps the scale 24 for the side with pawns.
TEST(Endgame, PawnEndingScalesByTheSideWithPawns) {
    static Position position;
    FreshEvalTables();
    SetTestPosition("2k5/8/P4K2/8/8/8/8/8 w - - 0 1", position);
    // A copy of the record, as the evaluation hands the recognizers.
    MaterialHashEntry material = EvaluateMaterial(position);
    int mg = material.mg, eg = material.eg;
    EXPECT_FALSE(RecognizeEndgame(position, material, mg, eg));
    EXPECT_EQ(material.whiteScale, 24);
    EXPECT_EQ(material.blackScale, 0);
}

struct ScaleCase {
    const char* fen;
    int whiteScale, blackScale;
};

TEST(Endgame, RookAndPawnAgainstRookScales) {
    static Position position;
    FreshEvalTables();
    const ScaleCase cases[] = {
        // Rook in front of the seventh-rank pawn, defending rook behind, king far: 4.
        {"R7/P5k1/8/8/4K3/8/r7/8 w - - 0 1", 4, 4},
        {"R7/P5k1/1K6/8/8/8/r7/8 w - - 0 1", 16, 4},  // attacking king next to the pawn
        {"8/R7/8/4k3/8/8/p5K1/r7 b - - 0 1", 4, 4},   // the same for black
        // A defending rook on rank 4 or higher needs the attacking king more than two away.
        {"R7/P5k1/2K5/8/r7/8/8/8 w - - 0 1", 16, 4},
        {"R7/P5k1/8/3K4/r7/8/8/8 w - - 0 1", 4, 4},
        // Defending king on the queening square: holds only with its rook more than two files
        // away on the long side; otherwise 16, and the king in front does not count then.
        {"4k3/8/8/8/4P3/8/8/r2RK3 w - - 0 1", 4, 4},
        {"4k3/8/8/8/4P3/8/8/3RK2r w - - 0 1", 16, 4},
        {"1k6/8/8/8/1P6/8/8/3RK2r w - - 0 1", 4, 4},
        {"1k6/8/8/8/1P6/8/5K2/2r4R w - - 0 1", 16, 4},
        // Defending king in front of the pawn.
        {"8/8/3k4/8/3P4/8/8/r2RK3 w - - 0 1", 4, 4},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(c.fen);
        if (!SetTestPosition(c.fen, position)) continue;
        MaterialHashEntry material = EvaluateMaterial(position);
        ASSERT_TRUE(material.materialFlags & MAT_KRP_VS_KR);
        int mg = material.mg, eg = material.eg;
        EXPECT_FALSE(RecognizeEndgame(position, material, mg, eg));
        EXPECT_EQ(material.whiteScale, c.whiteScale);
        EXPECT_EQ(material.blackScale, c.blackScale);
    }
}

TEST(Endgame, PawnlessEndingsTakeTheKingDistance) {
    static Position position;
    FreshEvalTables();
    const struct {
        const char* fen;
        int mg;
        bool final;
    } cases[] = {
        // Rook against bare king: 530 + 50 for kings two apart, and the evaluation goes on.
        {"4k3/8/4K3/8/8/8/8/R7 w - - 0 1", 530 + 50, false},
        {"r7/8/8/8/8/4k3/8/4K3 w - - 0 1", -530 - 50, false},
        // Bishop and knight: corner and distance, and the score is final.
        {"k7/8/1K6/8/8/8/8/5BN1 w - - 0 1", 680 + 100 + 50, true},
        {"k7/8/1K6/8/8/8/8/2B3N1 w - - 0 1", 680 + 20 + 50, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        if (!SetTestPosition(c.fen, position)) continue;
        MaterialHashEntry material = EvaluateMaterial(position);
        int mg = material.mg, eg = material.eg;
        EXPECT_EQ(RecognizeEndgame(position, material, mg, eg), c.final);
        EXPECT_EQ(mg, c.mg);
        EXPECT_EQ(eg, c.mg);  // the end-game score is replaced by the middle-game one
    }
}

}  // namespace
}  // namespace kelvara
