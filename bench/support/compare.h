/// Side-by-side figures: a piece of the engine's work against the same work done by a peer library,
/// timed in alternating rounds within one run, so that both meet the same machine load.
///
/// A program registers its comparisons with `BENCH_COMPARE` and links the comparing main
/// (`vorak_bench(... COMPARE)`), which first runs the program's Google Benchmark cases (a filter that
/// matches none, `--benchmark_filter=^$`, skips them) and then every comparison. Each round times
/// one run of each side, the order swapped from round to round; untimed preparation runs right
/// before each timed run (to free the last result, copy an input or drop the page cache). A side's
/// figure is the median of its rounds, and the ratio is the engine's median over the peer's: below 1
/// the engine is faster. The program's last line gives every ratio, for the README's table.
///
/// Failure: a side that throws ends the program with the exception's text and exit code 1.
#pragma once

#include <functional>
#include <string>

namespace bench {

struct CompareSide {
    std::string name;
    std::function<void()> run;
    std::function<void()> prepare = [] {};
};

struct Comparison {
    std::string name;
    CompareSide engine;
    CompareSide peer;
    int rounds = 9;
};

/// Adds a comparison to the program's list; answers true, so that it can initialise a static.
bool AddComparison(std::function<Comparison()> make);

/// Runs every comparison, prints a line for each and the ratios last; answers the program's exit code.
int RunComparisons();

}  // namespace bench

#define BENCH_COMPARE_CONCAT2(a, b) a##b
#define BENCH_COMPARE_CONCAT(a, b) BENCH_COMPARE_CONCAT2(a, b)
/// Registers the function, which builds a `bench::Comparison`, at program start.
#define BENCH_COMPARE(...) \
    [[maybe_unused]] static const bool BENCH_COMPARE_CONCAT(benchCompare, __LINE__) = bench::AddComparison(__VA_ARGS__)
