// bench/BenchMain.cpp: the one entry point of the benchmark program; every other file in bench/
// only registers its benchmarks.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
