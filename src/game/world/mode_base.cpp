/*
 * Reaches an engine animation mode through a watched actor and copies the mode's state to and from
 * a saved game. The mode itself is not kept: GetModeObj asks the actor for it on each use, so once
 * the actor is gone Save and Load simply return. InitDataObject has to run before the rest,
 * because it sets both the watched actor and the reference velocity.
 */
#include "game/world/mode_base.h"

#include "frm/actor/config.h"
#include "game/world/save_game.h"
#include "mod/engbase/pos_base.h"

namespace world {

namespace {

/// The five saved values, all present or the record is not used.
struct SavedMode {
    float phase = 0.0f;
    float target = 0.0f;
    int enable = 0;
    float velocity = 0.0f;
    int prop = 0;

    // The chain stops at the first value that fails, leaving the later members at their defaults,
    // so the struct is usable only when this returns true.
    bool Read(const SaveGame& save) {
        return save.ReadFloat("phase", phase) && save.ReadFloat("target", target) && save.ReadInt("enable", enable) &&
               save.ReadFloat("velocity", velocity) && save.ReadInt("prop", prop);
    }
};

}  // namespace

void ModeBase::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    InitDataObject(scope, cfg);
    cfg.Finish();
}

void ModeBase::InitDataObject(v3d_CFrmAdmin* scope, v3d_CUtilQlmExtract& fields) {
    DataObjectBase::InitDataObject(scope, fields);
    v3d_CUtilStr actorName, actorInfo;
    fields.ExtractStr(actorName, actorInfo, "mode_actor", true, {});
    m_modeActor = v3d_FrmFindActorReq(scope, actorInfo, actorName);
    // Cleared first, so that a set-up without an actor ends with 0 and not with an earlier
    // velocity.
    m_refVelocity = 0.0f;
    if (v3d_CFrmActor* actor = m_modeActor.Get()) {
        // m_modeActor only watches the actor; the hold keeps it alive while its own call runs.
        const v3d_CFrmActorHold hold(actor);
        // Asked with the field's position, so that an actor that cannot answer is reported there.
        m_refVelocity = actor->floatCall(actorInfo, this, "get_vel");
    }
}

void ModeBase::DumpInfo(v3d_FrmLines& lines) {
    if (v3d_CFrmActor* actor = m_modeActor.Get()) {
        const v3d_CFrmActorHold hold(actor);
        actor->DumpInfo(lines);
    }
}

v3d_CFrmActor* ModeBase::GetModeActor() const {
    return m_modeActor.Get();
}

v3d_CUtilPtr<v3d_CEngMode> ModeBase::GetModeObj() {
    v3d_CFrmActor* actor = m_modeActor.Get();
    if (actor == nullptr) return nullptr;
    return v3d_ModEngUtilGetModeObj(GetName(), this, actor);
}

void ModeBase::Save(SaveGame& save) {
    const v3d_CUtilPtr<v3d_CEngMode> mode = GetModeObj();
    if (!mode) return;
    save.SetFloat("phase", mode->GetPhase());
    save.SetFloat("target", mode->GetTarget());
    save.SetInt("enable", mode->GetEnable() ? 1 : 0);
    save.SetFloat("velocity", mode->GetVel());
    save.SetInt("prop", mode->GetProperty());
}

void ModeBase::Load(SaveGame& save) {
    const v3d_CUtilPtr<v3d_CEngMode> mode = GetModeObj();
    SavedMode saved;
    // Every check comes before the first setter, so a mode is either restored from all five values
    // or left alone.
    if (!mode || !save.HasFields() || !saved.Read(save)) return;
    mode->SetProperty(saved.prop);
    mode->JumpPhase(saved.phase);
    mode->MarkJump();
    mode->SetTarget(saved.target);
    mode->SetEnable(saved.enable != 0);
    mode->SetVel(saved.velocity);
}

}  // namespace world
