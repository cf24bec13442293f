/// Capability expressions: the boolean tests over the graphics device by which configuration picks a
/// shader variant, an environment feature or an alternative that the device can draw.
///
/// Syntax: atoms joined by "!" (tightest), "&" and "|" (both left-associative) and grouped by
/// parentheses; blanks and control characters separate. Atoms, whose prefix must stand right at the
/// reading position: "feature:" name (a stored feature flag of the graphics environment),
/// "tmucount:" N and "samplerct:" N (at least N samplers), "stencilbits:" N, "cap:" text (the driver's
/// own answer), "depthtex" and "gfxmode:" text (the environment's graphics-mode pattern matched
/// against the text). N is one integer in C's "%i" forms; a text runs to the next operator, parenthesis
/// or separator unless a bracket is open. Both operands of every operator are evaluated.
///
/// Failure: every problem is reported as an error to the handler (thrown without one) and evaluation
/// goes on; the answer is always a bool, false for whatever could not be read. Nothing is kept.
#pragma once

#include <string_view>

#include "util/base/msg_handler.h"
#include "util/base/str.h"

class v3d_CEngGfxEnv;

/// True for the empty expression, without reading anything. The environment may be null, and so may
/// its driver: every test of the device is then false.
bool EngUtil_CapCheck(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, const v3d_CEngGfxEnv* ctx,
                      std::string_view expression);
