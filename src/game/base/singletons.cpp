#include "game/base/singletons.h"

#include <vector>

namespace base {

namespace {

std::vector<void (*)()>& Releases() {
    // process-wide: the list that every singleton's release joins, and so the release itself
    static std::vector<void (*)()> releases;
    return releases;
}

}  // namespace

void AddGameSingletonRelease(void (*release)()) {
    Releases().push_back(release);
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

}  // namespace base
