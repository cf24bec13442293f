/// What a character's animation system plays, read from its configuration: packages (one clip each,
/// the group it plays in, its speed, the meta states or the condition under which it plays, how it
/// blends in and out, the commands it sends at phases) and the groups and channels that the bone
/// animation's group table defines for the animation position. The actor that runs them is
/// anim_system.h.
///
/// A package chunk, with its defaults:
///
///     { package_name "walk" groupidx 3 animidx 1 looped 1 state_req "walk"
///       modegroup -1 reset_mode 2 speed_scale 1.0 speedup_factor 1.0 con_exp ""
///       modemgr_actor "" speedsync_factor 1.0 speedsync_axis "y" move_distance 1.6
///       enter_conditions { enter_state_req "run" enter_type "blend" enter_vel 4.0 }
///       exit_conditions { exit_type "blend" exit_vel 4.0 }
///       notify { notif_cmd "step" notif_phase 0.5 notif_actor "sound" notif_param "left" } }
///
/// A non-looped package without "notify" entries sends "set_state_active" "idle" to the scope's
/// "avatar_metastate" at its end; a "notify" list of only "no_notify" suppresses that. A package is
/// refused (not registered, reported, its other keys still read) for a group index outside the groups,
/// for a direct mode whose actor answered no mode, and for "state_req" names that all are unknown
/// while "con_exp" is empty.
///
/// Groups are built once from the bone animation's group table: each group's weight mode (enabled,
/// phase 1) goes into the group's mode slot, each channel's fade mode (phase 0) into its fade slot. A
/// slot outside the animation position's slots (negative, or not below `kAnimSlotLimit`) is
/// reported: a channel with one is left out of its group, a group mode slot is not written.
///
/// Everything is counted and owned by the system definition; packages and channels point at each
/// other plainly, which is safe because neither array changes once built.
#pragma once

#include "eng/interf/eng_mode.h"
#include "eng/interf/eng_pos.h"
#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "game/action/crit_map.h"
#include "game/action/meta_state_engine.h"
#include "game/action/type_conv.h"
#include "game/world/mode_manager.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/cont/array.h"
#include "util/quilm/tree.h"

class zt_CAnimPackageDef;

namespace anim {

/// The animation position's mode and switch slots: what a group table may name.
inline constexpr int kAnimSlotLimit = 1 << 16;

}  // namespace anim

/// Package states.
enum zt_AnimPackageState : int { kAnimInactive = 0, kAnimPlaying = 1, kAnimFinished = 2, kAnimExiting = 3 };

struct zt_SAnimGroupChannel {
    /// Mode group of the package that last took the channel; -1 initially.
    int modeGroup = -1;
    int tableValue = 0;
    int switchSlot = -1;
    int fadeSlot = -1;
    int animSlot = -1;
    /// Phase 0 silent, 1 full weight.
    v3d_CUtilPtr<v3d_CEngMode> fadeMode;
    /// The mode that currently times the channel's clip: its own, a direct mode or a mode group's.
    v3d_CUtilPtr<v3d_CEngMode> animMode;
    v3d_CUtilPtr<v3d_CEngMode> ownMode;
    bool active = false;
    zt_CAnimPackageDef* package = nullptr;
};

struct zt_SAnimGroup {
    int groupModeSlot = -1;
    int channelCount = 0;
    /// The group's weight: enabled, phase 1.
    v3d_CUtilPtr<v3d_CEngMode> groupMode;
    v3d_CUtilArray<zt_SAnimGroupChannel> channels;
};

class zt_CAnimGroupData final : public v3d_CUtilPtrBase {
public:
    int GetGroupCount() const noexcept { return groups.GetCount(); }
    v3d_CUtilArray<zt_SAnimGroup> groups;
};

class zt_CAnimTransitionDef final : public v3d_CUtilPtrBase {
public:
    v3d_CUtilArray<int> stateReq;
    bool blend = false;
    float fadeVel = 1.0f;
};

class zt_CAnimSegmentSubTargetDef final : public v3d_CUtilPtrBase {
public:
    float phase = 0;
    v3d_CUtilEye<v3d_CFrmActor> target;
    v3d_CUtilEye<v3d_CFrmActor> sender;
    zt_UtilTypeConvPtr value;
    v3d_CUtilStr command;
};

class zt_CAnimPackageDef final : public v3d_CUtilPtrBase {
public:
    int state = kAnimInactive;
    v3d_CUtilStr packageName;
    int animIdx = 0;
    int modeGroup = -1;
    bool looped = false;
    bool animUsesPhysics = false;
    float moveDistance = 0;
    int resetMode = 2;
    zt_SAnimGroupChannel* channel = nullptr;
    float speedSyncFactor = 1.0f;
    float speedupFactor = 1.0f;
    int speedSyncAxis = -1;
    float lastPhase = -1.0f;
    float speedScale = 1.0f;
    bool movingForward = true;
    v3d_CUtilArray<v3d_CUtilPtr<zt_CAnimTransitionDef>> enterTransitions;
    v3d_CUtilArray<v3d_CUtilPtr<zt_CAnimTransitionDef>> exitTransitions;
    v3d_CUtilArray<v3d_CUtilPtr<zt_CAnimSegmentSubTargetDef>> notifications;
    v3d_CUtilStr conExp;
    v3d_CUtilStr conExpInfo;
    v3d_CUtilArray<int> stateReq;
    int groupIdx = 2;
    int directModeIdx = -1;
    zt_SAnimGroup* group = nullptr;
    v3d_CUtilPtr<world::ModeManagerDef> modeManager;
};

