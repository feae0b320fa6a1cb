// board/Board.cpp: the key tables, building and checking a position from FEN and writing it back,
// the piece routines, making and unmaking moves and the null move, and the attack queries.
#include "board/Board.h"

#include <charconv>
#include <cstring>
#include <memory>

namespace kelvara {

namespace {

// One fixed SplitMix64 stream fills every table, in a fixed order, so that every build (and any
// other implementation of the same rule) hashes alike.
struct SplitMix64 {
    std::uint64_t state;
    constexpr std::uint64_t Next() {
        state += 0x9E3779B97F4A7C15ULL;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
};

constexpr KeyTables MakeKeyTables() {
    KeyTables keys{};
    SplitMix64 stream{0x4B656C7661726121ULL};
    for (PieceCode code = -6; code <= 6; ++code)
        for (int square = 0; square < 64; ++square)
            keys.pieceSquareKeys[code][square] = stream.Next();
    for (int colour = 0; colour < 2; ++colour)
        for (int square = 0; square < 64; ++square) keys.pawnKeys[colour][square] = stream.Next();
    for (int rights = 0; rights <= CASTLE_ALL; ++rights) keys.castleKeys[rights] = stream.Next();
    for (PieceCode code = -5; code <= 5; ++code)
        for (int count = 0; count <= 10; ++count)
            keys.materialKeys[code][count] = static_cast<std::uint32_t>(stream.Next());
    return keys;
}

}  // namespace

constexpr KeyTables Keys = MakeKeyTables();

namespace {

constexpr std::uint64_t EpKey(Square square) {
    return Keys.pieceSquareKeys[0][square];
}

constexpr bool IsPawn(PieceCode code) {
    return code == Pawn || code == -Pawn;
}
constexpr bool IsKing(PieceCode code) {
    return code == King || code == -King;
}
constexpr Colour ColourOf(PieceCode code) {
    return code < 0 ? Black : White;
}

// The colour's set and the four occupancies, plain and rotated, must gain a square together.
inline void Occupy(Colour colour, Square square, Position& position) {
    position.colorBB[colour] |= SquareMask[square];
    position.occupied |= SquareMask[square];
    position.occupiedR90 |= SquareMaskR90[square];
    position.occupiedR45 |= SquareMaskR45[square];
    position.occupiedR315 |= SquareMaskR315[square];
}

// The castling rights in FEN order, each with its letter and the home squares of its king and
// rook.
struct CastleRightText {
    int right;
    char letter;
    Square king, rook;
    PieceCode kingCode, rookCode;
};
constexpr CastleRightText CastleRightTexts[4] = {
    {CASTLE_WHITE_KINGSIDE, 'K', E1, H1, King, Rook},
    {CASTLE_WHITE_QUEENSIDE, 'Q', E1, A1, King, Rook},
    {CASTLE_BLACK_KINGSIDE, 'k', E8, H8, -King, -Rook},
    {CASTLE_BLACK_QUEENSIDE, 'q', E8, A8, -King, -Rook},
};

// The right a FEN letter stands for, or 0.
int CastleRightOfLetter(char letter) {
    for (const CastleRightText& text : CastleRightTexts)
        if (text.letter == letter) return text.right;
    return 0;
}

// Rights whose king and rook have left their home squares cannot be used; they are dropped.
int PlausibleCastleRights(const Position& position, int rights) {
    for (const CastleRightText& text : CastleRightTexts)
        if (position.board[text.king] != text.kingCode ||
            position.board[text.rook] != text.rookCode)
            rights &= ~text.right;
    return rights;
}

// An en-passant square is possible only right after the enemy's double step: the pawn stands
// just beyond it and the square and the pawn's start square are empty. Whether a pawn can
// capture there is not asked.
Square PlausibleEpSquare(const Position& position, Square square) {
    if (square < 0) return NoSquare;
    const bool whiteToMove = position.sideToMove == White;
    const int rank = whiteToMove ? 5 : 2, step = whiteToMove ? -8 : 8;
    if (RankOf(square) != rank) return NoSquare;
    if (position.board[square + step] != (whiteToMove ? -Pawn : Pawn)) return NoSquare;
    if (position.board[square] != 0 || position.board[square - step] != 0) return NoSquare;
    return square;
}

}  // namespace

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

std::uint64_t ComputePawnKey(const Position& position) {
    std::uint64_t key = 0;
    for (Bitboard bits = position.pieceBB[Pawn] | position.pieceBB[-Pawn]; bits != 0;
         bits &= ClearMask[LowestBit(bits)]) {
        const Square square = LowestBit(bits);
        key ^= Keys.pawnKeys[position.board[square] == Pawn ? White : Black][square];
    }
    return key;
}

std::uint32_t ComputeMaterialKey(const Position& position) {
    std::uint32_t key = 0;
    for (PieceCode code = -5; code <= 5; ++code)
        if (code != 0) key ^= Keys.materialKeys[code][PopCount(position.pieceBB[code])];
    return key;
}

const char* PositionFault(const Position& position) {
    // Fields that index tables come first, so that the later checks read only sound values.
    if (position.sideToMove != White && position.sideToMove != Black) return "side to move";
    if (position.castleRights < 0 || position.castleRights > CASTLE_ALL)
        return "castling rights range";
    if (position.epSquare < NoSquare || position.epSquare > H8) return "en-passant square range";
    if (position.halfmoveClock < 0) return "halfmove clock";
    if (position.gamePly < 0 || position.gamePly >= KeyHistorySize) return "game ply";
    for (Square square = 0; square < 64; ++square)
        if (position.board[square] < -King || position.board[square] > King)
            return "piece code on a square";

    // The square array against every board built from it
    PieceArray<Bitboard> pieces{};
    Bitboard colours[2] = {0, 0}, r90 = 0, r45 = 0, r315 = 0;
    for (Square square = 0; square < 64; ++square) {
        const PieceCode code = position.board[square];
        if (code == 0) continue;
        pieces[code] |= SquareMask[square];
        colours[ColourOf(code)] |= SquareMask[square];
        r90 |= SquareMaskR90[square];
        r45 |= SquareMaskR45[square];
        r315 |= SquareMaskR315[square];
    }
    for (PieceCode code = -Queen; code <= Queen; ++code)
        if (position.pieceBB[code] != pieces[code]) return "piece board";
    if (position.pieceBB[King] != 0 || position.pieceBB[-King] != 0) return "king piece board";
    if (colours[White] != position.colorBB[White] || colours[Black] != position.colorBB[Black])
        return "colour board";
    if (position.occupied != (colours[White] | colours[Black])) return "occupancy";
    if (position.occupiedR90 != r90 || position.occupiedR45 != r45 || position.occupiedR315 != r315)
        return "rotated occupancy";
    for (Colour colour = White; colour <= Black; ++colour) {
        const Bitboard king = pieces[King * SignOf(colour)];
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
        if (position.pieceCount[colour] != PopCount(pieces[Knight * sign] | pieces[Bishop * sign] |
                                                    pieces[Rook * sign] | pieces[Queen * sign]))
            return "piece count";
    }

    // Rights and the en-passant square need the men that could use them
    if (PlausibleCastleRights(position, position.castleRights) != position.castleRights)
        return "castling rights without king and rook at home";
    if (PlausibleEpSquare(position, position.epSquare) != position.epSquare)
        return "en-passant square without a double step";

    // Keys
    if (position.hashKey != ComputeHashKey(position)) return "hash key";
    if (position.pawnKey != ComputePawnKey(position)) return "pawn key";
    if (position.materialKey != ComputeMaterialKey(position)) return "material key";
    if (position.keyHistory[position.gamePly] != position.hashKey) return "key history entry";

    // Checks
    const Colour side = position.sideToMove, other = side ^ 1;
    if (IsSquareAttacked(position, side, position.kingSquare[other]))
        return "the side not to move is in check";
    if (position.inCheck != IsSquareAttacked(position, other, position.kingSquare[side]))
        return "in-check flag";
    return nullptr;
}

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

// Piece routines.

void PutPiece(Colour colour, PieceCode code, Square square, Position& position) {
    if (IsKing(code))
        position.kingSquare[colour] = square;
    else
        position.pieceBB[code] |= SquareMask[square];
    Occupy(colour, square, position);
    position.board[square] = code;
}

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
        const int count = PopCount(position.pieceBB[code]);
        position.materialKey ^= Keys.materialKeys[code][count] ^ Keys.materialKeys[code][count - 1];
    }
}

