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

struct MaterialHashEntry {
    std::uint32_t key;  // materialKey at the time of writing; never compared
    std::int16_t mg;    // material score, white's view
    std::int16_t eg;
    std::uint8_t phase;       // 0..24, 24 with every piece on the board
    std::uint8_t whiteScale;  // sixteenths applied to a final score that favours white
    std::uint8_t blackScale;
    std::uint32_t materialFlags;
};
static_assert(sizeof(MaterialHashEntry) == 16);

inline constexpr int MaterialTableSize = 65536;
extern MaterialHashEntry* materialTable;

// Allocates the table zero-filled (again, if it exists); done once at start-up.
void AllocateMaterialTable();
void ReleaseMaterialTable();

// Builds the record of the position in its slot of the table and returns that entry. The
// record is rebuilt on every call: the endgame recognizers change its scales afterwards, so a
// cached one could carry another evaluation's scales.
MaterialHashEntry& EvaluateMaterial(const Position& position);

}  // namespace kelvara
