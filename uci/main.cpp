// uci/main.cpp: the program entry. The command line picks the mode: with no argument the command
// loop until "quit" or the end of the input, "bench" the signature run, and the usage and the
// version for a user at a shell. Start-up and release of the run-time tables frame the first two.
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "uci/Uci.h"
#include "uci/UciConsole.h"

namespace {

// Its option lines give the defaults and ranges the engine announces on "uci".
constexpr std::string_view Usage =
    "Usage: kelvara [bench | --help | --version]\n"
    "\n"
    "Without an argument Kelvara is a UCI chess engine: a chess GUI starts it and talks to it\n"
    "over standard input and output. Type \"uci\" to see it answer and \"quit\" to leave.\n"
    "\n"
    "  bench      search the built-in positions to a fixed depth and print the node total\n"
    "  --help     print this text\n"
    "  --version  print the name and version\n"
    "\n"
    "Options a GUI sets with \"setoption name <option> value <value>\":\n"
    "  Hash       the transposition table in MB, 8 to 512, default 64\n"
    "  Ponder     true or false, default true: whether bestmove carries a ponder move";

// The two modes that start the engine.
int RunEngine(bool bench) {
    kelvara::InitEngine();
    // The engine's one record. It holds the game position, about 33 KB, so it lives on the heap
    // rather than on the stack that the search needs.
    const std::unique_ptr<kelvara::Engine> engine = std::make_unique<kelvara::Engine>();
    kelvara::ResetEngine(*engine);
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
    if (argument == "--help") {
        kelvara::WriteLine(Usage);
        return 0;
    }
    if (argument == "--version") {
        kelvara::WriteLine(kelvara::EngineId);
        return 0;
    }
    // Anything else is a mistake at the shell, not a GUI: starting the engine would leave the
    // user at a silent prompt, so the usage goes to standard error and the status says so.
    std::fputs((std::string(Usage) + "\n").c_str(), stderr);
    return 2;
}
