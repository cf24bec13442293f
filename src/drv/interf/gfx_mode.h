/// One display mode offered by `v3d_CDrvGfxMgr::EnumModes`: a plain value. Drivers append modes in their
/// own order and may repeat one; whoever shows them sorts and filters.
#pragma once

#include "util/base/str.h"

struct v3d_CDrvGfxEnumEntry {
    v3d_CUtilStr name;  // the adapter's description
    int width = 0;      // pixels
    int height = 0;     // pixels
    int depth = 0;      // colour bits
    int extra = 0;      // zero unless the driver gives it a meaning
    /// Multisample quality levels offered in this mode; 0 without multisampling.
    int multisampleLevels = 0;
};
