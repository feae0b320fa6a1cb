// eval/Pawn.h: the pawn structure (its score, its passed pawns and both kings' shelter), cached
// by pawn key in the pawn table, and the passed-pawn term that needs the rest of the board.
#pragma once

#include <array>
#include <cstdint>

#include "board/BitBoards.h"
#include "board/Board.h"

namespace kelvara {

struct MaterialHashEntry;

// Aligned so that no entry straddles two cache lines.
struct alignas(32) PawnHashEntry {
    std::uint64_t key;  // pawnKey of the structure written here
    std::int16_t mg;    // structure score, white's view
    std::int16_t eg;
    Bitboard passed;           // passed pawns of both colours
    std::uint32_t shelter[2];  // by colour, one byte per king file group, group 0 lowest
};
static_assert(sizeof(PawnHashEntry) == 32);

// Only the low 16 key bits address the table; the upper half of the allocation is never used.
inline constexpr int PawnTableSize = 131072;
inline constexpr std::uint64_t PawnIndexMask = 0xFFFF;
extern PawnHashEntry* pawnTable;

// Starts loading the entry of the position's pawn structure into the cache.
inline void PawnPrefetch(const Position& position) {
    __builtin_prefetch(&pawnTable[position.pawnKey & PawnIndexMask]);
}

// Allocates the table (once) and marks every slot empty.
void AllocatePawnTable();
void ReleasePawnTable();
// Empties every slot: a slot that was never written matches no pawn key, so no structure,
// not even the pawnless one whose key is 0, can read a score it did not write.
void ClearPawnTable();

// Indexed 1..8 by relative rank (or by file number for ConnectedFileMg).
inline constexpr std::array<int, 9> PassedRankMg = {0, 0, 0, 0, 15, 45, 90, 150, 0};
inline constexpr std::array<int, 9> ConnectedFileMg = {0, 4, 4, 4, 5, 5, 4, 4, 4};
inline constexpr std::array<int, 9> CandidateMg = {0, 0, 2, 2, 5, 13, 32, 0, 0};
inline constexpr std::array<int, 9> CandidateEg = {0, 0, 4, 4, 10, 26, 64, 0, 0};

// Passed-pawn values, indexed 1..8 by relative rank.
inline constexpr std::array<int, 9> PassedBase = {0, 0, 10, 10, 20, 40, 80, 120, 0};
inline constexpr std::array<int, 9> PassedQueenEnding = {0, 0, 0, 0, 5, 10, 20, 40, 0};
inline constexpr std::array<int, 9> PassedConnected = {0, 0, 0, 8, 16, 24, 32, 40, 0};
inline constexpr std::array<int, 9> PassedOwnKing = {0, 0, 0, 0, 3, 9, 18, 30, 0};
inline constexpr std::array<int, 9> PassedEnemyKing = {0, 0, 0, 0, 5, 14, 27, 45, 0};
inline constexpr std::array<int, 9> PassedFreeDefended = {0, 0, 0, 0, 13, 40, 80, 120, 0};
inline constexpr std::array<int, 9> PassedFree = {0, 0, 0, 0, 12, 35, 70, 110, 0};
inline constexpr std::array<int, 9> PassedSafe = {0, 0, 0, 0, 10, 30, 60, 100, 0};
inline constexpr std::array<int, 9> PassedUnsafe = {0, 0, 0, 0, 6, 18, 36, 60, 0};
inline constexpr std::array<int, 9> PassedNoOwnBlocker = {0, 0, 0, 0, 1, 3, 5, 10, 0};
inline constexpr std::array<int, 9> PassedRookInFront = {0, 0, 0, 0, 0, 0, 25, 50, 0};
inline constexpr std::array<int, 9> PassedQueenInFront = {0, 0, 0, 0, 0, 0, 0, 25, 0};

// The table entry of the position's pawn structure, rebuilt unless it was written for exactly
// this pawn key.
PawnHashEntry& EvaluatePawns(const Position& position);
// The structure terms of the colour's pawns, added to mg and eg (white's view), and its passed
// pawns added to passed: the entry holds both colours' sums.
void ScorePawns(const Position& position, Colour colour, int& mg, int& eg, Bitboard& passed);

// The end-game value (0 or more) of the colour's passed pawns among pawns.passed, which needs
// the ending flags of the material record and everything each side attacks.
int PassedPawnsScore(const Position& position, Colour colour, const MaterialHashEntry& material,
                     const PawnHashEntry& pawns, Bitboard ownAttacks, Bitboard enemyAttacks);

}  // namespace kelvara
