// board/fen.h: the FEN text of a position, read into the record and written from it, and the
// square names that FEN and the move text share.
#pragma once

#include <string>
#include <string_view>

#include "board/BitBoards.h"
#include "board/Board.h"

namespace kelvara {

inline constexpr const char* StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Sets the position from a FEN text, whose fields are separated by runs of spaces and tabs; a
// text shorter than any FEN gives the start position. A text that is malformed or that the
// record cannot represent is rejected: the result is false, the position is left as it was, and
// why (when given) says what is wrong. fullmoveNumber (when given) receives the FEN's move
// number, 1 when it is absent, 0 or too large; the record itself does not keep it.
bool SetFromFen(std::string_view text, Position& position, std::string* why = nullptr,
                int* fullmoveNumber = nullptr);
// Square names as FEN and the move text write them: "a1" ... "h8".
extern const char* const SquareNames[64];
// The square a two-letter name names, or NoSquare.
Square SquareFromName(std::string_view text);
// The FEN of the position, all six fields.
std::string PositionToFen(const Position& position, int fullmoveNumber = 1);

}  // namespace kelvara
