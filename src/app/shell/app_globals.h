/// The application shell's process-wide values, which other parts of the program read directly.
///
/// They live here and nowhere else. The shell writes them during the set-up and every frame and
/// releases the counted ones at shutdown; `App_ResetGlobals` puts all of them back to their state at
/// process start (tests call it between runs). Main thread only.
#pragma once

#include <cstdint>

#include "util/base/ptr.h"
#include "util/base/std_io.h"
#include "util/base/str.h"
#include "util/mem/mem_stack.h"

class v3d_CFrmEnv;

/// Incremented at the start of every frame: a frame stamp.
inline std::uint32_t AppFrameCount = 0;
/// The last frame's measured and clamped time in seconds, neither paused nor scaled.
inline float AppFrameTime = 0;
/// The environment of every actor, from the set-up on; not counted here (the actors hold it).
inline v3d_CFrmEnv* AppEnv = nullptr;
/// The process-wide stack allocator.
inline v3d_CUtilPtr<v3d_CUtilMemStackStd> AppMemStack;
/// The logger attached to the shell's message handler; released at the end of the regular shutdown.
inline v3d_CUtilPtr<v3d_CUtilStdIo> AppLogger;
/// The revision read from "version.txt" after its prefix; empty when none was found.
inline v3d_CUtilStr AppRevision;
/// Set by the first reading of the revision, which later readings then skip.
inline bool AppRevisionRead = false;

void App_ResetGlobals();
