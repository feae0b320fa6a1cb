// fuzz/UciFuzz.cpp: the whole command interface in one process. The input is a byte stream that
// the console splits into lines; the lines are fed to a fresh engine through the console's own
// framing, with every search bounded by a node limit. Every output line is checked as it is
// written (fuzz/OutputCheck.h: the search lines against the searched position, every "go"
// answered by exactly one legal "bestmove"), every "isready" is answered by "readyok", and the
// session ends where the position commands alone would have put it.
//
// The game position is checked in full after every command and every search, and at a sample
// of the moves that the searches make, chosen from the input; the other moves get the cheap
// checks, which compare the incremental boards and keys with each other.
//
// The target runs on the platform on memory (platform/PlatformMemory.h), which hands out the
// input a line at a time and shows the target each line read and each write.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "board/Board.h"
#include "board/Invariants.h"
#include "board/fen.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/OutputCheck.h"
#include "hash/hash.h"
#include "movegen/MoveGen.h"
#include "platform/PlatformMemory.h"
#include "uci/Uci.h"
#include "uci/UciConsole.h"

namespace kelvara {
namespace {

// Inputs are kept short, so that each run is quick.
constexpr std::size_t MaxInput = 2048;
// The searches of one input share a budget of nodes: the first gets FirstSearchNodes, each
// later one half what the one before got, and at least one. The limit goes after the line's own
// parameters, so that it wins over a "nodes" of the input. A "go" after the first MaxSearches
// is left out: each search costs an evaluation of every root move, whatever its limit.
constexpr std::uint64_t FirstSearchNodes = 64;
constexpr int MaxSearches = 8;
// A deeper perft counts until its poll, some hundred thousand moves.
constexpr std::int64_t MaxPerftDepth = 2;
// The output that most inputs stay within.
constexpr std::size_t OutputRoom = 64 * 1024;
// A small transposition table, cleared for every input, so that each run starts alike.
constexpr std::size_t FuzzHashBuckets = 1024;
// The whole record is checked once in this many moves on average.
constexpr std::uint64_t MeanFullCheckGap = 32;

// What the session's lines have said: the searches asked for and not yet answered, the progress
// of the one in hand, the key of the position each "bestmove" answered and the "readyok" count.
struct Session {
    int openSearches;
    SearchOutput progress;
    std::vector<std::uint64_t> answeredKeys;
    int readyAnswers;
};
Session session;

// The engine that runs the commands, and the one that follows the position commands alone
Engine engine, model;

// The moves until the next full check of the record, drawn from a generator seeded by the input.
struct MoveSample {
    std::uint64_t state;
    std::uint64_t countdown;
};
MoveSample sample;

std::uint64_t NextFullCheckGap() {
    sample.state ^= sample.state << 13;
    sample.state ^= sample.state >> 7;
    sample.state ^= sample.state << 17;
    return 1 + sample.state % (2 * MeanFullCheckGap);
}

void SeedMoveSample(std::string_view bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;  // FNV-1a
    for (const char byte : bytes)
        hash = (hash ^ static_cast<unsigned char>(byte)) * 0x100000001b3ULL;
    sample.state = hash | 1;
    sample.countdown = NextFullCheckGap();
}

// The cheap invariants, for every move: the piece boards against the colour boards and the
// occupancy in all its orientations, the king squares against the square array, the key against
// its history entry, and the material key, which is a few table reads.
const char* IncrementalFault(const Position& position) {
    Bitboard men[2] = {0, 0};
    int count = 2;
    for (PieceCode code = Pawn; code <= Queen; ++code) {
        men[White] |= position.pieceBB[code];
        men[Black] |= position.pieceBB[-code];
        count += PopCount(position.pieceBB[code]) + PopCount(position.pieceBB[-code]);
    }
    for (Colour colour = White; colour <= Black; ++colour) {
        const Square king = position.kingSquare[colour];
        if (king < 0 || king > H8 || position.board[king] != King * SignOf(colour))
            return "king square";
        men[colour] |= SquareMask[king];
        if (men[colour] != position.colorBB[colour]) return "colour board";
    }
    const Bitboard occupied = men[White] | men[Black];
    if (position.occupied != occupied || PopCount(occupied) != count) return "occupancy";
    if (PopCount(position.occupiedR90) != count || PopCount(position.occupiedR45) != count ||
        PopCount(position.occupiedR315) != count)
        return "rotated occupancy";
    if (position.gamePly < 0 || position.gamePly >= KeyHistorySize ||
        position.keyHistory[position.gamePly] != position.hashKey)
        return "key history entry";
    if (position.materialKey != ComputeMaterialKey(position)) return "material key";
    return nullptr;
}

bool HasHashOption(std::string_view line) {
    return LowerCase(line).find("hash") != std::string::npos;
}

bool IsDeepPerft(std::string_view line) {
    std::string_view rest = line;
    if (NextWord(rest) == "go") NextWord(rest);  // "perft", or "go perft"
    const NumberWord number = ReadNumber(NextWord(rest));
    return number.whole && number.value > MaxPerftDepth;
}

// A line of the script that the engine runs, with its command.
struct ScriptLine {
    std::string text;
    Command command;
};

// The lines of the bytes as the console frames them, up to the first "quit" (the console reads
// the end of the input as one).
std::vector<std::string> FramedLines(std::string_view bytes) {
    memoryConsole.input = bytes;
    memoryConsole.inputRead = 0;
    memoryConsole.lineRead = nullptr;  // these are not yet the engine's commands
    InitConsole();
    std::vector<std::string> lines;
    do {
        Require(InputAvailable(), "input from memory is always available");
        lines.push_back(ReadInput());
        for (const char byte : lines.back())
            Require(static_cast<unsigned char>(byte) >= 32, "a line holds no control bytes",
                    lines.back());
    } while (ClassifyCommand(lines.back()) != Command::Quit);
    return lines;
}

// The script: the framed lines of the input, with a node limit on every search. "bench" runs a
// fixed search of seconds, a deep perft counts for long and the hash option resizes the table;
// none of them is kept, nor the searches past the first MaxSearches.
std::vector<ScriptLine> Script(std::string_view bytes) {
    std::vector<ScriptLine> script;
    int searches = 0;
    for (std::string& line : FramedLines(bytes)) {
        const Command command = ClassifyCommand(line);
        if (command == Command::Bench) continue;
        if (command == Command::Perft && IsDeepPerft(line)) continue;
        if (command == Command::SetOption && HasHashOption(line)) continue;
        if (command == Command::Go && searches == MaxSearches) continue;
        if (command == Command::Go) {
            line += " nodes " + std::to_string(std::max<std::uint64_t>(
                                    FirstSearchNodes >> std::min(searches, 63), 1));
            ++searches;
        }
        script.push_back({std::move(line), command});
    }
    return script;
}

// A line read while no search is open follows a finished command: the game position must be
// sound. A "go" opens a search until its "bestmove".
void CheckLineRead(std::string_view line) {
    if (session.openSearches == 0) RequireSound(engine.position, "after a command");
    if (ClassifyCommand(line) == Command::Go) ++session.openSearches;
}

// Each write is one whole line. Search lines are written with the game position at the
// searched root.
void CheckWrite(std::string_view bytes) {
    Require(!bytes.empty() && bytes.back() == '\n' && bytes.find('\n') == bytes.size() - 1,
            "one line is written at a time", bytes);
    const std::string_view line = bytes.substr(0, bytes.size() - 1);
    const Position* searched = session.openSearches > 0 ? &engine.position : nullptr;
    RequireNoFault(OutputFault(line, searched, session.progress), line);
    if (StartsWith(line, "bestmove ")) {
        // The search has given the position back.
        RequireSound(engine.position, line);
        session.answeredKeys.push_back(engine.position.hashKey);
        --session.openSearches;
    }
    if (line == "readyok") ++session.readyAnswers;
}

}  // namespace

// The check after every move of this target, in place of the library's (board/Invariants.h).
// It reports a broken invariant itself, with the check that found it, rather than through the
// make's assertion.
const char* MoveCheckFault(const Position& position) {
    const bool full = --sample.countdown == 0;
    if (full) sample.countdown = NextFullCheckGap();
    RequireNoFault(full ? PositionFault(position) : IncrementalFault(position),
                   full ? "the whole record, at a sampled move" : "the cheap check, at a move");
    return nullptr;
}

}  // namespace kelvara

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    using namespace kelvara;
    InitEngine();
    ResetEngine(engine);
    Require(HashResize(FuzzHashBuckets) == FuzzHashBuckets, "the small table is allocated");
    // The output and the answered keys keep their room from one input to the next: an input
    // that needs more frees the smaller block it outgrows, so that the fuzzer sees as many
    // frees as allocations and does not run the input again to look for a leak.
    memoryConsole.output.reserve(OutputRoom);
    session.answeredKeys.reserve(MaxSearches);
    memoryConsole.written = CheckWrite;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelvara;
    if (size > MaxInput) return -1;

    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<ScriptLine> script = Script(bytes);
    int searches = 0, readies = 0;
    for (const ScriptLine& line : script) {
        searches += line.command == Command::Go;
        readies += line.command == Command::IsReady;
    }

    // The engine on the script, as the program runs it
    std::string joined;
    for (const ScriptLine& line : script) joined.append(line.text).push_back('\n');
    // The model below reads the script's lines; the engine, framing the joined text itself,
    // must read the same ones.
    const std::vector<std::string> reframed = FramedLines(joined);
    Require(std::equal(
                reframed.begin(), reframed.end(), script.begin(), script.end(),
                [](const std::string& text, const ScriptLine& line) { return text == line.text; }),
            "the joined script frames into its own lines", joined);
    memoryConsole.input = joined;
    memoryConsole.inputRead = 0;
    memoryConsole.lineRead = CheckLineRead;
    memoryConsole.output.clear();
    session.openSearches = session.readyAnswers = 0;
    session.progress = {};
    session.answeredKeys.clear();
    SeedMoveSample(bytes);
    ResetEngine(engine);
    HashClear();
    InitConsole();
    CommandLoop(engine);
    Require(static_cast<int>(session.answeredKeys.size()) == searches,
            "every go is answered by exactly one bestmove", memoryConsole.output);
    Require(session.readyAnswers == readies, "every isready is answered by readyok",
            memoryConsole.output);
    RequireSound(engine.position, "after the session");

    // The position commands alone, one after the other, must lead through the same positions
    memoryConsole.discardOutput = true;
    ResetEngine(model);
    std::size_t answer = 0;
    for (const ScriptLine& line : script) {
        if (line.command == Command::Position || line.command == Command::NewGame)
            DispatchCommand(line.text, model);
        if (line.command == Command::Go)
            Require(session.answeredKeys[answer++] == model.position.hashKey,
                    "each go searched the position the commands before it set", line.text);
    }
    memoryConsole.discardOutput = false;
    Require(PositionDifference(engine.position, model.position) == nullptr,
            "the session ends on the position the commands set", joined);
    Require(engine.fullmoveNumber == model.fullmoveNumber, "the move number is the commands'",
            joined);

    memoryConsole.input = {};
    return 0;
}
