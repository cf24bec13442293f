#include "game/base/singletons.h"

#include <cstdlib>
#include <vector>

namespace {

struct ReleaseList {
    std::vector<void (*)()> releases;
    bool releasedAtExit = false;  ///< whether the end of the process releases what is left
};

ReleaseList& List() {
    // process-wide: the list that every singleton's release joins, and so the release itself
    static ReleaseList list;
    return list;
}

std::vector<void (*)()>& Releases() {
    return List().releases;
}

}  // namespace

void AddGameSingletonRelease(void (*release)()) {
    ReleaseList& list = List();
    // A program that ends without the regular shutdown (a fuzz target, a tool, a test that never
    // releases) still releases its singletons in the defined order, before the static holders go:
    // left to the holders, each singleton would die with its own, in no defined order, and one whose
    // destructor uses another (the preferences remove their hook from the game's hook lists) would
    // call into a holder already destroyed. The list outlives the release, being made before it is
    // registered.
    if (!list.releasedAtExit) {
        list.releasedAtExit = true;
        std::atexit(&ReleaseGameSingletons);
    }
    list.releases.push_back(release);
}

void ReleaseGameSingletons() {
    // A release may destroy objects that make or release other singletons: take one at a time.
    std::vector<void (*)()>& releases = Releases();
    while (!releases.empty()) {
        void (*release)() = releases.back();
        releases.pop_back();
        release();
    }
}
