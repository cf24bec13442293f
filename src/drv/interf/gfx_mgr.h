/// The graphics-driver manager: enumerates display modes and creates the driver (drv/interf/gfx_eng.h).
///
/// Calling order: `Init` once, then `CreateGfxEng`, then `EnumModes`. The manager takes a counted
/// reference to each object `Init` receives and keeps it for the later calls; it may be released after
/// creating the driver, which holds references of its own. Failures are reported to the handler given to
/// `Init`; `CreateGfxEng` then answers null.
#pragma once

#include "comp/core/comp_obj.h"
#include "drv/interf/gfx_eng.h"
#include "drv/interf/gfx_mode.h"
#include "drv/interf/gfx_types.h"
#include "util/base/msg_handler.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/cont/array.h"

class v3d_CCompFactoryDisp;
class v3d_CDrvCtx;
class v3d_CDrvResMgr;
class v3d_CFrmAdmin;
class v3d_CUtilMemStack;
class v3d_CUtilQlmChunk;
class v3d_CUtilStorageMgr;

class v3d_CDrvGfxMgr : public v3d_CCompObj {
public:
    ~v3d_CDrvGfxMgr() override;

    /// The holding actor's environment, its window context and name scope, and the driver's settings.
    virtual void Init(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, v3d_CCompFactoryDisp* factory,
                      v3d_CUtilMemStack* memStack, v3d_CUtilStorageMgr* storage, v3d_CDrvResMgr* resMgr,
                      v3d_CDrvCtx* ctx, v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* settings) = 0;
    /// Appends the display modes of every usable adapter; false when no adapter can be used.
    virtual bool EnumModes(v3d_CUtilArray<v3d_CDrvGfxEnumEntry>& out) = 0;
    /// The driver in an initial mode (pixels, colour bits, hertz, multisample level).
    virtual v3d_CUtilPtr<v3d_CDrvGfxEng> CreateGfxEng(const v3d_CUtilStr& info, v3d_DrvGfxFlag flags, int width,
                                                      int height, int depth, int frequency, int multisample) = 0;
};
