// fuzz/OutputCheck.cpp: the output line grammar and the search properties behind it.
#include "fuzz/OutputCheck.h"

#include <charconv>

#include "fuzz/FuzzCheck.h"
#include "hash/hash.h"
#include "movegen/MoveGen.h"
#include "search/Search.h"

namespace kelvara {
namespace {

// Mate scores lie beyond MateBound, so a mate is at most this many moves away.
constexpr int MaxMateMoves = (MateScore - MateBound - 1) / 2;
// The words that a GUI reads as the start of an engine message.
constexpr std::string_view ProtocolWords[] = {
    "id", "uciok", "readyok", "bestmove", "copyprotection", "registration", "info", "option"};

// The text up to the next space, which is taken too; the engine separates fields by one space.
std::string_view Field(std::string_view& rest) {
    const std::size_t end = rest.find(' ');
    const std::string_view field = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    return field;
}

// A plain decimal number as the engine writes it: digits only, no leading zero.
bool ReadCount(std::string_view text, std::uint64_t& value) {
    if (text.empty() || (text.size() > 1 && text.front() == '0')) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

bool HasLegalMove(Position& position) {
    MoveList legal;
    GenerateLegalMoves(position, legal);
    return legal.count > 0;
}

// The lines are checked on a copy of the searched position (a large record, kept off the stack).
Position& Scratch(const Position& searched) {
    static Position scratch;
    scratch = searched;
    return scratch;
}

const char* AnswerFault(std::string_view rest, const Position& searched,
                        const SearchOutput& progress) {
    Position& position = Scratch(searched);
    const std::string_view move = Field(rest);
    if (!HasLegalMove(position)) {
        if (move != "0000" || !rest.empty()) return "bestmove 0000";
        return progress.gameOverReported ? nullptr : "bestmove 0000 without its info depth 0";
    }
    const Move answer = LegalMoveOfText(position, move);
    if (answer == NoMove) return "bestmove names an illegal move";
    if (rest.empty()) return nullptr;
    if (Field(rest) != "ponder") return "bestmove: only a ponder move may follow";
    UndoRecord undo;
    PlayMove(position, answer, undo);
    if (IsDrawnByRule(position)) return "bestmove: a ponder move after the game is drawn";
    return LegalMoveOfText(position, Field(rest)) != NoMove && rest.empty()
               ? nullptr
               : "bestmove: the ponder move is illegal";
}

const char* CurrentMoveFault(std::string_view rest, const Position& searched) {
    Position& position = Scratch(searched);
    MoveList legal;
    GenerateLegalMoves(position, legal);
    std::uint64_t number = 0;
    if (LegalMoveOfText(position, Field(rest)) == NoMove) return "info currmove: an illegal move";
    if (Field(rest) != "currmovenumber" || !ReadCount(Field(rest), number) || !rest.empty() ||
        number < 1 || number > static_cast<std::uint64_t>(legal.count))
        return "info currmove: malformed";
    return nullptr;
}

// A game that is over is reported once, at depth 0, with the score of its end.
const char* GameOverLineFault(std::string_view rest, const Position& searched,
                              const SearchOutput& progress) {
    Position& position = Scratch(searched);
    if (HasLegalMove(position)) return "info depth 0 in a position with a legal move";
    if (progress.depth != 0 || progress.gameOverReported)
        return "info depth 0: not the search's only report";
    return rest == (position.inCheck ? "score mate 0" : "score cp 0")
               ? nullptr
               : "info depth 0: not the score of the game's end";
}

const char* DepthLineFault(std::string_view rest, const Position& searched,
                           SearchOutput& progress) {
    if (rest.starts_with("0 ")) {
        const char* fault = GameOverLineFault(rest.substr(2), searched, progress);
        progress.gameOverReported = true;
        return fault;
    }
    std::uint64_t depth = 0, time = 0, nodes = 0, nps = 0, mateMoves = 0;
    if (!ReadCount(Field(rest), depth) || Field(rest) != "time" || !ReadCount(Field(rest), time) ||
        Field(rest) != "nodes" || !ReadCount(Field(rest), nodes) || Field(rest) != "nps" ||
        !ReadCount(Field(rest), nps) || Field(rest) != "score")
        return "info depth: malformed fields before the score";
    if (depth < 1 || depth > MaxIterations) return "info depth: depth out of range";
    if (static_cast<int>(depth) <= progress.depth || progress.gameOverReported)
        return "info depth: the depth does not rise";
    if (time < progress.time) return "info depth: the time goes back";
    if (nodes < progress.nodes) return "info depth: the node count shrinks";
    if (nps != (time == 0 ? 0 : nodes / time * 1000)) return "info depth: nps is not nodes / time";
    progress = {static_cast<int>(depth), static_cast<std::uint32_t>(time), nodes, false};

    // The score: centipawns within the bound, or a mate in 1 to MaxMateMoves moves, for
    // (positive) or against (negative) the side to move
    const std::string_view kind = Field(rest);
    std::string_view value = Field(rest);
    const bool mated = !value.empty() && value.front() == '-';
    if (mated) value.remove_prefix(1);
    if (!ReadCount(value, mateMoves)) return "info depth: malformed score";
    if (kind == "cp") {
        if (mateMoves > static_cast<std::uint64_t>(MateBound)) return "info depth: cp out of range";
        mateMoves = 0;
    } else if (kind != "mate" || mateMoves < 1 || mateMoves > MaxMateMoves) {
        return "info depth: malformed or out-of-range mate score";
    }

    // The principal variation: legal moves, each followed by one space, none after a move that
    // draws the game by the fifty-move rule or a dead position
    if (Field(rest) != "pv") return "info depth: no pv field";
    if (rest.empty() || rest.back() != ' ') return "info depth: empty or unterminated pv";
    Position& position = Scratch(searched);
    int plies = 0;
    while (!rest.empty()) {
        if (plies > 0 && IsDrawnByRule(position))
            return "info depth: the pv goes on after the game is drawn";
        const Move move = LegalMoveOfText(position, Field(rest));
        if (move == NoMove) return "info depth: the pv holds an illegal move";
        if (++plies > PvCapacity) return "info depth: the pv is too long";
        UndoRecord undo;
        PlayMove(position, move, undo);
    }
    // A line that ends in mate: after an odd number of plies the searching side mates in
    // (plies + 1) / 2 moves, after an even number it is mated in plies / 2.
    if (position.inCheck && !HasLegalMove(position)) {
        const bool winning = plies % 2 == 1;
        if (kind != "mate" || mated == winning ||
            mateMoves != static_cast<std::uint64_t>(winning ? (plies + 1) / 2 : plies / 2))
            return "info depth: the pv ends in mate but the score is not that mate";
    }
    return nullptr;
}

}  // namespace

const char* OutputFault(std::string_view line, const Position* searched, SearchOutput& progress) {
    for (const char byte : line)
        if (static_cast<unsigned char>(byte) < 32) return "a control byte in a line";
    std::string_view rest = line;
    const std::string_view word = Field(rest);
    bool protocol = false;
    for (const std::string_view known : ProtocolWords) protocol = protocol || word == known;
    if (!protocol) return nullptr;  // the reply of one of the engine's own commands

    if (word == "uciok" || word == "readyok")
        return line == word ? nullptr : "text after uciok or readyok";
    if (word == "id") {
        const std::string_view kind = Field(rest);
        return (kind == "name" || kind == "author") && !rest.empty() ? nullptr : "malformed id";
    }
    if (word == "option")
        return Field(rest) == "name" && rest.find(" type ") != std::string_view::npos
                   ? nullptr
                   : "malformed option";
    if (word != "bestmove" && word != "info") return "a protocol word the engine never sends";

    const std::string_view kind = word == "info" ? Field(rest) : word;
    if (kind == "string") return rest.empty() ? "info string without text" : nullptr;
    if (kind != "depth" && kind != "currmove" && kind != "bestmove")
        return "an info line other than depth, currmove and string";
    if (searched == nullptr) return "a search line outside a search (after its bestmove)";
    if (kind == "currmove") return CurrentMoveFault(rest, *searched);
    if (kind == "depth") return DepthLineFault(rest, *searched, progress);
    const SearchOutput answered = progress;
    progress = {};
    return AnswerFault(rest, *searched, answered);
}

}  // namespace kelvara
