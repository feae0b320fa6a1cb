// fuzz/OutputCheck.h: the engine's output as a GUI reads it, checked line by line. The uci fuzz
// target checks every line as the engine writes it, the tests every line of the real binary.
#pragma once

#include <cstdint>
#include <string_view>

#include "board/Board.h"

namespace kelvara {

// What the lines of one search have said so far.
struct SearchOutput {
    int depth;  // of the last "info depth" line, 0 before the first
    std::uint32_t time;
    std::uint64_t nodes;
    bool gameOverReported;  // "info depth 0": the position has no legal move
};

// Checks one line as the engine wrote it, without its line feed: nullptr when it is sound, else
// what is wrong. searched is the position of the search that the line belongs to, nullptr when
// no search is open; a "bestmove" line ends that search, and progress starts afresh.
//
// "info depth" lines are read field by field: depths rise and nodes never shrink within a search,
// the principal variation is a legal line from the searched position that stops at a fifty-move
// draw or a dead position, scores lie in the engine's range, and a line that ends in mate carries
// the mate score of its length; a position without a legal move has the one line "info depth 0"
// with the score of the game's end. "info currmove" names a legal move, "bestmove" a legal move and
// ponder move ("0000" where there is none, after that "info depth 0"; no ponder move after either
// draw). No search line comes outside a search, and "info string" is the only free text that a GUI
// would read: every other line that starts with a word of the protocol has its exact form.
const char* OutputFault(std::string_view line, const Position* searched, SearchOutput& progress);

}  // namespace kelvara
