// bench/PerftBench.cpp: move generation speed as perft nodes per second on the six classic
// positions, each at a depth deeper than the test suite walks. A count that differs from the
// published one marks the run as failed, since a fast wrong generator measures nothing.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "board/BitBoards.h"
#include "board/Board.h"
#include "board/fen.h"
#include "movegen/MoveGen.h"

namespace kelvara {
namespace {

struct PerftBenchCase {
    const char* fen;
    int depth;
    std::uint64_t nodes;
};

constexpr PerftBenchCase BenchCases[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 6, 119060324},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 5, 193690690},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 7, 178633661},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 5, 15833292},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 5, 89941194},
    {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 5, 164075551},
};

void PerftSpeed(benchmark::State& state) {
    static Position position;  // about 33 KB: kept off the stack
    const PerftBenchCase& c = BenchCases[state.range(0)];
    if (!SetFromFen(c.fen, position)) {
        state.SkipWithError("the position does not parse");
        return;
    }
    std::uint64_t nodes = 0;
    for (auto _ : state) {
        const std::uint64_t counted = Perft(position, c.depth);
        if (counted != c.nodes) {
            state.SkipWithError("perft count differs from the reference");
            return;
        }
        nodes += counted;
    }
    state.counters["nps"] =
        benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
}

BENCHMARK(PerftSpeed)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace kelvara
