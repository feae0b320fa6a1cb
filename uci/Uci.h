// uci/Uci.h: the engine front end: the console layer (line input that never blocks, one write
// per output line, the millisecond tick), start-up, and the command loop with its handlers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "board/Board.h"
#include "ordering/History.h"
#include "search/Search.h"

namespace kelvara {

// Console layer.
// The longest input line taken whole; a longer one is dropped up to its line end.
inline constexpr std::size_t MaxInputLine = 2 * 1024 * 1024;
// Sets the console up; also forgets any buffered input.
void InitConsole();
// True when a complete input line waits, or input has ended. Never blocks.
bool InputAvailable();
// The next complete line, trimmed of spaces and control bytes at both ends; "quit" once the
// input has ended. Call only after InputAvailable returned true.
std::string ReadInput();
// Writes the text and one line feed with a single write call.
void WriteLine(std::string_view text);
// Milliseconds from a fixed origin; wraps at 2^32.
std::uint32_t Tick();
// Pauses about 25 ms, returning early when input arrives.
void IdleWait();
// Waits up to the given time for input; true when InputAvailable would now be true.
bool WaitForInput(int milliseconds);

// Set when "quit" (or the end of input) was read, by the command loop or by the poll of a
// running search; the command loop ends once the current command is done.
extern bool quitRequested;
// A command read during a search that only an idle engine can carry out ("position", "go",
// "setoption" and the like). It ends the search and runs next, before any further input.
extern std::string heldCommand;

// The engine between commands. The program entry creates the one record and hands it to the
// command loop; every command reaches the game and the options through it.
struct Engine {
    Position position;     // the game position
    int fullmoveNumber;    // of the game position, for its FEN
    HistoryTables tables;  // killers and history of the search, cleared by each search
    PvLine answerLine;     // the line of the last search, whose first move is the answer
    bool ponderEnabled;    // the "Ponder" option
};

// Start-up, the command loop and the dispatcher.
// The name and version, as "uci" and "kelvara --version" report them. The version lives only
// here: the build reads it from this line.
inline constexpr std::string_view EngineId = "Kelvara 5.1.0";
// Fills the run-time tables and sets the console up.
void InitEngine();
// The state of a freshly started engine: the start position and the default options.
void ResetEngine(Engine& engine);
void ReleaseEngine();
void CommandLoop(Engine& engine);
// Interprets one trimmed command line.
void DispatchCommand(std::string_view line, Engine& engine);
// True for the lines DispatchCommand acts on, other than "quit" and "isready".
bool NeedsIdleEngine(std::string_view line);
// The first word after the first occurrence of keyword, or the empty text.
std::string TokenAfter(std::string_view line, std::string_view keyword);
// That word as a decimal number: 0 when it is not one, the nearest int when out of range.
int IntAfter(std::string_view line, std::string_view keyword);

// Position and table commands.
void NewGame(Engine& engine);
void SetPositionCommand(std::string_view line, Engine& engine);
// Plays the moves of the text on the game position; stops at the first that does not name a
// move of the side to move. The result is the number of moves played.
int ApplyMoveList(Engine& engine, std::string_view movesText);
void SetHashSize(std::string_view valueText);
void SetOptionCommand(std::string_view line, Engine& engine);
// The "d" command: board diagram, FEN and key.
void ShowPosition(const Engine& engine);
// The "perft N" command: the legal move sequences of length N, counted per root move.
void PerftCommand(std::string_view line, Position& position);

// Search commands. "go" searches the game position and answers "bestmove"; "bench" searches a
// fixed list of positions and prints the node total, the signature of the search.
void GoCommand(std::string_view line, Engine& engine);
void BenchCommand(Engine& engine);

// Search-time state: the budget of the running search, its limits, and the poll that reads
// the clock and the input while the search runs on this one thread.
// Nodes between two polls: about 3 ms at a million nodes a second. A "ponderhit" or "stop"
// waits that long at most, which must stay below the few milliseconds a low clock has left;
// the poll itself costs about a microsecond.
inline constexpr int PollInterval = 4096;
inline constexpr std::uint32_t PonderTime = 86400000;     // 24 hours: pondering
inline constexpr std::uint32_t InfiniteTime = 172800000;  // 48 hours: no clock limit

extern std::uint64_t nodeCount;          // nodes of this search
extern int pollCountdown;                // nodes left until the next poll
extern bool stopSearch;                  // every search level unwinds at its next check
extern bool stopRequested;               // "stop" or "quit" arrived during this search
extern std::uint32_t searchStartTick;    // Tick() at the start of the search
extern std::uint32_t allottedTime;       // current budget in ms; reaching it stops the search
extern std::uint32_t maximumTime;        // the budget when the search needs more time
extern std::uint32_t startAllottedTime;  // the normal budget, to tell whether it was raised
extern std::uint32_t savedAllottedTime;  // the clock budget, kept aside while pondering
extern std::uint32_t savedMaximumTime;
extern bool pondering;           // set by "go ponder", cleared by "ponderhit"
extern bool infiniteSearch;      // "go infinite": the answer waits for "stop"
extern bool fixedTime;           // "go movetime": the budget is exact, no early stop
extern std::uint64_t nodeLimit;  // "go nodes": stop once nodeCount reaches it; 0 none

// Back to a search without limits: both budgets InfiniteTime, no node limit, no flags.
void ClearSearchLimits();
// Sets allottedTime and maximumTime from the clock values of a "go" line (0 when absent).
// Negative values read as 0; a movestogo of 0 or less counts as absent.
void AllocateTime(const Position& position, std::int64_t wtime, std::int64_t btime,
                  std::int64_t winc, std::int64_t binc, std::int64_t movestogo);
// Caps both budgets at the given time and switches the early stop off.
void SetMoveTime(std::int64_t milliseconds);
// Starts the counters of a new search: no nodes, no stop, the first poll due.
void ResetSearchCounters();
// Called by the search when pollCountdown drops below 1: checks the clock and the node limit
// and reads the input lines waiting, up to the one that ends the search.
void PollInput();
// Acts on one line read while a search runs or waits; true when the line ends a wait
// ("stop", "quit", "ponderhit").
bool HandleSearchInput(std::string_view line);
// Holds back the answer of a finished ponder or infinite search until "stop", "quit" or
// "ponderhit", sleeping on the input meanwhile.
void WaitForStop();

}  // namespace kelvara
