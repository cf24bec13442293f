/*
 * Turns an animation configuration into the run-time tables that playing works from: groups with
 * channels and modes, direct modes, and packages with their transitions and notifications. The
 * groups come from the bone animation definition behind the animation position and must be built
 * before packages are read, because a package is checked against the group count and keeps a
 * pointer to its group. Direct modes must be read before packages too, since packages refer to
 * them by path. A keys-only pass walks the same chunks without keeping anything. Meta state names
 * become indices here, so that later tests only compare numbers.
 */
#include "game/anim/anim_system_def.h"

#include <cctype>
#include <string>

#include "eng/interf/eng_state.h"
#include "eng/posgen/bone_anim.h"
#include "frm/actor/call_helpers.h"
#include "frm/actor/env.h"
#include "mod/engbase/pos_base.h"
#include "util/base/msg.h"
#include "util/base/number_text.h"
#include "util/quilm/extract.h"

namespace {

// The bracketed numbers are filled from the arguments of ReportError after the message, in order:
// where the value was configured, the index given, and the highest valid index, which is the group
// count minus one.
constexpr v3d_UtilMsgDef kGroupOutOfRange{
    "vorak_ext/action/animsystem.invalid_data",
    "[0:]Group index [1] is out of range. Max group idx is [2]. Check xsl file for accurate export."};
constexpr v3d_UtilMsgDef kEmptyDirectMode{"vorak_ext/action/animsystem.empty_direct_mode",
                                          "[0:]Direct mode \"[1]\" has no mode."};
constexpr v3d_UtilMsgDef kBadAxis{"vorak_ext/action/animsystem.invalid_axis",
                                  "[0:]Axis [1] is not legal. Choose one of 'x', 'y', 'z'"};
constexpr v3d_UtilMsgDef kBadSlot{"vorak_ext/action/animsystem.invalid_slot",
                                  "[0:]Group [1] names slot [2], outside the animation position's slots."};

// Passed as the origin of the actor lookup for the built-in notification, which has no
// configuration chunk that could supply one.
constexpr const char* kDefaultNotifyInfo = "Static default animsystem notify lookup";
// The command a notification names when it is only a placeholder: it is read and nothing is sent.
constexpr const char* kNoNotification = "no_notify";

v3d_CUtilStr Lower(const v3d_CUtilStr& text) {
    // Works byte by byte. The cast to unsigned char is needed because std::tolower is undefined
    // for negative values, which a plain char above 127 can have.
    std::string out(text.View());
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return v3d_CUtilStr(out);
}

bool IsSlot(int slot) noexcept {
    // Valid slots run from 0 to kAnimSlotLimit - 1; negative values count as no slot.
    return slot >= 0 && slot < anim::kAnimSlotLimit;
}

v3d_CUtilStr TailAfterBar(const v3d_CUtilStr& text) {
    const std::string_view view = text.View();
    // Splits at the first bar only: "a|b|c" gives "b|c", and
    // "eng_posgen_std.posgenfactory_boneanim|art/hero.bpr#hero" gives "art/hero.bpr#hero". Without
    // a bar the result is empty, not the whole text.
    const std::size_t bar = view.find('|');
    return bar == std::string_view::npos ? v3d_CUtilStr() : v3d_CUtilStr(view.substr(bar + 1));
}

}  // namespace

// Only stores its inputs; no group exists until Build has succeeded.
zt_CAnimGroupDef::zt_CAnimGroupDef(v3d_CFrmAdmin* scope, v3d_CEngPos* animPos, const v3d_CUtilStr& posGen)
    : m_scope(scope), m_animPos(animPos), m_posGen(posGen), m_posGenTail(TailAfterBar(posGen)) {}

