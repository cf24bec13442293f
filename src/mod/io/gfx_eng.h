/// The graphics actor ("mod_io.gfxeng"): creates the graphics-driver manager its settings name, has it
/// make the graphics driver for the configured mode and owns both for the run. Other actors fetch them
/// on "get_gfxengobj" and "get_gfxmgrobj"; "end_render" ends the frame and presents it.
///
///     own chunk: name "gfxeng" ctx "ctx" infocollect "info" extconfig_actor "config"
///                extconfig_entry_param "gfx" extconfig_entry_info_base "info.gfxbase"
///                extconfig_entry_info_stat "info.gfxstat"
///     settings:  type "drv_d3d.gfxmgr" param { ... } device "" width 720 height 480 depth 32 frequency 0
///                multisample 0 fullscreen 1 ... (one flag key per `v3d_DrvGfxFlag`) wire 0 reportfullscr 0
///
/// Set-up: the manager's `Init` gets the environment, the window context of the "ctx" actor, the name
/// scope and "param"; the driver is made with the flags word and the mode; then the manager's display
/// modes are listed into the actor's own array (`GetFullscreenModes`), which the game's options read
/// for as long as the actor lives. Every step is reported as information. Failures leave the actor
/// without manager or driver: its commands then do nothing and its object calls answer null.
///
/// Commands (`call`): "end_render" (`EndTarget`, then `EndRender`), "store_next_screenshot",
/// "update_info" (the driver lines and the statistics line into the collector; the statistics are
/// zeroed), "set_info_base_on"/"_off", "set_info_stat_on"/"_off"; `callStr` "userfunc" hands its text
/// to the driver's `Command`. The actor never changes its own state, is not stepped and never shuts
/// the driver down; it releases the driver before the manager that made it.
#pragma once

#include <span>

#include "drv/interf/gfx_eng.h"
#include "drv/interf/gfx_mgr.h"
#include "drv/interf/gfx_mode.h"
#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "frm/actor/info_collect.h"
#include "util/base/msg.h"
#include "util/base/ptr.h"
#include "util/cont/array.h"

inline constexpr v3d_UtilMsgDef kModIoGfxCreateMgr{"mod/io/mod_io_gfxeng.create_gfxmgr", "[0:]Creating the GfxMgr."};
inline constexpr v3d_UtilMsgDef kModIoGfxInitMgr{"mod/io/mod_io_gfxeng.init_gfxmgr", "[0:]Initializing the GfxMgr."};
inline constexpr v3d_UtilMsgDef kModIoGfxEnumNotEnabled{"mod/io/mod_io_gfxeng.enum_not_enabled",
                                                        "[0:]Fullscreen gfx fullscreen mode enumeration not enabled."};
inline constexpr v3d_UtilMsgDef kModIoGfxCreateEng{"mod/io/mod_io_gfxeng.create_gfxeng", "[0:]Creating a GfxEng."};
inline constexpr v3d_UtilMsgDef kModIoGfxCreationDone{"mod/io/mod_io_gfxeng.gfx_creation_done",
                                                      "[0:]GfxEng creation done."};
inline constexpr v3d_UtilMsgDef kModIoGfxDrvKind{"mod/io/mod_io_gfxeng.drvkind", "[0:]GfxDrvKind: \"[1]\""};
inline constexpr v3d_UtilMsgDef kModIoGfxDrvDetails{"mod/io/mod_io_gfxeng.drvdetails", "[0:]GfxDrvDetails: \"[1]\""};
inline constexpr v3d_UtilMsgDef kModIoGfxEnumFullscreen{"mod/io/mod_io_gfxeng.enum_fullscreen_modes",
                                                        "[0:]Enumerating fullscreen modes."};
inline constexpr v3d_UtilMsgDef kModIoGfxEnumCount{"mod/io/mod_io_gfxeng.enum_count",
                                                   "[0:]Enumerated [1] gfx fullscreen modes."};
inline constexpr v3d_UtilMsgDef kModIoGfxEnumEntry{"mod/io/mod_io_gfxeng.enum_entry",
                                                   "[0:]Found gfx fullscreen device \"[1]\" mode [2]."};
inline constexpr v3d_UtilMsgDef kModIoGfxEnumNotPossible{
    "mod/io/mod_io_gfxeng.enum_not_possible", "[0:]Fullscreen gfx fullscreen mode enumeration not possible."};

class v3d_CModIoGfxEng final : public v3d_CFrmActor {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    v3d_FrmObjPtr objCall(V3D_FRM_SLOT_PARAMS()) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) override;

    v3d_CDrvGfxMgr* GetManager() const noexcept { return m_manager.Get(); }
    /// After "wire", the decorator.
    v3d_CDrvGfxEng* GetEngine() const noexcept { return m_engine.Get(); }
    /// In the order the manager listed them after the driver was made.
    std::span<const v3d_CDrvGfxEnumEntry> GetFullscreenModes() const noexcept {
        return {m_fullscreenModes.begin(), m_fullscreenModes.end()};
    }
    bool IsInfoBaseOn() const noexcept { return m_infoBase; }
    bool IsInfoStatOn() const noexcept { return m_infoStat; }

private:
    void ReportFullscreenModes();
    void UpdateInfo();

    v3d_CFrmAdminEntry m_entry;
    // Members go in reverse declaration order: the modes first, the manager that made the driver last.
    v3d_CUtilPtr<v3d_CDrvGfxMgr> m_manager;
    v3d_CUtilPtr<v3d_CDrvGfxEng> m_engine;
    v3d_CUtilPtr<v3d_CFrmInfoCollect> m_collector;
    v3d_CUtilArray<v3d_CDrvGfxEnumEntry> m_fullscreenModes;
    bool m_infoBase = false;
    bool m_infoStat = false;
};
