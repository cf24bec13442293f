/*
 * Passes each call on to the platform layer and keeps no state here.
 */
#include "util/os/break_signal.h"

#include "platform/break_signal.h"

void v3d_UtilInstallBreakSignals() {
    platform::InstallBreakSignals();
}

void v3d_UtilRaiseBreak() {
    platform::RaiseBreak();
}

bool v3d_UtilIsBreakRequested() {
    return platform::IsBreakRequested();
}
