// eval/Evaluation.cpp: the evaluation driver and the piece terms (square tables, mobility,
// threats, outposts, trapped pieces, rook files and the seventh rank) it walks every piece with.
#include "eval/Evaluation.h"

#include <string>

#include "board/attacks.h"
#include "eval/Endgame.h"
#include "eval/Material.h"
#include "eval/Pawn.h"
#include "eval/Safety.h"
#include "eval/params.h"
#include "movegen/MoveGen.h"
#include "uci/Uci.h"

namespace kelvara {

namespace {

enum PieceSlot { KnightSlot, BishopSlot, RookSlot, QueenSlot };

// A term's middle-game and end-game amount.
struct WeightPair {
    int mg, eg;
};

// What each kind earns or pays. The bishop counts its mobility by direction (below).
struct PieceWeights {
    int zoneWeight;          // king-attack weight for reaching the enemy king's zone
    WeightPair attacked;     // paid for standing where an enemy pawn attacks it
    WeightPair pawnTarget;   // attacking an enemy pawn no pawn protects
    WeightPair pieceTarget;  // attacking a lighter enemy piece no pawn protects
    WeightPair heavyTarget;  // attacking a heavier piece, defended or not
    WeightPair mobility;     // per square of mobility
};
constexpr PieceWeights KnightWeights = {.zoneWeight = 35,
                                        .attacked = {22, 30},
                                        .pawnTarget = {3, 15},
                                        .pieceTarget = {9, 18},
                                        .heavyTarget = {18, 40},
                                        .mobility = {5, 2}};
constexpr PieceWeights BishopWeights = {.zoneWeight = 25,
                                        .attacked = {22, 30},
                                        .pawnTarget = {3, 15},
                                        .pieceTarget = {9, 18},
                                        .heavyTarget = {18, 40},
                                        .mobility = {0, 0}};
constexpr PieceWeights RookWeights = {.zoneWeight = 30,
                                      .attacked = {30, 40},
                                      .pawnTarget = {0, 10},
                                      .pieceTarget = {6, 18},
                                      .heavyTarget = {10, 20},
                                      .mobility = {3, 4}};
constexpr PieceWeights QueenWeights = {.zoneWeight = 65,
                                       .attacked = {35, 45},
                                       .pawnTarget = {0, 0},
                                       .pieceTarget = {6, 15},
                                       .heavyTarget = {0, 0},
                                       .mobility = {3, 2}};
// A bishop's mobility counts more on the squares it should aim at.
constexpr WeightPair BishopForwardMobility = {7, 4}, BishopBackwardMobility = {3, 2};
constexpr int RookZoneWithQueenMg = 15;
constexpr int OutpostStep = 5, BishopOutpostTarget = 7;
constexpr int ThreatBonus = 25;  // two or more threats at once cannot all be parried
constexpr int TrappedBishopPenalty = 125;
constexpr int RookOpenFile = 20, RookHalfOpenFile = 10;
constexpr int RookKingFileBonus[8] = {30, 5, 0, 0, 0, 0, 0, 0};
constexpr int ShutInRookBase = 70, ShutInRookPerMove = 5, ShutInRookMobility = 6;
constexpr WeightPair RookSeventh = {20, 40}, QueenSeventh = {8, 16};

// By colour: the outpost ranks in the enemy half, and the squares a bishop should aim at.
constexpr Bitboard OutpostZone[2] = {0x00007E7E7E000000ULL, 0x0000007E7E7E0000ULL};
constexpr Bitboard BishopForward[2] = {0x7EFFFF7E3C000000ULL, 0x0000003C7EFFFF7EULL};

// Adds a white-relative pair for a feature of colour `us`.
struct Scorer {
    EvalState& state;
    int sign;
    void Add(int mg, int eg) const {
        state.mg += sign * mg;
        state.eg += sign * eg;
    }
    void Add(WeightPair pair) const { Add(pair.mg, pair.eg); }
    void Add(WeightPair pair, int count) const { Add(pair.mg * count, pair.eg * count); }
};

// The enemy men a piece of colour `us` may attack without meeting a pawn's recapture.
Bitboard Undefended(const EvalState& state, Colour them) {
    return ~state.pawnAttackSet[them];
}

bool OnOutpost(const Position& position, Colour us, Square s) {
    const Colour them = us ^ 1;
    if ((OutpostZone[us] & SquareMask[s]) == 0) return false;
    const Square behind = s + (us == White ? -8 : 8);
    return (AdjacentBehind[them][behind] & position.pieceBB[-Pawn * SignOf(us)]) == 0;
}

// Whether the piece's attacks reach the enemy king's zone or an enemy man no pawn protects.
bool HasTarget(const Position& position, const EvalState& state, Colour us, Bitboard attacks) {
    const Colour them = us ^ 1;
    return (attacks & state.kingZone[them]) ||
           (attacks & position.colorBB[them] & Undefended(state, them));
}

bool PawnDefends(const Position& position, Colour us, Square s) {
    return (PawnAttacks[us ^ 1][s] & position.pieceBB[Pawn * SignOf(us)]) != 0;
}

// The steps every piece kind shares, in their order: king-zone contact, standing where an
// enemy pawn attacks it, and the attack union.
void CommonTerms(Colour us, Square s, Bitboard attacks, PieceSlot slot, const PieceWeights& w,
                 EvalState& state, const Scorer& score) {
    const Colour them = us ^ 1;
    if (attacks & state.kingZone[them]) {
        ++state.attackerCount[us];
        state.attackWeight[us] += w.zoneWeight;
    }
    if (state.pawnAttackSet[them] & SquareMask[s]) {
        ++state.threatCount[them];
        score.Add(-w.attacked.mg, -w.attacked.eg);
    }
    state.pieceAttacks[us][slot] |= attacks;
}

// Attacking a heavier piece counts as a threat whether the target is defended or not.
void HeavyTarget(Colour us, Bitboard attacks, Bitboard heavier, const PieceWeights& w,
                 EvalState& state, const Scorer& score) {
    if (attacks & heavier) {
        ++state.threatCount[us];
        score.Add(w.heavyTarget);
    }
}

}  // namespace

void PrepareEvalState(const Position& position, std::uint32_t materialFlags, EvalState& state) {
    state = EvalState{};
    state.materialFlags = materialFlags;
    const Bitboard white = position.pieceBB[Pawn], black = position.pieceBB[-Pawn];
    state.pawnAttackSet[White] = ((white & ~FileMask[0]) << 7) | ((white & ~FileMask[7]) << 9);
    state.pawnAttackSet[Black] = ((black & ~FileMask[0]) >> 9) | ((black & ~FileMask[7]) >> 7);
    for (Colour colour : {White, Black}) {
        const Square king = position.kingSquare[colour];
        state.kingZone[colour] = SquareMask[king] | KingAttacks[king];
        state.mobilityArea[colour] = ~(position.colorBB[colour] | state.pawnAttackSet[colour ^ 1]);
    }
    // Pawn contact with the enemy king's zone counts as one attacker, without weight.
    if (state.pawnAttackSet[White] & state.kingZone[Black]) ++state.attackerCount[White];
    if (state.pawnAttackSet[Black] & state.kingZone[White]) ++state.attackerCount[Black];
}

void EvaluateKnight(const Position& position, Colour us, Square s, EvalState& state) {
    const Colour them = us ^ 1;
    const int sign = SignOf(us);
    const Scorer score{state, sign};
    const PieceWeights& w = KnightWeights;
    const Bitboard attacks = KnightAttacks[s];
    const Bitboard free = Undefended(state, them);
    const Square rs = us == White ? s : 63 - s;

    score.Add(KnightSquareMg[rs], KnightSquareEg[rs]);
    CommonTerms(us, s, attacks, KnightSlot, w, state, score);
    if (attacks & position.pieceBB[-Pawn * sign] & free) score.Add(w.pawnTarget);
    if (attacks & position.pieceBB[-Bishop * sign] & free) score.Add(w.pieceTarget);
    HeavyTarget(us, attacks, position.pieceBB[-Rook * sign] | position.pieceBB[-Queen * sign], w,
                state, score);
    const int m = PopCount(attacks & state.mobilityArea[us]);
    score.Add(w.mobility, m);

    // Outpost: each step counts only after the one before it
    if (!OnOutpost(position, us, s)) return;
    score.Add(OutpostStep, OutpostStep);
    if (!PawnDefends(position, us, s)) return;
    score.Add(OutpostStep, OutpostStep);
    if (!HasTarget(position, state, us, attacks)) return;
    score.Add(OutpostStep, OutpostStep);
    if (FileNumber[s] == 4 || FileNumber[s] == 5 || RelativeRank(us, s) == 5)
        score.Add(OutpostStep, OutpostStep);
}

void EvaluateBishop(const Position& position, Colour us, Square s, EvalState& state) {
    const Colour them = us ^ 1;
    const int sign = SignOf(us);
    const Scorer score{state, sign};
    const PieceWeights& w = BishopWeights;
    const Bitboard enemyPawns = position.pieceBB[-Pawn * sign];
    const Square rs = us == White ? s : 63 - s;

    // A bishop shut in on a7 or h7 by a pawn on b6 or g6 is all but lost.
    const Square trapA = us == White ? A7 : A2, trapH = us == White ? H7 : H2;
    const Square jailA = us == White ? B6 : B3, jailH = us == White ? G6 : G3;
    if ((s == trapA && (enemyPawns & SquareMask[jailA])) ||
        (s == trapH && (enemyPawns & SquareMask[jailH])))
        score.Add(-TrappedBishopPenalty, -TrappedBishopPenalty);

    const Bitboard attacks = BishopAttacks(position, s);
    const Bitboard free = Undefended(state, them);
    score.Add(BishopSquareMg[rs], BishopSquareEg[rs]);
    CommonTerms(us, s, attacks, BishopSlot, w, state, score);
    if (attacks & enemyPawns & free) score.Add(w.pawnTarget);
    if (attacks & position.pieceBB[-Knight * sign] & free) score.Add(w.pieceTarget);
    HeavyTarget(us, attacks, position.pieceBB[-Rook * sign] | position.pieceBB[-Queen * sign], w,
                state, score);
    const Bitboard reach = attacks & state.mobilityArea[us];
    const int forward = PopCount(reach & BishopForward[us]);
    const int backward = PopCount(reach & ~BishopForward[us]);
    score.Add(BishopForwardMobility, forward);
    score.Add(BishopBackwardMobility, backward);

    // Outpost
    if (!OnOutpost(position, us, s) || !PawnDefends(position, us, s)) return;
    score.Add(OutpostStep, OutpostStep);
    if (HasTarget(position, state, us, attacks))
        score.Add(BishopOutpostTarget, BishopOutpostTarget);
}

void EvaluateRook(const Position& position, Colour us, Square s, EvalState& state) {
    const Colour them = us ^ 1;
    const int sign = SignOf(us);
    const Scorer score{state, sign};
    const PieceWeights& w = RookWeights;
    const Bitboard attacks = RookAttacks(position, s);
    const Bitboard free = Undefended(state, them);
    const Bitboard ownPawns = position.pieceBB[Pawn * sign];
    const Bitboard enemyPawns = position.pieceBB[-Pawn * sign];
    const bool ownQueen =
        (state.materialFlags & (us == White ? MAT_WHITE_QUEEN : MAT_BLACK_QUEEN)) != 0;
    const Square ownKing = position.kingSquare[us], enemyKing = position.kingSquare[them];

    score.Add(RookSquareMg[us == White ? s : 63 - s], 0);
    CommonTerms(us, s, attacks, RookSlot, w, state, score);
    if ((attacks & state.kingZone[them]) && ownQueen) score.Add(RookZoneWithQueenMg, 0);
    if (attacks & enemyPawns & free) score.Add(w.pawnTarget);
    if (attacks & (position.pieceBB[-Knight * sign] | position.pieceBB[-Bishop * sign]) & free)
        score.Add(w.pieceTarget);
    HeavyTarget(us, attacks, position.pieceBB[-Queen * sign], w, state, score);
    const int m = PopCount(attacks & state.mobilityArea[us]);
    score.Add(w.mobility, m);

    // Rook file
    const Bitboard file = FileMask[FileOf(s)];
    if ((ownPawns & file) == 0) {
        if ((enemyPawns & file) == 0) {
            score.Add(RookOpenFile, RookOpenFile);
            // Square order, not rank order: "below" the enemy king is a lower square number
            // for white and a higher one for black, so on a shared rank it depends on files.
            const bool facesKing = us == White ? s < enemyKing : s > enemyKing;
            if (facesKing && ownQueen) {
                const int files = FileNumber[s] - FileNumber[enemyKing];
                score.Add(RookKingFileBonus[files < 0 ? -files : files], 0);
            }
        } else {
            score.Add(RookHalfOpenFile, RookHalfOpenFile);
        }
    } else if (m < ShutInRookMobility &&
               (RelativeRank(us, ownKing) == 1 || RankOf(ownKing) == RankOf(s))) {
        // A rook shut in on the far side of its own king.
        const int kingFile = FileNumber[ownKing], rookFile = FileNumber[s];
        int pen = 0;
        if ((kingFile >= 5 && rookFile > kingFile) || (kingFile <= 4 && rookFile < kingFile))
            pen = ShutInRookBase - ShutInRookPerMove * m;
        // Castling would still free it.
        if (pen != 0 && (position.castleRights & CastleRightsOf[us])) pen /= 4;
        score.Add(-pen, -pen);
    }

    // Seventh rank
    if (RelativeRank(us, s) >= 7 && (RelativeRank(us, enemyKing) >= RelativeRank(us, s) ||
                                     (attacks & enemyPawns & RankMask[RankOf(s)])))
        score.Add(RookSeventh);
}

void EvaluateQueen(const Position& position, Colour us, Square s, EvalState& state) {
    const Colour them = us ^ 1;
    const int sign = SignOf(us);
    const Scorer score{state, sign};
    const PieceWeights& w = QueenWeights;
    const Bitboard attacks = QueenAttacks(position, s);
    const Square rs = us == White ? s : 63 - s;

    score.Add(QueenSquareMg[rs], QueenSquareEg[rs]);
    CommonTerms(us, s, attacks, QueenSlot, w, state, score);
    // Any man no pawn protects, the king included.
    if (attacks & position.colorBB[them] & Undefended(state, them)) score.Add(w.pieceTarget);
    const int m = PopCount(attacks & state.mobilityArea[us]);
    score.Add(w.mobility, m);

    // Seventh rank
    if (RelativeRank(us, s) >= 7 &&
        (RelativeRank(us, position.kingSquare[them]) >= RelativeRank(us, s) ||
         (attacks & position.pieceBB[-Pawn * sign] & RankMask[RankOf(s)])))
        score.Add(QueenSeventh);
}

namespace {

using PieceTerms = void (*)(const Position& position, Colour us, Square s, EvalState& state);

// Both colours' pieces of one kind, white first and lowest square first.
void EvaluateKind(const Position& position, PieceCode kind, PieceTerms terms, EvalState& state) {
    for (Colour colour : {White, Black})
        for (Bitboard pieces = position.pieceBB[kind * SignOf(colour)]; pieces;
             pieces &= pieces - 1)
            terms(position, colour, LowestBit(pieces), state);
}

}  // namespace

void EvaluatePieces(const Position& position, EvalState& state) {
    EvaluateKind(position, Knight, EvaluateKnight, state);
    EvaluateKind(position, Bishop, EvaluateBishop, state);
    EvaluateKind(position, Rook, EvaluateRook, state);
    EvaluateKind(position, Queen, EvaluateQueen, state);
}

Score Evaluate(const Position& position) {
    // Material
    MaterialHashEntry& material = EvaluateMaterial(position);
    const std::uint32_t flags = material.materialFlags;
    int mg = material.mg, eg = material.eg;

    // Endgame knowledge may settle the score at once
    const bool settled = (flags & MAT_RECOGNIZED) && RecognizeEndgame(position, material, mg, eg);
    if (!settled) {
        // Pawn structure
        const PawnHashEntry& pawns = EvaluatePawns(position);
        mg += pawns.mg;
        eg += pawns.eg;

        // King shelter
        mg -= KingShelterPenalty(position, White, flags, pawns);
        mg += KingShelterPenalty(position, Black, flags, pawns);

        // Working values and pawn contact with the king zones
        EvalState state;
        PrepareEvalState(position, flags, state);

        // Piece terms
        EvaluatePieces(position, state);
        mg += state.mg;
        eg += state.eg;

        // Threats
        if (state.threatCount[White] > 1) {
            mg += ThreatBonus;
            eg += ThreatBonus;
        }
        if (state.threatCount[Black] > 1) {
            mg -= ThreatBonus;
            eg -= ThreatBonus;
        }

        // King attack
        for (Colour colour : {White, Black}) {
            state.allAttacks[colour] =
                state.pawnAttackSet[colour] | KingAttacks[position.kingSquare[colour]];
            for (Bitboard slotAttacks : state.pieceAttacks[colour])
                state.allAttacks[colour] |= slotAttacks;
        }
        if (state.kingZone[White] & state.kingZone[Black]) {
            ++state.attackerCount[White];
            ++state.attackerCount[Black];
        }
        mg += KingAttackBonus(state.attackerCount[White], state.attackWeight[White],
                              position.pieceBB[Queen] != 0);
        mg -= KingAttackBonus(state.attackerCount[Black], state.attackWeight[Black],
                              position.pieceBB[-Queen] != 0);

        // Passed pawns
        if (pawns.passed) {
            eg += PassedPawnsScore(position, White, material, pawns, state.allAttacks[White],
                                   state.allAttacks[Black]);
            eg -= PassedPawnsScore(position, Black, material, pawns, state.allAttacks[Black],
                                   state.allAttacks[White]);
        }

        // King squares and tempo
        const Square whiteKing = position.kingSquare[White], blackKing = position.kingSquare[Black];
        mg += KingSquareMg[whiteKing] - KingSquareMg[63 - blackKing];
        eg += KingSquareEg[whiteKing] - KingSquareEg[63 - blackKing];
        const int tempo = position.sideToMove == White ? Tempo : -Tempo;
        mg += tempo;
        eg += tempo;
    }

    // Blend by phase, then scale by what the leading side can still win; both divisions
    // truncate towards zero, so the result is the same for either colour.
    const int phase = material.phase;
    int s = (phase * mg + (MaxPhase - phase) * eg) / MaxPhase;
    if (s > 0 && material.whiteScale != FullScale)
        s = s * material.whiteScale / FullScale;
    else if (s < 0 && material.blackScale != FullScale)
        s = s * material.blackScale / FullScale;
    return position.sideToMove == White ? s : -s;
}

void EvalCommand(const Position& position) {
    WriteLine("Score = " + std::to_string(Evaluate(position)));
}

}  // namespace kelvara
