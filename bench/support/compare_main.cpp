// The main of a benchmark program with comparisons: its Google Benchmark cases, then the comparisons.
#include <benchmark/benchmark.h>

#include "support/compare.h"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return bench::RunComparisons();
}