void MovePiece(Colour colour, Square from, Square to, PieceCode code, bool updateKeys,
               Position& position) {
    assert(position.board[from] == code && position.board[to] == 0);
    position.board[from] = 0;
    position.board[to] = code;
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
    undo.savedHashKey = position.hashKey;
    undo.savedPawnKey = position.pawnKey;
    undo.savedMaterialKey = position.materialKey;
    undo.savedHalfmoveClock = position.halfmoveClock;
    undo.savedCastleRights = position.castleRights;
    undo.savedInCheck = position.inCheck ? 1 : 0;
    undo.savedEpSquare = position.epSquare;
}

void MakeMove(Colour side, Move move, Position& position, UndoRecord& undo) {
    const Colour other = side ^ 1;
    const int sign = SignOf(side), step = 8 * sign;
    const Square from = MoveFrom(move), to = MoveTo(move);
    undo.from = from;
    undo.to = to;
    undo.piece = position.board[from];
    undo.promotion = MovePromotion(move);
    undo.captured = position.board[to];
    undo.castled = 0;
    assert(undo.piece != 0 && ColourOf(undo.piece) == side);

    ++position.halfmoveClock;
    position.sideToMove ^= 1;
    position.hashKey ^= SideKey;

    // Castling rights
    const int oldRights = position.castleRights;
    const int newRights = oldRights & castleMask[from] & castleMask[to];
    if (newRights != oldRights) {
        position.hashKey ^= Keys.castleKeys[oldRights] ^ Keys.castleKeys[newRights];
        position.castleRights = newRights;
    }

    // En-passant square of the previous move
    if (position.epSquare >= 0) {
        position.hashKey ^= EpKey(position.epSquare);
        position.epSquare = NoSquare;
    }

    // Pawn move: clock, and a new en-passant square only when an enemy pawn could use it
    if (IsPawn(undo.piece)) {
        position.halfmoveClock = 0;
        if (to - from == 2 * step &&
            (PawnAttacks[side][from + step] & position.pieceBB[-sign]) != 0) {
            position.epSquare = from + step;
            position.hashKey ^= EpKey(position.epSquare);
        }
    }

    // Capture
    if (IsCapture(move)) {
        position.halfmoveClock = 0;
        undo.captureSquare = to;
        if (undo.captured == 0) {  // en passant
            undo.captureSquare = to - step;
            undo.captured = -sign;
        }
        if (!IsPawn(undo.captured)) --position.pieceCount[other];
        RemovePiece(other, undo.captureSquare, undo.captured, true, position);
    }

    // The piece itself
    if (undo.promotion != 0) {
        ++position.pieceCount[side];
        RemovePiece(side, from, undo.piece, true, position);
        AddPiece(side, to, undo.promotion * sign, true, position);
    } else {
        MovePiece(side, from, to, undo.piece, true, position);
    }

    // The rook of a castling, recognised by the king's two-file step
    if (IsKing(undo.piece) && (from - to == 2 || from - to == -2)) {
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
    position.keyHistory[position.gamePly] = position.hashKey;
}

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
    position.keyHistory[position.gamePly] = position.hashKey;
    position.sideToMove ^= 1;
    position.hashKey ^= SideKey;
    if (position.epSquare >= 0) {
        position.hashKey ^= Keys.pieceSquareKeys[0][position.epSquare];
        position.epSquare = NoSquare;
    }
}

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
    const int clock = position.halfmoveClock < 100 ? position.halfmoveClock : 100;
    const int first = position.gamePly - clock;
    std::memmove(position.keyHistory, position.keyHistory + first,
                 sizeof(position.keyHistory[0]) * (clock + 1));
    position.gamePly = clock;
    assert(position.keyHistory[position.gamePly] == position.hashKey);
}

