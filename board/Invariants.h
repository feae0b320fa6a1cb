// board/Invariants.h: the consistency checks of the position record, for the asserts, the tests
// and the fuzz targets, and the two rules of rights and en-passant squares that set-up applies.
#pragma once

#include "board/BitBoards.h"
#include "board/Board.h"

namespace kelvara {

// Checks the record from scratch: the square array against the piece, colour and occupancy
// boards (the rotated ones too), the king squares and piece counts, the three keys and the
// current history entry, the castling rights and en-passant square against the men that they
// need, the side not to move not in check, and inCheck. The result is nullptr when every
// invariant holds, else what the first broken one is.
const char* PositionFault(const Position& position);
// Compares every field of two records, the key history up to gamePly; nullptr when they agree,
// else the first field that differs.
const char* PositionDifference(const Position& actual, const Position& expected);
// The check that builds with assertions (debug, sanitizer and fuzz builds) run on the record
// after every move made through MakeClassifiedMove, which every move that the engine searches or
// plays goes through; release builds run none. The program's build chooses it, as it chooses the
// platform: board/InvariantsMoveCheck.cpp, in the library, makes it PositionFault; the uci fuzz
// target defines its own, which checks the whole record at a sample of the moves and the cheap
// parts at every move, and so leaves the library's out.
const char* MoveCheckFault(const Position& position);

// The rights whose king and rook still stand on their home squares; the others cannot be used
// and are dropped.
int PlausibleCastleRights(const Position& position, int rights);
// The square, or NoSquare. An en-passant square is possible only right after the enemy's double
// step: the pawn stands just beyond it and the square and the pawn's start square are empty.
// Whether a pawn can capture there is not asked.
Square PlausibleEpSquare(const Position& position, Square square);

}  // namespace kelvara
