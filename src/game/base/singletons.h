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
/// `ReleaseGameSingletons` drops the permanent references in the reverse order of making, so the
/// later singleton, which may use the earlier, goes first. The shell's regular shutdown calls it
/// whatever program runs, while the actor tree and the drivers still exist, so that the next start in
/// the process makes its singletons afresh; tests call it between cases. What is still alive when the
/// process ends is released then, in the same order, before the static holders go. Main thread only.
///
/// `GameValue<T>()` keeps a plain state record of one part of the game (a table, a cache, a set of
/// handles) in the same way: made on first use, destroyed at its place in the release, made afresh by
/// the next use. Borrow the reference for the length of a call only.
#pragma once

#include "util/base/eye.h"
#include "util/base/ptr.h"

/// Adds a release to the list that `ReleaseGameSingletons` runs from the end.
void AddGameSingletonRelease(void (*release)());
void ReleaseGameSingletons();

template <class T>
class GameSingleton {
public:
    static T* Get() {
        if (T* live = s_live.Get()) return live;
        T* made = new T;
        s_live = made;
        if (!s_hold) AddGameSingletonRelease(&Release);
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
template <class T>
T& GameValue() {
    return GameSingleton<GameValueHolder<T>>::Get()->value;
}

/// The live record `T`, or null when none lives (for clean-up that must not make one).
template <class T>
T* FindGameValue() noexcept {
    GameValueHolder<T>* holder = GameSingleton<GameValueHolder<T>>::Find();
    return holder != nullptr ? &holder->value : nullptr;
}
