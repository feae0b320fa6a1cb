// eval/Safety.cpp: the shelter and storm scan with the word the pawn table caches, the shelter
// term charged at every evaluation, and the king-attack bonus.
#include "eval/Safety.h"

#include "board/attacks.h"
#include "eval/Material.h"
#include "eval/params.h"

namespace kelvara {

namespace {

constexpr int AllPawnsHomePenalty = 10;  // an unmoved shelter still has the king to cover
constexpr int MaxShelterByte = 255;

// Relative rank 1..8 of the colour's rearmost pawn on the file, or 1 (no pawn).
int OwnShelterRank(Bitboard pawns, Colour colour, int file) {
    const Bitboard onFile = pawns & FileMask[file - 1];
    if (onFile == 0) return 1;
    return colour == White ? RankNumber[LowestBit(onFile)] : 9 - RankNumber[HighestBit(onFile)];
}

// How far the enemy's most advanced pawn on the file has come, seen from its own side
// (2 = unmoved), or 1 (no pawn).
int StormRank(Bitboard enemyPawns, Colour colour, int file) {
    const Bitboard onFile = enemyPawns & FileMask[file - 1];
    if (onFile == 0) return 1;
    return colour == White ? 9 - RankNumber[LowestBit(onFile)] : RankNumber[HighestBit(onFile)];
}

// The king's shelter, or halfway to the better shelter a castling move still open would give.
int CastledShelter(const Position& position, Colour colour, std::uint32_t shelter) {
    const int current = KingShelterFor(shelter, position.kingSquare[colour]);
    int best = current;
    if (position.castleRights & CastleKingsideRight[colour]) {
        const int castled = KingShelterFor(shelter, colour == White ? G1 : G8);
        if (castled < best) best = castled;
    }
    if (position.castleRights & CastleQueensideRight[colour]) {
        const int castled = KingShelterFor(shelter, colour == White ? B1 : B8);
        if (castled < best) best = castled;
    }
    return best == current ? current : (current + best) / 2;
}

}  // namespace

int ShelterScore(const Position& position, Colour colour, int mainFile, int sideFile1,
                 int sideFile2) {
    const Bitboard own = position.pieceBB[Pawn * SignOf(colour)];
    const Bitboard enemy = position.pieceBB[-Pawn * SignOf(colour)];
    int shelter = ShelterOwnMain[OwnShelterRank(own, colour, mainFile)] +
                  ShelterOwnSide[OwnShelterRank(own, colour, sideFile1)] +
                  ShelterOwnSide[OwnShelterRank(own, colour, sideFile2)];
    if (shelter == 0) shelter = AllPawnsHomePenalty;
    const int storm = PawnStorm[StormRank(enemy, colour, mainFile)] +
                      PawnStorm[StormRank(enemy, colour, sideFile1)] +
                      PawnStorm[StormRank(enemy, colour, sideFile2)];
    return shelter + storm;
}

std::uint32_t ShelterWord(const Position& position, Colour colour) {
    std::uint32_t word = 0;
    for (int group : {3, 0, 1, 2}) {
        const ShelterFiles& files = ShelterGroupFiles[group];
        int score = ShelterScore(position, colour, files.main, files.side1, files.side2);
        if (score > MaxShelterByte) score = MaxShelterByte;
        word |= static_cast<std::uint32_t>(score) << (8 * group);
    }
    return word;
}

int KingShelterFor(std::uint32_t shelter, Square square) {
    return (shelter >> (8 * KingFileGroup(square))) & 0xFF;
}

int KingShelterPenalty(const Position& position, Colour colour, std::uint32_t materialFlags,
                       std::uint32_t shelter) {
    // Without the enemy queen a bare king front is no liability.
    const std::uint32_t enemyQueen = colour == White ? MAT_BLACK_QUEEN : MAT_WHITE_QUEEN;
    return (materialFlags & enemyQueen) ? CastledShelter(position, colour, shelter) : 0;
}

int KingAttackBonus(int attackerCount, int attackWeight, bool hasQueen) {
    if (attackWeight <= 0 || attackerCount <= 1) return 0;
    // More than 16 attackers takes promoted pieces; they earn no more than 16 would.
    const int count = attackerCount > MaxKingAttackers ? MaxKingAttackers : attackerCount;
    int bonus = KingAttackScale[count] * attackWeight / 8;
    if (!hasQueen) bonus /= 2;
    return bonus;
}

}  // namespace kelvara
