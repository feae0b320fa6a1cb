// tests/eval/PawnTest.cpp: pawn-structure scores of known structures, the pawn table as a pure
// cache, and the passed-pawn term.
#include <gtest/gtest.h>

#include "board/attacks.h"
#include "eval/Material.h"
#include "eval/Pawn.h"
#include "movegen/MoveGen.h"
#include "support/EvalTables.h"
#include "support/Fixtures.h"

namespace kelvara {
namespace {

struct StructureCase {
    const char* fen;
    int mg, eg;
    Bitboard passed;
};

TEST(Pawn, StructureScoresOfKnownStructures) {
    static Position position;
    FreshEvalTables();
    const StructureCase cases[] = {
        // Every pawn connected; the square values cancel.
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0, 0, 0},
        // e5: square 15, passed 45, isolated and front-free -24 / -14. e3: square 15,
        // isolated and front-free -24 / -14, doubled -8 / -16; open but not passed.
        {"4k3/8/8/4P3/8/4P3/8/4K3 w - - 0 1", 15 + 45 - 24 + 15 - 24 - 8, -14 - 14 - 16,
         Squares({E5})},
        // d4: not connected to c2, and c2 behind keeps it from being backward; a candidate
        // (one supporter against c6): 25 + 5 / 10. c2: 0, walk ends defended by d4 at c5.
        // c6: isolated -14 / -14 with square 4, subtracted.
        {"4k3/8/2p5/8/3P4/8/2P5/4K3 w - - 0 1", 25 + 5 + 0 + 10, 10 + 14, 0},
        // d4: d5 is attacked by c6 and e6, so backward and front-free: 25 - 20 / -12, and no
        // candidate (none against two). c5: connected to d4, 4 + 4. Black c6 isolated:
        // 4 - 14 / -14; e6 isolated and front-free, no candidate: 15 - 24 / -14.
        {"4k3/8/2p1p3/2P5/3P4/8/8/4K3 w - - 0 1", 5 + 8 + 10 + 9, -12 + 14 + 14, 0},
        // d4 is backward because the walk meets the d5 pawn at once: 25 - 10 / -12, not
        // front-free. c5: square 4, connected to d4 4, passed 45. d5: isolated, 25 - 14 / -14.
        {"4k3/8/8/2Pp4/3P4/8/8/4K3 w - - 0 1", 15 + 53 - 11, -12 + 14, Squares({C5})},
        // The same structure with colours swapped.
        {"4k3/8/8/3p4/2p5/2P1P3/8/4K3 w - - 0 1", -32, -16, 0},
    };
    for (const StructureCase& c : cases) {
        SCOPED_TRACE(c.fen);
        if (!SetTestPosition(c.fen, position)) continue;
        const PawnHashEntry& entry = EvaluatePawns(position);
        EXPECT_EQ(entry.key, position.pawnKey);
        EXPECT_EQ(entry.mg, c.mg);
        EXPECT_EQ(entry.eg, c.eg);
        EXPECT_EQ(entry.passed, c.passed);
    }
}

// A fresh table must not hand the pawnless structure (key 0) the zero-filled slot 0.
TEST(Pawn, PawnlessStructureGetsItsComputedEntry) {
    static Position position;
    FreshEvalTables();
    SetTestPosition("3qk3/8/8/8/8/8/8/3QK3 w - - 0 1", position);
    ASSERT_EQ(position.pawnKey, 0u);
    const PawnHashEntry& entry = EvaluatePawns(position);
    EXPECT_EQ(entry.mg, 0);
    EXPECT_EQ(entry.eg, 0);
    EXPECT_EQ(entry.passed, 0u);
    // 54 + 36 + 36 for the three empty files, 3 x 10 storm, in every group.
    EXPECT_EQ(entry.shelter[White], 0x9C9C9C9Cu);
    EXPECT_EQ(entry.shelter[Black], 0x9C9C9C9Cu);
}

// An entry counts only for the key it was written for; a slot shared with another key
// is rebuilt, whatever it holds.
TEST(Pawn, SlotOfAnotherStructureIsRebuilt) {
    static Position position;
    FreshEvalTables();
    SetTestPosition("4k3/8/8/4P3/8/4P3/8/4K3 w - - 0 1", position);
    PawnHashEntry& slot = EvaluatePawns(position);
    const PawnHashEntry good = slot;
    slot.key ^= std::uint64_t{1} << 40;  // same slot, another structure
    slot.mg = 999;
    slot.passed = 0;
    EXPECT_EQ(&EvaluatePawns(position), &slot);
    EXPECT_EQ(slot.key, good.key);
    EXPECT_EQ(slot.mg, good.mg);
    EXPECT_EQ(slot.passed, good.passed);
    // A hit leaves the entry alone.
    slot.mg = 777;
    EvaluatePawns(position);
    EXPECT_EQ(slot.mg, 777);
}

// Everything the colour attacks: pawns, king and pieces.
Bitboard AttackMap(const Position& position, Colour colour) {
    const int sign = SignOf(colour);
    Bitboard map = KingAttacks[position.kingSquare[colour]];
    for (Bitboard b = position.pieceBB[Pawn * sign]; b; b &= b - 1)
        map |= PawnAttacks[colour][LowestBit(b)];
    for (Bitboard b = position.pieceBB[Knight * sign]; b; b &= b - 1)
        map |= KnightAttacks[LowestBit(b)];
    for (Bitboard b = position.pieceBB[Bishop * sign]; b; b &= b - 1)
        map |= BishopAttacks(position, LowestBit(b));
    for (Bitboard b = position.pieceBB[Rook * sign]; b; b &= b - 1)
        map |= RookAttacks(position, LowestBit(b));
    for (Bitboard b = position.pieceBB[Queen * sign]; b; b &= b - 1)
        map |= QueenAttacks(position, LowestBit(b));
    return map;
}

struct PassedCase {
    const char* fen;
    int eg;
};

TEST(Pawn, PassedPawnValues) {
    static Position position;
    FreshEvalTables();
    const PassedCase cases[] = {
        // e7: 120 + 7 x 45 - 1 x 30, free path defended by the king + 120, no own blocker + 10.
        {"8/4PK2/8/8/8/8/8/k7 w - - 0 1", 535},
        {"K7/8/8/8/8/8/4pk2/8 b - - 0 1", -535},
        // A black rook behind with a clear line: the path counts as attacked, but defended.
        {"8/4PK2/8/8/8/8/8/k3r3 w - - 0 1", 515},
        // Of two rooks behind, the nearer one bears on the path (the far one is blocked).
        {"8/4PK2/8/8/4r3/8/8/k3r3 w - - 0 1", 515},
        {"K3R3/8/8/4R3/8/8/4pk2/8 b - - 0 1", -515},
        // e6 with a black knight on e8: the path is attacked (occupied) but all defended, safe
        // + 60, and an enemy man on it is no own blocker: + 5. 80 + 6 x 27 - 1 x 18 + 65.
        {"4n3/5K2/4P3/8/8/8/8/k7 w - - 0 1", 289},
        // Stop square taken: no path terms at all.
        {"4n3/4PK2/8/8/8/8/8/k7 w - - 0 1", 405},
        // a5: 40 + 7 x 14 - 7 x 9, free path + 35, no own blocker + 3 = 113; a quarter more
        // without enemy rook, queen or bishop, a quarter less against a rook.
        {"7k/8/8/P7/8/8/8/7K w - - 0 1", 141},
        {"7k/8/8/P7/8/8/8/6nK w - - 0 1", 141},
        {"7k/8/8/P7/8/8/7b/7K w - - 0 1", 113},
        {"7k/8/8/P7/8/8/3r4/7K w - - 0 1", 85},
        // Low passed pawns earn their base only: e2 10, d3 10 + 8 connected to e2.
        {"4k3/8/8/8/8/3P4/4P3/4K3 w - - 0 1", 28},
        // b5 with the enemy king on its stop square and its own king six steps away:
        // 40 - 6 x 9 is below zero, and counts as 0.
        {"8/8/1k6/1P6/8/8/8/7K w - - 0 1", 0},
    };
    for (const PassedCase& c : cases) {
        SCOPED_TRACE(c.fen);
        if (!SetTestPosition(c.fen, position)) continue;
        const MaterialHashEntry& material = EvaluateMaterial(position);
        const PawnHashEntry& pawns = EvaluatePawns(position);
        ASSERT_NE(pawns.passed, 0u);
        const Bitboard white = AttackMap(position, White), black = AttackMap(position, Black);
        const int eg = PassedPawnsScore(position, White, material, pawns, white, black) -
                       PassedPawnsScore(position, Black, material, pawns, black, white);
        EXPECT_EQ(eg, c.eg);
    }
}

}  // namespace
}  // namespace kelvara
