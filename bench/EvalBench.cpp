// bench/EvalBench.cpp: evaluations per second over the 500 sample positions, with the tables
// warm (the usual case in a search) and with the pawn table emptied before every pass.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "board/BitBoards.h"
#include "board/Board.h"
#include "board/fen.h"
#include "eval/Evaluation.h"
#include "eval/Material.h"
#include "eval/Pawn.h"

namespace kelvara {
namespace {

std::vector<Position>& SamplePositions() {
    static std::vector<Position> positions = [] {
        AllocateMaterialTable();
        AllocatePawnTable();
        std::vector<Position> loaded;
        std::ifstream file(std::string(KELVARA_DATA_DIR) + "/positions-500.epd");
        for (std::string line; std::getline(file, line);) {
            if (line.empty() || line[0] == '#') continue;
            auto position = std::make_unique<Position>();
            if (SetFromFen(line.substr(0, line.find(';')), *position)) loaded.push_back(*position);
        }
        return loaded;
    }();
    return positions;
}

void EvaluateWarm(benchmark::State& state) {
    const std::vector<Position>& positions = SamplePositions();
    Score sum = 0;
    for (auto _ : state)
        for (const Position& position : positions) sum += Evaluate(position);
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(positions.size()));
}
BENCHMARK(EvaluateWarm);

// Every pawn structure rebuilt: the cost of a pawn-table miss.
void EvaluateCold(benchmark::State& state) {
    const std::vector<Position>& positions = SamplePositions();
    Score sum = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ClearPawnTable();
        state.ResumeTiming();
        for (const Position& position : positions) sum += Evaluate(position);
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(positions.size()));
}
BENCHMARK(EvaluateCold);

}  // namespace
}  // namespace kelvara
