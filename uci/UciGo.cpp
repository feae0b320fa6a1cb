// uci/UciGo.cpp: the "go" command: reading its parameters into a request, turning that into the
// search's limits and budget, running the search, and the "bestmove" answer.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "board/Board.h"
#include "board/fen.h"
#include "board/move.h"
#include "ordering/History.h"
#include "search/Search.h"
#include "uci/Uci.h"
#include "uci/UciConsole.h"

namespace kelvara {

namespace {

// What a "go" line asks, as read: nothing here is judged yet. The searchmoves are moves of the
// position the line was read against.
struct GoRequest {
    std::int64_t wtime, btime, winc, binc, movestogo, depth, nodes, mate, movetime;
    bool clock, hasDepth, hasNodes, hasMate, hasMovetime, infinite, ponder;
    int searchMoveCount;
    Move searchMoves[MaxMoves];
};

// The parameters that take a number, with the flag that tells the parameter was given.
struct NumberParameter {
    std::string_view keyword;
    std::int64_t GoRequest::*value;
    bool GoRequest::*given;
};
constexpr NumberParameter NumberParameters[] = {
    {"wtime", &GoRequest::wtime, &GoRequest::clock},
    {"btime", &GoRequest::btime, &GoRequest::clock},
    {"winc", &GoRequest::winc, &GoRequest::clock},
    {"binc", &GoRequest::binc, &GoRequest::clock},
    {"movestogo", &GoRequest::movestogo, &GoRequest::clock},
    {"depth", &GoRequest::depth, &GoRequest::hasDepth},
    {"nodes", &GoRequest::nodes, &GoRequest::hasNodes},
    {"mate", &GoRequest::mate, &GoRequest::hasMate},
    {"movetime", &GoRequest::movetime, &GoRequest::hasMovetime},
};

const NumberParameter* FindNumberParameter(std::string_view word) {
    for (const NumberParameter& parameter : NumberParameters)
        if (parameter.keyword == word) return &parameter;
    return nullptr;
}

bool IsGoKeyword(std::string_view word) {
    return FindNumberParameter(word) != nullptr || word == "infinite" || word == "ponder" ||
           word == "searchmoves";
}

// Reads the parameters word by word, so that one keyword cannot be mistaken for part of
// another. A keyword whose value is missing or is another keyword reads as 0.
void ParseGo(std::string_view text, const Position& position, GoRequest& request) {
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
                if ((word.size() == 4 || word.size() == 5) &&
                    SquareFromName(word.substr(0, 2)) >= 0 &&
                    SquareFromName(word.substr(2, 2)) >= 0 && request.searchMoveCount < MaxMoves)
                    request.searchMoves[request.searchMoveCount++] = TextToMove(word, position);
            continue;
        } else if (const NumberParameter* parameter = FindNumberParameter(word)) {
            std::int64_t value = 0;
            word = NextWord(text);
            if (!word.empty() && !IsGoKeyword(word)) {
                value = ReadNumber(word).value;
                word = NextWord(text);
            }
            request.*parameter->value = value;
            request.*parameter->given = true;
            continue;
        }
        word = NextWord(text);  // unknown words are ignored
    }
}

// Turns the request into the search's limits and budget.
void SetUpSearch(const GoRequest& request, const Position& position, SearchControl& control) {
    SearchLimits& limits = control.limits;
    SearchBudget& budget = control.budget;
    const bool hasMate = request.hasMate && request.mate > 0;  // "mate 0" asks for nothing

    // Budget. Without a clock and without any limit the search is an analysis: a bare "go"
    // means "go infinite".
    const bool limited = request.hasDepth || request.hasNodes || hasMate || request.hasMovetime;
    if (request.infinite || (!request.clock && !limited && !request.ponder))
        limits.infinite = true;
    else if (request.clock)
        AllocateTime(budget, position,
                     {request.wtime, request.btime, request.winc, request.binc, request.movestogo});
    if (request.hasMovetime) SetMoveTime(control, request.movetime);
    if (request.ponder) StartPondering(budget);

    // Limits: whichever is reached first ends the search. A depth below 1 still searches one
    // iteration, and a node limit below 1 one node, so that every search answers a move.
    if (request.hasDepth)
        limits.depth = int(std::clamp<std::int64_t>(request.depth, 1, MaxIterations));
    if (request.hasNodes)
        limits.nodeLimit = std::uint64_t(std::max<std::int64_t>(request.nodes, 1));
    if (hasMate) {
        limits.mate = int(std::min<std::int64_t>(request.mate, MaxIterations));
        // A mate in n moves needs 2n - 1 plies.
        const int mateIterations = std::min(2 * limits.mate - 1, MaxIterations);
        limits.depth = limits.depth > 0 ? std::min(limits.depth, mateIterations) : mateIterations;
    }
    limits.reportAll = request.hasDepth || request.hasNodes || hasMate;
    limits.searchMoveCount = request.searchMoveCount;
    std::copy(request.searchMoves, request.searchMoves + request.searchMoveCount,
              limits.searchMoves);
}

}  // namespace

void GoCommand(std::string_view line, Engine& engine) {
    Position& position = engine.position;
    PvLine& pv = engine.answerLine;
    GoRequest request{};
    ParseGo(line, position, request);
    SearchControl control = NewSearchControl(engine.pending);
    SetUpSearch(request, position, control);

    IterativeDeepening(position, engine.tables, control, pv);
    // In analysis and while pondering the protocol allows no answer before the GUI asks for
    // it, whatever ended the iterations: a limit, the last iteration, or no legal move.
    if ((control.limits.infinite || control.budget.pondering) && !control.state.stopRequested)
        WaitForStop(control, engine.pending);

    // Answer
    std::string text = "bestmove ";
    if (pv.count == 0) {
        text += "0000";  // no legal move
    } else {
        text += MoveToText(pv.moves[0]);
        // No ponder move after a move that ends the game.
        if (engine.ponderEnabled && MovesBeforeGameEnd(position, pv) >= 2 && pv.moves[1] != 0)
            text += " ponder " + MoveToText(pv.moves[1]);
    }
    WriteLine(text);
}

}  // namespace kelvara
