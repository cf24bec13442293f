/// Typed value converters: one optional parameter (nothing, an int, a float or a string) together with
/// the command slot that carries it, so that a configured notification or event parameter is sent,
/// stored and printed without its holder knowing its kind.
///
/// They are the dispatch actor's converters (mod/core/dispatch_conv.h) under the game's names: the
/// same type codes, sending, storing and value texts. Only the rule by which a configuration field
/// makes one is the game's own, and it reports nothing: a field that fits no kind makes a Void.
#pragma once

#include "mod/core/dispatch_conv.h"
#include "util/cont/set.h"
#include "util/quilm/tree.h"

using zt_UtilTypeConvType = v3d_ModCoreConvType;
using zt_CUtilTypeConv = v3d_CModCoreDispatchConv;
using zt_CUtilTypeConvVoid = v3d_CModCoreDispatchConvVoid;
using zt_CUtilTypeConvInt = v3d_CModCoreDispatchConvInt;
using zt_CUtilTypeConvFloat = v3d_CModCoreDispatchConvFloat;
using zt_CUtilTypeConvStr = v3d_CModCoreDispatchConvStr;
using zt_UtilTypeConvPtr = v3d_ModCoreConvPtr;

/// The converter a configuration field asks for: Int, Float or Str for exactly one value of that kind
/// and nothing else (the string the pool's shared copy, so equal texts share one buffer); Void for no
/// field, an empty field, several or mixed values, a sub-chunk, or a string without a pool.
zt_UtilTypeConvPtr CreateTypeConv(const v3d_CUtilQlmField* field, v3d_CUtilSet<v3d_CUtilStr>* stringPool);
