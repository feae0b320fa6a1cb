// uci/Uci.h: the engine front end: the engine record with start-up, the command loop and its
// handlers, and the budget and poll of a search. It talks to the outside only through the
// console layer (uci/UciConsole.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "board/Board.h"
#include "ordering/History.h"
#include "search/Search.h"

namespace kelvara {

// What was read but is carried out only once the engine is idle again: the command loop sets
// these, and so does the poll of a running search or perft, which writes here directly.
struct PendingInput {
    // Set when "quit" (or the end of input) was read; the command loop ends once the current
    // command is done.
    bool quitRequested;
    // A command read during a search that only an idle engine can carry out ("position", "go",
    // "setoption" and the like). It ended the search and runs next, before any further input.
    std::string heldCommand;
};

// The options, one entry each: it gives the "option" line of "uci", the line of the usage
// text, the default a new engine starts with and the range setoption keeps a value in. A
// check option's values are 0 (false) and 1 (true).
enum class OptionType { Spin, Check };
struct EngineOption {
    std::string_view name;
    OptionType type;
    int defaultValue, minimum, maximum;
    std::string_view meaning;  // for the usage text
};
inline constexpr EngineOption HashOption = {
    "Hash", OptionType::Spin, 64, 8, 512, "the transposition table in MB"};
inline constexpr EngineOption PonderOption = {
    "Ponder", OptionType::Check, 1, 0, 1, "whether bestmove carries a ponder move"};
inline constexpr EngineOption EngineOptions[] = {HashOption, PonderOption};
// "option name Hash type spin default 64 min 8 max 512", as "uci" announces it.
std::string OptionLine(const EngineOption& option);
// The option's line of the usage text: its name, meaning, values and default.
std::string OptionUsage(const EngineOption& option);

// The engine between commands. The program entry creates the one record and hands it to the
// command loop; every command reaches the game, the Ponder option and what is pending through
// it. The Hash option has no field: it is the size of the transposition table itself.
struct Engine {
    Position position;     // the game position
    int fullmoveNumber;    // of the game position, for its FEN
    HistoryTables tables;  // killers and history of the search, cleared by each search
    PvLine answerLine;     // the line of the last search, whose first move is the answer
    bool ponderEnabled;    // the "Ponder" option
    PendingInput pending;
};

// Start-up, the command loop and the dispatcher.
// The name and version, as "uci" and "kelvara --version" report them. The version lives only
// here: the build reads it from this line.
inline constexpr std::string_view EngineId = "Kelvara 5.1.0";
// Fills the run-time tables and sets the console up.
void InitEngine();
// The state of a freshly started engine: the start position, the default options, empty
// search tables and answer line, and nothing pending.
void ResetEngine(Engine& engine);
void ReleaseEngine();
void CommandLoop(Engine& engine);
// Every command the dispatcher acts on. The dispatcher and the mid-search check both read this
// one classification, so a new command cannot be known to one and missing from the other.
enum class Command {
    None,
    Quit,
    Eval,
    EvalTrace,
    Uci,
    IsReady,
    SetOption,
    NewGame,
    Position,
    Show,
    Perft,
    Go,
    Bench
};
// The command a trimmed line asks for; Command::None for every line the engine ignores.
Command ClassifyCommand(std::string_view line);
// Interprets one trimmed command line.
void DispatchCommand(std::string_view line, Engine& engine);
// True for the lines DispatchCommand acts on, other than "quit" and "isready".
bool NeedsIdleEngine(std::string_view line);

// The readers of command text, beside the word reader NextWord (board/fen.h).
bool StartsWith(std::string_view text, std::string_view prefix);
// The text with its ASCII capitals lowered, as option names and values are compared.
std::string LowerCase(std::string_view text);
// The decimal number at the start of a word (an optional minus sign and digits): a number out
// of the 64-bit range saturates, keeping its sign, and a word that starts with no number reads
// as 0. whole tells whether the number is all of the word.
struct NumberWord {
    std::int64_t value;
    bool whole;
};
NumberWord ReadNumber(std::string_view word);

// Position and table commands.
void NewGame(Engine& engine);
void SetPositionCommand(std::string_view line, Engine& engine);
// Sets the game position from a FEN text; a text that is no sound FEN is refused, the game
// stays as it was, and why says what is wrong.
bool SetGameFromFen(Engine& engine, std::string_view fenText, std::string& why);
// Plays the moves of the text on the game position; stops at the first that does not name a
// move of the side to move. The result is the number of moves played.
int ApplyMoveList(Engine& engine, std::string_view movesText);
// Resizes the transposition table to the megabytes of a Hash value already brought into range.
void SetHashSize(int megabytes);
// "setoption": finds the option by its name, reads the value by the option's type and applies
// it; a value that does not read is refused with one line and changes nothing.
void SetOptionCommand(std::string_view line, Engine& engine);
// The "d" command: board diagram, FEN and key.
void ShowPosition(const Engine& engine);
// The "perft N" (or "go perft N") command: the legal move sequences of length N, counted per
// root move.
void PerftCommand(std::string_view line, Engine& engine);
// The depth of a perft of the game position from its word: 1 to 20 and within the game's key
// history; 0 when the word gives none, with the reason in why.
int ReadPerftDepth(std::string_view word, const Position& position, std::string& why);
// Counts the perft of the game position, printing the count of every root move and the total.
// With a control record the walk reads the input through its poll and stops as the command does;
// without one ("kelvara perft" at the shell) it counts to the end.
void PrintPerft(Position& position, int depth, SearchControl* control);

// Evaluation commands. "eval" prints "Score = <n>", the side to move's view; "eval trace" a
// table of the evaluation's terms, then its phase, blend, scale and final score, the same
// number as "eval" prints.
void EvalCommand(const Position& position);
void EvalTraceCommand(const Position& position);

// Search commands. "go" searches the game position and answers "bestmove"; "bench" searches a
// fixed list of positions and prints the node total, the signature of the search.
void GoCommand(std::string_view line, Engine& engine);
void BenchCommand(Engine& engine);

// Search-time state: the budget of a search from the "go" line, and the poll that reads the
// clock and the input while the search runs on this one thread. Both work on the search's
// SearchControl.
inline constexpr std::uint32_t PonderTime = 86400000;     // 24 hours: pondering
inline constexpr std::uint32_t InfiniteTime = 172800000;  // 48 hours: no clock limit

// The clock values of a "go" line (0 when absent).
struct ClockValues {
    std::int64_t wtime, btime, winc, binc, movestogo;
};

// The control record of a new search: no limits (both budgets InfiniteTime), no counts and no
// flags, the start tick now, and the hooks on the console and PollInput, which writes what it reads
// for the command loop into pending. Every search starts from one.
SearchControl NewSearchControl(PendingInput& pending);
// Sets the allotted and maximum time from the clock values. Negative values read as 0; a
// movestogo of 0 or less counts as absent.
void AllocateTime(SearchBudget& budget, const Position& position, const ClockValues& values);
// "go ponder": keeps the clock budget aside for "ponderhit" and searches on the ponder budget.
void StartPondering(SearchBudget& budget);
// Caps both budgets at the given time and switches the early stop off.
void SetMoveTime(SearchControl& control, std::int64_t milliseconds);
// The search's poll: reads the input lines waiting, up to the one that ends the search, then
// has the search test its limits (CheckSearchLimits).
void PollInput(SearchControl& control, PendingInput& pending);
// Acts on one line read while a search runs or waits; true when the line ends a wait
// ("stop", "quit", "ponderhit").
bool HandleSearchInput(SearchControl& control, PendingInput& pending, std::string_view line);
// Holds back the answer of a finished ponder or infinite search until "stop", "quit" or
// "ponderhit", sleeping on the input meanwhile.
void WaitForStop(SearchControl& control, PendingInput& pending);

}  // namespace kelvara