// Works in two passes: the first copies the slot tables of the definition, the second creates the
// modes and puts them in the position's slots. Once the data exists, further calls return at once,
// which keeps the group pointers held by packages valid.
void zt_CAnimGroupDef::Build(const v3d_CFrmActor& reporter) {
    if (m_data || !m_animPos) return;
    v3d_CEngPosGen* gen = m_animPos->GetPosGen();
    auto* def = gen != nullptr ? dynamic_cast<v3d_CEngPosGenStdBoneAnimDef*>(gen->GetDef()) : nullptr;
    v3d_CEngState* state = m_animPos->GetState();
    if (def == nullptr || state == nullptr) return;
    // Created only after the definition and the state were found, so a call that came too early
    // leaves m_data null and a later call can try again.
    m_data = new zt_CAnimGroupData;
    // Must come before the counts and slot tables are read from the definition.
    def->LoadCompletely();
    const int groupCount = def->GetGroupCount();
    const v3d_CUtilStr info = reporter.GetName();
    m_data->groups.SetCount(groupCount);
    for (int g = 0; g < groupCount; ++g) {
        zt_SAnimGroup& group = m_data->groups[g];
        group.groupModeSlot = def->GetGroupModeSlot(g);
        // A bad group slot is reported but the group stays, so the group indices of the
        // configuration still match; the second pass just doesn't place its mode.
        if (!IsSlot(group.groupModeSlot)) reporter.ReportError(kBadSlot, info, g, group.groupModeSlot);
        const int channels = def->GetChannelCount(g);
        group.channels.SetCapacity(channels);
        for (int c = 0; c < channels; ++c) {
            const v3d_CEngPosGenStdBoneAnimDef::CChannel table = def->GetChannel(g, c);
            zt_SAnimGroupChannel channel;
            channel.tableValue = table.tableValue;
            channel.switchSlot = table.switchSlot;
            channel.fadeSlot = table.fadeSlot;
            channel.animSlot = table.animSlot;
            // A channel that cannot be driven through all three slots is left out.
            bool usable = true;
            // Stops at the first bad slot, so a channel gives at most one report even when several
            // of its slots are out of range.
            for (const int slot : {channel.switchSlot, channel.fadeSlot, channel.animSlot}) {
                if (IsSlot(slot)) continue;
                reporter.ReportError(kBadSlot, info, g, slot);
                usable = false;
                break;
            }
            // Leaving a channel out shifts the ones behind it: if channel 1 of 0 to 2 is unusable,
            // table channel 2 is stored at index 1. Indices into this array are therefore not
            // table indices.
            if (usable) group.channels.PushBack(std::move(channel));
        }
        // Counts the usable channels, which may be fewer than the definition has.
        group.channelCount = group.channels.GetCount();
    }
    for (zt_SAnimGroup& group : m_data->groups) {
        group.groupMode = state->NewMode({}, {});
        group.groupMode->SetEnable(true);
        // The group mode is held at phase 1, while each channel's fade mode below starts at 0, so
        // a channel stays silent until its own fade is raised.
        group.groupMode->JumpPhase(1.0f);
        group.groupMode->MarkJump();
        if (IsSlot(group.groupModeSlot)) m_animPos->SetModeAt(group.groupModeSlot, group.groupMode.Get());
        for (zt_SAnimGroupChannel& channel : group.channels) {
            if (!channel.fadeMode) channel.fadeMode = state->NewMode({}, {});
            if (!channel.ownMode) channel.ownMode = state->NewMode({}, {});
            channel.package = nullptr;
            channel.fadeMode->SetEnable(true);
            channel.fadeMode->JumpPhase(0.0f);
            channel.fadeMode->MarkJump();
            // The channel's own mode is enabled but not put in the animation slot here; of the
            // channel's modes only the fade mode is placed at this point.
            channel.ownMode->SetEnable(true);
            m_animPos->SetModeAt(channel.fadeSlot, channel.fadeMode.Get());
        }
    }
}

zt_CAnimSystemDef::zt_CAnimSystemDef(v3d_CFrmAdmin* scope_, v3d_CEngPos* animPos_, const v3d_CUtilStr& posGen)
    : scope(scope_), animPos(animPos_), groupDef(new zt_CAnimGroupDef(scope_, animPos_, posGen)) {}

// Gives 0 until the groups are built, which makes every package index out of range.
int zt_CAnimSystemDef::GetGroupCount() const noexcept {
    const zt_CAnimGroupData* data = groupDef->GetData();
    return data != nullptr ? data->GetGroupCount() : 0;
}

bool zt_CAnimSystemDef::AllStatesActive(const v3d_CUtilArray<int>& indices) const {
    const zt_CModMetaStateEngine* engine = metaStates.Get();
    // Without a meta state engine nothing counts as active, not even an empty list. With one, an
    // empty list is active, so an entry without required states always matches.
    if (engine == nullptr) return false;
    for (const int index : indices)
        if (index < 0 || index >= engine->GetStateCount() || !engine->IsStateActiveIndex(index)) return false;
    return true;
}

