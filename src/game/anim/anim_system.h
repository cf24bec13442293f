/// A character's animation system ("mod_action_zantor.charanimsystem"): plays the packages of
/// anim_system_def.h on the character's skeleton. It owns an animation position with a bone
/// animation, made parent 0 of the skeleton's position, and drives its mode and switch slots: each
/// channel's fade mode is the channel's weight, its animation mode the clip's time, its switch slot
/// the clip; the engine mixes the channels. A skeleton extension as skeleton is told at set-up that
/// this actor drives it ("set_anim_actor"), and its reference position, read then, gates playing.
///
///     type "mod_action_zantor.charanimsystem"
///     param { name "avatar_animsystem" skel_actor "hero_skel" criteria_actor "criteria"
///             metastate_actor "avatar_metastate"
///             posgen "eng_posgen_std.posgenfactory_boneanim|art/hero.bpr#hero"
///             directmodes { mode_actor "combat_mode" }
///             packages { package_name "idle" groupidx 3 animidx 0 looped 1 state_req "idle" } }
///
/// What plays is decided on `call` "update" (once per frame, from whoever the configuration makes
/// step the character); time runs in the engine's modes meanwhile. Each update: every playing or
/// finished package whose meta states (or, without "state_req", whose condition) no longer hold
/// fades out; a fading package whose fade has arrived becomes inactive; every inactive or fading
/// package whose meta states are all active starts on a channel of its group (a free one, else one
/// taken over); every package on a channel sends the notifications whose phases its clip passed; and
/// channels of inactive packages are freed. Ties go to the earlier package of the configuration.
///
/// A clip of length 0 (an unknown "animidx", a missing file) cannot be timed: a looped package then
/// stands still, a non-looped one is at its end at once, so that it finishes and notifies.
///
/// Saving writes, per package on a channel, "activeanims" { packagename modephase modevel }; loading
/// stops everything, runs one update and puts each record's phase and velocity back on its package's
/// mode. A record without "modephase" or "modevel" is skipped.
///
/// Commands: `call` "activate", "deactivate", "refresh_criteria", "update"; `callInt`
/// "sel_call_package"; `intCall` "is_active"; `floatCall` "get_sel_anim_phase", "get_sel_fade_phase";
/// `strCall` "get_dump_string"; `callObj` "save" and "load" with a `SaveGame`. The rest is the position
/// base's, over the animation position.
#pragma once

#include "eng/interf/eng_pos.h"
#include "frm/actor/admin.h"
#include "game/anim/anim_channel_view.h"
#include "game/anim/anim_system_def.h"
#include "mod/engbase/pos_base.h"
#include "util/base/ptr.h"

namespace world {
class SaveGame;
}  // namespace world

class zt_CModAnimationSystem final : public v3d_CModEngUtilPosBase, public zt_CAnimChannelView {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;
    void DumpInfo(v3d_FrmLines& lines) override;
    /// Nothing: the decisions run on "update".
    void Action(float frameTime) override;
    int intCall(V3D_FRM_SLOT_PARAMS()) override;
    float floatCall(V3D_FRM_SLOT_PARAMS()) override;
    v3d_CUtilStr strCall(V3D_FRM_SLOT_PARAMS()) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callInt(V3D_FRM_SLOT_PARAMS(, int param)) override;
    void callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) override;
    void callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* param)) override;
    v3d_CUtilPtr<v3d_CEngPos> GetPos(v3d_CFrmActor* requester) override;

    /// Builds the groups when there are none, then decides what plays. Nothing before set-up.
    void Update();
    /// Every package off its channel, every channel silent and stopped.
    void StopAll();
    void Save(world::SaveGame& save) const;
    void Load(const world::SaveGame& save);

    /// Null before a set-up that made the animation position.
    zt_CAnimSystemDef* GetSystemDef() const noexcept { return m_def.Get(); }
    /// The groups, or null.
    zt_CAnimGroupData* GetGroups() const noexcept { return m_def ? m_def->GetGroups() : nullptr; }
    /// The skeleton's reference position: while it exists and is disabled nothing plays.
    void SetEnablePos(v3d_CEngPos* pos);

    // What the skeleton's IK trackers read of the channels.
    int GetAnimGroupCount() override;
    int GetAnimChannelCount(int group) override;
    zt_SAnimChannelState GetAnimChannel(int group, int channel) override;

private:
    void RunUpdateStep();
    void ExitCheck(zt_CAnimPackageDef& package);
    void Exit(zt_CAnimPackageDef& package);
    void Start(zt_CAnimPackageDef& package);
    void Notify(zt_CAnimPackageDef& package);
    zt_SAnimGroupChannel* FindChannel(zt_CAnimPackageDef& package) const;
    /// The package's mode for the start and whether it restarts; null when it has none.
    v3d_CEngMode* ChooseMode(zt_CAnimPackageDef& package, zt_SAnimGroupChannel& channel, bool& restart);
    /// The first transition whose states are all active, as blend and velocity; a cut at 1 without.
    void ChooseTransition(const v3d_CUtilArray<v3d_CUtilPtr<zt_CAnimTransitionDef>>& list, bool& blend,
                          float& vel) const;
    /// The mode in the slot of the animation position, or null.
    v3d_CEngMode* SlotMode(int slot) const;
    void RefreshCriteria();
    void AppendDump(v3d_FrmLines& lines) const;

    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilPtr<v3d_CEngPos> m_animPos;
    int m_selected = -1;
    v3d_CUtilPtr<zt_CAnimSystemDef> m_def;
    v3d_CUtilEye<v3d_CFrmActor> m_criteriaActor;
    v3d_CUtilPtr<v3d_CFrmAdmin> m_scope;
};
