/*
 * Plays animation packages on the channels of animation groups, each channel pairing an animation
 * mode with a fade mode in slots of one engine position that drives the skeleton. InitActor binds
 * that position and builds the definition; RunUpdateStep then does the work in a fixed order:
 * exits, starts, notifications, and last the clearing of released channels. Packages and channels
 * refer to each other, and several steps read the old link before it is replaced, so the order of
 * the passes matters. Save and Load carry phase and velocity by package name, and the slot methods
 * at the end map command names to these operations.
 */
#include "game/anim/anim_system.h"

#include <limits>

#include "eng/interf/eng_state.h"
#include "frm/actor/admin_ser.h"
#include "frm/actor/call_helpers.h"
#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "frm/eng/ser/eng_ser.h"
#include "game/action/condition.h"
#include "game/anim/bones_skel_extend.h"
#include "game/world/save_game.h"
#include "mod/engbase/cmd_table.h"
#include "util/base/msg.h"
#include "util/base/number_text.h"

namespace {

constexpr v3d_UtilMsgDef kNoSkel{"vorak_ext/action/animsystem.posgen_res_not_found",
                                 "[0:]Could not find skel actor, ik will be disabled."};

// Target of looping modes. It lies above every phase in play, so Notify always sees a loop as
// moving forward.
constexpr float kEndless = std::numeric_limits<float>::max();

using Self = zt_CModAnimationSystem;

v3d_CUtilStr Fixed(float value, int precision) {
    return v3d_UtilFloatToStr(value, 0, 0, precision);
}

}  // namespace

void zt_CModAnimationSystem::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CUtilStr skel, skelInfo, posGen, posGenInfo, criteria, criteriaInfo, meta, metaInfo, unused;
    v3d_CUtilQlmChunkArray directModes, packages;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name(false);
    cfg.ExtractStr(skel, skelInfo, "skel_actor", true, {});
    cfg.ExtractStr(posGen, posGenInfo, "posgen", true, {});
    cfg.ExtractStr(criteria, criteriaInfo, "criteria_actor", true, {});
    cfg.ExtractStr(meta, metaInfo, "metastate_actor", false, {});
    cfg.Get("spine_bone_name", unused).Get("neck_bone_name", unused);
    cfg.Get("directmodes", directModes);
    cfg.ExtractChunkArray(packages, "packages", true);
    cfg.Finish();
    // A set-up that ends early still reports the mistakes of the packages.
    auto checkOnly = [&] {
        // Built without a position and dropped when the lambda ends: it serves to check the
        // configuration and plays nothing.
        const v3d_CUtilPtr<zt_CAnimSystemDef> check = new zt_CAnimSystemDef(scope, nullptr, posGen);
        check->CheckConfig(*this, directModes, packages);
    };

    v3d_CFrmActor* skelActor = v3d_FrmFindActorReq(scope, skelInfo, skel);
    if (skelActor == nullptr) {
        ReportError(kNoSkel, skelInfo);
        return checkOnly();
    }
    // The calls below can run code in other actors, so the skeleton actor is held until set-up
    // ends.
    const v3d_CFrmActorHold holdSkel(skelActor);
    const v3d_CUtilPtr<v3d_CEngPos> skelPos = v3d_ModEngUtilGetPosObj(skelInfo, this, skelActor);
    // A skeleton extension learns who drives it; its reference position, read once here, gates playing.
    v3d_CUtilPtr<v3d_CEngPos> enablePos;
    if (auto* extension = dynamic_cast<zt_CModBonesSkelExtend*>(skelActor)) {
        extension->callActor(skelInfo, this, "set_anim_actor", this);
        enablePos = extension->GetReferencePos();
    }
    m_criteriaActor = v3d_FrmFindActorReq(scope, criteriaInfo, criteria);
    m_scope = scope;

    v3d_CEngState* state = skelPos ? skelPos->GetState() : nullptr;
    if (state != nullptr) {
        v3d_ModEngGuarded(*this, [&] {
            const v3d_CUtilPtr<v3d_CEngPosGen> gen = state->GetPosGen(posGenInfo, posGen);
            m_animPos = state->NewPos(posGenInfo, gen ? gen->GetName() : v3d_CUtilStr());
            m_animPos->SetPosGen(gen.Get());
            m_animPos->SetEnable(true);
            // The new position takes parent slot 0 and the count becomes 1, so the skeleton
            // follows this position alone.
            skelPos->SetParentAt(0, m_animPos.Get());
            skelPos->SetParentCount(1);
        });
    }
    // Still null when the skeleton actor offers no position or that position has no engine state;
    // nothing can be played then.
    if (!m_animPos) return checkOnly();
    // The selection is an index into the package list, which is about to be replaced.
    m_selected = -1;
    m_def = new zt_CAnimSystemDef(scope, m_animPos.Get(), posGen);
    // SetEnablePos does nothing while there is no definition, so the position fetched earlier is
    // handed over here.
    m_def->enablePos = enablePos;
    m_def->BuildGroups(*this);
    // The definition is kept even so, and a later Update tries to build the groups again.
    if (m_def->GetGroupCount() == 0) return checkOnly();

    auto* engine = dynamic_cast<zt_CModMetaStateEngine*>(v3d_FrmFindActorReq(scope, metaInfo, meta));
    if (engine != nullptr) m_def->metaStates = engine;
    // Packages hold an index into the direct modes, so that list is filled first.
    m_def->ReadDirectModes(*this, directModes);
    m_def->ReadPackages(*this, packages);
    if (m_criteriaActor.Get() != nullptr) RefreshCriteria();
    cfg.Register(m_entry);
    // Without a criteria map the actor is not made active here and no first step runs; the
    // "activate" and "update" commands can still do both later.
    if (m_def->criteriaMap) {
        SetActorState(v3d_FrmActorState::Active);
        RunUpdateStep();
    }
}

