/// The process-wide request to quit, set by the interrupt and termination signals and by the window's
/// quit message. It is never cleared; the application's frame polls it.
#pragma once

/// SIGINT and SIGTERM set the flag from then on instead of ending the process.
void v3d_UtilInstallBreakSignals();
/// Raises SIGINT, which ends the process unless the signals were installed.
void v3d_UtilRaiseBreak();
bool v3d_UtilIsBreakRequested();
