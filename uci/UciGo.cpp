// uci/UciGo.cpp: the "go" command: reading its parameters into the budget and the search
// limits, running the search, and the "bestmove" answer.
#include "uci/Uci.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "board/Board.h"
#include "board/move.h"
#include "ordering/History.h"
#include "search/Search.h"

namespace kelvara {

namespace {

constexpr std::string_view GoKeywords[] = {"wtime",    "btime",     "winc",  "binc",
                                           "movestogo", "depth",    "nodes", "mate",
                                           "movetime", "infinite",  "ponder", "searchmoves"};

bool IsGoKeyword(std::string_view word) {
    return std::find(std::begin(GoKeywords), std::end(GoKeywords), word) != std::end(GoKeywords);
}

// The next word of the text, skipping spaces; the text is advanced past it.
std::string_view NextWord(std::string_view& text) {
    const auto start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) {
        text = {};
        return {};
    }
    text.remove_prefix(start);
    const auto end = std::min(text.find_first_of(" \t"), text.size());
    const std::string_view word = text.substr(0, end);
    text.remove_prefix(end);
    return word;
}

// A number from the GUI: text that is no number reads as 0, and a number too large for 64 bits
// saturates instead of wrapping, keeping its sign.
std::int64_t ParseNumber(std::string_view word) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error == std::errc::result_out_of_range)
        return word.front() == '-' ? std::numeric_limits<std::int64_t>::min()
                                   : std::numeric_limits<std::int64_t>::max();
    if (error != std::errc()) return 0;
    (void)end;
    return value;
}

struct GoRequest {
    std::int64_t wtime, btime, winc, binc, movestogo, depth, nodes, mate, movetime;
    bool clock, hasDepth, hasNodes, hasMate, hasMovetime, infinite, ponder;
};

// Reads the parameters word by word, so that one keyword cannot be mistaken for part of
// another. A keyword whose value is missing or is another keyword reads as 0.
void ParseGo(std::string_view text, const Position& position, GoRequest& request) {
    searchLimits.searchMoveCount = 0;
    NextWord(text);  // "go"
    std::string_view word = NextWord(text);
    while (!word.empty()) {
        if (word == "infinite") {
            request.infinite = true;
        } else if (word == "ponder") {
            request.ponder = true;
        } else if (word == "searchmoves") {
            // Moves up to the next keyword; words that name no two squares are dropped.
            for (word = NextWord(text); !word.empty() && !IsGoKeyword(word); word = NextWord(text))
                if ((word.size() == 4 || word.size() == 5) && SquareFromName(word.substr(0, 2)) >= 0 &&
                    SquareFromName(word.substr(2, 2)) >= 0 && searchLimits.searchMoveCount < MaxMoves)
                    searchLimits.searchMoves[searchLimits.searchMoveCount++] =
                        TextToMove(word, position);
            continue;
        } else if (IsGoKeyword(word)) {
            const std::string_view keyword = word;
            std::int64_t value = 0;
            word = NextWord(text);
            if (!word.empty() && !IsGoKeyword(word)) {
                value = ParseNumber(word);
                word = NextWord(text);
            }
            if (keyword == "wtime") request.wtime = value, request.clock = true;
            else if (keyword == "btime") request.btime = value, request.clock = true;
            else if (keyword == "winc") request.winc = value, request.clock = true;
            else if (keyword == "binc") request.binc = value, request.clock = true;
            else if (keyword == "movestogo") request.movestogo = value, request.clock = true;
            else if (keyword == "depth") request.depth = value, request.hasDepth = true;
            else if (keyword == "nodes") request.nodes = value, request.hasNodes = true;
            else if (keyword == "mate") request.mate = value, request.hasMate = value > 0;
            else if (keyword == "movetime") request.movetime = value, request.hasMovetime = true;
            continue;
        }
        word = NextWord(text);  // unknown words are ignored
    }
}

}  // namespace

void GoCommand(std::string_view line, Position& position, HistoryTables& tables, PvLine& pv) {
    GoRequest request{};
    ParseGo(line, position, request);

    // Budget. Without a clock and without any limit the search is an analysis: a bare "go"
    // means "go infinite".
    ClearSearchLimits();
    searchLimits.depth = 0;
    searchLimits.mate = 0;
    searchLimits.benchRun = false;
    const bool limited =
        request.hasDepth || request.hasNodes || request.hasMate || request.hasMovetime;
    if (request.infinite || (!request.clock && !limited && !request.ponder))
        infiniteSearch = true;
    else if (request.clock)
        AllocateTime(position, request.wtime, request.btime, request.winc, request.binc,
                     request.movestogo);
    if (request.hasMovetime) SetMoveTime(request.movetime);
    savedAllottedTime = allottedTime;
    savedMaximumTime = maximumTime;
    if (request.ponder) {
        pondering = true;
        allottedTime = maximumTime = PonderTime;
    }

    // Limits: whichever is reached first ends the search. A depth below 1 still searches one
    // iteration, and a node limit below 1 one node, so that every search answers a move.
    if (request.hasDepth)
        searchLimits.depth = int(std::clamp<std::int64_t>(request.depth, 1, MaxIterations));
    if (request.hasNodes) nodeLimit = std::uint64_t(std::max<std::int64_t>(request.nodes, 1));
    if (request.hasMate) {
        searchLimits.mate = int(std::min<std::int64_t>(request.mate, MaxIterations));
        // A mate in n moves needs 2n - 1 plies.
        const int mateIterations = std::min(2 * searchLimits.mate - 1, MaxIterations);
        searchLimits.depth = searchLimits.depth > 0 ? std::min(searchLimits.depth, mateIterations)
                                                    : mateIterations;
    }
    searchLimits.reportAll = request.hasDepth || request.hasNodes || request.hasMate;

    IterativeDeepening(position, tables, pv);

    // Answer
    std::string text = "bestmove ";
    if (pv.count == 0) {
        text += "0000";  // no legal move
    } else {
        text += MoveToText(pv.moves[0]);
        if (ponderEnabled && pv.count >= 2 && pv.moves[1] != 0)
            text += " ponder " + MoveToText(pv.moves[1]);
    }
    WriteLine(text);
}

}  // namespace kelvara
