/*
 * Keeps a list of functions that each build a comparison, filled while the program's statics are
 * initialised and worked through later by one call from main. Each comparison is built only when
 * its turn comes, timed in rounds, reduced to two medians and printed; the ratios gather in one
 * string for the last line.
 */
#include "support/compare.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <vector>

namespace bench {
namespace {

// A local static exists from its first use, so registrations from other source files can arrive
// before this file's own statics are set up.
std::vector<std::function<Comparison()>>& Registered() {
    static std::vector<std::function<Comparison()>> list;
    return list;
}

// Preparation finishes before the clock starts, so its cost stays out of the figure.
double TimedSeconds(const CompareSide& side) {
    side.prepare();
    const auto start = std::chrono::steady_clock::now();
    side.run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Takes a copy because sorting reorders it. The list must not be empty; ten values give the mean
// of the fifth and sixth.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

/// Seconds in the unit that keeps three or more significant digits readable.
std::string Shown(double seconds) {
    // For example, 0.0123 gives "12.3 ms", 0.00025 gives "0.250 ms" and 0.00005 gives "50.00 us".
    char text[32];
    if (seconds >= 1e-2) {
        std::snprintf(text, sizeof text, "%.1f ms", seconds * 1e3);
    } else if (seconds >= 1e-4) {
        std::snprintf(text, sizeof text, "%.3f ms", seconds * 1e3);
    } else {
        std::snprintf(text, sizeof text, "%.2f us", seconds * 1e6);
    }
    return text;
}

}  // namespace

bool AddComparison(std::function<Comparison()> make) {
    Registered().push_back(std::move(make));
    return true;
}

int RunComparisons() {
    std::string ratios;
    try {
        for (const auto& make : Registered()) {
            const Comparison c = make();
            std::vector<double> engine;
            std::vector<double> peer;
            // One unmeasured round of each warms caches and lazily built inputs alike.
            TimedSeconds(c.engine);
            TimedSeconds(c.peer);
            // Fewer than nine rounds are raised to nine, which also keeps the medians from empty
            // lists.
            for (int round = 0; round < std::max(c.rounds, 9); ++round) {
                if (round % 2 == 0) {
                    engine.push_back(TimedSeconds(c.engine));
                    peer.push_back(TimedSeconds(c.peer));
                } else {
                    peer.push_back(TimedSeconds(c.peer));
                    engine.push_back(TimedSeconds(c.engine));
                }
            }
            const double e = Median(engine);
            const double p = Median(peer);
            std::printf("%s: %s %s, %s %s, median of %zu interleaved rounds\n", c.name.c_str(), c.engine.name.c_str(),
                        Shown(e).c_str(), c.peer.name.c_str(), Shown(p).c_str(), engine.size());
            char ratio[64];
            // An engine median of 2 ms against 4 ms for the peer gives 0.50.
            std::snprintf(ratio, sizeof ratio, "%s%s %.2f", ratios.empty() ? "" : ", ", c.name.c_str(), e / p);
            ratios += ratio;
        }
    } catch (const std::exception& e) {
        // One exception ends the whole run: later comparisons are skipped and the ratio line is
        // not printed.
        std::printf("comparison failed: %s\n", e.what());
        return 1;
    }
    std::printf("ratio (engine time / peer time): %s\n", ratios.c_str());
    std::fflush(stdout);
    return 0;
}

}  // namespace bench
