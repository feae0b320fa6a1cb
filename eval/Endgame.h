// eval/Endgame.h: knowledge of the few endings the general evaluation misjudges: rook-pawn and
// wrong-bishop draws, driving a bare king into the right corner, rook and pawn against rook,
// and pawnless endings.
#pragma once

#include <array>

#include "board/BitBoards.h"
#include "board/Board.h"
#include "eval/params.h"

namespace kelvara {

struct MaterialHashEntry;

// Indexed by the distance between the kings: the strong side wants its king close.
inline constexpr std::array<int, 8> KingDistanceBonus = {0, 0, 50, 40, 30, 20, 10, 0};

// Where a bare king is mated with bishop and knight: high in the corners of the bishop's colour.
// clang-format off
inline constexpr EvalTable MateCornerLight = FromPrinted({
    100,  80,  70,  60,  50,  40,  30,  20,
     80,  70,  60,  50,  40,  30,  20,  30,
     70,  60,  50,  40,  30,  20,  30,  40,
     60,  50,  40,  30,  20,  30,  40,  50,
     50,  40,  30,  20,  30,  40,  50,  60,
     40,  30,  20,  30,  40,  50,  60,  70,
     30,  20,  30,  40,  50,  60,  70,  80,
     20,  30,  40,  50,  60,  70,  80, 100});
// clang-format on
constexpr EvalTable FlipFiles(const EvalTable& table) {
    EvalTable flipped{};
    for (int square = 0; square < 64; ++square) flipped[square] = table[square ^ 7];
    return flipped;
}
inline constexpr EvalTable MateCornerDark = FlipFiles(MateCornerLight);
static_assert(MateCornerLight[A8] == 100 && MateCornerLight[H1] == 100 &&
              MateCornerLight[A1] == 20 && MateCornerLight[H8] == 20);
static_assert(MateCornerDark[A1] == 100 && MateCornerDark[H8] == 100 && MateCornerDark[A8] == 20);

// Called right after the material record is built, for the endings that record flags.
// Adjusts the white-relative mg and eg, may lower a scale factor of the record, and returns
// true when the score is final (the evaluation then only blends and scales it).
bool RecognizeEndgame(const Position& position, MaterialHashEntry& material, int& mg, int& eg);

}  // namespace kelvara
