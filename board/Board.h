// board/Board.h: the Position record and what keeps it: its key tables, the piece routines,
// making and unmaking moves, and the attack queries on a position.
#pragma once

#include <cstdint>

#include "board/BitBoards.h"
#include "board/attacks.h"

namespace kelvara {

inline constexpr int KeyHistorySize = 4097;
// The halfmove clock at which the fifty-move rule ends the game.
inline constexpr int FiftyMoveLimit = 100;

struct Position {
    int sideToMove;                            // 0 white, 1 black; -1 only in a cleared record
    PieceArray<Bitboard> pieceBB;              // codes -5..5; code 0 and the king slots stay empty
    int kingSquare[2];                         // by colour; -1 in a cleared record
    PieceCode board[64];                       // code on each square, kings as 6 and -6
    Bitboard colorBB[2];                       // all pieces of each colour, kings included
    Bitboard occupied;                         // all pieces, normal orientation
    Bitboard occupiedR90;                      // file-major: square (f, r) at bit 8f + r
    Bitboard occupiedR45;                      // diagonals of constant f + r, packed
    Bitboard occupiedR315;                     // diagonals of constant f - r, packed
    int halfmoveClock;                         // plies since the last capture or pawn move
    std::uint64_t keyHistory[KeyHistorySize];  // hashKey after each ply since set-up
    int gamePly;                               // index of the current keyHistory entry
    int castleRights;                          // CASTLE_ bits
    Square epSquare;                           // en-passant target square, or -1
    bool inCheck;                              // the side to move is in check
    std::uint64_t hashKey;                     // Zobrist key of the whole position
    std::uint64_t pawnKey;                     // key of the pawns alone
    std::uint32_t materialKey;                 // key of the piece counts
    int pieceCount[2];                         // knights, bishops, rooks and queens of each colour
};

struct UndoRecord {
    PieceCode piece;  // the piece that moved (the pawn, for a promotion)
    Square from;
    Square to;
    Square captureSquare;  // differs from to for en passant; meaningful when captured != 0
    int promotion;         // promotion kind 2..5, or 0
    PieceCode captured;    // code captured, or 0
    int savedHalfmoveClock;
    int savedCastleRights;
    Square savedEpSquare;
    std::uint8_t savedInCheck;
    std::uint8_t castled;  // the rook moved too
    std::uint64_t savedHashKey;
    std::uint64_t savedPawnKey;
    std::uint32_t savedMaterialKey;
};

// Key tables. Their values are drawn from one fixed SplitMix64 stream, so every build hashes
// alike; sideKey is a fixed constant.
struct KeyTables {
    PieceArray<std::uint64_t[64]> pieceSquareKeys;  // code 0 row: en-passant keys
    std::uint64_t pawnKeys[2][64];
    std::uint64_t castleKeys[CASTLE_ALL + 1];    // by the set of rights
    PieceArray<std::uint32_t[11]> materialKeys;  // codes -5..5, counts 0..10
};
extern const KeyTables Keys;
inline constexpr std::uint64_t SideKey = 0x5157beec0e5d3846ULL;

void ClearPosition(Position& position);
std::uint64_t ComputeHashKey(const Position& position);
std::uint64_t ComputePawnKey(const Position& position);
std::uint32_t ComputeMaterialKey(const Position& position);

// Piece routines: they keep the square array, every bitboard and (with updateKeys) the three
// keys in step. PutPiece places a piece during set-up, kings included, and touches no key;
// RemovePiece and AddPiece are never used for kings; MovePiece needs an empty target square.
void PutPiece(Colour colour, PieceCode code, Square square, Position& position);
void RemovePiece(Colour colour, Square square, PieceCode code, bool updateKeys, Position& position);
void AddPiece(Colour colour, Square square, PieceCode code, bool updateKeys, Position& position);
void MovePiece(Colour colour, Square from, Square to, PieceCode code, bool updateKeys,
               Position& position);

// The hash key after the move, as far as the moving and the captured piece, the side and the
// old en-passant square set it: exact for most moves, and a key to prefetch by for the others
// (castling, promotions, en passant, changed rights or a new en-passant square).
inline std::uint64_t KeyAfterMove(const Position& position, Move move) {
    const Square from = MoveFrom(move), to = MoveTo(move);
    const PieceCode piece = position.board[from], captured = position.board[to];
    std::uint64_t key = position.hashKey ^ SideKey ^ Keys.pieceSquareKeys[piece][from] ^
                        Keys.pieceSquareKeys[piece][to];
    if (captured != 0) key ^= Keys.pieceSquareKeys[captured][to];
    if (position.epSquare >= 0) key ^= Keys.pieceSquareKeys[0][position.epSquare];
    return key;
}

void SaveState(const Position& position, UndoRecord& undo);
void MakeMove(Colour side, Move move, Position& position, UndoRecord& undo);
void UnmakeMove(Colour side, Position& position, const UndoRecord& undo);
// The null move: the side to move passes. Call SaveState into undo first; UndoNullMove restores
// from the same record. Only for a side not in check.
void MakeNullMove(Position& position);
void UndoNullMove(Position& position, const UndoRecord& undo);

// Keeps the key history inside its fixed capacity over a long game. Call it after each move
// applied to the game position (not inside the search). Once gamePly reaches KeyHistoryTrimPly it
// drops all but the last min(halfmoveClock, 100) + 1 entries, so gamePly restarts small and the
// search's plies always fit. Readers must look back at most min(halfmoveClock, gamePly) plies.
inline constexpr int KeyHistoryTrimPly = 1024;
void TrimKeyHistory(Position& position);

// Attack queries on a position: they read the tables and change nothing.

// Slider attacks from a square on the current occupancy; every ray includes its first
// occupied square whatever its colour. Each line is one shift, one mask and one load.
inline Bitboard RankAttackSet(const Position& position, Square square) {
    return RankAttacks[square][(position.occupied >> RankShift[square]) & RankIndexMask[square]];
}
inline Bitboard FileAttackSet(const Position& position, Square square) {
    return FileAttacks[square][(position.occupiedR90 >> FileShift[square]) & FileIndexMask[square]];
}
inline Bitboard Diag45AttackSet(const Position& position, Square square) {
    return Diag45Attacks[square]
                        [(position.occupiedR45 >> Diag45Shift[square]) & Diag45IndexMask[square]];
}
inline Bitboard Diag315AttackSet(const Position& position, Square square) {
    return Diag315Attacks[square][(position.occupiedR315 >> Diag315Shift[square]) &
                                  Diag315IndexMask[square]];
}
inline Bitboard RookAttacks(const Position& position, Square square) {
    return RankAttackSet(position, square) | FileAttackSet(position, square);
}
inline Bitboard BishopAttacks(const Position& position, Square square) {
    return Diag45AttackSet(position, square) | Diag315AttackSet(position, square);
}
inline Bitboard QueenAttacks(const Position& position, Square square) {
    return RookAttacks(position, square) | BishopAttacks(position, square);
}
inline Bitboard LineAttackSet(const Position& position, LineFamily family, Square square) {
    switch (family) {
        case RankLine:
            return RankAttackSet(position, square);
        case FileLine:
            return FileAttackSet(position, square);
        case Diag45Line:
            return Diag45AttackSet(position, square);
        case Diag315Line:
            return Diag315AttackSet(position, square);
    }
    return 0;
}

// Whether a piece of the colour attacks the square.
bool IsSquareAttacked(const Position& position, Colour colour, Square square);
// The enemy pieces that attack the king of the colour.
Bitboard Checkers(const Position& position, Colour colour);
// The pieces of both colours that attack the square.
Bitboard AttackersOf(const Position& position, Square square);
// Whether the piece of the side to move that makes the move attacks the square from its target.
bool MoveAttacksSquare(const Position& position, Move move, Square square);

}  // namespace kelvara
