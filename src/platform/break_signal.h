/// The process-wide request to stop, set by the interrupt and termination signals.
///
/// The flag starts clear and, once set, is never cleared for the life of the process. Without
/// `InstallBreakSignals` the signals keep the system's default action (ending the process), and so does
/// `RaiseBreak`.
#pragma once

namespace platform {

/// Makes SIGINT and SIGTERM set the flag instead of ending the process.
void InstallBreakSignals();
/// Raises SIGINT in this process.
void RaiseBreak();
bool IsBreakRequested();

}  // namespace platform
