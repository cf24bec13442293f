/// The render statistics actor ("mod_engbase.renderstat"): owns the render statistics counters that
/// view ports hand to the renderer ("get_renderstatobj") and, on "update", writes them as two lines
/// into the information collector of the "infocollect" actor and clears them:
///
///     type "mod_engbase.renderstat"
///     param { name "stat" infocollect "info" extconfig_actor "cfg" extconfig_entry_info "info.renderstat" }
///
///      visct=001 visavail=000 visfail=000 visexamine=00012
///      inst=2 vtx=36 fam=2 tri=12 tri/inst=6 tri/fam=6 effect=0
///
/// tri is the index counter divided by 3; a quotient whose divisor is not above 0 is 0; every number
/// is the low 32 bits of its counter as a signed decimal. The lines are written only while the info
/// switch is on ("set_info_on", "set_info_off"; its first value is the external entry's int, off
/// without the configuration actor); the counters are cleared on every "update" and always exist.
///
/// Failure: missing keys and actors are reported with their positions; without a collector "update"
/// only clears. The actor never changes its state and has no per-frame work.
#pragma once

#include "eng/interf/render_stat.h"
#include "frm/actor/info_collect.h"
#include "mod/engbase/obj_actor.h"

class v3d_CModEngBaseRenderStat final : public v3d_CModEngBaseObjActor<v3d_CEngRenderStat> {
public:
    v3d_CModEngBaseRenderStat() noexcept : v3d_CModEngBaseObjActor("get_renderstatobj") {}
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;

    bool IsInfoOn() const noexcept { return m_infoOn; }

private:
    void Update();

    bool m_infoOn = false;
    v3d_CUtilPtr<v3d_CFrmInfoCollect> m_collect;
};
