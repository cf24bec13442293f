/// The program's crash report: which directories it is written to, how it is named and what the user
/// is told (the mechanics are the platform's, platform/crash_report.h).
///
/// The report is "<machine>-<local time %Y%m%d_%H%M>-<revision>.dmp" ("UNKNOWN" and "NOREV" standing
/// in for what is not known, path separators in either turned into "_"), tried first in the crash
/// directory and then in the current directory, with "log_main.log" copied beside it. The user is told
/// "Velmora crashed. Report saved to ..." or, when neither directory took it, "Unable to create a log
/// file on ...", in a box titled "KVT2 Crashed"; the process then ends with exit code 1. An uncaught
/// `v3d_CUtilMsg` is reported with its text and key.
#pragma once

#include <string_view>

#include "util/base/str.h"

/// "<user state directory>/velmora/crash", created when missing; empty when the user has no state
/// directory.
v3d_CUtilStr App_CrashDir();
/// The text with every "/" and backslash replaced by "_", so that it can stand inside a file name.
v3d_CUtilStr App_FileNamePart(std::string_view text);
/// Installs the report with the crash directory, the machine name and `AppRevision` as they are now;
/// the revision is read before.
void App_InstallCrashHandler();
