// eval/Safety.cpp: the shelter and storm scan, the shelter term charged at every evaluation,
// and the king-attack bonus.
#include "eval/Safety.h"

#include "board/attacks.h"
#include "eval/Material.h"
#include "eval/Pawn.h"
#include "eval/params.h"

namespace kelvara {

namespace {

constexpr int AllPawnsHomePenalty = 10;  // an unmoved shelter still has the king to cover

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
int CastledShelter(const Position& position, Colour colour, int pawnIndex) {
    const int current = KingShelterFor(colour, position.kingSquare[colour], pawnIndex);
    int best = current;
    if (position.castleRights & CastleKingsideRight[colour]) {
        const int castled = KingShelterFor(colour, colour == White ? G1 : G8, pawnIndex);
        if (castled < best) best = castled;
    }
    if (position.castleRights & CastleQueensideRight[colour]) {
        const int castled = KingShelterFor(colour, colour == White ? B1 : B8, pawnIndex);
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

int KingShelterFor(Colour colour, Square square, int pawnIndex) {
    return (pawnTable[pawnIndex].shelter[colour] >> (8 * KingFileGroup(square))) & 0xFF;
}

void ApplyKingShelter(const Position& position, std::uint32_t materialFlags, int& mg,
                      int pawnIndex) {
    // Without the enemy queen a bare king front is no liability.
    if (materialFlags & MAT_BLACK_QUEEN) mg -= CastledShelter(position, White, pawnIndex);
    if (materialFlags & MAT_WHITE_QUEEN) mg += CastledShelter(position, Black, pawnIndex);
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
