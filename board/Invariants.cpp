// board/Invariants.cpp: the consistency checks of the position record: every invariant checked
// from scratch, and the field-by-field comparison of two records.
#include "board/Invariants.h"

namespace kelvara {

namespace {

// The castling rights, each with the home squares of its king and rook.
struct CastleHome {
    // Exactly one bit of the castling rights, so that one failed row can clear its own right and
    // leave the other three alone.
    int right;
    Square king, rook;
    // Piece codes carry the colour in their sign, positive for White, so comparing with these also
    // rejects an enemy rook standing on the home square.
    PieceCode kingCode, rookCode;
};
constexpr CastleHome CastleHomes[4] = {
    {CASTLE_WHITE_KINGSIDE, E1, H1, King, Rook},
    {CASTLE_WHITE_QUEENSIDE, E1, A1, King, Rook},
    {CASTLE_BLACK_KINGSIDE, E8, H8, -King, -Rook},
    {CASTLE_BLACK_QUEENSIDE, E8, A8, -King, -Rook},
};

}  // namespace

// Only ever clears bits. With all rights (15) and no white king on e1, both white rows fail and 12
// is left; with just the h1 rook gone, 14 is left.
int PlausibleCastleRights(const Position& position, int rights) {
    for (const CastleHome& home : CastleHomes)
        if (position.board[home.king] != home.kingCode ||
            position.board[home.rook] != home.rookCode)
            rights &= ~home.right;
    return rights;
}

// Works from the square array and the side to move alone, so both must be set before this is
// called.
Square PlausibleEpSquare(const Position& position, Square square) {
    if (square < 0) return NoSquare;
    const bool whiteToMove = position.sideToMove == White;
    // The square lies on the sixth rank when White is to move and on the third when Black is; step
    // leads from it to the pawn that has just moved. With White to move and e6 (44), the pawn must
    // be on e5 (36) and its start square is e7 (52).
    const int rank = whiteToMove ? 5 : 2, step = whiteToMove ? -8 : 8;
    // This must precede the board reads below: on these two ranks, a step of 8 either way stays on
    // the board.
    if (RankOf(square) != rank) return NoSquare;
    if (position.board[square + step] != (whiteToMove ? -Pawn : Pawn)) return NoSquare;
    if (position.board[square] != 0 || position.board[square - step] != 0) return NoSquare;
    return square;
}

// Returns at the first fault, and the order matters: each group of checks relies on what the
// earlier ones have established.
const char* PositionFault(const Position& position) {
    // Fields that index tables come first, so that the later checks read only sound values.
    if (position.sideToMove != White && position.sideToMove != Black) return "side to move";
    if (position.castleRights < 0 || position.castleRights > CASTLE_ALL)
        return "castling rights range";
    if (position.epSquare < NoSquare || position.epSquare > H8) return "en-passant square range";
    if (position.halfmoveClock < 0) return "halfmove clock";
    // gamePly indexes keyHistory further down, so it must lie below KeyHistorySize.
    if (position.gamePly < 0 || position.gamePly >= KeyHistorySize) return "game ply";
    for (Square square = 0; square < 64; ++square)
        if (position.board[square] < -King || position.board[square] > King)
            return "piece code on a square";

    // The square array against every board built from it
    PieceArray<Bitboard> pieces{};
    Bitboard colours[2] = {0, 0}, r90 = 0, r45 = 0, r315 = 0;
    for (Square square = 0; square < 64; ++square) {
        const PieceCode code = position.board[square];
        // Empty squares are skipped, so pieces[0] stays empty and the loop below also requires
        // pieceBB[0] to be empty.
        if (code == 0) continue;
        pieces[code] |= SquareMask[square];
        colours[ColourOf(code)] |= SquareMask[square];
        // The same man sets a different bit in each orientation: one on e4 is bit 28 in the normal
        // boards, 35 in R90, 32 in R45 and 39 in R315.
        r90 |= SquareMaskR90[square];
        r45 |= SquareMaskR45[square];
        r315 |= SquareMaskR315[square];
    }
    for (PieceCode code = -Queen; code <= Queen; ++code)
        if (position.pieceBB[code] != pieces[code]) return "piece board";
    // The record keeps kings out of pieceBB and locates them by kingSquare, while the local boards
    // do include them for the king check below.
    if (position.pieceBB[King] != 0 || position.pieceBB[-King] != 0) return "king piece board";
    if (colours[White] != position.colorBB[White] || colours[Black] != position.colorBB[Black])
        return "colour board";
    if (position.occupied != (colours[White] | colours[Black])) return "occupancy";
    if (position.occupiedR90 != r90 || position.occupiedR45 != r45 || position.occupiedR315 != r315)
        return "rotated occupancy";
    for (Colour colour = White; colour <= Black; ++colour) {
        const Bitboard king = pieces[King * SignOf(colour)];
        // The count is tested first, so LowestBit is never asked about an empty board.
        if (PopCount(king) != 1 || position.kingSquare[colour] != LowestBit(king))
            return "king square";
    }

    // Counts: the material key tables hold up to ten of a kind, and pawns never stand on the
    // first or last rank
    for (PieceCode code = -Queen; code <= Queen; ++code)
        if (PopCount(pieces[code]) > 10) return "more than ten men of a kind";
    if ((pieces[Pawn] | pieces[-Pawn]) & (RankMask[0] | RankMask[7])) return "pawn on an end rank";
    for (Colour colour = White; colour <= Black; ++colour) {
        const int sign = SignOf(colour);
        // Pawns and kings are not counted, which gives 7 a side in the starting position. A square
        // holds one code, so the four boards never overlap and the count of their union is their
        // sum.
        if (position.pieceCount[colour] != PopCount(pieces[Knight * sign] | pieces[Bishop * sign] |
                                                    pieces[Rook * sign] | pieces[Queen * sign]))
            return "piece count";
    }

    // Rights and the en-passant square need the men that could use them
    if (PlausibleCastleRights(position, position.castleRights) != position.castleRights)
        return "castling rights without king and rook at home";
    // NoSquare comes back unchanged and passes.
    if (PlausibleEpSquare(position, position.epSquare) != position.epSquare)
        return "en-passant square without a double step";

    // Keys
    if (position.hashKey != ComputeHashKey(position)) return "hash key";
    if (position.pawnKey != ComputePawnKey(position)) return "pawn key";
    if (position.materialKey != ComputeMaterialKey(position)) return "material key";
    // The entry at gamePly belongs to the current position itself; earlier entries are not
    // examined here.
    if (position.keyHistory[position.gamePly] != position.hashKey) return "key history entry";

    // Checks
    const Colour side = position.sideToMove, other = side ^ 1;
    // The attack tests come last, once the occupancies and king squares are known to agree with
    // the square array.
    if (IsSquareAttacked(position, side, position.kingSquare[other]))
        return "the side not to move is in check";
    if (position.inCheck != IsSquareAttacked(position, other, position.kingSquare[side]))
        return "in-check flag";
    return nullptr;
}

// Compares without judging: two records with the same fault count as equal. The result names the
// first difference in the order tested here, which need not be the only one.
const char* PositionDifference(const Position& actual, const Position& expected) {
    if (actual.sideToMove != expected.sideToMove) return "sideToMove";
    for (PieceCode code = -King; code <= King; ++code)
        if (actual.pieceBB[code] != expected.pieceBB[code]) return "pieceBB";
    if (actual.kingSquare[White] != expected.kingSquare[White] ||
        actual.kingSquare[Black] != expected.kingSquare[Black])
        return "kingSquare";
    for (Square square = 0; square < 64; ++square)
        if (actual.board[square] != expected.board[square]) return "board";
    if (actual.colorBB[White] != expected.colorBB[White] ||
        actual.colorBB[Black] != expected.colorBB[Black])
        return "colorBB";
    if (actual.occupied != expected.occupied) return "occupied";
    if (actual.occupiedR90 != expected.occupiedR90) return "occupiedR90";
    if (actual.occupiedR45 != expected.occupiedR45) return "occupiedR45";
    if (actual.occupiedR315 != expected.occupiedR315) return "occupiedR315";
    if (actual.halfmoveClock != expected.halfmoveClock) return "halfmoveClock";
    if (actual.gamePly != expected.gamePly) return "gamePly";
    // The two gamePly values are equal by now, so one range test covers both records; outside the
    // range the history is skipped to avoid reading past the array. Entries above gamePly are
    // ignored: at gamePly 3, entries 0 to 3 are compared.
    if (actual.gamePly >= 0 && actual.gamePly < KeyHistorySize)
        for (int ply = 0; ply <= actual.gamePly; ++ply)
            if (actual.keyHistory[ply] != expected.keyHistory[ply]) return "keyHistory";
    if (actual.castleRights != expected.castleRights) return "castleRights";
    if (actual.epSquare != expected.epSquare) return "epSquare";
    if (actual.inCheck != expected.inCheck) return "inCheck";
    if (actual.hashKey != expected.hashKey) return "hashKey";
    if (actual.pawnKey != expected.pawnKey) return "pawnKey";
    if (actual.materialKey != expected.materialKey) return "materialKey";
    if (actual.pieceCount[White] != expected.pieceCount[White] ||
        actual.pieceCount[Black] != expected.pieceCount[Black])
        return "pieceCount";
    return nullptr;
}

}  // namespace kelvara
