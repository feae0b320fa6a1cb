// uci/UciPerft.cpp: the "perft N" command, which counts the legal move sequences of length N
// from the game position, root move by root move, to test the move generators against
// published counts.
#include <cstdint>
#include <string>
#include <string_view>

#include "board/Board.h"
#include "board/fen.h"
#include "board/move.h"
#include "movegen/MoveGen.h"
#include "uci/Uci.h"
#include "uci/UciConsole.h"

namespace kelvara {

namespace {

// Deeper than any count that finishes in reasonable time; the bound keeps the recursion, with
// its move list in every frame, far from the stack limit whatever number is typed.
constexpr int MaxPerftDepth = 20;

// The walk reads its input through the search's poll, every PollInterval subtrees (of a few
// dozen leaves each, mostly): "stop", "quit" and the end of the input end it, "isready" is
// answered, and a command that needs an idle engine ends it and runs next.
bool PerftStopped(void* context) {
    SearchControl& control = *static_cast<SearchControl*>(context);
    CountTowardsPoll(control);
    return control.state.stopSearch;
}

}  // namespace

int ReadPerftDepth(std::string_view word, const Position& position, std::string& why) {
    const NumberWord number = ReadNumber(word);
    if (!number.whole || number.value < 1 || number.value > MaxPerftDepth) {
        why = "perft needs a depth from 1 to " + std::to_string(MaxPerftDepth);
        return 0;
    }
    const int depth = static_cast<int>(number.value);
    // Every ply of the walk writes one key history entry beyond the current one.
    if (position.gamePly + depth >= KeyHistorySize) {
        why = "perft depth too large for the game's key history";
        return 0;
    }
    return depth;
}

void PerftCommand(std::string_view line, Engine& engine) {
    std::string_view rest = line;
    if (NextWord(rest) == "go") NextWord(rest);  // "perft", or "go perft"
    const std::string_view word = NextWord(rest);
    std::string why;
    // A word after the depth makes the line no perft of a depth.
    const int depth =
        ReadPerftDepth(NextWord(rest).empty() ? word : std::string_view(), engine.position, why);
    if (depth == 0) {
        WriteLine("info string " + why);
        return;
    }
    // No clock and no node limit: only the input ends the walk early.
    SearchControl control = NewSearchControl(engine.pending);
    PrintPerft(engine.position, depth, &control);
}

void PrintPerft(Position& position, int depth, SearchControl* control) {
    const PerftStop stop{PerftStopped, control};
    const PerftStop* const poll = control ? &stop : nullptr;
    const auto stopped = [control] { return control && control->state.stopSearch; };

    MoveList list;
    GenerateLegalMoves(position, list);
    const Colour side = position.sideToMove;
    std::uint64_t total = 0;
    int counted = 0;
    for (int i = 1; i <= list.count; ++i) {
        const Move move = list.moves[i];
        UndoRecord undo;
        PlayMove(position, move, undo);
        const std::uint64_t nodes = Perft(position, depth - 1, poll);
        UnmakeMove(side, position, undo);
        // A stopped root move's count is partial: it is left out, so that the total stays the
        // sum of the lines printed.
        if (stopped()) break;
        total += nodes;
        ++counted;
        WriteLine(MoveToText(move) + ": " + std::to_string(nodes));
    }
    WriteLine("");
    WriteLine("Nodes searched: " + std::to_string(total));
    if (stopped())
        WriteLine("info string perft stopped after " + std::to_string(counted) + " of " +
                  std::to_string(list.count) + " root moves");
}

}  // namespace kelvara
