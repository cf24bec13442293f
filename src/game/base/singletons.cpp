#include "game/base/singletons.h"

#include <array>
#include <cstddef>
#include <cstdlib>
#include <vector>

namespace base {

namespace {

constexpr std::size_t kStageCount = 3;

struct ReleaseList {
    std::array<std::vector<void (*)()>, kStageCount> releases;
    bool releasedAtExit = false;  ///< whether the end of the process releases what is left
};

ReleaseList& List() {
    // process-wide: the list that every singleton's release joins, and so the release itself
    static ReleaseList list;
    return list;
}

void ReleaseStage(GameRelease stage) {
    // A release may destroy objects that make or release other singletons: take one at a time.
    std::vector<void (*)()>& releases = List().releases[static_cast<std::size_t>(stage)];
    while (!releases.empty()) {
        void (*release)() = releases.back();
        releases.pop_back();
        release();
    }
}

void ReleaseAtExit() {
    for (const GameRelease stage : {GameRelease::Game, GameRelease::Drivers, GameRelease::Process}) ReleaseStage(stage);
}

}  // namespace

void AddGameSingletonRelease(void (*release)(), GameRelease stage) {
    ReleaseList& list = List();
    // A program that ends without the regular shutdown (a fuzz target, a tool, a test that never
    // releases) still releases its singletons in the defined order, before the static holders go:
    // left to the holders, each singleton would die with its own, in no defined order, and one whose
    // destructor uses another (the preferences remove their hook from the game's hook lists) would
    // call into a holder already destroyed. The list outlives the release, being made before it is
    // registered.
    if (!list.releasedAtExit) {
        list.releasedAtExit = true;
        std::atexit(&ReleaseAtExit);
    }
    list.releases[static_cast<std::size_t>(stage)].push_back(release);
}

void ReleaseGameSingletons() {
    ReleaseStage(GameRelease::Game);
}

void ReleaseGameDriverSingletons() {
    ReleaseStage(GameRelease::Drivers);
}

}  // namespace base
