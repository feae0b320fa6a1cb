// movegen/MoveGenAttacks.cpp: which pieces attack a square, which give check, and the check
// information (check squares and line blockers) that the check-aware generators read.
#include "movegen/MoveGen.h"

namespace kelvara {

// Attack questions are answered backwards: the code places each kind of piece on the target square
// and intersects its attack set with the real pieces of that kind. Piece codes are signed by
// colour, so one sign factor selects a side's bitboards. Slider attacks depend on the current
// occupancy, while the leaper and line tables depend only on the square. The check information
// applies the same idea to the kings, and it goes stale as soon as a piece moves. Here colour is
// the attacking side.
bool IsSquareAttacked(const Position& position, Colour colour, Square square) {
    const int s = SignOf(colour);
    // The leapers first: they cost one load each.
    if (PawnAttacks[colour ^ 1][square] & position.pieceBB[Pawn * s]) return true;
    if (KnightAttacks[square] & position.pieceBB[Knight * s]) return true;
    if (KingAttacks[square] & SquareMask[position.kingSquare[colour]]) return true;
    // Sliders only when one stands on a line through the square at all.
    const Bitboard diagonal = position.pieceBB[Bishop * s] | position.pieceBB[Queen * s];
    if ((BishopRays[square] & diagonal) && (BishopAttacks(position, square) & diagonal))
        return true;
    const Bitboard straight = position.pieceBB[Rook * s] | position.pieceBB[Queen * s];
    return (RookLines[square] & straight) && (RookAttacks(position, square) & straight);
}

// Unlike in IsSquareAttacked, colour owns the king under attack, so the piece sign is negated. The
// enemy king is left out because it can never give check.
Bitboard Checkers(const Position& position, Colour colour) {
    const Square king = position.kingSquare[colour];
    const int e = -SignOf(colour);
    return (PawnAttacks[colour][king] & position.pieceBB[Pawn * e]) |
           (KnightAttacks[king] & position.pieceBB[Knight * e]) |
           (BishopAttacks(position, king) &
            (position.pieceBB[Bishop * e] | position.pieceBB[Queen * e])) |
           (RookAttacks(position, king) &
            (position.pieceBB[Rook * e] | position.pieceBB[Queen * e]));
}

// Both colours are collected at once. A slider hidden behind another piece is absent, which is why
// StaticExchangeLoses adds such pieces one by one as the exchange uses up those in front. Black
// pawns are found with White's pawn pattern and the reverse.
Bitboard AttackersOf(const Position& position, Square square) {
    const PieceArray<Bitboard>& bb = position.pieceBB;
    return (BishopAttacks(position, square) & (bb[Bishop] | bb[-Bishop] | bb[Queen] | bb[-Queen])) |
           (KingAttacks[square] &
            (SquareMask[position.kingSquare[White]] | SquareMask[position.kingSquare[Black]])) |
           (PawnAttacks[White][square] & bb[-Pawn]) | (PawnAttacks[Black][square] & bb[Pawn]) |
           (KnightAttacks[square] & (bb[Knight] | bb[-Knight])) |
           (RookAttacks(position, square) & (bb[Rook] | bb[-Rook] | bb[Queen] | bb[-Queen]));
}

bool MoveAttacksSquare(const Position& position, Move move, Square square) {
    const Square to = MoveTo(move);
    // Negating for Black turns the mover's own codes positive, so -Knight matches the Knight case.
    // The move must not have been made yet, since the piece is read from its origin square.
    const int kind = position.sideToMove == White ? position.board[MoveFrom(move)]
                                                  : -position.board[MoveFrom(move)];
    Bitboard attacks = 0;
    switch (kind) {
        case Pawn:
            attacks = PawnAttacks[position.sideToMove][to];
            break;
        case Knight:
            attacks = KnightAttacks[to];
            break;
        case Bishop:
            attacks = BishopAttacks(position, to);
            break;
        case Rook:
            attacks = RookAttacks(position, to);
            break;
        case Queen:
            attacks = QueenAttacks(position, to);
            break;
        case King:
            attacks = KingAttacks[to];
            break;
        default:
            break;  // an empty square or an enemy piece
    }
    return (attacks & SquareMask[square]) != 0;
}

namespace {

// Adds to blockers every piece standing alone between the king and a sniper of the group; a
// sniper behind another sniper of its group is left to the nearer one.
void AddLineBlockers(const Position& position, Square king, Bitboard snipers, Bitboard& blockers) {
    for (Bitboard bits = snipers; bits != 0; bits &= ClearMask[LowestBit(bits)]) {
        const Bitboard between = Between[king][LowestBit(bits)];
        if (between & snipers) continue;
        // The blocker may be of either colour: a piece of the king's side is pinned, an enemy
        // piece can uncover a check.
        const Bitboard b = between & position.occupied;
        // Zero pieces means the sniper already gives check; with two, moving one leaves the line
        // closed.
        if (PopCount(b) == 1) blockers |= b;
    }
}

}  // namespace

void ComputeCheckInfo(const Position& position, CheckInfo& checkInfo) {
    const Colour c = position.sideToMove;
    const int s = SignOf(c);
    const Square enemyKing = position.kingSquare[c ^ 1];
    // Pawn attacks are not symmetric, so the enemy king's own pawn pattern gives the squares from
    // which our pawn would check it.
    checkInfo.checkSquares[Pawn * s] = PawnAttacks[c ^ 1][enemyKing];
    checkInfo.checkSquares[Knight * s] = KnightAttacks[enemyKing];
    checkInfo.checkSquares[Bishop * s] = BishopAttacks(position, enemyKing);
    checkInfo.checkSquares[Rook * s] = RookAttacks(position, enemyKing);
    checkInfo.checkSquares[Queen * s] =
        checkInfo.checkSquares[Bishop * s] | checkInfo.checkSquares[Rook * s];
    checkInfo.checkSquares[King * s] = 0;

    // AddLineBlockers only adds bits, so both sets must start empty.
    checkInfo.blockers[White] = checkInfo.blockers[Black] = 0;
    for (Colour colour = White; colour <= Black; ++colour) {
        const Square king = position.kingSquare[colour];
        const int e = -SignOf(colour);
        const Bitboard queens = position.pieceBB[Queen * e];
        // Straight and diagonal snipers stay in separate groups, so a bishop standing between a
        // rook and the king counts as a blocker, not as a nearer sniper.
        AddLineBlockers(position, king, (position.pieceBB[Rook * e] | queens) & RookLines[king],
                        checkInfo.blockers[colour]);
        AddLineBlockers(position, king, (position.pieceBB[Bishop * e] | queens) & BishopRays[king],
                        checkInfo.blockers[colour]);
    }
}

}  // namespace kelvara
