/// Trimming of blanks and control characters (every code point from 1 to 32) at the ends of a text.
///
/// The text is read as UTF-8 code points, so a multi-byte character at the edge of the kept text is
/// kept whole. A text made only of such characters trims to the empty string. Results that keep the
/// whole text share its block.
#pragma once

#include "util/base/str.h"

v3d_CUtilStr v3d_UtilStrTrimLeft(const v3d_CUtilStr& s);
v3d_CUtilStr v3d_UtilStrTrimRight(const v3d_CUtilStr& s);
v3d_CUtilStr v3d_UtilStrTrim(const v3d_CUtilStr& s);
