// eval/Evaluation.cpp: the evaluation driver and the piece terms (square tables, mobility,
// threats, outposts, trapped pieces, rook files and the seventh rank) it walks every piece with,
// and the recording of a traced evaluation.
#include "eval/Evaluation.h"

#include "board/attacks.h"
#include "eval/Endgame.h"
#include "eval/Material.h"
#include "eval/Pawn.h"
#include "eval/Safety.h"
#include "eval/params.h"

namespace kelvara {

namespace {

enum PieceSlot { KnightSlot, BishopSlot, RookSlot, QueenSlot };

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

constexpr int TermIndex(EvalTerm term) {
    return static_cast<int>(term);
}

// The trace's recording routines stay out of line, so that an evaluation without a trace
// carries nothing of them but its null tests.

// Records a term of the colour, given from the colour's own side.
[[gnu::noinline]] void TraceOwn(EvalTrace& trace, EvalTerm term, Colour colour, int mg, int eg) {
    const int t = TermIndex(term), sign = SignOf(colour);
    trace.own[t][colour].mg += mg;
    trace.own[t][colour].eg += eg;
    trace.net[t].mg += sign * mg;
    trace.net[t].eg += sign * eg;
}

// The trace's first rows: the material balance, and what a recognizer changed.
[[gnu::noinline]] void TraceMaterial(EvalTrace& trace, std::uint32_t flags, int mg, int eg) {
    trace = EvalTrace{};
    trace.materialFlags = flags;
    trace.net[TermIndex(EvalTerm::Material)] = {mg, eg};
}
[[gnu::noinline]] void TraceEndgame(EvalTrace& trace, bool settled, int mg, int eg) {
    trace.settled = settled;
    trace.net[TermIndex(EvalTerm::Endgame)] = {mg, eg};
}

// The pawn entry holds both colours' sum; the trace runs the scan that built it once per colour.
[[gnu::noinline]] void TracePawnStructure(const Position& position, EvalTrace& trace) {
    for (Colour colour : {White, Black}) {
        int mg = 0, eg = 0;
        Bitboard passed = 0;
        ScorePawns(position, colour, mg, eg, passed);
        TraceOwn(trace, EvalTerm::PawnStructure, colour, SignOf(colour) * mg, SignOf(colour) * eg);
    }
}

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

// The square value of a knight, bishop, rook or queen of colour `us` on square s; the piece walk
// adds it, and a trace reads it again to show the pieces' squares apart.
inline WeightPair PieceSquareValue(PieceCode kind, Colour us, Square s) {
    const Square rs = us == White ? s : 63 - s;
    switch (kind) {
        case Knight:
            return {KnightSquareMg[rs], KnightSquareEg[rs]};
        case Bishop:
            return {BishopSquareMg[rs], BishopSquareEg[rs]};
        case Rook:
            return {RookSquareMg[rs], 0};
        default:
            return {QueenSquareMg[rs], QueenSquareEg[rs]};
    }
}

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

    score.Add(PieceSquareValue(Knight, us, s));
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

    // A bishop shut in on a7 or h7 by a pawn on b6 or g6 is all but lost.
    const Square trapA = us == White ? A7 : A2, trapH = us == White ? H7 : H2;
    const Square jailA = us == White ? B6 : B3, jailH = us == White ? G6 : G3;
    if ((s == trapA && (enemyPawns & SquareMask[jailA])) ||
        (s == trapH && (enemyPawns & SquareMask[jailH])))
        score.Add(-TrappedBishopPenalty, -TrappedBishopPenalty);

    const Bitboard attacks = BishopAttacks(position, s);
    const Bitboard free = Undefended(state, them);
    score.Add(PieceSquareValue(Bishop, us, s));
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

    score.Add(PieceSquareValue(Rook, us, s));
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

