/// Ordered hook lists: where a part of the game tells every interested part of an event ("every X is
/// told"), the interested parts add a hook here and the telling part runs the list, without knowing
/// who listens.
///
/// Hooks run in the order they were added. A hook may add or remove hooks while the list runs: a hook
/// added then runs in the same pass, one removed before its turn does not. Main thread only. Adding
/// answers a key for `Remove`, never the same one twice in the run; whoever adds a hook removes it
/// before what it calls goes away. The game's five lists below are game singletons: the release of the
/// singletons drops their hooks, and a key kept past it removes nothing.
///
///     const HookKey key = LevelTearDownHooks().Add([] { SoundEng_StopAll(); });
///     ...
///     LevelTearDownHooks().Remove(key);
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace base {

using HookKey = std::uint64_t;

class HookList {
public:
    using Hook = std::function<void()>;

    /// A hook that is empty is not added and answers key 0, which removes nothing.
    HookKey Add(Hook hook);
    void Remove(HookKey key);
    void Run();
    int GetCount() const noexcept { return static_cast<int>(m_hooks.size()); }
    void RemoveAll() noexcept { m_hooks.clear(); }

private:
    struct Entry {
        HookKey key;
        Hook hook;
    };

    std::vector<Entry> m_hooks;  // ascending keys: the order of adding
};

/// Told after a level's location has been set up (sound, minigames, trails, paint quads, the camera).
HookList& LevelSetUpHooks() noexcept;
/// Told before a level's location is torn down.
HookList& LevelTearDownHooks() noexcept;
/// Told when the game variables have been loaded from a save: each character's inventory rebuilds its
/// items from them.
HookList& AfterLoadHooks() noexcept;
/// Told when an external child (a location) has been unloaded and before its replacement loads: the
/// location's model block is released, the spare nodes of the world's spatial partition are freed and
/// the camera is cleared, so that nothing of the old location stays behind.
HookList& ChildReloadHooks() noexcept;

/// Told when the interface renderer has been set up, so that its graphics engine takes commands: the
/// preferences, set up before it, send it their effects and texture quality then.
HookList& InterfaceReadyHooks() noexcept;

/// Empties the five lists where they live, for tests.
void ResetHooks() noexcept;

}  // namespace base