// Appends the index of each known name and skips unknown ones. The result is true once one name is
// found: for "idle" and an unknown name, indices gains one entry and the call returns true.
bool zt_CAnimSystemDef::ResolveStates(const v3d_CUtilArray<v3d_CUtilStr>& names, v3d_CUtilArray<int>& indices) const {
    const zt_CModMetaStateEngine* engine = metaStates.Get();
    if (engine == nullptr) return false;
    bool any = false;
    for (const v3d_CUtilStr& name : names) {
        const int index = engine->FindState(name.View());
        if (index < 0) continue;
        indices.PushBack(index);
        any = true;
    }
    return any;
}

int zt_CAnimSystemDef::FindDirectMode(const v3d_CUtilStr& path) const {
    // An empty path must not reach the search, because ReadDirectModes blanks the paths of
    // replaced entries and an empty path would match one of those.
    if (path.IsEmpty()) return -1;
    for (int i = 0; i < directModePaths.GetCount(); ++i)
        if (directModePaths[i] == path) return i;
    return -1;
}

void zt_CAnimSystemDef::CheckConfig(v3d_CFrmActor& owner, const v3d_CUtilQlmChunkArray& directModeChunks,
                                    const v3d_CUtilQlmChunkArray& packageChunks) {
    // While the flag is set the readers go through the keys but look up no direct mode,
    // notification target or mode manager and add no package. It must be cleared again before the
    // real read, or that read would store nothing.
    m_keysOnly = true;
    ReadDirectModes(owner, directModeChunks);
    ReadPackages(owner, packageChunks);
    m_keysOnly = false;
    // Both lists are emptied together because they are parallel: an index found in the paths is
    // used in the modes.
    directModes.Clear();
    directModePaths.Clear();
}

void zt_CAnimSystemDef::ReadDirectModes(v3d_CFrmActor& owner, const v3d_CUtilQlmChunkArray& chunks) {
    v3d_CUtilQlmExtract cfg;
    for (const v3d_CUtilQlmChunkPtr& chunk : chunks) {
        v3d_CUtilStr path, info;
        cfg.Assign(owner.GetMsgHandler(), chunk);
        cfg.ExtractStr(path, info, "mode_actor", true, {});
        cfg.Finish();
        if (m_keysOnly) continue;
        const v3d_CUtilPtr<v3d_CEngMode> mode =
            v3d_ModEngUtilGetModeObj(info, &owner, v3d_FrmFindActorReq(scope.Get(), info, path));
        // A path given twice finds its later entry, as a map keyed by path would.
        const int known = FindDirectMode(path);
        // The mode is stored even when it is null, so that the path is still found and ReadPackage
        // can report the empty mode by its name.
        directModes.PushBack(mode);
        directModePaths.PushBack(path);
        // Blanking instead of removing keeps the two lists aligned and earlier indices valid.
        // Paths "a", "b", "a" become "", "b", "a", and looking up "a" gives 2.
        if (known >= 0) directModePaths[known] = v3d_CUtilStr();
    }
}

void zt_CAnimSystemDef::ReadPackages(v3d_CFrmActor& owner, const v3d_CUtilQlmChunkArray& chunks) {
    for (const v3d_CUtilQlmChunkPtr& chunk : chunks) ReadPackage(owner, chunk.Get());
}

v3d_CUtilPtr<zt_CAnimTransitionDef> zt_CAnimSystemDef::ReadTransition(v3d_CFrmActor& owner, v3d_CUtilQlmChunk* chunk,
                                                                      const char* prefix) {
    // The prefix selects the key family: "enter" reads "enter_state_req", "enter_type" and
    // "enter_vel", and "exit" the matching three.
    const std::string p(prefix);
    v3d_CUtilArray<v3d_CUtilStr> names;
    v3d_CUtilStr type;
    v3d_CUtilPtr<zt_CAnimTransitionDef> entry = new zt_CAnimTransitionDef;
    v3d_CUtilQlmExtract cfg(owner.GetMsgHandler(), chunk);
    cfg.Get((p + "_state_req").c_str(), names);
    cfg.Get((p + "_type").c_str(), type, v3d_CUtilStr("cut"));
    cfg.Get((p + "_vel").c_str(), entry->fadeVel, 1.0f);
    cfg.Finish();
    ResolveStates(names, entry->stateReq);
    // Case is ignored, so "Blend" blends; any other type, including the default, is a cut.
    entry->blend = Lower(type) == "blend";
    return entry;
}

namespace {

/// The speed-sync axis named ("x", "y", "z", any case) as 0 to 2, -1 for none; another name is
/// reported and taken as x.
int SpeedSyncAxis(const v3d_CFrmActor& owner, const v3d_CUtilStr& axis, const v3d_CUtilStr& axisInfo) {
    const v3d_CUtilStr lowerAxis = Lower(axis);
    if (lowerAxis.IsEmpty()) return -1;
    constexpr const char* kAxes[] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i) {
        if (lowerAxis == kAxes[i]) return i;
    }
    owner.ReportError(kBadAxis, axisInfo, lowerAxis);
    return 0;
}

}  // namespace

