#include "game/base/hooks.h"

#include <algorithm>

namespace {

struct KeyLess {
    template <class E>
    bool operator()(const E& entry, HookKey key) const noexcept {
        return entry.key < key;
    }
};

}  // namespace

HookKey HookList::Add(Hook hook) {
    if (!hook) return 0;
    const HookKey key = m_nextKey++;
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
    static HookList list;
    return list;
}

HookList& LevelTearDownHooks() noexcept {
    static HookList list;
    return list;
}

HookList& AfterLoadHooks() noexcept {
    static HookList list;
    return list;
}

HookList& ChildReloadHooks() noexcept {
    static HookList list;
    return list;
}

HookList& InterfaceReadyHooks() noexcept {
    static HookList list;
    return list;
}

void ResetHooks() noexcept {
    LevelSetUpHooks().RemoveAll();
    LevelTearDownHooks().RemoveAll();
    AfterLoadHooks().RemoveAll();
    ChildReloadHooks().RemoveAll();
    InterfaceReadyHooks().RemoveAll();
}