// FEN input and output.

namespace {

constexpr Square RankStartSquare[9] = {-1, 0, 8, 16, 24, 32, 40, 48, 56};

PieceCode CodeOfLetter(char letter) {
    switch (letter) {
        case 'P':
            return Pawn;
        case 'N':
            return Knight;
        case 'B':
            return Bishop;
        case 'R':
            return Rook;
        case 'Q':
            return Queen;
        case 'K':
            return King;
        case 'p':
            return -Pawn;
        case 'n':
            return -Knight;
        case 'b':
            return -Bishop;
        case 'r':
            return -Rook;
        case 'q':
            return -Queen;
        case 'k':
            return -King;
        default:
            return 0;
    }
}

char LetterOfCode(PieceCode code) {
    constexpr const char* letters = "kqrbnp.PNBRQK";
    return letters[code + 6];
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool Reject(std::string* why, const char* reason) {
    if (why != nullptr) *why = reason;
    return false;
}

// The men of one side that a legal game can produce: at most 16, at most 8 pawns, and no more
// promoted pieces beyond the initial set than pawns missing. This also keeps every piece count
// within the material-key tables (0..10).
bool MaterialIsReachable(const Position& position, Colour colour) {
    const int sign = SignOf(colour);
    const int pawns = PopCount(position.pieceBB[Pawn * sign]);
    const int knights = PopCount(position.pieceBB[Knight * sign]);
    const int bishops = PopCount(position.pieceBB[Bishop * sign]);
    const int rooks = PopCount(position.pieceBB[Rook * sign]);
    const int queens = PopCount(position.pieceBB[Queen * sign]);
    const int men = pawns + knights + bishops + rooks + queens + 1;
    const auto extra = [](int count, int initial) { return count > initial ? count - initial : 0; };
    const int promoted = extra(knights, 2) + extra(bishops, 2) + extra(rooks, 2) + extra(queens, 1);
    return men <= 16 && pawns <= 8 && promoted <= 8 - pawns;
}

}  // namespace

// clang-format off
const char* const SquareNames[64] = {
    "a1", "b1", "c1", "d1", "e1", "f1", "g1", "h1",
    "a2", "b2", "c2", "d2", "e2", "f2", "g2", "h2",
    "a3", "b3", "c3", "d3", "e3", "f3", "g3", "h3",
    "a4", "b4", "c4", "d4", "e4", "f4", "g4", "h4",
    "a5", "b5", "c5", "d5", "e5", "f5", "g5", "h5",
    "a6", "b6", "c6", "d6", "e6", "f6", "g6", "h6",
    "a7", "b7", "c7", "d7", "e7", "f7", "g7", "h7",
    "a8", "b8", "c8", "d8", "e8", "f8", "g8", "h8",
};
// clang-format on

Square SquareFromName(std::string_view text) {
    for (Square square = 0; square < 64; ++square)
        if (text == SquareNames[square]) return square;
    return NoSquare;
}

bool SetFromFen(std::string_view text, Position& position, std::string* why, int* fullmoveNumber) {
    // The record is about 33 KB: it is built apart, on the heap rather than the stack, and
    // copied into position only when it is sound, so that a refused text leaves it unchanged.
    const std::unique_ptr<Position> built = std::make_unique<Position>();
    Position& scratch = *built;
    if (text.size() < 10) text = StartFen;
    const std::size_t length = text.size();
    ClearPosition(scratch);
    scratch.sideToMove = White;
    int kings[2] = {0, 0};
    int fullmove = 1;

    // Placement: rank by rank from a8; the field ends once rank 1 is full. Nothing lands beyond
    // the board: a rank that runs past h and a rank after rank 1 end the text as malformed.
    int rank = 8;
    Square square = RankStartSquare[8];
    std::size_t i = 0, last = 0;
    bool ended = false;
    for (; i < length && !ended; ++i) {
        const char c = text[i];
        if (c == ' ') continue;
        last = i;
        const int file = square - RankStartSquare[rank];
        if (c >= '1' && c <= '8') {
            if (file + (c - '0') > 8)
                return Reject(why, "malformed FEN: a rank with more than eight squares");
            square += c - '0';
        } else if (c == '/') {
            if (rank == 1) return Reject(why, "malformed FEN: more than eight ranks");
            --rank;
            square = RankStartSquare[rank];
        } else if (const PieceCode code = CodeOfLetter(c); code != 0) {
            if (file >= 8) return Reject(why, "malformed FEN: a rank with more than eight squares");
            const Colour colour = ColourOf(code);
            if (IsKing(code)) ++kings[colour];
            PutPiece(colour, code, square, scratch);
            ++square;
        }
        if (square >= 8 && rank == 1) ended = true;
    }
    if (ended && i < length) {
        const char next = text[i];
        if (next == '/') return Reject(why, "malformed FEN: more than eight ranks");
        if (CodeOfLetter(next) != 0 || (next >= '1' && next <= '8'))
            return Reject(why, "malformed FEN: a rank with more than eight squares");
    }

    // Side to move: the letter one space after the placement.
    const std::size_t sidePosition = last + 2;
    bool sideRead = false;
    if (sidePosition < length && (text[sidePosition] == 'w' || text[sidePosition] == 'b')) {
        scratch.sideToMove = text[sidePosition] == 'w' ? White : Black;
        sideRead = true;
    }

    // Castling, en passant, halfmove clock and move number, scanned character by character.
    if (sideRead) {
        for (std::size_t j = sidePosition + 1; j < length; ++j) {
            const char c = text[j];
            if (const int right = CastleRightOfLetter(c); right != 0) {
                scratch.castleRights |= right;
            } else if (c >= 'a' && c <= 'h' && j + 1 < length) {
                const Square ep = SquareFromName(text.substr(j, 2));
                if (ep >= 0) {
                    scratch.epSquare = ep;
                    ++j;
                }
            } else if (IsDigit(c)) {
                int clock = 0;
                std::size_t k = j;
                for (; k < length && k < j + 3 && IsDigit(text[k]); ++k)
                    clock = 10 * clock + (text[k] - '0');
                scratch.halfmoveClock = clock;
                // The move number is the next field, when it is a number.
                while (k < length && text[k] != ' ') ++k;
                while (k < length && text[k] == ' ') ++k;
                std::size_t end = k;
                while (end < length && IsDigit(text[end])) ++end;
                int number = 0;
                const auto result = std::from_chars(text.data() + k, text.data() + end, number);
                if (result.ec == std::errc() && end > k && number >= 1) fullmove = number;
                break;
            }
        }
    }

    // What the record cannot represent, and what no game can reach
    if (kings[White] != 1 || kings[Black] != 1)
        return Reject(why, "illegal FEN: each side needs exactly one king");
    if ((scratch.pieceBB[Pawn] | scratch.pieceBB[-Pawn]) & (RankMask[0] | RankMask[7]))
        return Reject(why, "illegal FEN: a pawn on the first or last rank");
    if (!MaterialIsReachable(scratch, White) || !MaterialIsReachable(scratch, Black))
        return Reject(why, "illegal FEN: more men than a game can produce");
    scratch.castleRights = PlausibleCastleRights(scratch, scratch.castleRights);
    scratch.epSquare = PlausibleEpSquare(scratch, scratch.epSquare);
    const Colour side = scratch.sideToMove, other = side ^ 1;
    if (IsSquareAttacked(scratch, side, scratch.kingSquare[other]))
        return Reject(why, "illegal FEN: the side not to move is in check");

    // Derived fields
    scratch.inCheck = IsSquareAttacked(scratch, other, scratch.kingSquare[side]);
    scratch.hashKey = ComputeHashKey(scratch);
    scratch.gamePly = 0;
    scratch.keyHistory[0] = scratch.hashKey;
    scratch.pawnKey = ComputePawnKey(scratch);
    scratch.materialKey = ComputeMaterialKey(scratch);
    for (Colour colour = White; colour <= Black; ++colour) {
        const int sign = SignOf(colour);
        scratch.pieceCount[colour] =
            PopCount(scratch.pieceBB[Knight * sign] | scratch.pieceBB[Bishop * sign] |
                     scratch.pieceBB[Rook * sign] | scratch.pieceBB[Queen * sign]);
    }

    position = scratch;
    assert(PositionFault(position) == nullptr);
    if (fullmoveNumber != nullptr) *fullmoveNumber = fullmove;
    return true;
}

std::string PositionToFen(const Position& position, int fullmoveNumber) {
    std::string fen;
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const PieceCode code = position.board[8 * rank + file];
            if (code == 0) {
                ++empty;
                continue;
            }
            if (empty > 0) fen += static_cast<char>('0' + empty);
            empty = 0;
            fen += LetterOfCode(code);
        }
        if (empty > 0) fen += static_cast<char>('0' + empty);
        if (rank > 0) fen += '/';
    }
    fen += position.sideToMove == Black ? " b " : " w ";
    if (position.castleRights == 0) fen += '-';
    for (const CastleRightText& text : CastleRightTexts)
        if (position.castleRights & text.right) fen += text.letter;
    fen += ' ';
    fen += position.epSquare >= 0 ? SquareNames[position.epSquare] : "-";
    fen += ' ';
    fen += std::to_string(position.halfmoveClock);
    fen += ' ';
    fen += std::to_string(fullmoveNumber);
    return fen;
}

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

}  // namespace kelvara
