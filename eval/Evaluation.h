// eval/Evaluation.h: the static evaluation: one pass that sums material, endgame knowledge,
// pawn structure, king safety, piece activity and passed pawns into a middle-game and an
// end-game score, blends them by game phase and scales the result by material; and the trace
// record in which that pass can account for every term.
#pragma once

#include <cstdint>
#include <iterator>

#include "board/BitBoards.h"
#include "board/Board.h"

namespace kelvara {

inline constexpr int TempoBonus = 3;  // for the side to move

// A term's middle-game and end-game amount.
struct WeightPair {
    int mg, eg;
};

// The rows of an evaluation trace, in the order the evaluation reaches them. Piece squares are
// those of the knights, bishops, rooks, queens and kings; the pawns' squares are part of the
// pawn structure, which is cached with them.
enum class EvalTerm {
    Material,
    Endgame,
    PawnStructure,
    KingShelter,
    PieceSquares,
    Knights,
    Bishops,
    Rooks,
    Queens,
    Threats,
    KingAttack,
    PassedPawns,
    Tempo
};
inline constexpr int EvalTermCount = 13;
static_assert(static_cast<int>(EvalTerm::Tempo) + 1 == EvalTermCount);
// The trace's row names, by term.
inline constexpr const char* EvalTermNames[] = {
    "Material", "Endgame", "Pawn structure", "King shelter", "Piece squares", "Knights", "Bishops",
    "Rooks",    "Queens",  "Threats",        "King attack",  "Passed pawns",  "Tempo"};
static_assert(std::size(EvalTermNames) == EvalTermCount);
// Material and the recognizers' adjustment exist only as a balance; the other terms are kept
// for each colour.
constexpr bool TermByColour(EvalTerm term) {
    return term != EvalTerm::Material && term != EvalTerm::Endgame;
}

// What one evaluation added, term by term, and how it turned the sums into its score; filled
// only when the caller asks for it.
struct EvalTrace {
    WeightPair own[EvalTermCount][2];  // by colour, each from its own side
    WeightPair net[EvalTermCount];     // white's view: white's part minus black's, or the
                                       // balance of a term kept only as one
    std::uint32_t materialFlags;
    bool settled;    // an endgame recognizer fixed the score; no term after it ran
    int mg, eg;      // the sums that the evaluation blends, white's view
    int phase;       // 0..MaxPhase
    int blended;     // white's view, before the scale
    int whiteScale;  // the material record's scales, after any recognizer
    int blackScale;
    int scale;    // the one of them that applied to the blend, or FullScale
    int scaled;   // white's view
    Score score;  // the side to move's view: what Evaluate returns
};

// What one evaluation works with, per colour; lives in the evaluation's frame.
struct EvalState {
    int mg, eg;  // running scores, white's view
    std::uint32_t materialFlags;
    Bitboard pawnAttackSet[2];
    Bitboard kingZone[2];         // the king's square and its neighbours
    Bitboard mobilityArea[2];     // squares that count for the colour's mobility
    Bitboard pieceAttacks[2][4];  // union of the attacks of knights, bishops, rooks, queens
    Bitboard allAttacks[2];
    int attackerCount[2];  // pieces reaching the enemy king's zone
    int attackWeight[2];
    int threatCount[2];
    EvalTrace* trace;  // where the piece walk is recorded, or null
};

// Starts the state: zero scores and tallies, no trace, the pawn attacks, king zones and mobility
// areas, and the attackers that pawn contact with the enemy king zone gives.
void PrepareEvalState(const Position& position, std::uint32_t materialFlags, EvalState& state);

// The piece terms, one piece at a time (the evaluation visits knights, bishops, rooks and
// queens in that order, white before black, each kind from the lowest square up).
void EvaluateKnight(const Position& position, Colour colour, Square square, EvalState& state);
void EvaluateBishop(const Position& position, Colour colour, Square square, EvalState& state);
void EvaluateRook(const Position& position, Colour colour, Square square, EvalState& state);
void EvaluateQueen(const Position& position, Colour colour, Square square, EvalState& state);
// All of them, in that order, recorded into the state's trace if it has one.
void EvaluatePieces(const Position& position, EvalState& state);

// The static score, positive when the side to move stands better. Needs the material and
// pawn tables; changes nothing but their entries. With a trace, the same pass also records
// every term into it.
Score Evaluate(const Position& position, EvalTrace* trace = nullptr);

}  // namespace kelvara
