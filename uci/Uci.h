// uci/Uci.h: the engine front end: the console layer (line input that never blocks, one write
// per output line, the millisecond tick), start-up, and the command loop with its handlers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kelvara {

struct Position;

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

// Start-up, the command loop and the dispatcher.
extern bool ponderEnabled;      // the "Ponder" option
extern int gameFullmoveNumber;  // fullmove number of the game position, for its FEN

void InitEngine();
void ReleaseEngine();
void CommandLoop();
// Interprets one trimmed command line.
void DispatchCommand(std::string_view line, Position& position);
// The first word after the first occurrence of keyword, or the empty text.
std::string TokenAfter(std::string_view line, std::string_view keyword);
// That word as a decimal number: 0 when it is not one, the nearest int when out of range.
int IntAfter(std::string_view line, std::string_view keyword);

// Position and table commands.
void NewGame(Position& position);
void SetPositionCommand(std::string_view line, Position& position);
// Plays the moves of the text on the position; stops at the first that does not name a move
// of the side to move. The result is the number of moves played.
int ApplyMoveList(Position& position, std::string_view movesText);
void SetHashSize(std::string_view valueText);
void SetOptionCommand(std::string_view line);
// The "d" command: board diagram, FEN and key.
void ShowPosition(const Position& position);

}  // namespace kelvara
