/// The game's singletons: process-wide objects (the object manager, the game state, the position
/// register, the wind, ...) that are made on first use and live for the rest of the run.
///
/// `GameSingleton<T>` is each one's named place: `Get` answers the live instance, making one with
/// `new T` when none lives, and holds it through one permanent counted reference; others (the factory,
/// which hands the instance to the actor tree, and whoever asks) take references of their own. `Find`
/// answers the live instance without making one, so that dying objects never revive a manager. There
/// is never a second live instance: after the permanent reference has been released the instance lives
/// on while others hold it, and `Get` still answers it.
///
/// Each singleton belongs to one of three stages of release (`GameRelease`), and each stage drops its
/// permanent references in the reverse order of making, so the later singleton, which may use the
/// earlier, goes first. `ReleaseGameSingletons` releases the game's own: the shell's regular shutdown
/// calls it whatever program runs, while the actor tree and the drivers still exist, so that the next
/// start in the process makes its singletons afresh. `ReleaseGameDriverSingletons` releases what the
/// sound and video keep beside the drivers, which the actor tree's objects let go of as they die and
/// the sound engine closes as it goes: the shell calls it once the tree has gone. The interned names
/// are released only when the process ends, since the numbers handed out for them hold for the run.
/// Tests release the first two stages between cases (`ResetGameBase`). What is still alive when the
/// process ends is released then, stage after stage in the same order, before the static holders go.
/// Main thread only.
///
/// `GameValue<T>()` keeps a plain state record of one part of the game (a table, a cache, a set of
/// handles) in the same way: made on first use, destroyed at its place in the release, made afresh by
/// the next use. Borrow the reference for the length of a call only.
#pragma once

#include "util/base/eye.h"
#include "util/base/ptr.h"

namespace base {

/// When a singleton's permanent reference is dropped.
enum class GameRelease {
    /// By `ReleaseGameSingletons`, while the actor tree and the drivers still exist.
    Game,
    /// By `ReleaseGameDriverSingletons`, after the actor tree and the sound engine, which closes the
    /// drivers, have gone: the drivers' state and what its users share with them.
    Drivers,
    /// Only at the end of the process, after the other stages.
    Process,
};

/// Adds a release to the list of its stage, which its release runs from the end.
void AddGameSingletonRelease(void (*release)(), GameRelease stage = GameRelease::Game);
void ReleaseGameSingletons();
void ReleaseGameDriverSingletons();

template <class T, GameRelease Stage = GameRelease::Game>
class GameSingleton {
public:
    static T* Get() {
        if (T* live = s_live.Get()) return live;
        T* made = new T;
        s_live = made;
        if (!s_hold) AddGameSingletonRelease(&Release, Stage);
        s_hold = made;
        return made;
    }
    static T* Find() noexcept { return s_live.Get(); }

private:
    static void Release() { s_hold.Reset(); }

    static inline v3d_CUtilEye<T> s_live;
    static inline v3d_CUtilPtr<T> s_hold;
};

/// The holder that makes a plain record `T` a game singleton; `T` is usually a type of its file's own.
template <class T>
class GameValueHolder final : public v3d_CUtilPtrBase, public v3d_CUtilEyeBase {
public:
    T value{};
};

/// The live record `T`, made as `T{}` when none lives.
template <class T, GameRelease Stage = GameRelease::Game>
T& GameValue() {
    return GameSingleton<GameValueHolder<T>, Stage>::Get()->value;
}

/// The live record `T`, or null when none lives (for clean-up that must not make one).
template <class T, GameRelease Stage = GameRelease::Game>
T* FindGameValue() noexcept {
    GameValueHolder<T>* holder = GameSingleton<GameValueHolder<T>, Stage>::Find();
    return holder != nullptr ? &holder->value : nullptr;
}

}  // namespace base
