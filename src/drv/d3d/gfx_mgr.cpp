/*
 * Keeps the services given at initialisation and passes them on in two ways. Listing modes works
 * on a short-lived Direct3D object of its own and needs no engine. Making an engine packs the kept
 * services and the requested mode into one setup value for the engine's constructor.
 * Initialisation therefore has to come before either call if they are to see real services.
 */
#include "drv/d3d/gfx_mgr.h"

#include "comp/core/res_mgr.h"
#include "comp/util/factory_disp.h"
#include "drv/d3d/enum_adapter.h"
#include "drv/d3d/gfx_eng.h"
#include "drv/d3d/param.h"
#include "drv/d3d/process.h"
#include "frm/actor/admin.h"
#include "util/mem/mem_stack.h"
#include "util/stream/storage.h"

v3d_CDrvD3dGfxMgr::v3d_CDrvD3dGfxMgr() = default;
v3d_CDrvD3dGfxMgr::~v3d_CDrvD3dGfxMgr() = default;

void v3d_CDrvD3dGfxMgr::Init(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, v3d_CCompFactoryDisp* factory,
                             v3d_CUtilMemStack* memStack, v3d_CUtilStorageMgr* storage, v3d_CDrvResMgr* resMgr,
                             v3d_CDrvCtx* ctx, v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* settings) {
    m_handler = handler;
    m_info = info;
    m_factory = factory;
    m_memStack = memStack;
    m_storage = storage;
    m_resMgr = resMgr;
    m_ctx = ctx;
    m_scope = scope;
    m_settings = v3d_CUtilQlmChunkPtr(settings);
}

// The settings are read afresh on each call, so call logging follows the current chunk. A failed
// enumeration returns before out is touched.
bool v3d_CDrvD3dGfxMgr::EnumModes(v3d_CUtilArray<v3d_CDrvGfxEnumEntry>& out) {
    const v3d_CDrvD3dParam param = v3d_CDrvD3dParam::Read(m_handler.Get(), m_settings.Get());
    v3d_CDrvD3dTrace trace;
    trace.handler = m_handler;
    trace.logCalls = param.logDxCalls;
    v3d_CDrvDxCom<platform::gpu::IDirect3D9> d3d;
    // The maker returns an object with one reference for the caller; Adopt takes that reference
    // over, so it ends with this function.
    d3d.Adopt(v3d_DrvD3dMakeObject());
    v3d_CDrvD3dEnumerator enumerator(d3d.Get(), trace);
    if (!enumerator.Enumerate(false, false)) return false;
    for (const auto& adapter : enumerator.GetAdapters()) out.AppendRange(adapter->modes);
    return true;
}

v3d_CUtilPtr<v3d_CDrvGfxEng> v3d_CDrvD3dGfxMgr::CreateGfxEng(const v3d_CUtilStr&, v3d_DrvGfxFlag flags, int width,
                                                             int height, int depth, int frequency, int multisample) {
    // The setup carries plain pointers, which this manager's own references keep valid while the
    // constructor runs.
    v3d_CDrvD3dGfxEng::Setup setup;
    setup.handler = m_handler.Get();
    setup.info = m_info;
    setup.factory = m_factory.Get();
    setup.memStack = m_memStack.Get();
    setup.resMgr = m_resMgr.Get();
    setup.storage = m_storage.Get();
    setup.ctx = m_ctx.Get();
    setup.settings = m_settings.Get();
    setup.flags = flags;
    setup.width = width;
    setup.height = height;
    setup.depth = depth;
    setup.frequency = frequency;
    setup.multisample = multisample;
    return v3d_CUtilPtr<v3d_CDrvGfxEng>(new v3d_CDrvD3dGfxEng(setup));
}
