// board/move.h: coordinate move text (e2e4, e7e8q) to and from the Move word, and square names.
#pragma once

#include <string>
#include <string_view>

#include "board/BitBoards.h"
#include "board/Board.h"

namespace kelvara {

extern const char* const SquareNames[64];

std::string MoveToText(Move move);
Square SquareFromName(std::string_view text);
// Reads a move against the position, which supplies the capture flag. Does not test legality.
Move TextToMove(std::string_view text, const Position& position);

}  // namespace kelvara
