// uci/Uci.cpp: start-up, the command loop and the dispatcher of the protocol, with the general,
// position, table and evaluation commands. Input is judged here; past this point routines trust
// it.
#include "uci/Uci.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <limits>

#include "board/Board.h"
#include "board/fen.h"
#include "board/move.h"
#include "eval/Evaluation.h"
#include "eval/Material.h"
#include "eval/Pawn.h"
#include "hash/hash.h"
#include "movegen/MoveGen.h"
#include "ordering/History.h"
#include "search/Search.h"
#include "uci/UciConsole.h"

namespace kelvara {

namespace {

// An echoed input token is cut to this length, so that garbage cannot make a huge output line.
constexpr std::size_t EchoLimit = 32;
// The result is a view into the caller's text, so it is valid only as long as that text. A text of
// blanks alone gives an empty view.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// A token of 32 characters is echoed whole; one of 33 comes out as its first 32 and three dots.
std::string Echo(std::string_view token) {
    std::string text(token.substr(0, EchoLimit));
    if (token.size() > EchoLimit) text += "...";
    return text;
}

// Where the first word of the line equal to word starts.
std::size_t FindWord(std::string_view line, std::string_view word) {
    // NextWord hands out views into the same buffer as line, which is what makes the pointer
    // difference below a valid offset. In "position startpos moves e2e4" the word "moves" is found
    // at 18.
    std::string_view rest = line;
    for (std::string_view next = NextWord(rest); !next.empty(); next = NextWord(rest))
        if (next == word) return static_cast<std::size_t>(next.data() - line.data());
    return std::string_view::npos;
}

// Plays one move text on the game position; false, with the game unchanged, when it does not
// name a playable move.
bool PlayMoveText(Engine& engine, std::string_view token) {
    Position& position = engine.position;
    // A move text is two squares, as in "e2e4", with one more letter for a promotion, as in
    // "e7e8q". Other lengths are turned away before any moves are generated.
    if (token.size() != 4 && token.size() != 5) return false;
    // Only a legal move is played, with the capture and promotion bits of the generated move,
    // so the make never meets a move it cannot keep consistent.
    MoveList legal;
    GenerateLegalMoves(position, legal);
    Move move = NoMove;
    // The list is read from index 1 up to and including count. The loop ends at the first match,
    // since move is then no longer NoMove.
    for (int i = 1; i <= legal.count && move == NoMove; ++i)
        if (MoveToText(legal.moves[i]) == token) move = legal.moves[i];
    if (move == NoMove) return false;
    // The side is noted before the move is played, because playing it passes the turn to the
    // opponent.
    const Colour side = position.sideToMove;
    // The undo record is dropped on return: a move of the game is not taken back from here.
    UndoRecord undo;
    PlayMove(position, move, undo);
    // The full move number goes up after Black's move only, as FEN counts it. The limit keeps a
    // number read from a FEN from overflowing the int.
    if (side == Black && engine.fullmoveNumber < INT_MAX) ++engine.fullmoveNumber;
    TrimKeyHistory(position);
    return true;
}

// The size of a table of the given buckets, in the largest unit that counts it whole.
std::string TableSizeText(std::size_t buckets) {
    const std::size_t bytes = buckets * HashBucketBytes;
    if (bytes % (1 << 20) == 0) return std::to_string(bytes >> 20) + " MB";
    if (bytes % (1 << 10) == 0) return std::to_string(bytes >> 10) + " kB";
    return std::to_string(bytes) + " bytes";
}

// The order is that of the UCI protocol: identity first, then the options, and "uciok" last, which
// tells the GUI that no more options follow.
void PrintUciIdentity() {
    WriteLine("id name " + std::string(EngineId));
    WriteLine("id author Ostrevik");
    for (const EngineOption& option : EngineOptions) WriteLine(OptionLine(option));
    WriteLine("uciok");
}

std::string CheckValue(int value) {
    return value != 0 ? "true" : "false";
}

}  // namespace

// A check option is sent with its default alone, a spin option with its range as well. Both keep
// the default as an int, where anything but 0 means true.
std::string OptionLine(const EngineOption& option) {
    const std::string line = "option name " + std::string(option.name) + " type ";
    if (option.type == OptionType::Check)
        return line + "check default " + CheckValue(option.defaultValue);
    return line + "spin default " + std::to_string(option.defaultValue) + " min " +
           std::to_string(option.minimum) + " max " + std::to_string(option.maximum);
}

std::string OptionUsage(const EngineOption& option) {
    constexpr std::size_t NameColumn = 11;
    std::string line = "  " + std::string(option.name);
    // The two leading blanks count towards the width, so meanings start at column 13: a
    // four-letter name makes 6 characters and is padded to 13. A name of 11 letters or more gets a
    // single blank instead, so name and meaning never run together.
    line.resize(std::max(line.size() + 1, NameColumn + 2), ' ');
    line += std::string(option.meaning) + ": ";
    if (option.type == OptionType::Check)
        return line + "true or false, default " + CheckValue(option.defaultValue);
    return line + std::to_string(option.minimum) + " to " + std::to_string(option.maximum) +
           ", default " + std::to_string(option.defaultValue);
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    // substr stops at the end of the text, so a text shorter than the prefix simply compares
    // unequal.
    return text.substr(0, prefix.size()) == prefix;
}

std::string LowerCase(std::string_view text) {
    std::string lower(text);
    // Only the ASCII letters are changed, whatever the locale; other bytes pass through as they
    // are.
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

// The whole flag is true only when the number fills the entire word: "12" gives 12 and true, "12x"
// gives 12 and false, and an empty word gives 0 and false. A number too large for 64 bits becomes
// the nearest limit and can still be whole. A leading minus is read, a leading plus is not.
NumberWord ReadNumber(std::string_view word) {
    std::int64_t value = 0;
    const char* const last = word.data() + word.size();
    const auto [end, error] = std::from_chars(word.data(), last, value);
    // from_chars leaves value untouched when the number is out of range, so the limit is chosen by
    // the sign. The word has at least one digit in this case, so front() is valid.
    if (error == std::errc::result_out_of_range)
        value = word.front() == '-' ? std::numeric_limits<std::int64_t>::min()
                                    : std::numeric_limits<std::int64_t>::max();
    else if (error != std::errc())
        return {0, false};
    return {value, end == last};
}

void InitEngine() {
    InitHistoryBonus();
    AllocateMaterialTable();
    AllocatePawnTable();
    // Should the default table size not be had, a smaller table still lets the engine play.
    HashResize(HashBucketsOfMegabytes(HashOption.defaultValue));
    InitConsole();
}

// Brings the session back to its defaults, the search tables and the ponder setting included. The
// hash table is not touched here; NewGame is the one that clears it. Resetting quitRequested lets
// CommandLoop run again after a quit.
void ResetEngine(Engine& engine) {
    SetFromFen(StartFen, engine.position);
    engine.fullmoveNumber = 1;
    engine.tables = {};
    engine.answerLine = {};
    engine.ponderEnabled = PonderOption.defaultValue != 0;
    engine.pending.quitRequested = false;
    engine.pending.heldCommand.clear();
}

void ReleaseEngine() {
    ReleaseMaterialTable();
    ReleasePawnTable();
    HashRelease();
}

// Runs until a command sets quitRequested. A held command goes before new input, which keeps the
// commands in the order they came.
void CommandLoop(Engine& engine) {
    while (!engine.pending.quitRequested) {
        if (!engine.pending.heldCommand.empty()) {
            const std::string line = std::move(engine.pending.heldCommand);
            // The slot is emptied before the dispatch, so that a command held while this one runs
            // is not wiped out. The explicit clear is needed because a moved-from string need not
            // be empty, and a leftover would be run again.
            engine.pending.heldCommand.clear();
            DispatchCommand(line, engine);
            continue;
        }
        if (!InputAvailable()) {
            IdleWait();
            continue;
        }
        DispatchCommand(ReadInput(), engine);
    }
}

namespace {

// "go perft N", the form that move-generation test tools send for "perft N".
bool IsGoPerft(std::string_view line) {
    std::string_view rest = line;
    // The order of the two calls counts, since each takes a word off rest; && guarantees that the
    // left one runs first.
    return NextWord(rest) == "go" && NextWord(rest) == "perft";
}

}  // namespace

// Words are compared exactly and with their case, so the line must come in trimmed: "quit " with a
// trailing blank would be ignored. The order of the tests decides where several fit.
Command ClassifyCommand(std::string_view line) {
    if (line == "quit") return Command::Quit;
    if (line == "eval") return Command::Eval;
    if (line == "eval trace") return Command::EvalTrace;
    if (line == "uci") return Command::Uci;
    if (line == "isready") return Command::IsReady;
    if (StartsWith(line, "setoption ")) return Command::SetOption;
    // This looks anywhere in the line, but after the setoption test, so an option line that
    // happens to hold the word remains an option line.
    if (Contains(line, "ucinewgame")) return Command::NewGame;
    if (StartsWith(line, "position ")) return Command::Position;
    if (line == "d") return Command::Show;
    // This test must stay ahead of the one for "go", which would otherwise take "go perft 5" as a
    // search.
    if (line == "perft" || StartsWith(line, "perft ") || IsGoPerft(line)) return Command::Perft;
    if (line == "go" || StartsWith(line, "go ")) return Command::Go;
    if (line == "bench") return Command::Bench;
    // Anything else, "stop" and "ponderhit" outside a search among it, is ignored.
    return Command::None;
}

void DispatchCommand(std::string_view line, Engine& engine) {
    line = Trimmed(line);
    switch (ClassifyCommand(line)) {
        case Command::None:
            break;
        case Command::Quit:
            // Quit only raises the flag; CommandLoop sees it once this call has returned.
            engine.pending.quitRequested = true;
            break;
        case Command::Eval:
            EvalCommand(engine.position);
            break;
        case Command::EvalTrace:
            EvalTraceCommand(engine.position);
            break;
        case Command::Uci:
            PrintUciIdentity();
            break;
        case Command::IsReady:
            WriteLine("readyok");
            break;
        case Command::SetOption:
            SetOptionCommand(line, engine);
            break;
        case Command::NewGame:
            NewGame(engine);
            break;
        case Command::Position:
            SetPositionCommand(line, engine);
            break;
        case Command::Show:
            ShowPosition(engine);
            break;
        case Command::Perft:
            PerftCommand(line, engine);
            break;
        case Command::Go:
            GoCommand(line, engine);
            break;
        case Command::Bench:
            BenchCommand(engine);
            break;
    }
}

// Tells whether a line has to wait until no search is running. "isready" does not, since UCI wants
// it answered during a search, nor does "quit". Lines that classify as None, "stop" among them,
// give false as well.
bool NeedsIdleEngine(std::string_view line) {
    const Command command = ClassifyCommand(line);
    return command != Command::None && command != Command::Quit && command != Command::IsReady;
}

namespace {

// Reads an option's value: a check is exactly "true" or "false" in any case, a spin a whole
// number. False when the text is none.
bool ReadOptionValue(const EngineOption& option, std::string_view text, int& value) {
    if (option.type == OptionType::Check) {
        const std::string lower = LowerCase(text);
        if (lower != "true" && lower != "false") return false;
        value = lower == "true" ? 1 : 0;
        return true;
    }
    // A spin is a whole number, which may carry a plus sign. One outside the advertised range
    // is brought into it rather than refused, so that a GUI that asks too much still gets the
    // nearest setting.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const NumberWord number = ReadNumber(text);
    if (!number.whole) return false;
    value =
        static_cast<int>(std::clamp<std::int64_t>(number.value, option.minimum, option.maximum));
    if (value != number.value)
        WriteLine("info string " + std::string(option.name) + " value " + Echo(text) +
                  " taken as " + std::to_string(value) + " (range " +
                  std::to_string(option.minimum) + ".." + std::to_string(option.maximum) + ")");
    return true;
}

}  // namespace

void SetOptionCommand(std::string_view line, Engine& engine) {
    // "setoption name <name> [value <value>]". GUIs write the keywords and the name in any
    // case; the name runs up to the word "value", the value to the end of the line.
    std::string_view rest = line;
    NextWord(rest);  // "setoption"
    if (LowerCase(NextWord(rest)) != "name") return;
    const std::string_view afterName = rest;
    std::string_view nameText = afterName, valueText;
    bool hasValue = false;
    for (std::string_view word = NextWord(rest); !word.empty(); word = NextWord(rest))
        if (LowerCase(word) == "value") {
            nameText =
                afterName.substr(0, static_cast<std::size_t>(word.data() - afterName.data()));
            valueText = Trimmed(rest);
            hasValue = true;
            break;
        }
    const std::string name = LowerCase(Trimmed(nameText));
    const EngineOption* option = nullptr;
    for (const EngineOption& known : EngineOptions)
        if (LowerCase(known.name) == name) option = &known;
    if (option == nullptr) return;  // not an option of this engine

    // The value, read by the option's type. A value that does not read changes nothing.
    int value = 0;
    if (!hasValue || !ReadOptionValue(*option, valueText, value)) {
        WriteLine("info string " + std::string(option->name) + " value '" + Echo(valueText) +
                  "' refused: " +
                  (option->type == OptionType::Check ? "not true or false" : "not a number") +
                  "; the option keeps its value");
        return;
    }
    if (option->name == HashOption.name)
        SetHashSize(value);
    else if (option->name == PonderOption.name)
        engine.ponderEnabled = value != 0;
}

void SetHashSize(int megabytes) {
    const std::size_t buckets = HashBucketsOfMegabytes(megabytes);
    const std::size_t granted = HashResize(buckets);
    if (granted < buckets)
        WriteLine("info string Hash " + std::to_string(megabytes) +
                  " MB cannot be had; the table has " + TableSizeText(granted));
}

// Clears the hash table and sets up the start position, but keeps the ponder setting and the
// search tables, which ResetEngine renews.
void NewGame(Engine& engine) {
    HashClear();
    SetFromFen(StartFen, engine.position);
    engine.fullmoveNumber = 1;
}

void SetPositionCommand(std::string_view line, Engine& engine) {
    std::string_view head = line, movesText;
    const std::size_t movesAt = FindWord(line, "moves");
    if (movesAt != std::string_view::npos) {
        head = line.substr(0, movesAt);
        movesText = line.substr(movesAt + 5);
    }
    // "position startpos" or "position fen <FEN>", each with its moves. Any other word where
    // the base position is named would leave the game to a guess: it is refused like a broken
    // FEN, and the game stays as it was.
    std::string_view rest = head;
    NextWord(rest);  // "position"
    const std::string_view base = NextWord(rest);
    std::string why;
    bool accepted = true;
    if (base == "startpos" && Trimmed(rest).empty()) {
        SetFromFen(StartFen, engine.position);
        engine.fullmoveNumber = 1;
    } else if (base == "fen") {
        // The text after the word, its blanks as they came: the FEN reader splits the fields.
        accepted = SetGameFromFen(engine, rest, why);
    } else {
        const std::string_view word = base == "startpos" ? NextWord(rest) : base;
        why = word.empty() ? std::string("no startpos or fen")
                           : "'" + Echo(word) + "' where startpos or fen belongs";
        accepted = false;
    }
    if (!accepted) {
        WriteLine("info string position ignored: " + why);
        return;
    }
    ApplyMoveList(engine, movesText);
}

bool SetGameFromFen(Engine& engine, std::string_view fenText, std::string& why) {
    fenText = Trimmed(fenText);
    // The position setter reads any text shorter than a FEN can be as the start position. A FEN
    // that short is broken, refused like any other, so that it cannot silently replace the game.
    if (fenText.size() < MinFenLength) {
        why = "FEN " + Echo(fenText) + " too short";
        return false;
    }
    // The number is read into a local and stored only once the FEN is accepted, so a refused one
    // leaves the game's move number alone.
    int fullmove = 1;
    if (!SetFromFen(fenText, engine.position, &why, &fullmove)) return false;
    engine.fullmoveNumber = fullmove;
    return true;
}

// Returns how many moves were played. Those before a bad one stay on the board: "e2e4 e7e5 e2e4"
// from the start position plays two and stops at the third. Later moves would refer to a position
// that never arose.
int ApplyMoveList(Engine& engine, std::string_view movesText) {
    int played = 0;
    for (std::string_view token = NextWord(movesText); !token.empty();
         token = NextWord(movesText)) {
        if (!PlayMoveText(engine, token)) {
            WriteLine("info string illegal move " + Echo(token) +
                      ", it and the moves after it are ignored");
            return played;
        }
        ++played;
    }
    return played;
}

void ShowPosition(const Engine& engine) {
    const Position& position = engine.position;
    // The letters run from the black king through the empty square to the white king and are
    // looked up by the board's piece value, so their order has to follow those values.
    constexpr PieceArray<char> Letters = {
        {'k', 'q', 'r', 'b', 'n', 'p', '.', 'P', 'N', 'B', 'R', 'Q', 'K'}};
    for (int rank = 7; rank >= 0; --rank) {
        std::string row = std::to_string(rank + 1) + " ";
        for (int file = 0; file < 8; ++file) {
            row += ' ';
            // Squares count from a1 along the ranks: e4 has rank 3 and file 4, so its index is 28.
            // Ranks are printed from the eighth down, which puts White at the bottom.
            row += Letters[position.board[8 * rank + file]];
        }
        WriteLine(row);
    }
    WriteLine("   a b c d e f g h");
    WriteLine("Fen: " + PositionToFen(position, engine.fullmoveNumber));
    // Sixteen hex digits and the closing zero. The cast below matches the key to the %llx format
    // on platforms where the 64-bit type is a plain long.
    char key[17];
    std::snprintf(key, sizeof key, "%016llx", static_cast<unsigned long long>(position.hashKey));
    WriteLine(std::string("Key: ") + key);
    // The pieces that give check, lowest square first; nothing after the colon when none does.
    std::string checkers = "Checkers:";
    // set &= set - 1 removes the lowest bit, so each checker is named once and the loop ends when
    // none is left: 1010 becomes 1000, then 0.
    for (Bitboard set = Checkers(position, position.sideToMove); set; set &= set - 1)
        checkers += std::string(" ") + SquareNames[LowestBit(set)];
    WriteLine(checkers);
}

void EvalCommand(const Position& position) {
    WriteLine("Score = " + std::to_string(Evaluate(position)));
}

namespace {

// Pairs a material flag with its text. Several flags can be set at once; the names are then joined
// in the order of the table.
struct EndingName {
    std::uint32_t flag;
    const char* name;
};
constexpr EndingName EndingNames[] = {
    {MAT_NO_PAWNS, "no pawns"},
    {MAT_PAWNS_ONLY, "pawns only"},
    {MAT_LONE_BISHOP_PAWNS, "lone bishop with pawns"},
    {MAT_ROOK_ENDING, "rook ending"},
    {MAT_QUEEN_ENDING, "queen ending"},
    {MAT_KBN_VS_K, "bishop and knight against king"},
    {MAT_KRP_VS_KR, "rook and pawn against rook"},
};

// One line of the table: the name, then three mg/eg pairs of columns.
std::string TraceRow(const char* name, const std::string (&cells)[6]) {
    // With cells of up to 7 characters a row takes 62, well within the buffer; longer text would
    // be cut by snprintf, not overrun it. The rule drawn in EvalTraceCommand has the same 62
    // columns, so a change of widths must be made in both.
    char row[96];
    std::snprintf(row, sizeof row, "%-15s|%7s%7s |%7s%7s |%7s%7s", name, cells[0].c_str(),
                  cells[1].c_str(), cells[2].c_str(), cells[3].c_str(), cells[4].c_str(),
                  cells[5].c_str());
    return row;
}

const char* SideName(Colour colour) {
    return colour == White ? "White" : "Black";
}

}  // namespace

// Prints what Evaluate recorded in the trace and works out no score of its own. The return value
// is not needed, as the trace carries the final score.
void EvalTraceCommand(const Position& position) {
    EvalTrace trace;
    Evaluate(position, &trace);
    using std::to_string;

    // Terms, each side from its own view and the balance from white's
    WriteLine(TraceRow("Term", {"", "White", "", "Black", "", "Total"}));
    WriteLine(TraceRow("", {"mg", "eg", "mg", "eg", "mg", "eg"}));
    const std::string rule = std::string(15, '-') + '+' + std::string(15, '-') + '+' +
                             std::string(15, '-') + '+' + std::string(14, '-');
    WriteLine(rule);
    // A settled score skips every term after the recognizer.
    const int rows = trace.settled ? static_cast<int>(EvalTerm::Endgame) + 1 : EvalTermCount;
    // The rows follow the order of EvalTerm, which EvalTermNames must share. For a settled score
    // the row of the Endgame term is still shown as the last one.
    for (int t = 0; t < rows; ++t) {
        std::string cells[6] = {
            "--", "--", "--", "--", to_string(trace.net[t].mg), to_string(trace.net[t].eg)};
        // Terms not kept by colour leave the dashes in the first four cells and show only their
        // total.
        if (TermByColour(static_cast<EvalTerm>(t)))
            for (Colour colour : {White, Black}) {
                // White must be 0 and Black 1 for this to fit the headings: White fills cells 0
                // and 1, Black 2 and 3, and the total has 4 and 5.
                cells[2 * colour] = to_string(trace.own[t][colour].mg);
                cells[2 * colour + 1] = to_string(trace.own[t][colour].eg);
            }
        WriteLine(TraceRow(EvalTermNames[t], cells));
    }
    WriteLine(rule);
    WriteLine(TraceRow("Sum", {"", "", "", "", to_string(trace.mg), to_string(trace.eg)}));

    // Ending, blend, scale and the final score
    std::string ending;
    for (const EndingName& e : EndingNames)
        if (trace.materialFlags & e.flag)
            ending += (ending.empty() ? "" : ", ") + std::string(e.name);
    // The settled flag is looked at only when the material has a recognizer, so there are three
    // outcomes.
    const char* recognizer = (trace.materialFlags & MAT_RECOGNIZED) == 0 ? "not tried"
                             : trace.settled                             ? "settled the score"
                                                                         : "left the score open";
    WriteLine("Ending: " + (ending.empty() ? std::string("none") : ending) + "; recognizer " +
              recognizer);
    // The two weights add up to MaxPhase: at full phase only the mg sum counts, at phase 0 only
    // the eg sum. The formula is only text around recorded numbers, so it must be kept in step
    // with the blend in Evaluate.
    WriteLine("Phase " + to_string(trace.phase) + " of " + to_string(MaxPhase) + ": (" +
              to_string(trace.phase) + " x " + to_string(trace.mg) + " + " +
              to_string(MaxPhase - trace.phase) + " x " + to_string(trace.eg) + ") / " +
              to_string(MaxPhase) + " = " + to_string(trace.blended));
    // The blend is in white's view, so its sign tells who leads and thereby whose scale is named;
    // at 0 neither side's is.
    const std::string leader = trace.blended > 0   ? " (white's, white leads)"
                               : trace.blended < 0 ? " (black's, black leads)"
                                                   : " (nobody leads)";
    WriteLine("Scale: white " + to_string(trace.whiteScale) + ", black " +
              to_string(trace.blackScale) + "; applied " + to_string(trace.scale) + "/" +
              to_string(FullScale) + leader + ": " + to_string(trace.blended) + " -> " +
              to_string(trace.scaled));
    WriteLine("Final score: " + to_string(trace.score) + " (" + SideName(position.sideToMove) +
              " to move)");
    WriteLine("Note: hundredths of a pawn. White and Black are each side's terms from its own");
    WriteLine("view; Total, Sum, blend and scale are white's view; the final score is the side");
    WriteLine("to move's view, as \"eval\" prints it.");
}

}  // namespace kelvara
