// board/fen.h: the FEN text of a position, read into the record and written from it, the
// square names that FEN and the move text share, and the word reader of every command text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "board/BitBoards.h"
#include "board/Board.h"

namespace kelvara {

inline constexpr const char* StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// No sound FEN is shorter than this.
inline constexpr std::size_t MinFenLength = 10;

// The blanks that part words: the space and the control bytes.
inline bool IsBlank(char byte) {
    return static_cast<unsigned char>(byte) <= 32;
}
// The next word of the text, a run of bytes other than blanks, after any blanks before it; the
// text is advanced past it. Empty at the end of the text. The fields of a FEN and the words of
// the protocol's commands are read by this one rule.
std::string_view NextWord(std::string_view& text);

// Sets the position from a FEN text, whose fields are words (NextWord); a text shorter than
// MinFenLength gives the start position. A text that is malformed or that the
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
