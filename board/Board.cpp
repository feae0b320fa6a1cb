// board/Board.cpp: the key tables and the keys computed from scratch, the piece routines, making
// and unmaking moves and the null move, and the attack queries.
#include "board/Board.h"

#include <algorithm>
#include <cstring>

namespace kelvara {

namespace {

// One fixed SplitMix64 stream fills every table, in a fixed order, so that every build (and any
// other implementation of the same rule) hashes alike.
struct SplitMix64 {
    // This is a plain counter: Next adds a fixed odd step to it and scrambles a copy, so the
    // mixing never feeds back into the sequence.
    std::uint64_t state;
    constexpr std::uint64_t Next() {
        state += 0x9E3779B97F4A7C15ULL;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
};

// The loops below are part of the key definition, because each draw depends on how many came
// before it. Reordering them, changing a bound or skipping an entry that no position uses would
// shift every later key.
constexpr KeyTables MakeKeyTables() {
    KeyTables keys{};
    SplitMix64 stream{0x4B656C7661726121ULL};
    for (PieceCode code = -6; code <= 6; ++code)
        for (int square = 0; square < 64; ++square)
            keys.pieceSquareKeys[code][square] = stream.Next();
    for (int colour = 0; colour < 2; ++colour)
        for (int square = 0; square < 64; ++square) keys.pawnKeys[colour][square] = stream.Next();
    for (int rights = 0; rights <= CASTLE_ALL; ++rights) keys.castleKeys[rights] = stream.Next();
    // The cast keeps the low 32 bits of each draw. Codes 6 and -6 get no draw, so their slots stay
    // 0 from the value-initialisation above. Eleven counts suffice, since two original knights,
    // bishops or rooks plus eight promotions make 10.
    for (PieceCode code = -5; code <= 5; ++code)
        for (int count = 0; count <= 10; ++count)
            keys.materialKeys[code][count] = static_cast<std::uint32_t>(stream.Next());
    return keys;
}

}  // namespace

// The extern declaration in the header gives this constant external linkage, which a constexpr
// variable would otherwise lack. Being computed at compile time, it is ready before any run-time
// initialiser could read it.
constexpr KeyTables Keys = MakeKeyTables();

namespace {

// No piece has code 0, so that row of the piece keys is free to hold the en-passant keys. The
// square must be 0..63; callers test for NoSquare first.
constexpr std::uint64_t EpKey(Square square) {
    return Keys.pieceSquareKeys[0][square];
}

constexpr bool IsPawn(PieceCode code) {
    return code == Pawn || code == -Pawn;
}

// The colour's set and the four occupancies, plain and rotated, must gain a square together.
inline void Occupy(Colour colour, Square square, Position& position) {
    // Setting bits with OR does no harm if the square is already in the sets. The rotated sets
    // matter as much as the plain one, because file and diagonal attacks are looked up from them
    // alone. The square array and pieceBB are left to the caller.
    position.colorBB[colour] |= SquareMask[square];
    position.occupied |= SquareMask[square];
    position.occupiedR90 |= SquareMaskR90[square];
    position.occupiedR45 |= SquareMaskR45[square];
    position.occupiedR315 |= SquareMaskR315[square];
}

}  // namespace

// The result is a blank record, not a playable position. Both kings must be placed before an
// attack query, since those use kingSquare as a table index and it is -1 here. The keys are simply
// zeroed, which is not what ComputeHashKey returns for an empty board, because that includes the
// castling key for no rights.
void ClearPosition(Position& position) {
    position.sideToMove = -1;
    for (PieceCode code = -6; code <= 6; ++code) position.pieceBB[code] = 0;
    position.kingSquare[White] = position.kingSquare[Black] = NoSquare;
    for (PieceCode& code : position.board) code = 0;
    position.colorBB[White] = position.colorBB[Black] = 0;
    position.occupied = position.occupiedR90 = position.occupiedR45 = position.occupiedR315 = 0;
    position.halfmoveClock = 0;
    // Entries above the current ply are always written before they are read, so clearing the
    // first stretch is enough.
    for (int i = 0; i <= 1024; ++i) position.keyHistory[i] = 0;
    position.gamePly = 0;
    position.castleRights = 0;
    position.epSquare = NoSquare;
    position.inCheck = false;
    position.hashKey = position.pawnKey = 0;
    position.materialKey = 0;
    position.pieceCount[White] = position.pieceCount[Black] = 0;
}

// This must yield the same value that MakeMove reaches step by step, so a new term in one needs
// its counterpart in the other. The castling key goes in even when no rights remain, which lets
// MakeMove swap the old set's key for the new one without a special case.
std::uint64_t ComputeHashKey(const Position& position) {
    std::uint64_t key = 0;
    for (Bitboard bits = position.occupied; bits != 0; bits &= ClearMask[LowestBit(bits)]) {
        const Square square = LowestBit(bits);
        key ^= Keys.pieceSquareKeys[position.board[square]][square];
    }
    if (position.epSquare >= 0) key ^= EpKey(position.epSquare);
    key ^= Keys.castleKeys[position.castleRights];
    if (position.sideToMove == Black) key ^= SideKey;
    return key;
}

// Pawns have their own key table here, separate from the one behind hashKey. Without pawns the
// result is 0.
std::uint64_t ComputePawnKey(const Position& position) {
    std::uint64_t key = 0;
    for (Bitboard bits = position.pieceBB[Pawn] | position.pieceBB[-Pawn]; bits != 0;
         bits &= ClearMask[LowestBit(bits)]) {
        const Square square = LowestBit(bits);
        key ^= Keys.pawnKeys[position.board[square] == Pawn ? White : Black][square];
    }
    return key;
}

// A kind with no pieces still contributes its count-0 key. That is what allows RemovePiece and
// AddPiece to exchange one count's key for the next, down to zero. Kings are left out.
std::uint32_t ComputeMaterialKey(const Position& position) {
    std::uint32_t key = 0;
    for (PieceCode code = -5; code <= 5; ++code)
        if (code != 0) key ^= Keys.materialKeys[code][PopCount(position.pieceBB[code])];
    return key;
}

// Piece routines.

void PutPiece(Colour colour, PieceCode code, Square square, Position& position) {
    // Kings are recorded in kingSquare and the square array only, and their pieceBB slots stay
    // empty. Neither the keys nor pieceCount follow, so set-up code has to establish those itself.
    if (IsKing(code))
        position.kingSquare[colour] = square;
    else
        position.pieceBB[code] |= SquareMask[square];
    Occupy(colour, square, position);
    position.board[square] = code;
}

// The caller adjusts pieceCount, as MakeMove and UnmakeMove do. With updateKeys false the three
// keys go stale until the caller restores them.
void RemovePiece(Colour colour, Square square, PieceCode code, bool updateKeys,
                 Position& position) {
    assert(!IsKing(code) && position.board[square] == code);
    position.board[square] = 0;
    position.pieceBB[code] &= ClearMask[square];
    position.colorBB[colour] &= ClearMask[square];
    position.occupied &= ClearMask[square];
    position.occupiedR90 &= ClearMaskR90[square];
    position.occupiedR45 &= ClearMaskR45[square];
    position.occupiedR315 &= ClearMaskR315[square];
    if (updateKeys) {
        position.hashKey ^= Keys.pieceSquareKeys[code][square];
        if (IsPawn(code)) position.pawnKey ^= Keys.pawnKeys[colour][square];
        // The bit is already cleared, so this is the count after removal. Taking one of two rooks
        // gives 1: the key for two rooks is XORed out and the key for one goes in.
        const int count = PopCount(position.pieceBB[code]);
        position.materialKey ^= Keys.materialKeys[code][count + 1] ^ Keys.materialKeys[code][count];
    }
}

void AddPiece(Colour colour, Square square, PieceCode code, bool updateKeys, Position& position) {
    assert(!IsKing(code) && position.board[square] == 0);
    position.board[square] = code;
    position.pieceBB[code] |= SquareMask[square];
    Occupy(colour, square, position);
    if (updateKeys) {
        position.hashKey ^= Keys.pieceSquareKeys[code][square];
        if (IsPawn(code)) position.pawnKey ^= Keys.pawnKeys[colour][square];
        // Here the new piece is already counted, so the previous count is one lower, the mirror
        // image of RemovePiece.
        const int count = PopCount(position.pieceBB[code]);
        position.materialKey ^= Keys.materialKeys[code][count] ^ Keys.materialKeys[code][count - 1];
    }
}

void MovePiece(Colour colour, Square from, Square to, PieceCode code, bool updateKeys,
               Position& position) {
    assert(position.board[from] == code && position.board[to] == 0);
    position.board[from] = 0;
    position.board[to] = code;
    // XOR with both squares clears the origin and sets the target in one step. It relies on the
    // target being empty: an occupied one would lose its bit instead, which is why MakeMove
    // removes a captured piece first. The counts do not change, so materialKey is untouched.
    const Bitboard both = SquareMask[from] | SquareMask[to];
    position.colorBB[colour] ^= both;
    position.occupied ^= both;
    position.occupiedR90 ^= SquareMaskR90[from] | SquareMaskR90[to];
    position.occupiedR45 ^= SquareMaskR45[from] | SquareMaskR45[to];
    position.occupiedR315 ^= SquareMaskR315[from] | SquareMaskR315[to];
    if (IsKing(code))
        position.kingSquare[colour] = to;
    else
        position.pieceBB[code] ^= both;
    if (updateKeys) {
        position.hashKey ^= Keys.pieceSquareKeys[code][from] ^ Keys.pieceSquareKeys[code][to];
        if (IsPawn(code))
            position.pawnKey ^= Keys.pawnKeys[colour][from] ^ Keys.pawnKeys[colour][to];
    }
}

// Making and unmaking moves.

void SaveState(const Position& position, UndoRecord& undo) {
    // Call this before MakeMove. MakeMove fills in only the fields that describe the move, while
    // UnmakeMove takes the keys, clock, rights, en-passant square and check flag from what is
    // saved here.
    undo.savedHashKey = position.hashKey;
    undo.savedPawnKey = position.pawnKey;
    undo.savedMaterialKey = position.materialKey;
    undo.savedHalfmoveClock = position.halfmoveClock;
    undo.savedCastleRights = position.castleRights;
    undo.savedInCheck = position.inCheck ? 1 : 0;
    undo.savedEpSquare = position.epSquare;
}

// The move is applied without testing whether it leaves the mover's own king attacked. inCheck is
// not updated either, so it describes the old position until the caller sets it.
void MakeMove(Colour side, Move move, Position& position, UndoRecord& undo) {
    const Colour other = side ^ 1;
    const int sign = SignOf(side), step = 8 * sign;
    const Square from = MoveFrom(move), to = MoveTo(move);
    undo.from = from;
    undo.to = to;
    undo.piece = position.board[from];
    undo.promotion = MovePromotion(move);
    // Read before anything moves. It is 0 for a quiet move and also for en passant, which the
    // capture step tells apart by the capture bit.
    undo.captured = position.board[to];
    undo.castled = 0;
    assert(undo.piece != 0 && ColourOf(undo.piece) == side);

    ++position.halfmoveClock;
    position.sideToMove ^= 1;
    position.hashKey ^= SideKey;

    // Castling rights
    const int oldRights = position.castleRights;
    // Both ends are masked, so a right can be lost through the square a piece leaves or the one it
    // lands on. The AND can only take rights away.
    const int newRights = oldRights & castleMask[from] & castleMask[to];
    if (newRights != oldRights) {
        position.hashKey ^= Keys.castleKeys[oldRights] ^ Keys.castleKeys[newRights];
        position.castleRights = newRights;
    }

    // En-passant square of the previous move
    if (position.epSquare >= 0) {
        // The old square's key must come out before a double step below can put a new one in.
        position.hashKey ^= EpKey(position.epSquare);
        position.epSquare = NoSquare;
    }

    // Pawn move: clock, and a new en-passant square only when an enemy pawn could use it
    if (IsPawn(undo.piece)) {
        position.halfmoveClock = 0;
        if (to - from == 2 * step &&
            (PawnAttacks[side][from + step] & position.pieceBB[-sign]) != 0) {
            // For e2-e4, from is 12 and to is 28, a difference of 16, so the target becomes 20
            // (e3). A white pawn on e3 would attack d4 and f4, exactly where a black pawn must
            // stand to capture there. Without such a pawn the position hashes as if the double
            // step had not happened.
            position.epSquare = from + step;
            position.hashKey ^= EpKey(position.epSquare);
        }
    }

    // Capture
    if (IsCapture(move)) {
        position.halfmoveClock = 0;
        undo.captureSquare = to;
        if (undo.captured == 0) {  // en passant
            // For a white pawn taking e5xd6, to is 43 and step is 8, so the captured pawn stands
            // on 35 (d5). For Black step is negative and the pawn is one rank above the target.
            undo.captureSquare = to - step;
            undo.captured = -sign;
        }
        // pieceCount leaves pawns out. The removal that follows has to come before the mover is
        // placed, because AddPiece and MovePiece need an empty target.
        if (!IsPawn(undo.captured)) --position.pieceCount[other];
        RemovePiece(other, undo.captureSquare, undo.captured, true, position);
    }

    // The piece itself
    if (undo.promotion != 0) {
        // The pawn is removed and a new piece added, rather than moved, so that the material key
        // changes for both kinds and the pawn key loses the pawn.
        ++position.pieceCount[side];
        RemovePiece(side, from, undo.piece, true, position);
        AddPiece(side, to, undo.promotion * sign, true, position);
    } else {
        MovePiece(side, from, to, undo.piece, true, position);
    }

    // The rook of a castling, recognised by the king's two-file step
    if (IsKing(undo.piece) && (from - to == 2 || from - to == -2)) {
        // Any other king move changes the square number by 1, 7, 8 or 9, so a difference of 2 can
        // only be castling. The king has already been moved above, and only the rook is left.
        undo.castled = 1;
        if (to == G1)
            MovePiece(side, H1, F1, Rook, true, position);
        else if (to == C1)
            MovePiece(side, A1, D1, Rook, true, position);
        else if (to == G8)
            MovePiece(side, H8, F8, -Rook, true, position);
        else
            MovePiece(side, A8, D8, -Rook, true, position);
    }

    ++position.gamePly;
    assert(position.gamePly < KeyHistorySize);
    // This comes last because the key is complete only after the rook has moved.
    position.keyHistory[position.gamePly] = position.hashKey;
}

// Here side is the colour that made the move, not the one now to move. Pieces go back with
// updateKeys false, since the saved keys overwrite all three at the end.
void UnmakeMove(Colour side, Position& position, const UndoRecord& undo) {
    const Colour other = side ^ 1;
    --position.gamePly;
    if (undo.castled) {
        if (undo.to == G1)
            MovePiece(side, F1, H1, Rook, false, position);
        else if (undo.to == C1)
            MovePiece(side, D1, A1, Rook, false, position);
        else if (undo.to == G8)
            MovePiece(side, F8, H8, -Rook, false, position);
        else
            MovePiece(side, D8, A8, -Rook, false, position);
    }
    if (undo.promotion != 0) {
        --position.pieceCount[side];
        RemovePiece(side, undo.to, undo.promotion * SignOf(side), false, position);
        AddPiece(side, undo.from, undo.piece, false, position);
    } else {
        MovePiece(side, undo.to, undo.from, undo.piece, false, position);
    }
    // The mover has left the target by now, which an ordinary capture needs because both pieces
    // share that square. For en passant, captureSquare puts the pawn back beside the mover's
    // origin.
    if (undo.captured != 0) {
        if (!IsPawn(undo.captured)) ++position.pieceCount[other];
        AddPiece(other, undo.captureSquare, undo.captured, false, position);
    }
    position.sideToMove = side;
    position.halfmoveClock = undo.savedHalfmoveClock;
    position.castleRights = undo.savedCastleRights;
    position.epSquare = undo.savedEpSquare;
    position.inCheck = undo.savedInCheck != 0;
    position.hashKey = undo.savedHashKey;
    position.pawnKey = undo.savedPawnKey;
    position.materialKey = undo.savedMaterialKey;
}

void MakeNullMove(Position& position) {
    assert(!position.inCheck);
    assert(position.gamePly + 1 < KeyHistorySize);
    // The clock restarts, so the draw test never compares a position from before the pass: a
    // pass is no move, and a "repetition" across it would be an artefact.
    position.halfmoveClock = 0;
    // The new entry keeps the key from before the pass. The draw test only ever compares it with
    // positions of the other side to move, so the passed position never counts as an earlier
    // occurrence either.
    ++position.gamePly;
    // After a pass this entry therefore differs from hashKey, unlike after MakeMove. A following
    // move writes its own entry one higher.
    position.keyHistory[position.gamePly] = position.hashKey;
    position.sideToMove ^= 1;
    position.hashKey ^= SideKey;
    if (position.epSquare >= 0) {
        position.hashKey ^= Keys.pieceSquareKeys[0][position.epSquare];
        position.epSquare = NoSquare;
    }
}

// Only what the pass changed is put back. Castling rights, the pawn and material keys and the
// pieces were never touched.
void UndoNullMove(Position& position, const UndoRecord& undo) {
    --position.gamePly;
    position.sideToMove ^= 1;
    position.halfmoveClock = undo.savedHalfmoveClock;
    position.epSquare = undo.savedEpSquare;
    position.hashKey = undo.savedHashKey;
}

void TrimKeyHistory(Position& position) {
    // Repetitions reach back at most halfmoveClock plies, and a clock of 100 or more is a
    // fifty-move draw whatever the history holds, so the last 100 plies are all that a search
    // can ever need. Trimming only past KeyHistoryTrimPly keeps the history whole (and gamePly
    // equal to the plies since set-up) in every ordinary game.
    if (position.gamePly < KeyHistoryTrimPly) return;
    const int clock = std::min(position.halfmoveClock, FiftyMoveLimit);
    // With gamePly 1030 and a clock of 12, first is 1018: the 13 entries 1018..1030 move to 0..12
    // and gamePly becomes 12. The result cannot be negative, as gamePly is at least 1024 here and
    // clock at most 100.
    const int first = position.gamePly - clock;
    std::memmove(position.keyHistory, position.keyHistory + first,
                 sizeof(position.keyHistory[0]) * (clock + 1));
    position.gamePly = clock;
    assert(position.keyHistory[position.gamePly] == position.hashKey);
}

bool IsSquareAttacked(const Position& position, Colour colour, Square square) {
    // The pawn test below looks backwards from the square, using the other colour's pattern. To
    // ask whether White attacks e4, it takes the squares a black pawn on e4 would attack, d3 and
    // f3, and looks for white pawns there.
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

// The king's square is treated as if it held each kind of piece in turn, and enemy pieces of that
// kind within reach are the checkers. Two bits in the result mean a double check. The enemy king
// is not considered.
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

// Sliders are found on the present occupancy, so one standing behind another piece on the same
// line is not included. Mask the result with colorBB to get one side's attackers.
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
    // Negating Black's codes lets one switch serve both colours: a black bishop, -3, becomes 3. An
    // enemy piece comes out negative and falls to the default, so the answer is false.
    const int kind = position.sideToMove == White ? position.board[MoveFrom(move)]
                                                  : -position.board[MoveFrom(move)];
    // Slider attacks use the occupancy before the move, with the piece still on its origin. Only
    // the moving piece is examined, so an attack it uncovers from a piece behind it is not
    // reported.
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

}  // namespace kelvara
