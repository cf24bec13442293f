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
/// the process makes its singletons afresh; tests call it between cases. Main thread only.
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
