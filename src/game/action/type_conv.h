/// Typed value converters: one optional parameter (nothing, an int, a float or a string) together with
/// the command slot that carries it, so that a configured notification or event parameter is sent,
/// stored and printed without its holder knowing its kind.
///
/// They are the core module's dispatch converters (mod/core/dispatch_conv.h), with their type codes,
/// sending and stored values; the game prints a string as it is, not quoted, and makes converters
/// from fields without reporting. A converter is counted (count 0 at birth, each holder takes a
/// reference) and never changes its kind.
#pragma once

#include "mod/core/dispatch_conv.h"
#include "util/base/str.h"
#include "util/cont/set.h"
#include "util/quilm/tree.h"

using zt_UtilTypeConvType = v3d_ModCoreConvType;
using zt_CUtilTypeConv = v3d_CModCoreDispatchConv;
using zt_CUtilTypeConvVoid = v3d_CModCoreDispatchConvVoid;
using zt_CUtilTypeConvInt = v3d_CModCoreDispatchConvInt;
using zt_CUtilTypeConvFloat = v3d_CModCoreDispatchConvFloat;
using zt_UtilTypeConvPtr = v3d_ModCoreConvPtr;

/// Sends `callStr` with the value; its text is the string as it is.
class zt_CUtilTypeConvStr final : public v3d_CModCoreDispatchConvStr {
public:
    using v3d_CModCoreDispatchConvStr::v3d_CModCoreDispatchConvStr;

    v3d_CUtilStr GetValueText() const override { return m_Value; }
    const v3d_CUtilStr& GetValue() const noexcept { return m_Value; }
};

namespace action {

/// The converter a configuration field asks for: Int, Float or Str for exactly one value of that kind
/// and nothing else (the string the pool's shared copy, so equal texts share one buffer); Void for no
/// field, an empty field, several or mixed values, a sub-chunk, or a string without a pool.
zt_UtilTypeConvPtr CreateTypeConv(const v3d_CUtilQlmField* field, v3d_CUtilSet<v3d_CUtilStr>* stringPool);

}  // namespace action