    score.Add(PieceSquareValue(Queen, us, s));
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

// The colour's pieces of one kind, lowest square first.
void EvaluateKindOf(const Position& position, PieceCode kind, PieceTerms terms, Colour colour,
                    EvalState& state) {
    for (Bitboard pieces = position.pieceBB[kind * SignOf(colour)]; pieces; pieces &= pieces - 1)
        terms(position, colour, LowestBit(pieces), state);
}

// Both colours' pieces of one kind, white first.
void EvaluateKind(const Position& position, PieceCode kind, PieceTerms terms, EvalState& state) {
    EvaluateKindOf(position, kind, terms, White, state);
    EvaluateKindOf(position, kind, terms, Black, state);
}

struct KindWalk {
    PieceCode kind;
    PieceTerms terms;
    EvalTerm term;
};
constexpr KindWalk KindWalks[] = {{Knight, EvaluateKnight, EvalTerm::Knights},
                                  {Bishop, EvaluateBishop, EvalTerm::Bishops},
                                  {Rook, EvaluateRook, EvalTerm::Rooks},
                                  {Queen, EvaluateQueen, EvalTerm::Queens}};

// The piece walk of a traced evaluation, in the same order, recording what each colour's
// pieces of each kind added, their square values apart.
[[gnu::noinline]] void TracePieces(const Position& position, EvalState& state) {
    for (const KindWalk& walk : KindWalks)
        for (Colour colour : {White, Black}) {
            const int mg = state.mg, eg = state.eg;
            EvaluateKindOf(position, walk.kind, walk.terms, colour, state);
            const int sign = SignOf(colour);
            WeightPair square = {0, 0};
            for (Bitboard pieces = position.pieceBB[walk.kind * sign]; pieces;
                 pieces &= pieces - 1) {
                const WeightPair value = PieceSquareValue(walk.kind, colour, LowestBit(pieces));
                square.mg += value.mg;
                square.eg += value.eg;
            }
            TraceOwn(*state.trace, EvalTerm::PieceSquares, colour, square.mg, square.eg);
            TraceOwn(*state.trace, walk.term, colour, sign * (state.mg - mg) - square.mg,
                     sign * (state.eg - eg) - square.eg);
        }
}

}  // namespace

void EvaluatePieces(const Position& position, EvalState& state) {
    if (state.trace != nullptr) {
        TracePieces(position, state);
        return;
    }
    EvaluateKind(position, Knight, EvaluateKnight, state);
    EvaluateKind(position, Bishop, EvaluateBishop, state);
    EvaluateKind(position, Rook, EvaluateRook, state);
    EvaluateKind(position, Queen, EvaluateQueen, state);
}

Score Evaluate(const Position& position, EvalTrace* trace) {
    // The pawn entry is read last of all the tables, so that it loads while the material and
    // the pieces are scored.
    PawnPrefetch(position);

    // Material
    // A copy of the record: a recognizer may lower its scales for this position alone.
    MaterialHashEntry material = EvaluateMaterial(position);
    const std::uint32_t flags = material.materialFlags;
    int mg = material.mg, eg = material.eg;
    if (trace != nullptr) TraceMaterial(*trace, flags, mg, eg);
    // Adds a term of the colour, given from its own side, and records it in the trace.
    const auto add = [&mg, &eg, trace](EvalTerm term, Colour colour, int termMg, int termEg) {
        mg += SignOf(colour) * termMg;
        eg += SignOf(colour) * termEg;
        if (trace != nullptr) TraceOwn(*trace, term, colour, termMg, termEg);
    };

    // Endgame knowledge may settle the score at once
    bool settled = false;
    if (flags & MAT_RECOGNIZED) {
        const int materialMg = mg, materialEg = eg;
        settled = RecognizeEndgame(position, material, mg, eg);
        if (trace != nullptr) TraceEndgame(*trace, settled, mg - materialMg, eg - materialEg);
    }
    if (!settled) {
        // Working values and pawn contact with the king zones
        EvalState state;
        PrepareEvalState(position, flags, state);
        state.trace = trace;

        // Piece terms
        EvaluatePieces(position, state);
        mg += state.mg;
        eg += state.eg;

        // Threats
        for (Colour colour : {White, Black})
            if (state.threatCount[colour] > 1)
                add(EvalTerm::Threats, colour, ThreatBonus, ThreatBonus);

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
        for (Colour colour : {White, Black})
            add(EvalTerm::KingAttack, colour,
                KingAttackBonus(state.attackerCount[colour], state.attackWeight[colour],
                                position.pieceBB[Queen * SignOf(colour)] != 0),
                0);

        // Pawn structure
        const PawnHashEntry& pawns = EvaluatePawns(position);
        mg += pawns.mg;
        eg += pawns.eg;
        if (trace != nullptr) TracePawnStructure(position, *trace);

        // King shelter
        for (Colour colour : {White, Black})
            add(EvalTerm::KingShelter, colour,
                -KingShelterPenalty(position, colour, flags, pawns.shelter[colour]), 0);

        // Passed pawns
        if (pawns.passed)
            for (Colour colour : {White, Black})
                add(EvalTerm::PassedPawns, colour, 0,
                    PassedPawnsScore(position, colour, material, pawns, state.allAttacks[colour],
                                     state.allAttacks[colour ^ 1]));

        // King squares and tempo
        const Square whiteKing = position.kingSquare[White], blackKing = position.kingSquare[Black];
        add(EvalTerm::PieceSquares, White, KingSquareMg[whiteKing], KingSquareEg[whiteKing]);
        add(EvalTerm::PieceSquares, Black, KingSquareMg[63 - blackKing],
            KingSquareEg[63 - blackKing]);
        add(EvalTerm::Tempo, position.sideToMove, TempoBonus, TempoBonus);
    }

    // Blend by phase, then scale by what the leading side can still win; both divisions
    // truncate towards zero, so the result is the same for either colour.
    const int phase = material.phase;
    const int blended = (phase * mg + (MaxPhase - phase) * eg) / MaxPhase;
    const int scale = blended > 0   ? material.whiteScale
                      : blended < 0 ? material.blackScale
                                    : FullScale;
    const int scaled = blended * scale / FullScale;
    const Score score = position.sideToMove == White ? scaled : -scaled;
    if (trace != nullptr) {
        trace->mg = mg;
        trace->eg = eg;
        trace->phase = phase;
        trace->blended = blended;
        trace->whiteScale = material.whiteScale;
        trace->blackScale = material.blackScale;
        trace->scale = scale;
        trace->scaled = scaled;
        trace->score = score;
    }
    return score;
}

}  // namespace kelvara
