// eval/Safety.h: king safety: the pawn shelter and storm in front of each king (computed with
// the pawn structure and cached in its entry) and the attack on each king by the enemy pieces.
#pragma once

#include <array>
#include <cstdint>

#include "board/BitBoards.h"
#include "board/Board.h"

namespace kelvara {

// Indexed 1..8 by the relative rank of the pawn that matters on a file; 1 means no such pawn.
inline constexpr std::array<int, 9> ShelterOwnMain = {0, 54, 0, 15, 30, 40, 48, 54, 54};
inline constexpr std::array<int, 9> ShelterOwnSide = {0, 36, 0, 10, 20, 27, 32, 36, 36};
inline constexpr std::array<int, 9> PawnStorm = {0, 10, 0, 0, 10, 20, 40, 0, 0};

// Indexed by the attacker count; counts above 16 read the last entry.
inline constexpr std::array<int, 17> KingAttackScale = {0,  0,  4,  6,  8,  10, 12, 14, 16,
                                                        18, 20, 22, 24, 26, 28, 30, 32};
inline constexpr int MaxKingAttackers = 16;

// The files a king may shelter behind, by king file group (a-c, d, e, f-h), as 1-based
// numbers: the main file and the two side files.
struct ShelterFiles {
    int main, side1, side2;
};
inline constexpr ShelterFiles ShelterGroupFiles[4] = {{2, 1, 3}, {4, 3, 5}, {5, 6, 4}, {7, 8, 6}};

constexpr int KingFileGroup(Square square) {
    const int file = FileOf(square);
    return file <= 2 ? 0 : file == 3 ? 1 : file == 4 ? 2 : 3;
}

// Shelter and storm penalty (0 or more, uncapped) for a king of the colour behind the files.
int ShelterScore(const Position& position, Colour colour, int mainFile, int sideFile1,
                 int sideFile2);
// The colour's four shelter penalties, each capped at a byte and packed a byte per king file
// group, group 0 lowest: the word the pawn table caches with the structure.
std::uint32_t ShelterWord(const Position& position, Colour colour);
// The penalty in a colour's shelter word for a king on the square's file group.
int KingShelterFor(std::uint32_t shelter, Square square);
// The shelter term of the colour's king (0 or more, middle game) from its shelter word: its
// penalty while the enemy queen is on the board, softened by the castling moves it may still
// make.
int KingShelterPenalty(const Position& position, Colour colour, std::uint32_t materialFlags,
                       std::uint32_t shelter);
// Middle-game bonus for an attack with this many attackers and this weight.
int KingAttackBonus(int attackerCount, int attackWeight, bool hasQueen);

}  // namespace kelvara
