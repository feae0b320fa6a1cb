// eval/Material.cpp: the material record: score, phase, scale factors and ending flags from the
// ten piece counts, and the material table that keeps it for each configuration.
#include "eval/Material.h"

#include <algorithm>
#include <cstdlib>

#include "eval/params.h"
#include "platform/Platform.h"

namespace kelvara {

MaterialHashEntry* materialTable = nullptr;

namespace {

// Material values and corrections, white's view.
constexpr int PawnValueMg = 80, PawnValueEg = 100;
constexpr int KnightValue = 325, BishopValue = 325, RookValue = 500, QueenValue = 975;
constexpr int WinningPiecesBonus = 30;  // a piece ahead, when nothing damps the winning side
constexpr int BishopPairBonus = 50;
constexpr int RookPairMg = 16, RookPairEg = 32;
constexpr int QueenWithRookMg = 8, QueenWithRookEg = 16;
constexpr int PawnEndingScale = 24;

// The signature of a configuration: the ten piece counts, four bits each (no count passes 10),
// and whether each side has a bishop on a light square, which the opposite-coloured bishops
// read. Unlike the material key, which two configurations may share, it names one only; an
// empty slot holds NoSignature, whose counts are all 15.
constexpr std::uint64_t NoSignature = ~std::uint64_t{0};

std::uint64_t MaterialSignature(const Position& position) {
    std::uint64_t signature = (position.pieceBB[Bishop] & LightSquares) != 0;
    signature = signature << 1 | ((position.pieceBB[-Bishop] & LightSquares) != 0);
    for (PieceCode kind = Pawn; kind <= Queen; ++kind) {
        signature = signature << 4 | PopCount(position.pieceBB[kind]);
        signature = signature << 4 | PopCount(position.pieceBB[-kind]);
    }
    return signature;
}

struct SideCounts {
    int pawns, knights, bishops, rooks, queens;
    int units;  // minors + 2 rooks + 4 queens
    int heavy;  // rooks + 2 queens
};

SideCounts CountSide(const Position& position, Colour colour) {
    const int sign = SignOf(colour);
    SideCounts c{};
    c.pawns = PopCount(position.pieceBB[Pawn * sign]);
    c.knights = PopCount(position.pieceBB[Knight * sign]);
    c.bishops = PopCount(position.pieceBB[Bishop * sign]);
    c.rooks = PopCount(position.pieceBB[Rook * sign]);
    c.queens = PopCount(position.pieceBB[Queen * sign]);
    c.units = c.knights + c.bishops + 2 * c.rooks + 4 * c.queens;
    c.heavy = c.rooks + 2 * c.queens;
    return c;
}

// How much of a winning score the side `own` can hope to convert, from the counts alone;
// `scale` arrives as 16 (or 24 in a pawn ending) and is returned unchanged where no rule fits.
int SideScale(const SideCounts& own, const SideCounts& enemy, int scale) {
    const int enemyMinors = enemy.knights + enemy.bishops;
    if (own.pawns == 0) {
        if (own.units <= 1) return 0;
        if (own.units == 2 && own.knights == 2)
            return (enemy.units > 0 || enemy.pawns == 0) ? 0 : 4;
        if (own.units == 2 && own.bishops == 2 && enemy.units == 1 && enemy.knights == 1) return 8;
        if (own.units - enemy.units < 2 && own.heavy <= 2) return 4;
        return scale;
    }
    if (own.pawns == 1) {
        if (enemyMinors > 0) {
            if (own.units == 1) return 8;
            if (own.units == 2 && own.knights == 2) return 8;
            if (own.units + 1 - enemy.units < 2 && own.heavy <= 2) return 12;
            return scale;
        }
        if (enemy.rooks > 0) {
            if (own.units == 1) return 4;
            if (own.units == 2 && own.knights == 2) return 4;
            if (own.units + 2 - enemy.units < 2 && own.heavy <= 2) return 8;
            return scale;
        }
    }
    return scale;
}

}  // namespace

constexpr std::size_t MaterialTableBytes = sizeof(MaterialHashEntry) * MaterialTableSize;

static_assert(TableAlignment % alignof(MaterialHashEntry) == 0);

// Read at random like the other tables, so it takes the same memory; a refusal ends the program,
// as a failed allocation would.
void AllocateMaterialTable() {
    if (materialTable == nullptr) {
        materialTable = static_cast<MaterialHashEntry*>(AllocateTableMemory(MaterialTableBytes));
        if (materialTable == nullptr) std::abort();
    }
    for (int j = 0; j < MaterialTableSize; ++j)
        materialTable[j] = MaterialHashEntry{NoSignature, 0, 0, 0, 0, 0, 0};
}

void ReleaseMaterialTable() {
    ReleaseTableMemory(materialTable, MaterialTableBytes);
    materialTable = nullptr;
}

MaterialHashEntry& EvaluateMaterial(const Position& position) {
    const std::uint64_t signature = MaterialSignature(position);
    MaterialHashEntry& entry = materialTable[position.materialKey & (MaterialTableSize - 1)];
    if (entry.key == signature) return entry;

    const SideCounts w = CountSide(position, White), b = CountSide(position, Black);
    std::uint32_t flags = 0;
    int whiteScale = FullScale, blackScale = FullScale;

    // Ending flags, each test independent of the others
    if (w.pawns == 0 && b.pawns == 0) {
        flags |= MAT_NO_PAWNS;
        if ((w.units == 2 && b.units == 0 && w.knights == 1 && w.bishops == 1) ||
            (b.units == 2 && w.units == 0 && b.knights == 1 && b.bishops == 1))
            flags |= MAT_KBN_VS_K;
    }
    if (w.units == 0 && b.units == 0) {
        flags |= MAT_PAWNS_ONLY;
        whiteScale = blackScale = PawnEndingScale;
    }
    if ((w.units == 1 && b.units == 0 && w.bishops == 1 && w.pawns > 0) ||
        (b.units == 1 && w.units == 0 && b.bishops == 1 && b.pawns > 0))
        flags |= MAT_LONE_BISHOP_PAWNS;
    if (w.units == 2 && b.units == 2 && w.rooks == 1 && b.rooks == 1) {
        flags |= MAT_ROOK_ENDING;
        if (w.pawns + b.pawns == 1) flags |= MAT_KRP_VS_KR;
    }
    if (w.units == 4 && b.units == 4 && w.queens == 1 && b.queens == 1) flags |= MAT_QUEEN_ENDING;

    // Scale factors
    whiteScale = SideScale(w, b, whiteScale);
    blackScale = SideScale(b, w, blackScale);
    // Opposite-coloured bishops draw so often that they override every rule above.
    if (w.units == 1 && b.units == 1 && w.bishops == 1 && b.bishops == 1) {
        const bool whiteLight = (position.pieceBB[Bishop] & LightSquares) != 0;
        const bool blackLight = (position.pieceBB[-Bishop] & LightSquares) != 0;
        if (whiteLight != blackLight) whiteScale = blackScale = 8;
    }

    // The phase weighs the pieces as the units do; promotions can take it past a full board.
    const int phase = std::min(w.units + b.units, MaxPhase);

    if (w.queens > 0) flags |= MAT_WHITE_QUEEN;
    if (b.queens > 0) flags |= MAT_BLACK_QUEEN;

    // Score
    const int pieces = KnightValue * (w.knights - b.knights) +
                       BishopValue * (w.bishops - b.bishops) + RookValue * (w.rooks - b.rooks) +
                       QueenValue * (w.queens - b.queens);
    int mg = PawnValueMg * (w.pawns - b.pawns) + pieces;
    int eg = PawnValueEg * (w.pawns - b.pawns) + pieces;
    if (pieces > 0 && whiteScale == FullScale) {
        mg += WinningPiecesBonus;
        eg += WinningPiecesBonus;
    } else if (pieces < 0 && blackScale == FullScale) {
        mg -= WinningPiecesBonus;
        eg -= WinningPiecesBonus;
    }
    const auto add = [&mg, &eg](int mgAmount, int egAmount) {
        mg += mgAmount;
        eg += egAmount;
    };
    if (w.bishops > 1) add(BishopPairBonus, BishopPairBonus);
    if (b.bishops > 1) add(-BishopPairBonus, -BishopPairBonus);
    // A second rook, or a queen beside a rook, adds less than its value.
    if (w.rooks > 1) add(-RookPairMg, -RookPairEg);
    if (b.rooks > 1) add(RookPairMg, RookPairEg);
    if (w.queens > 0 && w.rooks + w.queens > 1) add(-QueenWithRookMg, -QueenWithRookEg);
    if (b.queens > 0 && b.rooks + b.queens > 1) add(QueenWithRookMg, QueenWithRookEg);

    entry.key = signature;
    entry.mg = static_cast<std::int16_t>(mg);
    entry.eg = static_cast<std::int16_t>(eg);
    entry.phase = static_cast<std::uint8_t>(phase);
    entry.whiteScale = static_cast<std::uint8_t>(whiteScale);
    entry.blackScale = static_cast<std::uint8_t>(blackScale);
    entry.materialFlags = flags;
    return entry;
}

}  // namespace kelvara
