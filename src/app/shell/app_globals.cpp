/*
 * Resets the shared values, dropping the references held on allocator and logger.
 */
#include "app/shell/app_globals.h"

void App_ResetGlobals() {
    AppFrameCount = 0;
    AppFrameTime = 0;
    AppEnv = nullptr;
    AppMemStack = nullptr;
    AppLogger = nullptr;
    AppRevision = v3d_CUtilStr();
    AppRevisionRead = false;
}
