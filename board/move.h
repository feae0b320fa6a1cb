// board/move.h: coordinate move text (e2e4, e7e8q) to and from the Move word.
#pragma once

#include <string>
#include <string_view>

#include "board/BitBoards.h"
#include "board/Board.h"

namespace kelvara {

std::string MoveToText(Move move);
// Reads a move against the position, which supplies the capture flag. Does not test legality.
Move TextToMove(std::string_view text, const Position& position);

}  // namespace kelvara
