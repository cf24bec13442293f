/// The text that messages show for an operating-system error code (see platform/os_error.h).
#pragma once

#include "util/base/str.h"

/// The case-mismatch codes have their own sentences, other codes of that family "?", and every other
/// code the system's description on one line.
v3d_CUtilStr v3d_UtilOsErrorText(int code);
