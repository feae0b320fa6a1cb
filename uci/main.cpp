// uci/main.cpp: the program entry. Start-up, the command loop until "quit" or the end of the
// input (or the bench, when asked on the command line), then the run-time tables are released.
#include <string_view>

#include "ordering/History.h"
#include "uci/Uci.h"

int main(int argc, char** argv) {
    kelvara::InitEngine();
    // "kelvara bench": the signature run that test frameworks call, without the command loop.
    if (argc > 1 && std::string_view(argv[1]) == "bench") {
        static kelvara::HistoryTables tables;
        kelvara::BenchCommand(tables);
    } else {
        kelvara::CommandLoop();
    }
    kelvara::ReleaseEngine();
    return 0;
}