// Null removes the gate: RunUpdateStep then plays without asking any position.
void zt_CModAnimationSystem::SetEnablePos(v3d_CEngPos* pos) {
    if (m_def) m_def->enablePos = pos;
}

void zt_CModAnimationSystem::RefreshCriteria() {
    v3d_CFrmActor* actor = m_criteriaActor.Get();
    if (actor == nullptr || !m_def) return;
    // When the criteria actor answers with no map, the one already in use stays.
    if (const v3d_CUtilPtr<zt_CUtilCritMap> map =
            FrmActorUtil_CallObj<zt_CUtilCritMap>(GetMsgHandler(), GetName(), actor, this, "get_criteria_map"))
        m_def->criteriaMap = map;
}

// Gives what the position currently holds in the slot, which AppendDump sets against the mode the
// channel remembers. Null for a slot out of range or without a position.
v3d_CEngMode* zt_CModAnimationSystem::SlotMode(int slot) const {
    if (!m_animPos || slot < 0 || slot >= m_animPos->GetModeCount()) return nullptr;
    return m_animPos->GetModeAt(slot);
}

void zt_CModAnimationSystem::Update() {
    if (!m_def) return;
    if (m_def->GetGroupCount() == 0) m_def->BuildGroups(*this);
    RunUpdateStep();
}

void zt_CModAnimationSystem::RunUpdateStep() {
    if (!m_def || m_def->GetGroups() == nullptr) return;
    // The gate is tested on every step, so a disabled reference position keeps everything stopped,
    // and packages start afresh once it is enabled again.
    if (m_def->enablePos && !m_def->enablePos->GetEnable()) return StopAll();
    // By index and counted: a notification may reach back into this actor.
    const v3d_CFrmActorHold hold(this);
    // The definition is held as well as the actor, so the package list used by the loops stays
    // alive even if a notification leads to m_def being replaced.
    const v3d_CUtilPtr<zt_CAnimSystemDef> def = m_def;
    auto& packages = def->packages;
    for (int i = 0; i < packages.GetCount(); ++i) {
        zt_CAnimPackageDef& package = *packages[i];
        if (package.state == kAnimPlaying || package.state == kAnimFinished) ExitCheck(package);
        // An exit without blending puts the fade on its target at once, so the package can be
        // released in the same pass. lastPhase goes just below 0 because Notify uses an open lower
        // bound: with 0 itself, a notification at phase 0 would be missed on the next run.
        if (package.state == kAnimExiting && package.channel != nullptr && package.channel->fadeMode &&
            package.channel->fadeMode->GetDist() == 0) {
            package.state = kAnimInactive;
            package.lastPhase = -0.001f;
            package.channel = nullptr;
        }
    }
    // Starts wait until all exits are decided. An exiting package is a candidate too: if its
    // states become active again, it is resumed before its fade has run out.
    for (int i = 0; i < packages.GetCount(); ++i) {
        zt_CAnimPackageDef& package = *packages[i];
        if ((package.state == kAnimInactive || package.state == kAnimExiting) && def->AllStatesActive(package.stateReq))
            Start(package);
    }
    // Runs after the starts, so a package begun in this step can send its phase 0 notification at
    // once. Notify uses the channel unchecked, hence the null test here.
    for (int i = 0; i < packages.GetCount(); ++i) {
        zt_CAnimPackageDef& package = *packages[i];
        if (package.state != kAnimInactive && package.channel != nullptr) Notify(package);
    }
    // Must come after the starts: Start still looks at the exiting or inactive holder of each
    // channel to decide whether to blend.
    for (zt_SAnimGroup& group : def->GetGroups()->groups)
        for (zt_SAnimGroupChannel& channel : group.channels)
            if (channel.active && (channel.package == nullptr || channel.package->state == kAnimInactive)) {
                channel.active = false;
                channel.package = nullptr;
            }
}

