// eval/Evaluation.h: the static evaluation: one pass that sums material, endgame knowledge,
// pawn structure, king safety, piece activity and passed pawns into a middle-game and an
// end-game score, blends them by game phase and scales the result by material.
#pragma once

#include <cstdint>

#include "board/BitBoards.h"
#include "board/Board.h"

namespace kelvara {

inline constexpr int Tempo = 3;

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
};

// Starts the state: zero scores and tallies, the pawn attacks, king zones and mobility areas,
// and the attackers that pawn contact with the enemy king zone gives.
void PrepareEvalState(const Position& position, std::uint32_t materialFlags, EvalState& state);

// The piece terms, one piece at a time (the evaluation visits knights, bishops, rooks and
// queens in that order, white before black, each kind from the lowest square up).
void EvaluateKnight(const Position& position, Colour colour, Square square, EvalState& state);
void EvaluateBishop(const Position& position, Colour colour, Square square, EvalState& state);
void EvaluateRook(const Position& position, Colour colour, Square square, EvalState& state);
void EvaluateQueen(const Position& position, Colour colour, Square square, EvalState& state);
// All of them, in that order.
void EvaluatePieces(const Position& position, EvalState& state);

// The static score, positive when the side to move stands better. Needs the material and
// pawn tables; changes nothing but their entries.
Score Evaluate(const Position& position);

// The "eval" command: prints "Score = <n>", the side to move's view.
void EvalCommand(const Position& position);

}  // namespace kelvara
