// uci/main.cpp: the program entry. The command line picks the mode: with no argument the command
// loop until "quit" or the end of the input, "bench" the signature run, "perft" a count for a
// script, and the usage and the version for a user at a shell. Start-up and release of the
// run-time tables frame the first two; the count needs none of them.
#include <memory>
#include <string>
#include <string_view>

#include "uci/Uci.h"
#include "uci/UciConsole.h"

namespace {

constexpr std::string_view UsageHead =
    "Usage: kelvara [bench | perft DEPTH [FEN] | --help | --version]\n"
    "\n"
    "Without an argument Kelvara is a UCI chess engine: a chess GUI starts it and talks to it\n"
    "over standard input and output. Type \"uci\" to see it answer and \"quit\" to leave.\n"
    "\n"
    "  bench      search the built-in positions to a fixed depth and print the node total\n"
    "  perft DEPTH [FEN]\n"
    "             count the move sequences of DEPTH plies from the start position or the FEN,\n"
    "             per root move and in total, as the UCI command \"perft\" prints them\n"
    "  --help     print this text\n"
    "  --version  print the name and version\n"
    "\n"
    "Options a GUI sets with \"setoption name <option> value <value>\":";

std::string Usage() {
    std::string text(UsageHead);
    for (const kelvara::EngineOption& option : kelvara::EngineOptions)
        text += "\n" + kelvara::OptionUsage(option);
    return text;
}

// A mistake at the shell: the reason goes to standard error and the status says so.
int ShellError(const std::string& reason) {
    kelvara::WriteErrorLine(reason);
    return 2;
}

// The engine's one record. It holds the game position, about 33 KB, so it lives on the heap
// rather than on the stack that the search needs.
std::unique_ptr<kelvara::Engine> NewEngine() {
    std::unique_ptr<kelvara::Engine> engine = std::make_unique<kelvara::Engine>();
    kelvara::ResetEngine(*engine);
    return engine;
}

// "kelvara perft DEPTH [FEN]": counts to the end without reading any input, so that a script
// can time it. The FEN may be one argument or its fields as separate ones. The walk reads no
// run-time table, so only the console is set up: the 64 MB of the transposition table are
// neither allocated nor mapped.
int RunPerft(int argc, char** argv) {
    if (argc < 3) return ShellError("kelvara: perft needs a depth");
    kelvara::InitConsole();
    const std::unique_ptr<kelvara::Engine> engine = NewEngine();
    std::string why;
    if (argc > 3) {
        std::string fen = argv[3];
        for (int i = 4; i < argc; ++i) fen += std::string(" ") + argv[i];
        if (!kelvara::SetGameFromFen(*engine, fen, why)) return ShellError("kelvara: " + why);
    }
    const int depth = kelvara::ReadPerftDepth(argv[2], engine->position, why);
    if (depth == 0) return ShellError("kelvara: " + why);
    kelvara::PrintPerft(engine->position, depth, nullptr);
    return 0;
}

// The modes that start the whole engine: the command loop, or the bench.
int RunEngine(bool bench) {
    kelvara::InitEngine();
    const std::unique_ptr<kelvara::Engine> engine = NewEngine();
    if (bench)
        kelvara::BenchCommand(*engine);
    else
        kelvara::CommandLoop(*engine);
    kelvara::ReleaseEngine();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return RunEngine(false);
    const std::string_view argument = argv[1];
    // "kelvara bench": the signature run that test frameworks call, without the command loop.
    if (argument == "bench") return RunEngine(true);
    if (argument == "perft") return RunPerft(argc, argv);
    if (argument == "--help") {
        kelvara::WriteLine(Usage());
        return 0;
    }
    if (argument == "--version") {
        kelvara::WriteLine(kelvara::EngineId);
        return 0;
    }
    // Anything else is a mistake at the shell, not a GUI: starting the engine would leave the
    // user at a silent prompt, so the usage goes to standard error and the status says so.
    return ShellError(Usage());
}