void zt_CModAnimationSystem::ExitCheck(zt_CAnimPackageDef& package) {
    if (!package.looped && package.channel != nullptr) {
        if (v3d_CEngMode* mode = SlotMode(package.channel->animSlot); mode != nullptr) {
            // A finished package keeps its channel, and with it the final pose, until its
            // condition fails below.
            if (mode->GetPhase() == mode->GetTarget()) package.state = kAnimFinished;
        }
    }
    bool holds;
    // Required states take precedence; the condition expression is evaluated only for a package
    // that has none.
    if (!package.stateReq.IsEmpty()) {
        holds = m_def->AllStatesActive(package.stateReq);
    } else {
        holds = action::EvaluateCondition(package.conExp, m_def->criteriaMap.Get(), GetMsgHandler(), package.conExpInfo,
                                          false);
    }
    if (!holds) Exit(package);
}

void zt_CModAnimationSystem::ChooseTransition(const v3d_CUtilArray<v3d_CUtilPtr<zt_CAnimTransitionDef>>& list,
                                              bool& blend, float& vel) const {
    blend = false;
    vel = 1.0f;
    for (const v3d_CUtilPtr<zt_CAnimTransitionDef>& entry : list) {
        // The order of the list is the priority: the first entry whose states are all active wins.
        // When none matches, the defaults set above stand, no blending and a velocity of 1.
        if (!m_def->AllStatesActive(entry->stateReq)) continue;
        blend = entry->blend;
        vel = entry->fadeVel;
        return;
    }
}

void zt_CModAnimationSystem::Exit(zt_CAnimPackageDef& package) {
    package.state = kAnimExiting;
    bool blend = false;
    float vel = 1.0f;
    // Chosen by the states active at the moment of leaving, so one package may blend out in one
    // situation and cut in another.
    ChooseTransition(package.exitTransitions, blend, vel);
    if (package.channel == nullptr || !package.channel->fadeMode) return;
    v3d_CEngMode& fade = *package.channel->fadeMode;
    fade.SetVel(vel);
    fade.SetTarget(0.0f);
    // With blending, the fade runs from its current phase down to 0 at the chosen velocity, and
    // RunUpdateStep releases the channel when it arrives. Without, it is put at 0 here.
    if (!blend) {
        fade.JumpPhase(0.0f);
        fade.MarkJump();
    }
}

zt_SAnimGroupChannel* zt_CModAnimationSystem::FindChannel(zt_CAnimPackageDef& package) const {
    if (package.group == nullptr) return nullptr;
    auto& channels = package.group->channels;
    if (channels.IsEmpty()) return nullptr;
    // An exiting package goes back to the channel it still holds, so a blended return continues
    // from the fade's current phase. If another package has taken that channel, the search goes on
    // to the takeover below.
    if (package.state == kAnimExiting) {
        for (zt_SAnimGroupChannel& channel : channels)
            if (channel.package == &package) return &channel;
    } else {
        for (zt_SAnimGroupChannel& channel : channels)
            if (!channel.active) return &channel;
    }
    // Taken over: the channel furthest above its fade target, channel 0 unless a later one is ahead.
    auto lead = [](zt_SAnimGroupChannel& c) {
        // What is left to fade out: phase 0.7 with target 0 gives 0.7, a channel fully faded in
        // gives 0, and one still fading in is negative (0.3 - 1 = -0.7).
        return c.fadeMode ? c.fadeMode->GetPhase() - c.fadeMode->GetTarget() : 0.0f;
    };
    int best = 0;
    const float first = lead(channels[0]);
    for (int i = 1; i < channels.GetCount(); ++i) {
        const float d = lead(channels[i]);
        if (d > 0 && d > first) best = i;
    }
    return &channels[best];
}

