/// The graphics-driver detection ("drv_gfxdetect.gfxmgr"): a graphics manager that holds none of its
/// own, but picks one of several configured managers at `Init`, creates it by its component type,
/// initialises it with that manager's own settings and forwards `EnumModes` and `CreateGfxEng` to it.
///
///     select "d3d9" type_d3d9 "drv_d3d.gfxmgr" param_d3d9 { ... }
///     type_opengl "" param_opengl { ... } type_d3d8 "" param_d3d8 { ... }
///
/// "select" is "opengl", "d3d8" or "d3d9" (compared byte for byte); empty asks the OpenGL probe
/// (drv/gfxdetect/gl_probe.h): "opengl" for a hardware renderer, "d3d9" otherwise. The selection picks
/// the "type_" and "param_" settings of its name. Another selection, or an empty type, is reported as
/// "drv_imp/gfxdetect/drv_gfxdetect.unknown_select" and leaves the manager without a selection; a type
/// that cannot be made or is no graphics manager is reported by the component system with the same
/// result. Without a selection `EnumModes` answers false and `CreateGfxEng` null. The selected manager
/// is held counted until this one is destroyed. Main thread only.
#pragma once

#include "drv/interf/gfx_mgr.h"
#include "util/base/msg.h"
#include "util/base/ptr.h"

inline constexpr v3d_UtilMsgDef kDrvGfxDetectUnknownSelect{"drv_imp/gfxdetect/drv_gfxdetect.unknown_select",
                                                           "[0:]Cannot select graphics driver \"[1]\"."};
inline constexpr v3d_UtilMsgDef kDrvGfxDetectSelect{"drv_imp/gfxdetect/drv_gfxdetect.select",
                                                    "[0:]Selecting graphics driver \"[1]\" of type \"[2]\"."};

class v3d_CDrvGfxDetectGfxMgr final : public v3d_CDrvGfxMgr {
public:
    void Init(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, v3d_CCompFactoryDisp* factory,
              v3d_CUtilMemStack* memStack, v3d_CUtilStorageMgr* storage, v3d_CDrvResMgr* resMgr, v3d_CDrvCtx* ctx,
              v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* settings) override;
    bool EnumModes(v3d_CUtilArray<v3d_CDrvGfxEnumEntry>& out) override;
    v3d_CUtilPtr<v3d_CDrvGfxEng> CreateGfxEng(const v3d_CUtilStr& info, v3d_DrvGfxFlag flags, int width, int height,
                                              int depth, int frequency, int multisample) override;

    /// Null until `Init` has made one.
    v3d_CDrvGfxMgr* GetSelected() const noexcept { return m_selected.Get(); }

private:
    v3d_CUtilPtr<v3d_CDrvGfxMgr> m_selected;
};
