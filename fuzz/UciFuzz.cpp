// fuzz/UciFuzz.cpp: the whole command interface in one process. The input is a byte stream that
// the console splits into lines; the lines are fed to a fresh engine through the console's own
// framing, with every search bounded by a node limit. Every "go" is answered by exactly one
// "bestmove", legal in the position it searched ("0000" where there is none), every "isready"
// by "readyok", the game position stays sound, and it ends where the position commands alone
// would have put it.
//
// The console runs on memory (fuzz/MemoryConsole.h), where each answer is checked as it is
// written.
#include <string>
#include <string_view>
#include <vector>

#include "board/Board.h"
#include "board/move.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/MemoryConsole.h"
#include "hash/hash.h"
#include "movegen/MoveGen.h"
#include "uci/Uci.h"
#include "uci/UciConsole.h"

namespace kelvara {
namespace {

// Inputs are kept short: each search costs a few hundred nodes and each line a dispatch.
constexpr std::size_t MaxInput = 2048;
// Every "go" gets this node limit in front of its own parameters, so that a later "nodes" of
// the input still wins; the poll at the first PollInterval nodes ends any search anyway, since
// by then the whole input has been read and has ended.
constexpr std::string_view GoNodeLimit = "go nodes 300";
// A small transposition table, cleared for every input, so that each run starts alike.
constexpr std::size_t FuzzHashBuckets = 1024;

// The answers as they were written: the key of the position each "bestmove" answered, and the
// number of "readyok" lines.
struct Answers {
    std::vector<std::uint64_t> answeredKeys;
    int readyAnswers;
};
Answers answers;

// The engine that runs the commands, and the one that follows the position commands alone
Engine engine, model;

bool HasHashOption(std::string_view line) {
    return LowerCase(line).find("hash") != std::string::npos;
}

// A "bestmove" line is checked against the game position at the moment it is written, when
// the search has given the position back.
void CheckAnswer(std::string_view line) {
    Position& position = engine.position;
    RequireSound(position, line);
    MoveList legal;
    GenerateLegalMoves(position, legal);
    std::string_view rest = line.substr(9);
    const std::string_view move = rest.substr(0, rest.find(' '));
    if (legal.count == 0) {
        Require(rest == "0000", "no legal move is answered 0000", line);
    } else {
        bool found = false;
        for (int i = 1; i <= legal.count && !found; ++i) found = MoveToText(legal.moves[i]) == move;
        Require(found, "the answer is a legal move", line);
        rest.remove_prefix(move.size());
        Require(rest.empty() || StartsWith(rest, " ponder "), "only a ponder move may follow",
                line);
    }
    answers.answeredKeys.push_back(position.hashKey);
}

void CheckLine(std::string_view line) {
    if (StartsWith(line, "bestmove ")) CheckAnswer(line);
    if (line == "readyok") ++answers.readyAnswers;
}

// The lines of the input as the console frames them, up to the first "quit" (the console
// reads the end of the input as one).
std::vector<std::string> FramedLines(std::string_view bytes) {
    memoryConsole.input.assign(bytes);
    memoryConsole.inputRead = 0;
    InitConsole();
    std::vector<std::string> lines;
    for (;;) {
        Require(InputAvailable(), "input from memory is always available");
        std::string line = ReadInput();
        for (const char byte : line)
            Require(static_cast<unsigned char>(byte) >= 32, "a line holds no control bytes", line);
        Require(line.empty() || (line.front() != ' ' && line.back() != ' '), "a line is trimmed",
                line);
        const bool quit = ClassifyCommand(line) == Command::Quit;
        lines.push_back(std::move(line));
        if (quit) return lines;
    }
}

}  // namespace
}  // namespace kelvara

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    using namespace kelvara;
    InitEngine();
    kelvara::Require(HashResize(FuzzHashBuckets) == FuzzHashBuckets,
                     "the small table is allocated");
    memoryConsole.lineWritten = CheckLine;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelvara;
    if (size > MaxInput) return -1;

    // The script: the framed lines, with a node limit on every search. "bench" runs a fixed
    // search of seconds and the hash option resizes the table; neither is tried here.
    std::vector<std::string> script;
    int searches = 0, readies = 0;
    for (std::string& line : FramedLines({reinterpret_cast<const char*>(data), size})) {
        const Command command = ClassifyCommand(line);
        if (command == Command::Bench) continue;
        if (command == Command::SetOption && HasHashOption(line)) continue;
        if (command == Command::Go) {
            line = std::string(GoNodeLimit) + line.substr(2);
            ++searches;
        }
        if (command == Command::IsReady) ++readies;
        script.push_back(std::move(line));
    }

    // The engine on the script, as the program runs it
    std::string joined;
    for (const std::string& line : script) joined += line + '\n';
    memoryConsole.input = joined;
    memoryConsole.inputRead = 0;
    memoryConsole.output.clear();
    answers.answeredKeys.clear();
    answers.readyAnswers = 0;
    ResetEngine(engine);
    HashClear();
    InitConsole();
    CommandLoop(engine);
    Require(static_cast<int>(answers.answeredKeys.size()) == searches,
            "every go is answered by exactly one bestmove", memoryConsole.output);
    Require(answers.readyAnswers == readies, "every isready is answered by readyok",
            memoryConsole.output);
    RequireSound(engine.position, "after the session");

    // The position commands alone, one after the other, must lead through the same positions
    memoryConsole.discardOutput = true;
    ResetEngine(model);
    std::size_t answer = 0;
    for (const std::string& line : script) {
        const Command command = ClassifyCommand(line);
        if (command == Command::Position || command == Command::NewGame)
            DispatchCommand(line, model);
        if (command == Command::Go)
            Require(answers.answeredKeys[answer++] == model.position.hashKey,
                    "each go searched the position the commands before it set", line);
    }
    memoryConsole.discardOutput = false;
    Require(PositionDifference(engine.position, model.position) == nullptr,
            "the session ends on the position the commands set", joined);
    Require(engine.fullmoveNumber == model.fullmoveNumber, "the move number is the commands'",
            joined);
    return 0;
}