// Picks the mode that will time the package, from three sources in this order: a direct mode, the
// mode shared by the package's mode group, or the channel's own. The restart flag tells Start
// whether to rewind it; without a rewind the package joins at the phase the mode has already
// reached. Null makes Start give up.
v3d_CEngMode* zt_CModAnimationSystem::ChooseMode(zt_CAnimPackageDef& package, zt_SAnimGroupChannel& channel,
                                                 bool& restart) {
    restart = false;
    if (package.directModeIdx != -1) {
        if (!m_def->directModes.IsValidIdx(package.directModeIdx)) return nullptr;
        v3d_CEngMode* mode = m_def->directModes[package.directModeIdx].Get();
        if (mode == nullptr) return nullptr;
        // Reset mode 1 always rewinds, 2 only when the direct mode is idle, and any other value
        // leaves the phase alone.
        restart = package.resetMode == 1 || (package.resetMode == 2 && !mode->IsActive());
        return mode;
    }
    if (package.modeGroup != -1) {
        // Packages of one mode group share a single mode, so a change between them can keep the
        // cycle in step: if one leaves at phase 0.4, the next enters at 0.4 unless its reset mode
        // asks for a rewind.
        for (auto& [group, mode] : m_def->modeGroupModes) {
            if (group != package.modeGroup || !mode) continue;
            if (package.resetMode == 1) {
                restart = true;
            } else if (package.resetMode == 2) {
                restart = true;
                // Reset mode 2 rewinds only if no active channel of this package's animation group
                // is running on the shared mode; channels of other animation groups are not looked
                // at.
                for (const zt_SAnimGroupChannel& other : package.group->channels)
                    if (other.active && other.modeGroup == package.modeGroup) restart = false;
            }
            return mode.Get();
        }
        v3d_CEngState* state = m_animPos->GetState();
        if (state == nullptr) return nullptr;
        v3d_CUtilPtr<v3d_CEngMode> made = state->NewMode(m_animPos->GetSource(), m_animPos->GetName());
        made->SetEnable(true);
        // Stored so that the next package with this mode group finds it instead of making another.
        // A new mode always starts from 0.
        m_def->modeGroupModes.PushBack({package.modeGroup, made});
        restart = true;
        return made.Get();
    }
    v3d_CEngMode* own = channel.ownMode.Get();
    if (own == nullptr) return nullptr;
    own->JumpPhase(0.0f);
    own->MarkJump();
    own->SetEnable(true);
    restart = true;
    return own;
}

