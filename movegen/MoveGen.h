// movegen/MoveGen.h: the move list, the check information of a node, the move generators and
// the legality of a generated move.
#pragma once

#include <cstdint>

#include "board/BitBoards.h"
#include "board/Board.h"
#include "board/Invariants.h"
#include "board/attacks.h"

namespace kelvara {

inline constexpr int MaxMoves = 256;

// The stage of the ordering's staged picker; the picker names the stages (ordering/Sort.h).
enum class PickStage : int;

// Moves live in slots 1..count; slot 0 is never written. The generators fill count and moves;
// the ordering adds the scores, and the cursor and stage of its picker.
struct MoveList {
    int count;
    int cursor;  // slot handed out last; 0 before the first
    PickStage stage;
    Move moves[MaxMoves + 1];
    int scores[MaxMoves + 1];
};

struct CheckInfo {
    // For each piece kind of the side to move (codes k * sign), the squares from which such a
    // piece would attack the enemy king. Only the side to move's six entries are written.
    PieceArray<Bitboard> checkSquares;
    // blockers[c]: every piece of either colour standing alone between the king of colour c
    // and an enemy slider aligned with it.
    Bitboard blockers[2];
};

void ComputeCheckInfo(const Position& position, CheckInfo& checkInfo);
// The blockers entry of the check information for the king of one colour.
Bitboard LineBlockers(const Position& position, Colour colour);

// Move generators. Each sets the list's count to 0 and appends in a fixed order, which the move
// ordering relies on for its tie-breaks. All but the evasions expect the side to move not to be
// in check; the moves are pseudo-legal until classified by LegalityStatus.
void GenerateAllMoves(const Position& position, MoveList& list);
// Captures, en-passant captures and every promotion.
void GenerateCaptures(const Position& position, MoveList& list);
// The captures and promotions plus the quiet moves that give check, directly or by uncovering a
// line. Makes and unmakes castling moves to test them; the position is restored on return.
void GenerateCapturesAndChecks(Position& position, MoveList& list, const CheckInfo& checkInfo);
// For a side in check: king steps to safe squares and, against a single checker, the captures
// and interpositions of unpinned pieces. Lifts the king off the occupancies meanwhile.
void GenerateEvasions(Position& position, MoveList& list, const CheckInfo& checkInfo);
// The pseudo-legal moves of a node: the evasions when in check, else all moves.
void GenerateCandidates(Position& position, MoveList& list, const CheckInfo& checkInfo);

// Legality of a generated move, judged before making it.
enum class Legality {
    Legal,
    Illegal,
    LegalIfKingSafe,  // make it, then test the own king
};
Legality LegalityStatus(const Position& position, const CheckInfo& checkInfo, Move move);
// Makes a move that LegalityStatus did not rule out, as MakeMove does (undo must hold SaveState
// of the position), and sets inCheck to givesCheck, GivesCheck's answer for the move. A move of
// status LegalIfKingSafe that leaves the own king attacked is unmade again: the result is false
// and the position is as it was. Every node of the search makes its moves through it; builds
// with assertions then check the record (MoveCheckFault, board/Invariants.h).
inline bool MakeClassifiedMove(Position& position, Move move, Legality status, bool givesCheck,
                               UndoRecord& undo) {
    assert(status != Legality::Illegal);
    const Colour side = position.sideToMove;
    MakeMove(side, move, position, undo);
    if (status == Legality::LegalIfKingSafe &&
        IsSquareAttacked(position, side ^ 1, position.kingSquare[side])) {
        UnmakeMove(side, position, undo);
        return false;
    }
    position.inCheck = givesCheck;
    // The record is checked after these moves only, not after a null move: that leaves the
    // history entry at the key from before the pass on purpose, which the check would report.
    assert(MoveCheckFault(position) == nullptr);
    return true;
}
// Whether the move checks the enemy king. Castling, en passant and promotions that the check
// information cannot decide are made and unmade to find out.
bool GivesCheck(Position& position, const CheckInfo& checkInfo, Move move);

// The legal moves of the position, in generation order.
void GenerateLegalMoves(Position& position, MoveList& list);
// Plays a legal move outside the node loops (the position command, the root list, the perft
// root): saves the state into undo, so UnmakeMove takes the move back, and makes the move with
// its check flag.
void PlayMove(Position& position, Move move, UndoRecord& undo);
// A test that a long perft walk calls, with its context, after each subtree of two plies or
// more; once it returns true the walk unwinds at once and the count is partial.
struct PerftStop {
    bool (*stopped)(void* context);
    void* context;
};
// The number of legal move sequences of the given length (1 for depth 0).
std::uint64_t Perft(Position& position, int depth, const PerftStop* stop = nullptr);

}  // namespace kelvara
