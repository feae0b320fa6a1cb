// uci/main.cpp: the program entry. Start-up, the command loop until "quit" or the end of the
// input (or the bench, when asked on the command line), then the run-time tables are released.
#include <memory>
#include <string_view>

#include "uci/Uci.h"

int main(int argc, char** argv) {
    kelvara::InitEngine();
    // The engine's one record. It holds the game position, about 33 KB, so it lives on the heap
    // rather than on the stack that the search needs.
    const std::unique_ptr<kelvara::Engine> engine = std::make_unique<kelvara::Engine>();
    kelvara::ResetEngine(*engine);
    // "kelvara bench": the signature run that test frameworks call, without the command loop.
    if (argc > 1 && std::string_view(argv[1]) == "bench")
        kelvara::BenchCommand(*engine);
    else
        kelvara::CommandLoop(*engine);
    kelvara::ReleaseEngine();
    return 0;
}
