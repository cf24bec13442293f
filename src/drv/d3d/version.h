/// Shader versions as the driver's settings and capability names write them ("2x0" is 2.0) and their
/// comparison, which the process-wide effects level lowers (drv/d3d/process.h): at level 0 every
/// version of major 2 or more counts as 1.1; at level 1 major 3 or more counts as 2.0 and major 2 as
/// 1.1; at level 2, and while no "effects" command has set a level (-1), nothing is lowered. Pure
/// functions but for reading that level.
#pragma once

#include <string_view>

/// Major, "x", minor, both decimal; the empty text gives 0.0. False, with 0.0, for anything else.
bool v3d_DrvD3dParseVer(std::string_view text, int& major, int& minor);

/// 1 when the first version, lowered by the effects level, is higher than the second, -1 when lower,
/// 0 when equal; majors first, then minors.
int v3d_DrvD3dCompareVer(int major1, int minor1, int major2, int minor2);
