// tests/eval/SafetyTest.cpp: shelter and storm, the shelter term with castling rights, and the
// king-attack tally and bonus.
#include <gtest/gtest.h>

#include "board/attacks.h"
#include "eval/Evaluation.h"
#include "eval/Material.h"
#include "eval/Pawn.h"
#include "eval/Safety.h"
#include "support/EvalTables.h"

namespace kelvara {
namespace {

struct ShelterCase {
    const char* fen;
    Colour colour;
    int group;
    int score;
};

TEST(Safety, ShelterAndStorm) {
    static Position position;
    FreshEvalTables();
    const ShelterCase cases[] = {
        // Unmoved f, g, h pawns: own 0 counts as 10; no enemy pawns on the files: 3 x 10.
        {"4k3/8/8/8/8/8/5PPP/4K3 w - - 0 1", White, 3, 40},
        // The black g-pawn on g4 storms for 20; f7 and h7 at home add nothing.
        {"4k3/5p1p/8/8/6p1/8/5PPP/4K3 w - - 0 1", White, 3, 30},
        {"4k3/5ppp/8/8/8/8/8/4K3 w - - 0 1", Black, 3, 40},
        // g3 instead of g2: main file 15, the home side files 0.
        {"4k3/5ppp/8/8/8/6P1/5P1P/4K3 w - - 0 1", White, 3, 15},
        // No pawns at all: 54 + 36 + 36 + 30.
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", White, 0, 156},
    };
    for (const ShelterCase& c : cases) {
        SCOPED_TRACE(c.fen);
        if (!SetTestPosition(c.fen, position)) continue;
        const ShelterFiles& files = ShelterGroupFiles[c.group];
        EXPECT_EQ(ShelterScore(position, c.colour, files.main, files.side1, files.side2), c.score);
        // And the same value from the pawn table, by a king on that group's main file.
        EXPECT_EQ(KingShelterFor(EvaluatePawns(position).shelter[c.colour], files.main - 1),
                  c.score);
    }
}

TEST(Safety, ShelterTermWithCastlingRights) {
    static Position position;
    FreshEvalTables();
    // Chosen shelter bytes: e-group 60, f-h 10, a-c 40, d 50; black's e-group 61, so that its
    // halfway value is truncated.
    constexpr std::uint32_t shelter[2] = {10u << 24 | 60u << 16 | 50u << 8 | 40u,
                                          10u << 24 | 61u << 16 | 50u << 8 | 40u};
    const struct {
        const char* fen;
        std::uint32_t flags;
        int mg;
    } cases[] = {
        // Best castled shelter 10: halfway from 60 is 35.
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", MAT_BLACK_QUEEN, -35},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", MAT_WHITE_QUEEN, 35},  // (61 + 10) / 2
        {"r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1", MAT_BLACK_QUEEN, -50},
        // The king where no castling helps: the plain penalty.
        {"r3k2r/8/8/8/8/8/8/R5KR w - - 0 1", MAT_BLACK_QUEEN, -10},
        // No enemy queen: no term.
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        if (!SetTestPosition(c.fen, position)) continue;
        const int mg = KingShelterPenalty(position, Black, c.flags, shelter[Black]) -
                       KingShelterPenalty(position, White, c.flags, shelter[White]);
        EXPECT_EQ(mg, c.mg);
    }
}

TEST(Safety, KingAttackBonus) {
    const struct {
        int count, weight;
        bool queen;
        int bonus;
    } cases[] = {
        {1, 65, true, 0},                            // a lone attacker earns nothing
        {2, 0, true, 0},                             // nor do attackers without weight
        {2, 65, true, 32},                           // queen and pawn contact: 4 x 65 / 8
        {2, 65, false, 16},                          // rook and knight, no queen: halved
        {3, 90, true, 67},                           // 6 x 90 / 8, truncated
        {16, 100, true, 400}, {23, 100, true, 400},  // the scale ends at 16 attackers
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(KingAttackBonus(c.count, c.weight, c.queen), c.bonus);
    }
}

// The tally the piece walk leaves: which pieces reach the zone, with what weight.
TEST(Safety, KingAttackTally) {
    static Position position;
    FreshEvalTables();
    const struct {
        const char* fen;
        int count, weight;
    } cases[] = {
        // The queen alone reaches g7 from g4: one attacker, weight 65.
        {"7k/8/8/8/6Q1/8/8/K7 w - - 0 1", 1, 65},
        // Queen plus a pawn touching the zone (g6 attacks h7 and f7).
        {"7k/8/6P1/8/8/2Q5/8/K7 b - - 0 1", 2, 65},
        // Rook and knight: 30 + 35.
        {"7k/8/8/5N2/8/8/8/K5R1 w - - 0 1", 2, 65},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        if (!SetTestPosition(c.fen, position)) continue;
        const EvalState state = WalkPieces(position);
        EXPECT_EQ(state.attackerCount[White], c.count);
        EXPECT_EQ(state.attackWeight[White], c.weight);
    }
}

}  // namespace
}  // namespace kelvara
