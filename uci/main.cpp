// uci/main.cpp: the program entry. Start-up, the command loop until "quit" or the end of the
// input, then the run-time tables are released.
#include "uci/Uci.h"

int main(int argc, char** argv) {
    // Command-line arguments are not used yet; a "bench" run from the shell will read them.
    static_cast<void>(argc);
    static_cast<void>(argv);
    kelvara::InitEngine();
    kelvara::CommandLoop();
    kelvara::ReleaseEngine();
    return 0;
}
