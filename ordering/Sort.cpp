// ordering/Sort.cpp: scoring, sorting and handing out of move lists for the main and the
// quiescence search, and the static exchange evaluation that decides which captures lose.
#include "ordering/Sort.h"

#include <algorithm>

#include "board/Board.h"
#include "board/attacks.h"
#include "movegen/MoveGen.h"
#include "ordering/History.h"

namespace kelvara {

namespace {

// A capture scores its victim's value times this, less its attacker's value: the weight is above
// every attacker's value, so the victim decides first and the cheaper attacker breaks a tie.
constexpr int VictimWeight = 128;
static_assert(VictimWeight > PieceValue[King]);

}  // namespace

int CaptureScore(const Position& position, Move move) {
    const PieceCode victim = position.board[MoveTo(move)];
    const PieceCode attacker = position.board[MoveFrom(move)];
    if (victim == 0 && IsCapture(move))  // en passant: pawn takes pawn
        return PieceValue[Pawn] * VictimWeight - PieceValue[Pawn];
    if (victim != 0) return PieceValue[victim] * VictimWeight - PieceValue[attacker];
    return PieceValue[MovePromotion(move)];  // promotion onto an empty square
}

int HistoryScore(const Position& position, const HistoryTables& tables, Move move) {
    const Square from = MoveFrom(move), to = MoveTo(move);
    int h = tables.history[position.board[from]][to];
    if (h > 0) h += GoodHistoryBonus;
    return h + CentreBonus[to] - CentreBonus[from];
}

int MoveScore(const Position& position, const HistoryTables& tables, Move move, int ply,
              Move hashMove) {
    if (move == hashMove) return HashMoveScore;
    // A tactical move that is also a killer keeps its capture key.
    if (IsTactical(move)) return TacticalScore + CaptureScore(position, move);
    if (move == tables.killers[ply][0]) return FirstKillerScore;
    if (move == tables.killers[ply][1]) return SecondKillerScore;
    return HistoryScore(position, tables, move);
}

void ScoreMoves(const Position& position, MoveList& list, const HistoryTables& tables, int ply,
                Move hashMove) {
    if (list.count <= 1) return;  // a single move is never compared
    for (int i = 1; i <= list.count; ++i)
        list.scores[i] = MoveScore(position, tables, list.moves[i], ply, hashMove);
}

namespace {

// Only the capture flag counts: quiet checks and bare promotions go after captures.
int QuiescenceScore(const Position& position, Move move) {
    return IsCapture(move) ? TacticalScore + CaptureScore(position, move) : QuietQuiescenceScore;
}

// The insertion sort's step: the move of slot j with its score goes into the sorted slots
// first..j-1, after every move that scores at least as high, so that equal scores keep the
// generator's order.
inline void InsertSorted(MoveList& list, int first, int j, Move move, int score) {
    int i = j - 1;
    for (; i >= first && list.scores[i] < score; --i) {
        list.moves[i + 1] = list.moves[i];
        list.scores[i + 1] = list.scores[i];
    }
    list.moves[i + 1] = move;
    list.scores[i + 1] = score;
}

// Slots first..last of the list, sorted as SortMoves sorts the whole list.
void SortSlots(MoveList& list, int first, int last) {
    for (int j = first + 1; j <= last; ++j)
        InsertSorted(list, first, j, list.moves[j], list.scores[j]);
}

// Scores the moves as ScoreMoves does and, in the same pass, moves the hash move and the tactical
// moves, which score above every quiet move, ahead of the quiet moves, each group in generation
// order; returns the slot of the last of them. Sorting the two groups apart then gives the order
// that sorting the whole list would.
int ScoreAndSeparateQuietMoves(const Position& position, MoveList& list,
                               const HistoryTables& tables, int ply, Move hashMove) {
    Move quietMoves[MaxMoves];
    int quietScores[MaxMoves];
    int front = 0, quiet = 0;
    for (int i = 1; i <= list.count; ++i) {
        const Move move = list.moves[i];
        const int score = MoveScore(position, tables, move, ply, hashMove);
        if (score >= TacticalScore) {
            ++front;
            list.moves[front] = move;
            list.scores[front] = score;
        } else {
            quietMoves[quiet] = move;
            quietScores[quiet] = score;
            ++quiet;
        }
    }
    std::copy(quietMoves, quietMoves + quiet, list.moves + front + 1);
    std::copy(quietScores, quietScores + quiet, list.scores + front + 1);
    return front;
}

}  // namespace

void ScoreQuiescenceMoves(const Position& position, MoveList& list) {
    if (list.count <= 1) return;
    for (int i = 1; i <= list.count; ++i) list.scores[i] = QuiescenceScore(position, list.moves[i]);
}

void SortMoves(MoveList& list) {
    SortSlots(list, 1, list.count);
}

Move NextMove(MoveList& list) {
    if (list.cursor >= list.count) return NoMove;
    return list.moves[++list.cursor];
}

void PrepareSearchList(Position& position, MoveList& list, MoveList& badCaptures, int ply,
                       Move hashMove, const HistoryTables& tables, const CheckInfo& checkInfo) {
    GenerateCandidates(position, list, checkInfo);
    // The quiet moves are sorted only once the picker reaches them: a cutoff by the hash move
    // or a capture spares it. A single move is never compared, nor scored.
    if (list.count > 1)
        SortSlots(list, 1, ScoreAndSeparateQuietMoves(position, list, tables, ply, hashMove));
    list.cursor = 0;
    list.stage = PickStage::GoodTactical;
    badCaptures.count = 0;
    badCaptures.cursor = 0;
}

void PrepareQuiescenceList(Position& position, MoveList& list, const CheckInfo& checkInfo,
                           Depth qdepth) {
    if (position.inCheck)
        GenerateEvasions(position, list, checkInfo);
    else if (qdepth >= 0)
        GenerateCapturesAndChecks(position, list, checkInfo);
    else
        GenerateCaptures(position, list);
    // ScoreQuiescenceMoves and SortMoves in one pass: each move is scored as the sort reaches it.
    if (list.count > 1)
        for (int j = 1; j <= list.count; ++j)
            InsertSorted(list, 1, j, list.moves[j], QuiescenceScore(position, list.moves[j]));
    list.cursor = 0;
}

Move PickMove(MoveList& list, MoveList& badCaptures, const Position& position, Move hashMove) {
    if (list.stage == PickStage::GoodTactical) {
        while (list.cursor < list.count) {
            const Move move = list.moves[++list.cursor];
            if (move == hashMove) return move;  // the hash move skips the exchange test
            if (!IsTactical(move)) {
                // Every tactical move lies before the first quiet one; the quiet moves, sorted
                // now, are handed out by the next stage.
                --list.cursor;
                SortSlots(list, list.cursor + 1, list.count);
                list.stage = PickStage::Remaining;
                break;
            }
            if (!StaticExchangeLoses(position, move)) return move;
            badCaptures.moves[++badCaptures.count] = move;
        }
        if (list.stage == PickStage::GoodTactical) list.stage = PickStage::Deferred;
    }
    if (list.stage == PickStage::Remaining) {
        if (list.cursor < list.count) return list.moves[++list.cursor];
        list.stage = PickStage::Deferred;
    }
    if (badCaptures.cursor < badCaptures.count) return badCaptures.moves[++badCaptures.cursor];
    return NoMove;
}

namespace {

// Room for the longest exchange: gain[1..n] with n at most one more than the pieces besides
// the mover.
inline constexpr int GainSlots = 34;

struct ExchangeState {
    Bitboard attackers;
    Bitboard orthogonalSliders;
    Bitboard diagonalSliders;
};

// Adds the slider, of either colour, that stands right behind the piece on square as seen
// from the exchange square, now that the piece has been used up. The attack set of the square
// along its line stops at its first occupied square, so the ray beyond it holds at most that
// one piece.
void AddXrayAttacker(Square square, Direction direction, ExchangeState& state,
                     const Position& position) {
    if (direction == NoDirection) return;  // no common line: nothing can stand behind
    const LineFamily line = DirectionLine[direction];
    const Bitboard sliders = IsDiagonal(line) ? state.diagonalSliders : state.orthogonalSliders;
    state.attackers |= LineAttackSet(position, line, square) & sliders & Rays[direction][square];
}

// Knights and kings uncover nothing when they leave their square.
bool UncoversLine(PieceCode piece) {
    const int kind = piece < 0 ? -piece : piece;
    return kind == Pawn || kind == Bishop || kind == Rook || kind == Queen;
}

// The least valuable attacker of the side within the set, lowest square first among pieces of
// one kind; NoSquare when the side has none.
Square LeastValuableAttacker(const Position& position, Colour side, Bitboard attackers) {
    const int sign = SignOf(side);
    for (int kind = Pawn; kind <= Queen; ++kind) {
        const Bitboard pieces = attackers & position.pieceBB[kind * sign];
        if (pieces != 0) return LowestBitOf(pieces);
    }
    const Square king = position.kingSquare[side];
    if ((attackers & SquareMask[king]) != 0) return king;
    return NoSquare;
}

}  // namespace

bool StaticExchangeLoses(const Position& position, Move move) {
    const Square from = MoveFrom(move), to = MoveTo(move);
    const PieceCode mover = position.board[from], victim = position.board[to];
    const int moverValue = PieceValue[mover], victimValue = PieceValue[victim];
    const Colour us = position.sideToMove, them = us ^ 1;
    const int theirSign = SignOf(them);

    // Early answers, cheapest first.
    if (victimValue >= moverValue) return false;
    // Losses without playing the exchange out: more than a pawn's worth where an enemy pawn
    // takes it, more than a rook's where an enemy knight does.
    if (moverValue > PieceValue[Pawn] &&
        (PawnAttacks[us][to] & position.pieceBB[Pawn * theirSign]) != 0)
        return true;
    if (moverValue > PieceValue[Rook] &&
        (KnightAttacks[to] & position.pieceBB[Knight * theirSign]) != 0)
        return true;
    const int moverKind = mover < 0 ? -mover : mover;
    if (moverKind == Pawn && victim == 0 && IsCapture(move)) return false;       // en passant
    if (moverKind == King && (to - from == 2 || to - from == -2)) return false;  // castling

    // Play the exchange out. The occupancy is never updated: pieces that have captured stay
    // on their squares for the attack queries, and x-rays open only behind the piece used.
    ExchangeState state;
    state.orthogonalSliders = position.pieceBB[Rook] | position.pieceBB[-Rook] |
                              position.pieceBB[Queen] | position.pieceBB[-Queen];
    state.diagonalSliders = position.pieceBB[Bishop] | position.pieceBB[-Bishop] |
                            position.pieceBB[Queen] | position.pieceBB[-Queen];
    state.attackers = AttackersOf(position, to);

    int gain[GainSlots];
    gain[1] = victimValue;
    int current = moverValue;  // the value of the piece now standing on the target square
    state.attackers &= ClearMask[from];
    if (UncoversLine(mover)) AddXrayAttacker(from, LineDirection[to][from], state, position);

    Colour side = us;
    int n = 1;
    while (state.attackers != 0 && n + 1 < GainSlots) {
        side ^= 1;
        const Square square = LeastValuableAttacker(position, side, state.attackers);
        if (square == NoSquare) break;
        ++n;
        gain[n] = current - gain[n - 1];
        current = PieceValue[position.board[square]];
        state.attackers &= ClearMask[square];
        if (UncoversLine(position.board[square]))
            AddXrayAttacker(square, LineDirection[to][square], state, position);
    }

    // Each side may stop instead of recapturing.
    for (int k = n; k >= 2; --k)
        if (gain[k] > -gain[k - 1]) gain[k - 1] = -gain[k];
    return gain[1] < 0;
}

}  // namespace kelvara
