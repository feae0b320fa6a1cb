// eval/Endgame.cpp: the endgame recognizers, tried in a fixed order; the first that applies
// decides.
#include "eval/Endgame.h"

#include "board/attacks.h"
#include "eval/Material.h"

namespace kelvara {

namespace {

constexpr int DrawishScale = 4;

bool AllOnFile(Bitboard pawns, int fileIndex) {
    return pawns != 0 && (pawns & ~FileMask[fileIndex]) == 0;
}

bool ScoreDraw(int& mg, int& eg) {
    mg = eg = 0;
    return true;
}

// A lone rook pawn cannot win while the defending king holds its promotion corner.
bool RookPawnDraw(const Position& position) {
    const Bitboard white = position.pieceBB[Pawn], black = position.pieceBB[-Pawn];
    const Square whiteKing = position.kingSquare[White], blackKing = position.kingSquare[Black];
    return (AllOnFile(white, 0) && Distance(blackKing, A8) <= 1) ||
           (AllOnFile(white, 7) && Distance(blackKing, H8) <= 1) ||
           (AllOnFile(black, 0) && Distance(whiteKing, A1) <= 1) ||
           (AllOnFile(black, 7) && Distance(whiteKing, H1) <= 1);
}

// ... nor with a bishop that does not control that corner.
bool WrongBishopDraw(const Position& position) {
    const Bitboard white = position.pieceBB[Pawn], black = position.pieceBB[-Pawn];
    const Bitboard whiteBishops = position.pieceBB[Bishop],
                   blackBishops = position.pieceBB[-Bishop];
    const Square whiteKing = position.kingSquare[White], blackKing = position.kingSquare[Black];
    return (AllOnFile(white, 0) && (whiteBishops & DarkSquares) && Distance(blackKing, A8) <= 1) ||
           (AllOnFile(white, 7) && (whiteBishops & LightSquares) && Distance(blackKing, H8) <= 1) ||
           (AllOnFile(black, 0) && (blackBishops & LightSquares) && Distance(whiteKing, A1) <= 1) ||
           (AllOnFile(black, 7) && (blackBishops & DarkSquares) && Distance(whiteKing, H1) <= 1);
}

// Rook and pawn against rook for the side `us` that owns the pawn: 4 when the defence holds
// by one of the known setups, else 16.
int RookPawnScale(const Position& position, Colour us) {
    const Colour them = us ^ 1;
    const int sign = SignOf(us);
    const Square pawn = LowestBit(position.pieceBB[Pawn * sign]);
    const Square attacker = LowestBit(position.pieceBB[Rook * sign]);
    const Square defender = LowestBit(position.pieceBB[-Rook * sign]);
    const Square defendingKing = position.kingSquare[them];
    const Square attackingKing = position.kingSquare[us];
    const int pawnFile = FileNumber[pawn];
    const Square queening = us == White ? 56 + FileOf(pawn) : FileOf(pawn);

    // Defending king on the queening square: it holds when its rook has room on the long side.
    if (defendingKing == queening) {
        const bool longSide = (pawnFile <= 4 && pawnFile < FileNumber[defender] - 2) ||
                              (pawnFile >= 5 && pawnFile > FileNumber[defender] + 2);
        return longSide ? DrawishScale : FullScale;
    }
    // Defending king in front of the pawn.
    if (FileOf(defendingKing) == FileOf(pawn) &&
        (us == White ? defendingKing > pawn : defendingKing < pawn))
        return DrawishScale;
    // Pawn on the seventh with its rook in front: the defending rook checks from behind while
    // the defending king hides on the short side and the attacking king is too far.
    const int seventh = us == White ? 7 : 2;
    const Square inFront = pawn + (us == White ? 8 : -8);
    if (RankNumber[pawn] == seventh && attacker == inFront && FileOf(defender) == FileOf(pawn)) {
        const Square shortA = us == White ? (pawnFile <= 4 ? G7 : A7) : (pawnFile <= 4 ? G2 : A2);
        const Square shortB = us == White ? (pawnFile <= 4 ? H7 : B7) : (pawnFile <= 4 ? H2 : B2);
        if (defendingKing == shortA || defendingKing == shortB) {
            const int defenderRank = RelativeRank(us, defender);
            const int kingDistance = Distance(attackingKing, pawn);
            if ((defenderRank <= 3 && kingDistance > 1) || (defenderRank >= 4 && kingDistance > 2))
                return DrawishScale;
        }
    }
    return FullScale;
}

}  // namespace

bool RecognizeEndgame(const Position& position, MaterialHashEntry& material, int& mg, int& eg) {
    const std::uint32_t flags = material.materialFlags;
    const Square whiteKing = position.kingSquare[White], blackKing = position.kingSquare[Black];

    // Pawn endings
    if (flags & MAT_PAWNS_ONLY) {
        if (RookPawnDraw(position)) return ScoreDraw(mg, eg);
    } else if (flags & MAT_NO_PAWNS) {
        // Pawnless endings: the stronger side brings its king closer
        const int kingBonus = KingDistanceBonus[Distance(whiteKing, blackKing)];
        if (flags & MAT_KBN_VS_K) {
            if (position.pieceBB[Bishop]) {
                const bool light = (position.pieceBB[Bishop] & LightSquares) != 0;
                mg += (light ? MateCornerLight : MateCornerDark)[blackKing] + kingBonus;
            } else {
                const bool light = (position.pieceBB[-Bishop] & LightSquares) != 0;
                mg -= (light ? MateCornerLight : MateCornerDark)[whiteKing] + kingBonus;
            }
            eg = mg;
            return true;
        }
        // An even score counts as black's: the rule is not colour-symmetric at exactly 0.
        mg += mg > 0 ? kingBonus : -kingBonus;
        eg = mg;
        return false;
    }

    // Rook and one pawn against rook; the sign of the material score names the pawn's owner
    if (flags & MAT_KRP_VS_KR) {
        if (mg > 0)
            material.whiteScale = static_cast<std::uint8_t>(RookPawnScale(position, White));
        else
            material.blackScale = static_cast<std::uint8_t>(RookPawnScale(position, Black));
        return false;
    }

    // Wrong bishop
    if ((flags & MAT_LONE_BISHOP_PAWNS) && WrongBishopDraw(position)) return ScoreDraw(mg, eg);
    return false;
}

}  // namespace kelvara
