#include "game/base/hooks.h"

#include <algorithm>

#include "game/base/singletons.h"

namespace base {

namespace {

/// The last key handed out by any list. A list made afresh after the release goes on from it, so
/// that a key kept across the release removes nothing of the new list.
HookKey g_lastKey = 0;  // process-wide: keys stay unique for the run, as the contract promises

/// The game's five lists, released with the singletons.
struct HookLists {
    HookList levelSetUp;
    HookList levelTearDown;
    HookList afterLoad;
    HookList childReload;
    HookList interfaceReady;
};

HookLists& Lists() noexcept {
    return GameValue<HookLists>();
}

struct KeyLess {
    template <class E>
    bool operator()(const E& entry, HookKey key) const noexcept {
        return entry.key < key;
    }
};

}  // namespace

HookKey HookList::Add(Hook hook) {
    if (!hook) return 0;
    const HookKey key = ++g_lastKey;
    m_hooks.push_back({key, std::move(hook)});
    return key;
}

void HookList::Remove(HookKey key) {
    const auto at = std::lower_bound(m_hooks.begin(), m_hooks.end(), key, KeyLess{});
    if (at != m_hooks.end() && at->key == key) m_hooks.erase(at);
}

void HookList::Run() {
    // The hook runs from a copy and the next one is found by key afterwards, so that hooks may add and
    // remove hooks, this one included.
    HookKey last = 0;
    for (;;) {
        const auto next = std::lower_bound(m_hooks.begin(), m_hooks.end(), last + 1, KeyLess{});
        if (next == m_hooks.end()) return;
        last = next->key;
        const Hook hook = next->hook;
        hook();
    }
}

HookList& LevelSetUpHooks() noexcept {
    return Lists().levelSetUp;
}

HookList& LevelTearDownHooks() noexcept {
    return Lists().levelTearDown;
}

HookList& AfterLoadHooks() noexcept {
    return Lists().afterLoad;
}

HookList& ChildReloadHooks() noexcept {
    return Lists().childReload;
}

HookList& InterfaceReadyHooks() noexcept {
    return Lists().interfaceReady;
}

void ResetHooks() noexcept {
    HookLists* lists = FindGameValue<HookLists>();
    if (lists == nullptr) return;
    for (HookList* list :
         {&lists->levelSetUp, &lists->levelTearDown, &lists->afterLoad, &lists->childReload, &lists->interfaceReady})
        list->RemoveAll();
}

}  // namespace base
