// bench/PerftBench.cpp: move generation speed as perft nodes per second on the six classic
// positions, each at the deepest count that tests/data/perft.epd gives for it, beyond the depths
// the test suite walks. A count that differs marks the run as failed, since a fast wrong
// generator measures nothing.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "board/BitBoards.h"
#include "board/Board.h"
#include "board/fen.h"
#include "movegen/MoveGen.h"

namespace kelvara {
namespace {

struct PerftBenchCase {
    std::string fen;
    int depth;
    std::uint64_t nodes;
};

// The first six lines of the perft data, "FEN ;D1 n ;D2 n ...", each at its last depth.
std::vector<PerftBenchCase> BenchCases() {
    std::vector<PerftBenchCase> cases;
    std::ifstream file(std::string(KELVARA_DATA_DIR) + "/perft.epd");
    for (std::string line; cases.size() < 6 && std::getline(file, line);) {
        if (line.empty() || line[0] == '#') continue;
        PerftBenchCase c{line.substr(0, line.find(" ;")), 0, 0};
        const char* end = line.data() + line.size();
        const auto [afterDepth, fault] =
            std::from_chars(line.data() + line.rfind(";D") + 2, end, c.depth);
        if (fault == std::errc{}) std::from_chars(afterDepth + 1, end, c.nodes);
        cases.push_back(c);
    }
    return cases;
}

void PerftSpeed(benchmark::State& state) {
    static Position position;  // about 33 KB: kept off the stack
    static const std::vector<PerftBenchCase> cases = BenchCases();
    if (cases.size() != 6) {
        state.SkipWithError("tests/data/perft.epd holds fewer than six positions");
        return;
    }
    const PerftBenchCase& c = cases[state.range(0)];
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