// Reads all keys first, then resolves them against groups, direct modes, meta states and actors,
// and adds the package only if it can be played. Rejection waits until the end, so problems in the
// nested transitions and notifications are still reported.
void zt_CAnimSystemDef::ReadPackage(v3d_CFrmActor& owner, v3d_CUtilQlmChunk* chunk) {
    v3d_CUtilPtr<zt_CAnimPackageDef> package = new zt_CAnimPackageDef;
    v3d_CUtilArray<v3d_CUtilStr> stateNames;
    v3d_CUtilStr directPath, modeMgrPath, modeMgrInfo, axis, axisInfo, groupInfo;
    v3d_CUtilQlmChunkArray enters, exits, notifies;
    v3d_CUtilQlmExtract cfg(owner.GetMsgHandler(), chunk);
    cfg.Require("package_name", package->packageName);
    cfg.ExtractStr(package->conExp, package->conExpInfo, "con_exp", false, {});
    cfg.Get("state_req", stateNames);
    cfg.ExtractInt(package->groupIdx, groupInfo, "groupidx", true, 2);
    cfg.Get("directmodeidx", directPath, v3d_CUtilStr());
    cfg.Require("animidx", package->animIdx, 0);
    cfg.Get("modegroup", package->modeGroup, -1);
    cfg.Get("looped", package->looped, false);
    cfg.Get("anim_uses_physics", package->animUsesPhysics, false);
    cfg.Get("move_distance", package->moveDistance, 0.0f);
    cfg.Get("reset_mode", package->resetMode, 2);
    cfg.ExtractStr(modeMgrPath, modeMgrInfo, "modemgr_actor", false, {});
    cfg.Get("speedsync_factor", package->speedSyncFactor, 1.0f);
    cfg.Get("speedup_factor", package->speedupFactor, 1.0f);
    cfg.ExtractStr(axis, axisInfo, "speedsync_axis", false, {});
    cfg.Get("speed_scale", package->speedScale, 1.0f);
    cfg.Get("enter_conditions", enters).Get("exit_conditions", exits).Get("notify", notifies);
    cfg.Finish();
    // Has to return before the checks below: the keys-only pass must not depend on built groups,
    // which would otherwise make it report valid group indices.
    if (m_keysOnly) {
        ReadPackageKeys(owner, enters, exits, notifies);
        return;
    }

    // Kept apart from the resolve result, which is false both when no names were given and when
    // none of them is known; only the second case can reject the package.
    const bool hasStateNames = !stateNames.IsEmpty();
    const bool resolved = ResolveStates(stateNames, package->stateReq);
    package->directModeIdx = FindDirectMode(directPath);

    const int groupCount = GetGroupCount();
    // A negative index is as far out of range as one beyond the last group.
    const bool groupOk = package->groupIdx >= 0 && package->groupIdx < groupCount;
    // With 3 groups, indices 0 to 2 pass, and an index of 3 is reported with a maximum of 2.
    if (!groupOk) owner.ReportError(kGroupOutOfRange, groupInfo, package->groupIdx, groupCount - 1);
    // An index of -1 means the package uses no direct mode and passes; a found path must have a
    // mode behind it.
    const bool directOk = package->directModeIdx < 0 || directModes[package->directModeIdx];
    if (!directOk) owner.ReportError(kEmptyDirectMode, cfg.GetInfo(), directPath);

    if (v3d_CFrmActor* mgr = v3d_FrmFindActorReq(scope.Get(), modeMgrInfo, modeMgrPath)) {
        package->modeManager =
            FrmActorUtil_CallObj<world::ModeManagerDef>(owner.GetMsgHandler(), modeMgrInfo, mgr, &owner, "get_modemgr");
        // -1 marks a mode group that was not configured; it becomes 1 only when a mode manager
        // actor was found, and an explicit value is kept.
        if (package->modeGroup == -1) package->modeGroup = 1;
    }

    package->speedSyncAxis = SpeedSyncAxis(owner, axis, axisInfo);
    // Configuration order is kept because the first transition whose states are all active is the
    // one chosen.
    for (const v3d_CUtilQlmChunkPtr& entry : enters)
        package->enterTransitions.PushBack(ReadTransition(owner, entry.Get(), "enter"));
    for (const v3d_CUtilQlmChunkPtr& entry : exits)
        package->exitTransitions.PushBack(ReadTransition(owner, entry.Get(), "exit"));
    ReadNotifications(owner, *package, notifies);

    if (!groupOk || !directOk) return;
    // A package whose state names are all unknown could not be started by them, so it is kept only
    // if it has a condition expression. One given neither names nor a condition passes.
    if (hasStateNames && !resolved && package->conExp.IsEmpty()) return;
    package->state = kAnimInactive;
    package->group = &GetGroups()->groups[package->groupIdx];
    // The order of this list decides ties between packages, the earlier one winning.
    packages.PushBack(package);
}

