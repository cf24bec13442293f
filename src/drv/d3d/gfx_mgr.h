/// The Direct3D graphics manager ("drv_d3d.gfxmgr"): keeps what `Init` gives it, lists the display
/// modes of the device's adapters and makes the Direct3D engine (drv/d3d/gfx_eng.h).
///
/// Every object `Init` receives is held counted until the next `Init` or the manager's end; calls
/// before `Init` pass nulls on. The manager may be released once the engine exists, which holds its
/// own references. Making the engine may end the process (drv/d3d/gfx_eng.h). Main thread only.
#pragma once

#include "drv/interf/gfx_mgr.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/quilm/tree.h"

class v3d_CDrvD3dGfxMgr final : public v3d_CDrvGfxMgr {
public:
    v3d_CDrvD3dGfxMgr();
    ~v3d_CDrvD3dGfxMgr() override;

    void Init(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, v3d_CCompFactoryDisp* factory,
              v3d_CUtilMemStack* memStack, v3d_CUtilStorageMgr* storage, v3d_CDrvResMgr* resMgr, v3d_CDrvCtx* ctx,
              v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* settings) override;
    /// Appends the modes of every adapter in order, without emptying out first.
    bool EnumModes(v3d_CUtilArray<v3d_CDrvGfxEnumEntry>& out) override;
    /// The info given here is not used: messages carry the text `Init` received.
    v3d_CUtilPtr<v3d_CDrvGfxEng> CreateGfxEng(const v3d_CUtilStr& info, v3d_DrvGfxFlag flags, int width, int height,
                                              int depth, int frequency, int multisample) override;

private:
    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_handler;
    v3d_CUtilStr m_info;
    v3d_CUtilPtr<v3d_CCompFactoryDisp> m_factory;
    v3d_CUtilPtr<v3d_CUtilMemStack> m_memStack;
    v3d_CUtilPtr<v3d_CDrvResMgr> m_resMgr;
    v3d_CUtilPtr<v3d_CUtilStorageMgr> m_storage;
    v3d_CUtilQlmChunkPtr m_settings;
    v3d_CUtilPtr<v3d_CFrmAdmin> m_scope;
    v3d_CUtilPtr<v3d_CDrvCtx> m_ctx;
};