// Takes a channel, chooses a mode, sets its speed and target, sets up the fade, and only then
// writes the slots and links channel and package. The early returns come before the package is
// changed, so a failed start leaves its state as it was and is tried again on the next step.
void zt_CModAnimationSystem::Start(zt_CAnimPackageDef& package) {
    bool blend = false;
    float fadeVel = 1.0f;
    ChooseTransition(package.enterTransitions, blend, fadeVel);
    // The channel has to be known before the mode, since ChooseMode may fall back on the channel's
    // own.
    zt_SAnimGroupChannel* channel = FindChannel(package);
    if (channel == nullptr || !channel->fadeMode) return;
    bool restart = false;
    v3d_CEngMode* mode = ChooseMode(package, *channel, restart);
    // Never start on a mode that is not there (a direct mode whose actor answered none).
    if (mode == nullptr) return;
    // ChooseMode returns a plain pointer; this reference keeps the mode alive until the channel
    // holds it.
    const v3d_CUtilPtr<v3d_CEngMode> held(mode);

    if (package.looped) {
        mode->SetProperty(1);
        mode->SetTarget(kEndless);
    } else {
        mode->SetProperty(0);
        mode->SetTarget(1.0f);
    }
    v3d_CEngPosGen* gen = m_animPos->GetPosGen();
    const float length = gen != nullptr ? gen->GetModeDuration(package.animIdx) : 0.0f;
    // A clip without a length cannot be timed: a loop stands, a single run is at its end at once.
    const bool timed = length > 0;
    // Phase runs from 0 to 1 over the clip, so velocity is the inverse of its length: length 2,
    // scale 1 and speed-up factor 1.5 give 1 / 2 * 1.5 = 0.75 cycles per time unit.
    mode->SetVel(timed ? package.speedScale / length * package.speedupFactor : 0.0f);
    const float target = package.looped ? kEndless : 1.0f;
    if (restart) {
        mode->JumpPhase(0.0f);
        mode->MarkJump();
    }
    mode->SetTarget(target);
    // Phase and target are both 1, so the next ExitCheck finds the package finished. For one that
    // was inactive, lastPhase is still below 0, and Notify sends all its notifications from 0 to 1
    // in this same step.
    if (!timed && !package.looped) {
        mode->JumpPhase(1.0f);
        mode->MarkJump();
        mode->SetTarget(1.0f);
    }

    v3d_CEngMode& fade = *channel->fadeMode;
    fade.SetVel(fadeVel);
    fade.SetTarget(1.0f);
    bool blendOutNearby = false;
    // Blending in needs something that blends out: a channel of the group whose holder is exiting
    // or inactive and has a blending exit transition. Any such entry in the holder's list counts,
    // whether or not its states are active now. The channel just chosen is included, as its old
    // holder is replaced only further down.
    for (const zt_SAnimGroupChannel& other : package.group->channels) {
        const zt_CAnimPackageDef* holder = other.package;
        if (holder == nullptr || (holder->state != kAnimExiting && holder->state != kAnimInactive)) continue;
        for (const v3d_CUtilPtr<zt_CAnimTransitionDef>& exit : holder->exitTransitions)
            if (exit->blend) blendOutNearby = true;
    }
    // With nothing to blend against, a slow fade-in would show the animation at partial weight on
    // its own, so it goes to full weight at once.
    if (!blend || !blendOutNearby) {
        fade.JumpPhase(1.0f);
        fade.MarkJump();
    }

    package.channel = channel;
    // The three slots belong together: which animation plays, at what phase and with what weight.
    v3d_ModEngGuarded(*this, [&] {
        m_animPos->SetModeAt(channel->animSlot, mode);
        m_animPos->SetModeAt(channel->fadeSlot, &fade);
        m_animPos->SetSwitchAt(channel->switchSlot, package.animIdx);
    });
    // From here on the former holder can no longer be found through the channel; the blend
    // decision above depended on it. The mode group recorded next is what ChooseMode checks for
    // reset mode 2.
    channel->package = &package;
    channel->modeGroup = package.modeGroup;
    channel->animMode = mode;
    channel->active = true;
    if (package.modeManager)
        package.modeManager->Register(mode, package.speedSyncFactor, package.packageName, package.speedSyncAxis,
                                      package.moveDistance);
    package.state = kAnimPlaying;
}

// Sends the notifications whose phase was passed since the last step, in either direction. The
// caller must make sure the package has a channel.
void zt_CModAnimationSystem::Notify(zt_CAnimPackageDef& package) {
    v3d_CEngMode* mode = SlotMode(package.channel->animSlot);
    if (mode == nullptr) return;
    float p = mode->GetPhase();
    const float target = mode->GetTarget();
    bool wrapped = false;
    const bool forward = !(target < p);
    if (forward) {
        // A forward phase that got smaller has wrapped: from 0.9 to 0.1 becomes the window 0.9 to
        // 1.1, which catches a notification at 0.95. One at 0.05 is not in it, but lastPhase is
        // then set to -0.001, so the next step catches it. The direction of the previous step is
        // checked too, so that a reversal is not taken for a wrap.
        if (p < package.lastPhase && package.movingForward) {
            p += 1.0f;
            wrapped = true;
        }
    } else if (p > package.lastPhase && !package.movingForward) {
        p -= 1.0f;
        wrapped = true;
    }
    package.movingForward = forward;
    const float last = package.lastPhase;
    for (int i = 0; i < package.notifications.GetCount(); ++i) {
        const v3d_CUtilPtr<zt_CAnimSegmentSubTargetDef> note = package.notifications[i];
        const float f = note->phase;
        // The window leaves out its start and includes its end, so a notification exactly at the
        // current phase is sent now and not again on the next step.
        const bool inside = forward ? (last < f && f <= p) : (last > f && f >= p);
        if (!inside || !note->value) continue;
        // A receiver that has gone is sent nothing.
        v3d_CFrmActor* receiver = note->target.Get();
        if (receiver == nullptr) continue;
        // Held because the command may make the receiver drop its last other reference while it is
        // still running.
        const v3d_CFrmActorHold hold(receiver);
        note->value->Send(*receiver, GetName(), this, note->command);
    }
    package.lastPhase = wrapped ? (forward ? -0.001f : 1.001f) : p;
}

