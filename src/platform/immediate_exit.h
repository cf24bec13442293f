/// Ends the process at once with an exit code: no destructors, no handlers registered to run at exit,
/// no flushing of buffered output. Whoever calls it writes out what must survive first.
#pragma once

namespace platform {

[[noreturn]] void ExitImmediately(int code);

}  // namespace platform
