/*
 * Releases the singletons before resetting the hook lists, since a destructor may still remove its
 * hook there.
 */
#include "game/base/reset.h"

#include "game/base/globals.h"
#include "game/base/hooks.h"
#include "game/base/ports.h"
#include "game/base/singletons.h"

namespace base {

void ResetGameBase() {
    ReleaseGameSingletons();
    ReleaseGameDriverSingletons();
    ResetGlobals();
    ResetPorts();
    ResetHooks();
}

}  // namespace base