// Cuts everything at once, with no exit transitions and no notifications. Channels without a
// package are left as they are.
void zt_CModAnimationSystem::StopAll() {
    if (!m_def || m_def->GetGroups() == nullptr) return;
    for (zt_SAnimGroup& group : m_def->GetGroups()->groups)
        for (zt_SAnimGroupChannel& channel : group.channels) {
            zt_CAnimPackageDef* package = channel.package;
            if (package == nullptr) continue;
            channel.active = false;
            channel.package = nullptr;
            package->state = kAnimInactive;
            package->lastPhase = -0.001f;
            package->channel = nullptr;
            if (channel.fadeMode) {
                channel.fadeMode->JumpPhase(0.0f);
                channel.fadeMode->MarkJump();
            }
            // This may be a direct mode or one shared by a mode group, in which case whatever else
            // runs on it stops too.
            if (channel.animMode) channel.animMode->Stop();
            if (channel.fadeMode) channel.fadeMode->Stop();
        }
}

void zt_CModAnimationSystem::Save(world::SaveGame& save) const {
    if (!m_def) return;
    for (const v3d_CUtilPtr<zt_CAnimPackageDef>& package : m_def->packages) {
        // Every package with a channel is saved, including those fading out or finished. With
        // none, the "activeanims" field is not created here.
        if (package->channel == nullptr) continue;
        v3d_CEngMode* mode = package->channel->animMode.Get();
        const v3d_CUtilQlmChunkPtr record = QlmChunk_New();
        const v3d_CUtilPtr<world::SaveGame> entry = save.PartOver(record);
        entry->SetStr("packagename", package->packageName);
        entry->SetFloat("modephase", mode != nullptr ? mode->GetPhase() : 0.0f);
        entry->SetFloat("modevel", mode != nullptr ? mode->GetVel() : 0.0f);
        save.GetOrAddField("activeanims")->m_Chunks.PushBack(record);
    }
}

void zt_CModAnimationSystem::Load(const world::SaveGame& save) {
    if (!m_def) return;
    // The saved records do not start anything themselves. This stops all packages and lets one
    // normal step start those whose states are active now, so the states must be restored before
    // this is called. The records then only move the started packages to their saved phase and
    // velocity.
    StopAll();
    RunUpdateStep();
    const v3d_CUtilQlmField* field = save.FindField("activeanims");
    if (field == nullptr) return;
    for (int i = 0; i < field->m_Chunks.GetCount(); ++i) {
        const v3d_CUtilQlmChunk* record = field->m_Chunks.GetAt(i);
        v3d_CUtilStr name;
        float phase = 0, vel = 0;
        if (!world::QlmReadStr(record, "packagename", name) || !world::QlmReadFloat(record, "modephase", phase) ||
            !world::QlmReadFloat(record, "modevel", vel))
            continue;
        for (const v3d_CUtilPtr<zt_CAnimPackageDef>& package : m_def->packages) {
            // A record whose package did not start in that step finds no channel and has no
            // effect.
            if (package->packageName != name || package->channel == nullptr) continue;
            v3d_CEngMode* mode = package->channel->animMode.Get();
            if (mode == nullptr) break;
            mode->SetVel(vel);
            // lastPhase gets the same value, so notifications before the saved point are not sent
            // again: after loading at 0.6, one at 0.3 stays silent until the next cycle.
            mode->JumpPhase(phase);
            package->lastPhase = phase;
            mode->MarkJump();
            if (package->looped) {
                mode->SetTarget(kEndless);
            } else if (phase < 1.0f) {
                // A single run saved at its end is already on its target and is found finished by
                // the next ExitCheck.
                mode->SetTarget(1.0f);
            }
            break;
        }
    }
}

