// eval/Pawn.cpp: the pawn-structure scan behind the pawn table, and the passed-pawn term that
// weighs each passed pawn against the kings, the pieces and the squares in front of it.
#include "eval/Pawn.h"

#include <cassert>
#include <cstdlib>

#include "board/attacks.h"
#include "eval/Material.h"
#include "eval/Safety.h"
#include "eval/params.h"
#include "platform/Platform.h"

namespace kelvara {

PawnHashEntry* pawnTable = nullptr;

namespace {

constexpr int IsolatedMg = 14, IsolatedEg = 14;
constexpr int BackwardMg = 10, BackwardEg = 12;
constexpr int ExposedMg = 10;  // an isolated or backward pawn no enemy pawn blocks
constexpr int DoubledMg = 8, DoubledEg = 16;

// Scores one pawn of colour `us` on s into mg and eg (white's view) and records it in passed.
void ScorePawn(const Position& position, Colour us, Square s, int& mg, int& eg, Bitboard& passed) {
    const Colour them = us ^ 1;
    const int sign = SignOf(us);
    const Bitboard own = position.pieceBB[Pawn * sign];
    const Bitboard enemy = position.pieceBB[-Pawn * sign];
    const int forward = us == White ? 8 : -8;
    const int r = RelativeRank(us, s);

    const bool doubled = (FrontSpan[us][s] & own) != 0;
    const bool connected = (ConnectedMask[us][s] & own) != 0;
    const bool open = (PassedMask[us][s] & enemy) == 0;
    const bool isolated = (AdjacentFiles[s] & own) == 0;
    const bool frontFree = (FrontSpan[us][s] & enemy) == 0;

    bool backward = false;
    if (!open && !connected && !isolated && (AdjacentBehind[us][s] & own) == 0 &&
        (PawnAttacks[us][s] & enemy) == 0) {
        // Walk the file until the pawn is stopped or finds a friendly pawn guarding its path;
        // a walk that leaves the board never found support.
        backward = true;
        for (Square t = s + forward; t >= 0 && t <= 63; t += forward) {
            if (SquareMask[t] & (own | enemy)) break;
            if (PawnAttacks[us][t] & enemy) break;
            if (PawnAttacks[them][t] & own) {
                backward = false;
                break;
            }
        }
    }
    // An open pawn is never a candidate, which also keeps s + forward on the board here.
    const bool candidate = !open && frontFree &&
                           PopCount(AdjacentBehind[us][s] & own) >=
                               PopCount(AdjacentBehind[them][s + forward] & enemy);
    // Of two pawns on a file only the front one can be passed.
    const bool isPassed = open && !doubled;

    int pawnMg = PawnSquareMg[us == White ? s : 63 - s], pawnEg = 0;
    if (isPassed) {
        passed |= SquareMask[s];
        pawnMg += PassedRankMg[r];
    }
    if (isolated) {
        pawnMg -= IsolatedMg;
        pawnEg -= IsolatedEg;
        if (frontFree) pawnMg -= ExposedMg;
    }
    if (backward) {
        pawnMg -= BackwardMg;
        pawnEg -= BackwardEg;
        if (frontFree) pawnMg -= ExposedMg;
    }
    if (doubled) {
        pawnMg -= DoubledMg;
        pawnEg -= DoubledEg;
    }
    if (connected) pawnMg += ConnectedFileMg[FileNumber[s]];
    if (candidate) {
        pawnMg += CandidateMg[r];
        pawnEg += CandidateEg[r];
    }
    mg += sign * pawnMg;
    eg += sign * pawnEg;
}

// The value (0 or more) of one passed pawn of colour `us` on s.
int PassedPawnValue(const Position& position, Colour us, Square s, std::uint32_t flags,
                    Bitboard ownAttacks, Bitboard enemyAttacks) {
    const Colour them = us ^ 1;
    const int sign = SignOf(us);
    const int r = RelativeRank(us, s);
    const Square stop = s + (us == White ? 8 : -8);  // on the board: no pawn stands on rank 1 or 8
    assert(stop >= 0 && stop <= 63);
    const Square ownKing = position.kingSquare[us], enemyKing = position.kingSquare[them];

    int v = PassedBase[r];
    if (flags & MAT_QUEEN_ENDING) v += PassedQueenEnding[r];
    if (ConnectedMask[us][s] & position.pieceBB[Pawn * sign]) v += PassedConnected[r];
    v += Distance(enemyKing, stop) * PassedEnemyKing[r];
    v -= Distance(ownKing, stop) * PassedOwnKing[r];

    const Bitboard front = FrontSpan[us][s];
    if (position.board[stop] == 0) {
        const Bitboard behind = FrontSpan[them][s];
        const Bitboard defended = front & ownAttacks;
        Bitboard attacked = front & (position.colorBB[them] | enemyAttacks);
        // An enemy rook or queen behind the pawn with a clear line to it bears on the whole path.
        const Bitboard heavyBehind =
            behind & (position.pieceBB[-Rook * sign] | position.pieceBB[-Queen * sign]);
        if (heavyBehind) {
            const Square nearest = us == White ? HighestBit(heavyBehind) : LowestBit(heavyBehind);
            if ((Between[nearest][s] & position.occupied) == 0) attacked = front;
        }
        if (attacked == 0)
            v += defended == front ? PassedFreeDefended[r] : PassedFree[r];
        else
            v += (attacked & ~defended) == 0 ? PassedSafe[r] : PassedUnsafe[r];
        if ((front & position.colorBB[us]) == 0) v += PassedNoOwnBlocker[r];
    }
    if ((flags & MAT_ROOK_ENDING) && (front & position.pieceBB[Rook * sign]))
        v -= PassedRookInFront[r];
    if ((flags & MAT_QUEEN_ENDING) && (front & position.pieceBB[Queen * sign]))
        v -= PassedQueenInFront[r];
    if (v < 0) v = 0;

    // A rook pawn is easier to stop with a heavy piece and harder to stop with a knight.
    if (FileNumber[s] == 1 || FileNumber[s] == 8) {
        if (position.pieceBB[-Rook * sign] | position.pieceBB[-Queen * sign])
            v -= v / 4;
        else if (position.pieceBB[-Bishop * sign] == 0)
            v += v / 4;
    }
    return v;
}

}  // namespace

constexpr std::size_t PawnTableBytes = sizeof(PawnHashEntry) * PawnTableSize;
static_assert(TableAlignment % alignof(PawnHashEntry) == 0);

// Its probes are as scattered as the transposition table's, so it takes the same memory. The
// engine cannot run without it: a refusal ends the program, as a failed allocation would.
void AllocatePawnTable() {
    if (pawnTable == nullptr) {
        pawnTable = static_cast<PawnHashEntry*>(AllocateTableMemory(PawnTableBytes));
        if (pawnTable == nullptr) std::abort();
    }
    ClearPawnTable();
}

void ReleasePawnTable() {
    ReleaseTableMemory(pawnTable, PawnTableBytes);
    pawnTable = nullptr;
}

void ClearPawnTable() {
    // Slot j is only ever read for keys whose low bits are j; ~j never has them.
    for (int j = 0; j < PawnTableSize; ++j)
        pawnTable[j] = PawnHashEntry{~static_cast<std::uint64_t>(j), 0, 0, 0, {0, 0}};
}

void ScorePawns(const Position& position, Colour colour, int& mg, int& eg, Bitboard& passed) {
    for (Bitboard pawns = position.pieceBB[Pawn * SignOf(colour)]; pawns; pawns &= pawns - 1)
        ScorePawn(position, colour, LowestBit(pawns), mg, eg, passed);
}

PawnHashEntry& EvaluatePawns(const Position& position) {
    PawnHashEntry& entry = pawnTable[position.pawnKey & PawnIndexMask];
    if (entry.key == position.pawnKey) return entry;

    int mg = 0, eg = 0;
    Bitboard passed = 0;
    ScorePawns(position, White, mg, eg, passed);
    ScorePawns(position, Black, mg, eg, passed);

    entry.key = position.pawnKey;
    entry.mg = static_cast<std::int16_t>(mg);
    entry.eg = static_cast<std::int16_t>(eg);
    entry.passed = passed;
    entry.shelter[White] = ShelterWord(position, White);
    entry.shelter[Black] = ShelterWord(position, Black);
    return entry;
}

int PassedPawnsScore(const Position& position, Colour colour, const MaterialHashEntry& material,
                     const PawnHashEntry& pawns, Bitboard ownAttacks, Bitboard enemyAttacks) {
    int score = 0;
    for (Bitboard own = pawns.passed & position.pieceBB[Pawn * SignOf(colour)]; own; own &= own - 1)
        score += PassedPawnValue(position, colour, LowestBit(own), material.materialFlags,
                                 ownAttacks, enemyAttacks);
    return score;
}

}  // namespace kelvara