// Reads the nested chunks with throwaway variables. Its notification keys must stay the same as
// those in ReadNotifications, or the two passes would accept different configurations.
void zt_CAnimSystemDef::ReadPackageKeys(v3d_CFrmActor& owner, const v3d_CUtilQlmChunkArray& enters,
                                        const v3d_CUtilQlmChunkArray& exits, const v3d_CUtilQlmChunkArray& notifies) {
    for (const v3d_CUtilQlmChunkPtr& entry : enters) ReadTransition(owner, entry.Get(), "enter");
    for (const v3d_CUtilQlmChunkPtr& entry : exits) ReadTransition(owner, entry.Get(), "exit");
    for (const v3d_CUtilQlmChunkPtr& entry : notifies) {
        v3d_CUtilQlmExtract each(owner.GetMsgHandler(), entry);
        v3d_CUtilStr text;
        float phase = 0;
        each.Require("notif_cmd", text, v3d_CUtilStr()).Require("notif_phase", phase, 0.0f);
        each.Require("notif_actor", text, v3d_CUtilStr());
        each.ExtractField("notif_param", true);
        each.Finish();
    }
}

void zt_CAnimSystemDef::ReadNotifications(v3d_CFrmActor& owner, zt_CAnimPackageDef& package,
                                          const v3d_CUtilQlmChunkArray& notifies) {
    // Without an environment there is no string pool, and the value converter is created with null
    // instead.
    v3d_CUtilSet<v3d_CUtilStr>* pool = owner.GetEnv() != nullptr ? &owner.GetEnv()->GetStrPool() : nullptr;
    v3d_CUtilQlmExtract each;
    for (const v3d_CUtilQlmChunkPtr& entry : notifies) {
        v3d_CUtilStr command, actor, actorInfo;
        float phase = 0;
        each.Assign(owner.GetMsgHandler(), entry);
        each.Require("notif_cmd", command, v3d_CUtilStr());
        each.Require("notif_phase", phase, 0.0f);
        each.ExtractStr(actor, actorInfo, "notif_actor", true, {});
        const v3d_CUtilQlmFieldPtr param = each.ExtractField("notif_param", true);
        each.Finish();
        // Skipped before the target lookup, so a placeholder may name an actor that doesn't exist.
        if (command == kNoNotification) continue;
        v3d_CFrmActor* target = v3d_FrmFindActorReq(scope.Get(), actorInfo, actor);
        if (target == nullptr) continue;
        v3d_CUtilPtr<zt_CAnimSegmentSubTargetDef> note = new zt_CAnimSegmentSubTargetDef;
        note->phase = phase;
        // An empty command leaves the definition's initial command in place.
        if (!command.IsEmpty()) note->command = command;
        note->value = action::CreateTypeConv(param.Get(), pool);
        note->target = target;
        note->sender = &owner;
        package.notifications.PushBack(note);
    }
    // Tests the configured chunks, not the notifications kept. A single "no_notify" entry, or one
    // whose target is not found, therefore suppresses the default on a non-looped package.
    if (notifies.IsEmpty() && !package.looped) {
        if (v3d_CFrmActor* target =
                v3d_FrmFindActorReq(scope.Get(), v3d_CUtilStr(kDefaultNotifyInfo), "avatar_metastate")) {
            v3d_CUtilPtr<zt_CAnimSegmentSubTargetDef> note = new zt_CAnimSegmentSubTargetDef;
            // Phase 1 is the end of the clip: when a non-looped package gets there, the meta state
            // actor is told to activate "idle", so the character returns to it without any
            // configuration.
            note->phase = 1.0f;
            note->command = "set_state_active";
            note->value = new zt_CUtilTypeConvStr(v3d_CUtilStr("idle"));
            note->target = target;
            note->sender = &owner;
            package.notifications.PushBack(note);
        }
    }
}