// Each pair reads as the channel's own mode on the left and the mode found in the position's slot
// on the right, so a difference shows that the two have come apart. A missing mode prints as -1,
// except for the channel's own fade, which prints as 0.
void zt_CModAnimationSystem::AppendDump(v3d_FrmLines& lines) const {
    lines.PushBack("** Active animations **");
    if (!m_def || m_def->GetGroups() == nullptr) return;
    auto phaseOf = [this](int slot) {
        v3d_CEngMode* mode = SlotMode(slot);
        return mode != nullptr ? mode->GetPhase() : -1.0f;
    };
    const auto& groups = m_def->GetGroups()->groups;
    for (int g = 0; g < groups.GetCount(); ++g) {
        lines.PushBack(v3d_CUtilStr("[Group ") + v3d_UtilIntToStr(g) + "]");
        const auto& channels = groups[g].channels;
        for (int j = 0; j < channels.GetCount(); ++j) {
            const zt_SAnimGroupChannel& c = channels[j];
            const float fadePhase = c.fadeMode ? c.fadeMode->GetPhase() : 0.0f;
            v3d_CUtilStr line = v3d_CUtilStr("Channel: ") + v3d_UtilIntToStr(j);
            // A channel at fade phase 0 is listed as off even if a package is still assigned to
            // it.
            if (fadePhase != 0 && c.package != nullptr) {
                line = line + " Name: " + c.package->packageName;
            } else {
                line = line + " OFF";
            }
            const float animPhase = c.animMode ? c.animMode->GetPhase() : -1.0f;
            line = line + " Fade: " + Fixed(fadePhase, 1) + " = " + Fixed(phaseOf(c.fadeSlot), 1) +
                   " Phase: " + Fixed(animPhase, 3) + " = " + Fixed(phaseOf(c.animSlot), 3);
            lines.PushBack(line);
        }
    }
}

void zt_CModAnimationSystem::DumpInfo(v3d_FrmLines& lines) {
    AppendDump(lines);
}

// Nothing is stepped here: the work is done by the "update" command, at the end of set-up and in
// Load.
void zt_CModAnimationSystem::Action(float) {}

// The definition with its groups and packages is not passed on; what is playing is kept by Save
// and Load instead.
void zt_CModAnimationSystem::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr&) {
    const v3d_CUtilStr info = GetName();
    SerializePosBase(ctx, info);
    m_entry.Serialize(ctx, info);
    EngSer_PosPtr(ctx, info, m_animPos);
}

// Null when set-up ended before the position was made.
v3d_CUtilPtr<v3d_CEngPos> zt_CModAnimationSystem::GetPos(v3d_CFrmActor*) {
    return m_animPos;
}

int zt_CModAnimationSystem::intCall(V3D_FRM_SLOT_PARAMS()) {
    // Tells the state of the actor, not whether an animation is playing. As in the other slot
    // methods, a name missing from the table goes on to the base class.
    static constexpr v3d_FrmValueRow<Self, int> kRows[] = {
        {"is_active",
         [](Self& self, v3d_FrmCaller) { return self.GetActorState() == v3d_FrmActorState::Active ? 1 : 0; }},
    };
    int answer = 0;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CModEngUtilPosBase::intCall(info, sender, cmd);
}

float zt_CModAnimationSystem::floatCall(V3D_FRM_SLOT_PARAMS()) {
    // -1 without a selection, 0 for a selected package off its channel.
    static constexpr auto kSelected = [](Self& self, bool fade) {
        // The index is checked again on each query, so a selection left from an earlier package
        // list cannot reach past the present one.
        if (!self.m_def || !self.m_def->packages.IsValidIdx(self.m_selected)) return -1.0f;
        const zt_SAnimGroupChannel* channel = self.m_def->packages[self.m_selected]->channel;
        if (channel == nullptr) return 0.0f;
        v3d_CEngMode* mode = fade ? channel->fadeMode.Get() : channel->animMode.Get();
        return mode != nullptr ? mode->GetPhase() : 0.0f;
    };
    static constexpr v3d_FrmValueRow<Self, float> kRows[] = {
        {"get_sel_anim_phase", [](Self& self, v3d_FrmCaller) { return kSelected(self, false); }},
        {"get_sel_fade_phase", [](Self& self, v3d_FrmCaller) { return kSelected(self, true); }},
    };
    float answer = 0;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CModEngUtilPosBase::floatCall(info, sender, cmd);
}

v3d_CUtilStr zt_CModAnimationSystem::strCall(V3D_FRM_SLOT_PARAMS()) {
    using Self = zt_CModAnimationSystem;
    static constexpr v3d_FrmValueRow<Self, v3d_CUtilStr> kRows[] = {
        {"get_dump_string",
         [](Self& self, v3d_FrmCaller) {
             v3d_FrmLines lines;
             self.AppendDump(lines);
             v3d_CUtilStr text;
             for (const v3d_CUtilStr& line : lines) text = text + line + "\r\n";
             return text;
         }},
    };
    v3d_CUtilStr answer;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CModEngUtilPosBase::strCall(info, sender, cmd);
}

