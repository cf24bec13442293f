/// What the waiting script commands share: the keys of their context locals, made once, and the way
/// a wait is left.
///
/// A command that waits keeps its marks (a started flag, a timer) in the running context's local
/// variables. Every way out of the wait, also the one taken because the object waited for has gone,
/// erases them, so that the next waiting command of the context starts afresh instead of finding
/// another command's mark:
///
///     if (target == nullptr) return LeaveWait(context, m_next);   // erases the started mark
#pragma once

#include "game/story/script_command.h"
#include "game/story/script_context.h"
#include "util/base/str.h"

namespace story {

/// The key of the timers' local float.
const v3d_CUtilStr& DelayLocalKey();
/// The key of the previous phase that a "has passed" mode test keeps.
const v3d_CUtilStr& LastPhaseLocalKey();

/// Erases the local bool mark and the timer of the context and answers next.
inline world::Identity LeaveWait(Context& context, world::Identity next, int mark = ScriptLocals::kStarted) {
    context.Vars().EraseBool(mark);
    context.Vars().floats.Erase(DelayLocalKey());
    return next;
}

}  // namespace story
