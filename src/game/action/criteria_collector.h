/// The criteria collector ("criteriacollect"): the actor that owns a character's criteria map
/// (crit_map.h) and fills it from its configuration.
///
///     type "mod_action_zantor.criteriacollect"
///     param {
///         name "criteria"
///         manualmaps { collection "stance" key "armed" val 0 }
///         collectmaps { actor "inventory" cmd "get_items" cmd_check "items_changed"
///                       collection "items" checkinterval 0.5 }
///         collectmapsdirect { actor "quests" init_cmd "select" query_cmd "is_done" collection "quest" }
///     }
///
/// Every "collectmaps" entry is also polled: each step (or, with a positive "checkinterval", once per
/// that many seconds of frame time) its actor is asked `intCall` with "cmd_check", and an answer of 1
/// refreshes the collection. Commands: `callFloat` with a name "collection:key" sets a manual value
/// (truncated toward zero; the key keeps any further ":"); "clear_dirty" and "do_complete_update"
/// clear and set a flag that nothing reads; `objCall` "get_criteria_map" answers the map. An entry
/// that names no collection or an actor the scope does not know is reported and adds nothing. Actors
/// named here are watched: once one has died its collection answers 0 and its poll asks nothing.
#pragma once

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "game/action/crit_map.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

class zt_CModCriteriaCollector final : public v3d_CFrmActor {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    /// "Criteria collections:" and "Not implemented!".
    void DumpInfo(v3d_FrmLines& lines) override;
    /// Polls the "collectmaps" collections.
    void Action(float frameTime) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callFloat(V3D_FRM_SLOT_PARAMS(, float param)) override;
    v3d_FrmObjPtr objCall(V3D_FRM_SLOT_PARAMS()) override;
    /// The base state and the name registration.
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;

    /// Null before `InitActor`.
    zt_CUtilCritMap* GetCriteriaMap() const noexcept { return m_map.Get(); }
    bool IsDirty() const noexcept { return m_dirty; }

private:
    /// One "collectmaps" entry's poll.
    struct Poll {
        v3d_CUtilEye<v3d_CFrmActor> target;
        v3d_CUtilStr checkCmd;
        v3d_CUtilStr collection;
        float interval = -1;
        float elapsed = 0;
    };

    void ReadManual(v3d_CUtilQlmChunk* chunk);
    void ReadCollect(v3d_CUtilQlmChunk* chunk);
    void ReadDirect(v3d_CUtilQlmChunk* chunk);
    /// The named actor of the entry; a missing one is reported at the field.
    v3d_CFrmActor* FindEntryActor(const v3d_CUtilStr& name, const v3d_CUtilStr& info);

    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilPtr<v3d_CFrmAdmin> m_scope;
    v3d_CUtilPtr<zt_CUtilCritMap> m_map;
    v3d_CUtilArray<Poll> m_polls;
    bool m_dirty = false;
};