void zt_CModAnimationSystem::call(V3D_FRM_SLOT_PARAMS()) {
    static constexpr v3d_FrmCmdRow<Self> kRows[] = {
        {"activate", [](Self& self, v3d_FrmCaller) { self.SetActorState(v3d_FrmActorState::Active); }},
        {"deactivate", [](Self& self, v3d_FrmCaller) { self.SetActorState(v3d_FrmActorState::Deactive); }},
        {"refresh_criteria", [](Self& self, v3d_FrmCaller) { self.RefreshCriteria(); }},
        {"update", [](Self& self, v3d_FrmCaller) { self.Update(); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CModEngUtilPosBase::call(info, sender, cmd);
}

void zt_CModAnimationSystem::callInt(V3D_FRM_SLOT_PARAMS(, int param)) {
    static constexpr v3d_FrmCmdRow<Self, int> kRows[] = {
        {"sel_call_package",
         [](Self& self, v3d_FrmCaller, int index) {
             // An index out of range clears the selection instead of keeping the previous one.
             self.m_selected = self.m_def && self.m_def->packages.IsValidIdx(index) ? index : -1;
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param))
        v3d_CModEngUtilPosBase::callInt(info, sender, cmd, param);
}

void zt_CModAnimationSystem::callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) {
    // These names are accepted and do nothing; listing them keeps them from reaching the base
    // class.
    static constexpr v3d_FrmCmdRow<Self, const v3d_CUtilStr&> kRows[] = {
        {"set_notify_cmd", [](Self&, v3d_FrmCaller, const v3d_CUtilStr&) {}},
        {"set_notify_param", [](Self&, v3d_FrmCaller, const v3d_CUtilStr&) {}},
        {"notify_end_package", [](Self&, v3d_FrmCaller, const v3d_CUtilStr&) {}},
        {"notify_end_segment", [](Self&, v3d_FrmCaller, const v3d_CUtilStr&) {}},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param))
        v3d_CModEngUtilPosBase::callStr(info, sender, cmd, param);
}

void zt_CModAnimationSystem::callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* param)) {
    static constexpr v3d_FrmCmdRow<Self, v3d_CCompObj*> kRows[] = {
        {"save",
         [](Self& self, v3d_FrmCaller, v3d_CCompObj* object) {
             // An object that is not a save game, or one without a chunk, is ignored without a
             // report; the same holds for "load".
             if (world::SaveGame* save = world::AsSaveGame(object); save != nullptr && save->GetChunk() != nullptr)
                 self.Save(*save);
         }},
        {"load",
         [](Self& self, v3d_FrmCaller, v3d_CCompObj* object) {
             if (world::SaveGame* save = world::AsSaveGame(object); save != nullptr && save->GetChunk() != nullptr)
                 self.Load(*save);
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param))
        v3d_CModEngUtilPosBase::callObj(info, sender, cmd, param);
}

int zt_CModAnimationSystem::GetAnimGroupCount() {
    const zt_CAnimGroupData* groups = GetGroups();
    return groups != nullptr ? groups->GetGroupCount() : 0;
}

int zt_CModAnimationSystem::GetAnimChannelCount(int group) {
    const zt_CAnimGroupData* groups = GetGroups();
    if (groups == nullptr || group < 0 || group >= groups->GetGroupCount()) return 0;
    return groups->groups[group].channels.GetCount();
}

zt_SAnimChannelState zt_CModAnimationSystem::GetAnimChannel(int group, int channel) {
    zt_SAnimChannelState state;
    // The count is 0 without group data or for a group out of range, so this one test also makes
    // the unchecked GetGroups() below valid.
    if (channel < 0 || channel >= GetAnimChannelCount(group)) return state;
    const zt_SAnimGroupChannel& c = GetGroups()->groups[group].channels[channel];
    // A package that is fading out still counts as active here, with its weight falling towards 0.
    if (!c.active || c.package == nullptr) return state;
    state.active = true;
    state.weight = c.fadeMode ? c.fadeMode->GetPhase() : 0.0f;
    if (c.animMode) {
        state.phase = c.animMode->GetPhase();
        state.velocity = c.animMode->GetVel();
    }
    // The same index that selects the animation in the switch slot and gives its duration in
    // Start.
    state.animId = c.package->animIdx;
    state.usesPhysics = c.package->animUsesPhysics;
    return state;
}
