/// The actor search ("search"): finds the actors that stand for scene instances inside a box around a
/// reference actor, and hands them out one at a time.
///
///     type "mod_entity.search"
///     param { name "finder" state "state_world" transf_actor "player" range_min -2.0 -2.0 -2.0
///             range_max 2.0 2.0 2.0 enum_prec 0.0 kind_mask 4 kind_pattern "door*" actor_kind "open" }
///
/// On "search" the box (the two corners added to the reference actor's total translation, axis-aligned
/// in the world whatever the actor's rotation) is enumerated among the state's instances of kind 0x10;
/// an instance passes when its box overlaps the search box (touching is not enough) and its half
/// diagonal reaches "enum_prec". It must also share a bit with "kind_mask" (0: any) and match the
/// wildcard "kind_pattern" with its ilk text (empty: any; a broken pattern is reported for each
/// instance tested and matches nothing). Each responder registered in the state's response registry
/// for the instance's position, and understanding "actor_kind" (`HasCmd`; empty: any), is appended to
/// the results, once per registration. Without a reference actor, or when it answers the all-zero
/// transformation, nothing is found. `intCall` "get_actor_count" counts the results, `actorCall`
/// "extract_actor" removes and answers the last one (null when empty or gone); the set_... commands
/// and "reset_params" change the parameters. The state actor ("get_stateobj", "get_respobj") and the
/// reference actor are looked up at set-up, their faults reported there; without state or registry a
/// search finds nothing. Not active; no step.
#pragma once

#include "eng/interf/eng_inst.h"
#include "eng/interf/eng_state.h"
#include "mod/engbase/resp_registry.h"
#include "mod/entity/entity_actor.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/cont/array.h"

class v3d_CModEntitySearch final : public v3d_CModEntityActor<> {
public:
    v3d_CModEntitySearch() { ResetParams(); }

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    int intCall(V3D_FRM_SLOT_PARAMS()) override;
    v3d_FrmActorPtr actorCall(V3D_FRM_SLOT_PARAMS()) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callInt(V3D_FRM_SLOT_PARAMS(, int param)) override;
    void callFloat(V3D_FRM_SLOT_PARAMS(, float param)) override;
    void callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) override;
    void callActor(V3D_FRM_SLOT_PARAMS(, v3d_CFrmActor* param)) override;
    /// The name registration, the state and its registry, the results (each written strong, read back
    /// appended), the reference actor and the parameters in the order of the fields.
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;

    v3d_CEngState* GetState() const noexcept { return m_state.Get(); }

private:
    void ResetParams();
    void Search();
    /// The ids of the instances in the box around the centre that pass the bound test.
    void Enumerate(const v3d_FrmVec3f& centre);
    bool IlkPasses(const v3d_CEngInst& inst);
    void AppendResponders(int posId);

    v3d_CUtilPtr<v3d_CEngState> m_state;
    v3d_CUtilPtr<v3d_CModEngUtilResp> m_resp;
    v3d_CUtilArray<v3d_CUtilEye<v3d_CFrmActor>> m_results;
    v3d_CUtilEye<v3d_CFrmActor> m_transfActor;
    v3d_FrmVec3f m_rangeMin{};
    v3d_FrmVec3f m_rangeMax{};
    float m_enumPrec = 0;
    v3d_CUtilStr m_actorKind;
    int m_kindMask = 0;
    v3d_CUtilStr m_kindPattern;
};
