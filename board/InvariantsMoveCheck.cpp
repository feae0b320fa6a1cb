// board/InvariantsMoveCheck.cpp: the check after every move of the builds with assertions, the
// whole record. It is alone in its file so that a program that defines its own check (the uci
// fuzz target) leaves this one out of the library.
#include "board/Invariants.h"

namespace kelvara {

const char* MoveCheckFault(const Position& position) {
    return PositionFault(position);
}

}  // namespace kelvara
