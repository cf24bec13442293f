/// The transformation store ("transfstore"): named transformations, one of them selected; through the
/// transformation base the whole vocabulary ("get_transf", "set_transf", "add_motion", ...) reads and
/// writes the selected entry, so that scripts can remember places under names and return to them.
///
///     type "mod_entity.transfstore"  param { name "places" }
///
/// `callStr` "select_transf_silent" selects a name; "select_transf_check" selects it too and reports
/// "transf_not_found" when it has no entry. Reading a selection without entry answers the all-zero
/// transformation; writing one creates the entry (so "add_motion" starts from all zero). `call`
/// "delete_transf" removes the selected entry and keeps the selection; `intCall` "is_existing" and
/// `strCall` "get_selected" tell about it. Entries are kept in name order (bytes compared unsigned).
/// Not active; no step.
#pragma once

#include <map>
#include <string>

#include "mod/engbase/transf_base.h"
#include "mod/entity/entity_actor.h"
#include "util/base/str.h"

class v3d_CModEntityTransfStore final : public v3d_CModEntityActor<v3d_CModEngUtilTransfBase> {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    int intCall(V3D_FRM_SLOT_PARAMS()) override;
    v3d_CUtilStr strCall(V3D_FRM_SLOT_PARAMS()) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) override;
    /// The name registration, the entry count, each entry's name and transformation in name order,
    /// then the selected name. Entries read overwrite those of the same name.
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;

    v3d_FrmTranslQuatf GetTransf(v3d_CFrmActor* requester) override;
    v3d_FrmTranslQuatf GetTotalTransf(v3d_CFrmActor* requester) override { return GetTransf(requester); }
    void UpdateTransf(v3d_CFrmActor* requester, const v3d_FrmTranslQuatf& transf) override;
    v3d_FrmTranslQuatf GetMotionTransf(v3d_CFrmActor* requester) override { return GetTransf(requester); }

    int GetEntryCount() const noexcept { return static_cast<int>(m_entries.size()); }

private:
    std::map<std::string, v3d_FrmTranslQuatf> m_entries;
    v3d_CUtilStr m_selected;
};
