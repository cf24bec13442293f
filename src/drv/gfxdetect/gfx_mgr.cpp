/*
 * Chooses one configured graphics manager and passes later calls on to it. `Init` reads the
 * settings of all the choices, settles the selection by name or by the OpenGL probe, then creates
 * and initialises the manager of the chosen type. `EnumModes` and `CreateGfxEng` depend on the
 * result that `Init` leaves in m_selected and answer with a failure value while it is null.
 */
#include "drv/gfxdetect/gfx_mgr.h"

#include "comp/core/factory.h"
#include "comp/util/factory_disp.h"
#include "drv/gfxdetect/gl_probe.h"
#include "util/quilm/extract.h"

namespace {

/// One driver that "select" can name, with its two settings.
struct Choice {
    const char* name;
    const char* typeKey;
    const char* paramKey;
};

// The order matters only in that `Init` keeps the settings it reads at the same index; the
// selection itself goes by name.
constexpr Choice kChoices[] = {
    {"opengl", "type_opengl", "param_opengl"},
    {"d3d8", "type_d3d8", "param_d3d8"},
    {"d3d9", "type_d3d9", "param_d3d9"},
};

// The values read for one choice, kept until the selection is known.
struct Setting {
    v3d_CUtilStr type;
    v3d_CUtilQlmChunkPtr param;
};

}  // namespace

void v3d_CDrvGfxDetectGfxMgr::Init(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                                   v3d_CCompFactoryDisp* factory, v3d_CUtilMemStack* memStack,
                                   v3d_CUtilStorageMgr* storage, v3d_CDrvResMgr* resMgr, v3d_CDrvCtx* ctx,
                                   v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* settings) {
    v3d_CUtilStr selection;
    Setting read[std::size(kChoices)];
    v3d_CUtilQlmExtract extract(handler, settings);
    extract.Get("select", selection, v3d_CUtilStr());
    // All pairs are read before `Finish`, whichever choice wins, because the selection may not be
    // settled until the probe has run.
    for (std::size_t i = 0; i < std::size(kChoices); ++i) {
        extract.Get(kChoices[i].typeKey, read[i].type, v3d_CUtilStr()).Get(kChoices[i].paramKey, read[i].param);
    }
    extract.Finish();

    // A named selection skips the probe and its hidden window. The probe can lead only to "opengl"
    // or "d3d9"; "d3d8" has to be named.
    if (selection.IsEmpty()) selection = v3d_DrvGfxDetectProbeOpenGl(handler, info) ? "opengl" : "d3d9";
    const Setting* picked = nullptr;
    for (std::size_t i = 0; i < std::size(kChoices); ++i) {
        if (selection == kChoices[i].name) picked = &read[i];
    }
    // Two cases end here: a name not in kChoices, such as "D3D9" in capitals, and a known name
    // whose type is empty. Both return before m_selected is assigned.
    if (picked == nullptr || picked->type.IsEmpty()) {
        v3d_UtilMsgError(handler, kDrvGfxDetectUnknownSelect, info, selection);
        return;
    }
    v3d_UtilMsgInfo(handler, kDrvGfxDetectSelect, info, selection, picked->type);
    // A null factory gives a null manager, and the `Init` below is then skipped.
    m_selected = factory != nullptr
                     ? v3d_CompCreateTyped<v3d_CDrvGfxMgr>(handler, info, factory, picked->type, v3d_CompBuildKey)
                     : nullptr;
    if (m_selected) {
        // The chosen manager gets only its own "param_" chunk, as a plain pointer held by the
        // local settings array while this call runs.
        m_selected->Init(handler, info, factory, memStack, storage, resMgr, ctx, scope, picked->param.Get());
    }
}

bool v3d_CDrvGfxDetectGfxMgr::EnumModes(v3d_CUtilArray<v3d_CDrvGfxEnumEntry>& out) {
    // This local counted pointer keeps the manager alive until the forwarded call returns, even if
    // m_selected changes meanwhile.
    const v3d_CUtilPtr<v3d_CDrvGfxMgr> selected = m_selected;
    return selected && selected->EnumModes(out);
}

v3d_CUtilPtr<v3d_CDrvGfxEng> v3d_CDrvGfxDetectGfxMgr::CreateGfxEng(const v3d_CUtilStr& info, v3d_DrvGfxFlag flags,
                                                                   int width, int height, int depth, int frequency,
                                                                   int multisample) {
    const v3d_CUtilPtr<v3d_CDrvGfxMgr> selected = m_selected;
    if (!selected) return nullptr;
    return selected->CreateGfxEng(info, flags, width, height, depth, frequency, multisample);
}