/// Builds the group data from the bone animation's table, once.
class zt_CAnimGroupDef final : public v3d_CUtilPtrBase {
public:
    zt_CAnimGroupDef(v3d_CFrmAdmin* scope, v3d_CEngPos* animPos, const v3d_CUtilStr& posGen);
    /// Nothing without an animation position whose generator is a bone animation, or once built.
    /// Slot reports go to the actor.
    void Build(const v3d_CFrmActor& reporter);
    /// Null until built.
    zt_CAnimGroupData* GetData() const noexcept { return m_data.Get(); }
    const v3d_CUtilStr& GetPosGenText() const noexcept { return m_posGen; }
    const v3d_CUtilStr& GetPosGenTail() const noexcept { return m_posGenTail; }

private:
    v3d_CUtilPtr<v3d_CFrmAdmin> m_scope;
    v3d_CUtilPtr<v3d_CEngPos> m_animPos;
    v3d_CUtilStr m_posGen;
    v3d_CUtilStr m_posGenTail;
    v3d_CUtilPtr<zt_CAnimGroupData> m_data;
};

class zt_CAnimSystemDef final : public v3d_CUtilPtrBase {
public:
    zt_CAnimSystemDef(v3d_CFrmAdmin* scope, v3d_CEngPos* animPos, const v3d_CUtilStr& posGen);

    /// The groups, built on first need; 0 while there are none.
    int GetGroupCount() const noexcept;
    void BuildGroups(const v3d_CFrmActor& reporter) { groupDef->Build(reporter); }
    zt_CAnimGroupData* GetGroups() const noexcept { return groupDef->GetData(); }

    /// Each chunk's "mode_actor" answer, null entries included, in order.
    void ReadDirectModes(v3d_CFrmActor& owner, const v3d_CUtilQlmChunkArray& chunks);
    /// Reads each package chunk, registering the ones that pass. Needs the groups.
    void ReadPackages(v3d_CFrmActor& owner, const v3d_CUtilQlmChunkArray& chunks);

    /// Reads the keys of the chunks alone, resolving nothing and registering nothing: the mistakes of a
    /// configuration that cannot be set up are still reported.
    void CheckConfig(v3d_CFrmActor& owner, const v3d_CUtilQlmChunkArray& directModeChunks,
                     const v3d_CUtilQlmChunkArray& packageChunks);

    /// True for an empty list; false without a meta-state engine, for an index outside its states or
    /// for an inactive state.
    bool AllStatesActive(const v3d_CUtilArray<int>& indices) const;

    v3d_CUtilPtr<v3d_CFrmAdmin> scope;
    v3d_CUtilPtr<v3d_CEngPos> animPos;
    /// The skeleton's reference position: while it exists and is disabled nothing plays.
    v3d_CUtilPtr<v3d_CEngPos> enablePos;
    v3d_CUtilPtr<zt_CAnimGroupDef> groupDef;
    v3d_CUtilArray<v3d_CUtilPtr<v3d_CEngMode>> directModes;
    v3d_CUtilArray<v3d_CUtilStr> directModePaths;
    /// Mode group number and its mode, in first-use order.
    v3d_CUtilArray<std::pair<int, v3d_CUtilPtr<v3d_CEngMode>>> modeGroupModes;
    v3d_CUtilArray<v3d_CUtilPtr<zt_CAnimPackageDef>> packages;
    /// The state list's engine; none or dead means no state is active.
    v3d_CUtilEye<zt_CModMetaStateEngine> metaStates;
    v3d_CUtilPtr<zt_CUtilCritMap> criteriaMap;

private:
    void ReadPackage(v3d_CFrmActor& owner, v3d_CUtilQlmChunk* chunk);
    /// Only the keys of a package's transitions and notifications, for the list of keys.
    void ReadPackageKeys(v3d_CFrmActor& owner, const v3d_CUtilQlmChunkArray& enters,
                         const v3d_CUtilQlmChunkArray& exits, const v3d_CUtilQlmChunkArray& notifies);
    /// The notifications of a package, or the default one of an unlooped package that names none.
    void ReadNotifications(v3d_CFrmActor& owner, zt_CAnimPackageDef& package, const v3d_CUtilQlmChunkArray& notifies);
    v3d_CUtilPtr<zt_CAnimTransitionDef> ReadTransition(v3d_CFrmActor& owner, v3d_CUtilQlmChunk* chunk,
                                                       const char* prefix);
    /// Appends the known states' indices; true when any was appended.
    bool ResolveStates(const v3d_CUtilArray<v3d_CUtilStr>& names, v3d_CUtilArray<int>& indices) const;
    int FindDirectMode(const v3d_CUtilStr& path) const;

    bool m_keysOnly = false;
};
