// eval/Material.h: the material record of a position (material score, game phase, the scale
// factor of each side and the ending flags) and the material table that holds it.
#pragma once

#include <cstdint>

#include "board/BitBoards.h"
#include "board/Board.h"

namespace kelvara {

inline constexpr std::uint32_t MAT_BLACK_QUEEN = 0x01, MAT_WHITE_QUEEN = 0x02, MAT_NO_PAWNS = 0x04,
                               MAT_PAWNS_ONLY = 0x08, MAT_LONE_BISHOP_PAWNS = 0x10,
                               MAT_ROOK_ENDING = 0x40, MAT_QUEEN_ENDING = 0x80,
                               MAT_KBN_VS_K = 0x100, MAT_KRP_VS_KR = 0x200;
// The endings that a recognizer may decide.
inline constexpr std::uint32_t MAT_RECOGNIZED =
    MAT_NO_PAWNS | MAT_PAWNS_ONLY | MAT_LONE_BISHOP_PAWNS | MAT_KRP_VS_KR;
static_assert(MAT_RECOGNIZED == 0x21C);

// The phase of a board with every piece on it, and the scale that leaves a score unchanged.
inline constexpr int MaxPhase = 24;
inline constexpr int FullScale = 16;

// Aligned so that no entry straddles two cache lines.
struct alignas(32) MaterialHashEntry {
    std::uint64_t key;  // signature of the configuration written here (see EvaluateMaterial)
    std::int16_t mg;    // material score, white's view
    std::int16_t eg;
    std::uint8_t phase;       // 0..24, 24 with every piece on the board
    std::uint8_t whiteScale;  // sixteenths applied to a final score that favours white
    std::uint8_t blackScale;
    std::uint32_t materialFlags;
};
static_assert(sizeof(MaterialHashEntry) == 32);

// The slot is chosen by the low bits of the material key; the record is keyed by the signature.
inline constexpr int MaterialTableSize = 65536;
extern MaterialHashEntry* materialTable;

// Allocates the table (once) and marks every slot empty: no slot's key is any signature.
void AllocateMaterialTable();
void ReleaseMaterialTable();

// The table entry of the position's material record, rebuilt unless it was written for exactly
// this configuration: the ten piece counts and whether each side has a bishop on a light square,
// all that the record depends on. The endgame recognizers lower scales for one position only,
// so the evaluation hands them a copy of the record, never the entry.
MaterialHashEntry& EvaluateMaterial(const Position& position);

}  // namespace kelvara
