// board/BitBoards.cpp: the run-time population-count table and the slow counter that fills it.
#include "board/BitBoards.h"

namespace kelvara {

std::array<int, 65536> PopCount16;

int CountBits(Bitboard bits) {
    int count = 0;
    for (; bits != 0; bits &= bits - 1) ++count;
    return count;
}

void InitPopCount() {
    for (int i = 0; i < 65536; ++i) PopCount16[i] = CountBits(static_cast<Bitboard>(i));
}

}  // namespace kelvara
