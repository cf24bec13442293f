/*
 * Sets a character's motion manager up from its configuration, maps command strings to state
 * changes, and turns scripted requests into stored goals and records. Walks, patrols and rigid
 * paths are handed to the MoveTo object; motions, turns and look targets are kept in members for
 * Update, which does the moving. InitActor has to run first, because it finds the position, boxes,
 * modes and meta states the other methods work on. The same members are written out by Save and
 * put back by Load after a reset to defaults.
 */
#include "game/character/motion_manager.h"

#include <utility>

#include "comp/state/ser_helpers.h"
#include "frm/actor/admin_ser.h"
#include "frm/actor/call_helpers.h"
#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "game/base/singletons.h"
#include "game/character/heading.h"
#include "game/world/mode_manager.h"
#include "game/world/save_game.h"
#include "mod/engobj/actor_refs.h"
#include "util/cont/range_error.h"
#include "util/quilm/tree.h"

namespace character {

namespace {

using Self = NewMotionManager;

// Bit 30 of a box's ilk integer. SetCollision sets it to switch a box off and clears it to switch
// the box on, leaving the other bits as they are.
constexpr int kCollisionOffBit = 0x40000000;
// Walking speed SetRigidPath uses on the way to the start of an extra action.
constexpr float kRigidPathSpeed = 0.55f;

// Pairs a configuration key with the tuning field it fills, so InitActor can read all the keys in
// one loop.
struct TuningKey {
    const char* name;
    float MotionTuning::*value;
};
// A tuning field without a row here cannot be configured and keeps its default. The strings are
// matched as spelled, including "move_flipp_angle", so changing one cuts off the configurations
// that use it.
constexpr TuningKey kTuningKeys[] = {
    {"move_look_cap", &MotionTuning::lookCap},
    {"move_look_cap_slow", &MotionTuning::lookCapSlow},
    {"move_turn_cap", &MotionTuning::turnCap},
    {"move_turn_vel", &MotionTuning::turnVel},
    {"move_lookat_vel", &MotionTuning::lookAtVel},
    {"move_combat_distance", &MotionTuning::combatDistance},
    {"move_look_spring", &MotionTuning::lookSpring},
    {"move_look_damp", &MotionTuning::lookDamp},
    {"move_flipp_angle", &MotionTuning::flipAngle},
    {"move_look_vercap", &MotionTuning::lookVerCap},
    {"move_look_horcap", &MotionTuning::lookHorCap},
    {"move_turn_threshold", &MotionTuning::turnThreshold},
    {"wall_angle_hysterese", &MotionTuning::wallAngleHysterese},
};

/// The names the update activates, in the order of the index record's fields.
struct StateName {
    // The name must match the engine's state name exactly; the member pointer says which index
    // receives the result.
    const char* name;
    int MotionStateIndices::*index;
};
using StateIndices = MotionStateIndices;
// LookUpStates walks this table. A field added to MotionStateIndices stays -1 until it also gets a
// row here, and odd spellings such as "slope_decend" are part of the look-up.
constexpr StateName kStateNames[] = {
    {"left", &StateIndices::left},
    {"right", &StateIndices::right},
    {"no-X", &StateIndices::noX},
    {"forward", &StateIndices::forward},
    {"backwards", &StateIndices::backwards},
    {"no-Y", &StateIndices::noY},
    {"slope_ascend", &StateIndices::slopeAscend},
    {"slope_decend", &StateIndices::slopeDescend},
    {"slope_flat", &StateIndices::slopeFlat},
    {"slopetype_stairs", &StateIndices::slopeStairs},
    {"slopetype_normal", &StateIndices::slopeNormal},
    {"look_left", &StateIndices::lookLeft},
    {"look_right", &StateIndices::lookRight},
    {"NotLookHorizontal", &StateIndices::notLookH},
    {"look_up", &StateIndices::lookUp},
    {"look_down", &StateIndices::lookDown},
    {"NotLookVertical", &StateIndices::notLookV},
    {"turn_left", &StateIndices::turnLeft},
    {"turn_right", &StateIndices::turnRight},
    {"idle", &StateIndices::idle},
    {"Stopped", &StateIndices::stopped},
    {"Moving", &StateIndices::moving},
    {"flipping_right", &StateIndices::flippingRight},
    {"Run", &StateIndices::run},
    {"stop-running", &StateIndices::stopRunning},
};

/// The process-wide tuning, as a named singleton.
class MotionTuningStore final : public v3d_CUtilPtrBase, public v3d_CUtilEyeBase {
public:
    // One instance serves every motion manager, so a change made for one character applies to all
    // of them.
    MotionTuning values;
};

}  // namespace

// Returns a reference to the live values, not a copy; writing through it takes effect for all
// managers.
MotionTuning& GetMotionTuning() {
    return base::GameSingleton<MotionTuningStore>::Get()->values;
}

// Assigns a freshly built MotionTuning, so the initialisers in the struct are the one place where
// the defaults are defined.
void ResetMotionTuning() {
    GetMotionTuning() = MotionTuning{};
}

// The walk goal exists from construction on, before InitActor, because GetMoveTo and Stop
// dereference it without a null check.
NewMotionManager::NewMotionManager() : m_moveTo(new MoveTo) {}

// --- set-up ----------------------------------------------------------------------------------------

void NewMotionManager::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    m_scope = scope;
    // Keeps a link's name together with its info, the place in the configuration where a failed
    // look-up is reported.
    struct Link {
        v3d_CUtilStr name, info;
    } state, pos, nav, box, combatBox, metaStates, modeMgr, lookV, lookH, extra;
    v3d_CUtilStr posName, segmentsInfo;
    v3d_CUtilQlmChunkArray segments;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    cfg.ExtractStr(state.name, state.info, "state", true, {});
    cfg.ExtractStr(pos.name, pos.info, "pos_actor", true, {});
    posName = cfg.ExtractStr("pos_name", false, {});
    cfg.ExtractStr(nav.name, nav.info, "navigationpath_actor", true, {});
    cfg.ExtractStr(box.name, box.info, "box_actor", false, {});
    cfg.ExtractStr(combatBox.name, combatBox.info, "box_actor_combat", false, {});
    cfg.ExtractStr(metaStates.name, metaStates.info, "meta_state_actor", true, {});
    cfg.ExtractChunkArray(segments, segmentsInfo, "retargetsegments", true);
    cfg.ExtractStr(modeMgr.name, modeMgr.info, "modemgr_actor", false, {});
    cfg.ExtractStr(lookV.name, lookV.info, "lookvertical_mode", true, {});
    cfg.ExtractStr(lookH.name, lookH.info, "lookhorizontal_mode", true, {});
    cfg.ExtractStr(extra.name, extra.info, "extraaction_mode", true, {});
    const v3d_CUtilStr characterName = cfg.ExtractStr("character_name", false, "Unknown character");
    MotionTuning& tuning = GetMotionTuning();
    // The current shared value is passed as the fallback, so a missing key keeps what an earlier
    // set-up left, not the built-in default. If one character sets move_turn_vel to 4 and the next
    // omits the key, it stays 4 for both.
    for (const TuningKey& key : kTuningKeys) tuning.*key.value = cfg.ExtractFloat(key.name, false, tuning.*key.value);
    // Reading ends before the first link is looked up. Up to here only the scope and the shared
    // tuning have changed; the rest sits in locals.
    cfg.Finish();

    // A link is looked up only when the configuration names it.
    auto find = [&](const Link& link) -> v3d_CFrmActor* {
        return link.name.IsEmpty() ? nullptr : v3d_FrmFindActorReq(scope, link.info, link.name);
    };
    auto mode = [&](const Link& link) -> v3d_CUtilPtr<v3d_CEngMode> {
        v3d_CFrmActor* actor = find(link);
        return actor != nullptr ? v3d_ModEngUtilGetModeObj(link.info, this, actor) : nullptr;
    };
    auto boxOf = [&](const Link& link) -> v3d_CUtilPtr<v3d_CEngBox> {
        v3d_CFrmActor* actor = find(link);
        return actor != nullptr
                   ? FrmActorUtil_CallObj<v3d_CEngBox>(GetMsgHandler(), link.info, actor, this, "get_boxobj")
                   : nullptr;
    };

    m_extraMode = mode(extra);
    if (v3d_CFrmActor* actor = find(modeMgr))
        m_modeManager =
            FrmActorUtil_CallObj<world::ModeManagerDef>(GetMsgHandler(), modeMgr.info, actor, this, "get_modemgr");
    // The cast gives null for a missing actor and equally for an actor of another class. It must
    // come before the retargeting and LookUpStates, which both use the engine.
    m_metaStates = dynamic_cast<zt_CModMetaStateEngine*>(find(metaStates));
    try {
        // Init reports unusable segments by throwing, which is why it alone stands in a try block.
        m_retargeting.Init(*this, scope, segments, m_metaStates.Get());
    } catch (const v3d_CUtilMsg& error) {
        // Without a segment there is nothing to move at: the set-up ends here, inactive.
        v3d_CUtilMsg located = error;
        // The caught error is const, so a copy is changed. An empty first argument is filled with
        // the place of "retargetsegments"; a place the error already names is kept.
        if (!located.m_Args.empty() && located.m_Args[0].IsEmpty()) located.m_Args[0] = segmentsInfo;
        ReportError(located);
        // Leaves before the registration and the switch to Active, with position, state and boxes
        // still unset.
        return;
    }
    LookUpStates();
    if (v3d_CFrmActor* actor = find(state)) m_state = v3d_ModEngObjStateOf(*this, state.info, actor).Get();
    if (v3d_CFrmActor* actor = find(pos)) m_pos = v3d_ModEngUtilSelectPosObj(pos.info, this, actor, posName);
    m_box = boxOf(box);
    m_combatBox = boxOf(combatBox);
    m_navGraph = dynamic_cast<nav::NavigationGraphActor*>(find(nav));
    // Passes on the navigation graph and the box, so both must be resolved by now; either may be
    // null.
    m_moveTo->SetLinks(m_navGraph.Get(), m_box.Get());
    m_moveTo->SetOwnPosition(m_pos.Get());
    m_lookVMode = mode(lookV);
    m_lookHMode = mode(lookH);
    m_characterName = characterName;
    // Registration and activation come last, so an actor that others can find through its entry
    // has its links complete.
    if (!m_pos || !m_state) return;
    cfg.Register(m_entry);
    SetActorState(v3d_FrmActorState::Active);
}

void NewMotionManager::LookUpStates() {
    // Puts all indices back to -1 first, so that no index from an earlier engine survives when
    // there is now none.
    m_states = {};
    const zt_CModMetaStateEngine* engine = m_metaStates.Get();
    if (engine == nullptr) return;
    for (const StateName& state : kStateNames) m_states.*state.index = engine->FindState(state.name);
}

void NewMotionManager::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializePosBase(ctx, info);
    v3d_CompSer(ctx, GetName(), m_entry);
}

void NewMotionManager::Action(float frameTime) {
    m_time += frameTime;
}

// The requester plays no part in the answer, which is null until InitActor has found a position.
v3d_CUtilPtr<v3d_CEngPos> NewMotionManager::GetPos(v3d_CFrmActor*) {
    return m_pos;
}

// --- commands --------------------------------------------------------------------------------------

void NewMotionManager::call(V3D_FRM_SLOT_PARAMS()) {
    // Rows are tried before the base class, so a name listed here takes precedence over a base
    // command of the same name.
    static constexpr v3d_FrmCmdRow<Self> kRows[] = {
        {"update", [](Self& self, v3d_FrmCaller) { self.Update(); }},
        {"enable_turning", [](Self& self, v3d_FrmCaller) { self.m_turningEnabled = true; }},
        {"disable_turning", [](Self& self, v3d_FrmCaller) { self.m_turningEnabled = false; }},
        {"targettype_combat_on",
         [](Self& self, v3d_FrmCaller) {
             // Entering combat changes four things together: movement type, target type,
             // retargeting group and turning. The "off" command below has to treat the same four.
             self.m_movementType = static_cast<int>(MovementType::Combat);
             self.m_combatTargetType = 1;
             self.m_retargeting.SetMode("combat");
             self.m_turningEnabled = false;
         }},
        {"targettype_combat_off",
         [](Self& self, v3d_FrmCaller) {
             // Only a type that is still Combat goes back to 0. A character that died meanwhile
             // has type 5 and keeps it, and so does one on a path or in an extra action.
             if (self.m_movementType == static_cast<int>(MovementType::Combat)) self.m_movementType = 0;
             self.m_combatTargetType = 0;
             self.m_retargeting.SetMode("normal");
             self.m_turningEnabled = true;
         }},
        {"lock_cameractrl", [](Self&, v3d_FrmCaller) {}},
        {"unlock_cameractrl", [](Self&, v3d_FrmCaller) {}},
        {"search_mode_on", [](Self&, v3d_FrmCaller) {}},
        {"search_mode_off", [](Self&, v3d_FrmCaller) {}},
        {"stop", [](Self& self, v3d_FrmCaller) { self.Stop(); }},
        {"drop_target", [](Self& self, v3d_FrmCaller) { self.m_combatTarget = nullptr; }},
        {"set_coll_enable_off", [](Self& self, v3d_FrmCaller) { self.SetCollision(false); }},
        {"set_coll_enable_on", [](Self& self, v3d_FrmCaller) { self.SetCollision(true); }},
        {"set_lookat_near_off", [](Self& self, v3d_FrmCaller) { self.m_lookAtNear = false; }},
        {"set_lookat_near_on", [](Self& self, v3d_FrmCaller) { self.m_lookAtNear = true; }},
    };
    // A command without a row falls through to the position base; the other command methods follow
    // the same pattern with their own tables.
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CModEngUtilPosBase::call(info, sender, cmd);
}

void NewMotionManager::callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) {
    static constexpr v3d_FrmCmdRow<Self, const v3d_CUtilStr&> kRows[] = {
        {"set_retarget_mode",
         [](Self& self, v3d_FrmCaller, const v3d_CUtilStr& group) { self.m_retargeting.SetMode(group); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param))
        v3d_CModEngUtilPosBase::callStr(info, sender, cmd, param);
}

void NewMotionManager::callTranslquatf(V3D_FRM_SLOT_PARAMS(, const v3d_FrmTranslQuatf& param)) {
    static constexpr v3d_FrmCmdRow<Self, const v3d_FrmTranslQuatf&> kRows[] = {
        {"add_motion", [](Self& self, v3d_FrmCaller c, const Transf& t) { self.AddMotion(c.sender, t); }},
        {"add_direct_motion",
         [](Self& self, v3d_FrmCaller, const Transf& t) {
             // A motion with a NaN or infinite component is dropped and the previous one stays,
             // since such a value would spread into every position computed from it.
             if (t.IsFinite()) self.m_directMotion = t;
         }},
        {"add_raw_motion",
         [](Self& self, v3d_FrmCaller, const Transf& t) {
             if (t.IsFinite()) self.m_rawMotion = t;
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param))
        v3d_CModEngUtilPosBase::callTranslquatf(info, sender, cmd, param);
}

void NewMotionManager::callActor(V3D_FRM_SLOT_PARAMS(, v3d_CFrmActor* param)) {
    static constexpr v3d_FrmCmdRow<Self, v3d_CFrmActor*> kRows[] = {
        {"set_target",
         [](Self& self, v3d_FrmCaller c, v3d_CFrmActor* actor) {
             // A null actor clears the target, the same effect as "drop_target".
             self.m_combatTarget = actor != nullptr ? v3d_ModEngUtilSelectPosObj(c.info, &self, actor, {}) : nullptr;
         }},
        {"turn_to",
         [](Self& self, v3d_FrmCaller c, v3d_CFrmActor* actor) {
             if (actor == nullptr) return;
             const v3d_CFrmActorHold hold(actor);
             const Transf t = actor->translquatfCall(c.info, &self, "get_totaltransf");
             // Uses only the translation of the answer: the character turns towards where the
             // actor stands, whatever way that actor faces.
             if (t.IsFinite()) self.TurnTowards(t.t);
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param))
        v3d_CModEngUtilPosBase::callActor(info, sender, cmd, param);
}

v3d_FrmVec3f NewMotionManager::vec3fCall(V3D_FRM_SLOT_PARAMS()) {
    static constexpr v3d_FrmValueRow<Self, v3d_FrmVec3f> kRows[] = {
        {"get_current_speed", [](Self& self, v3d_FrmCaller) { return self.GetCurrentSpeed(); }},
    };
    // Starts at zero and is returned only when a row has handled the command; otherwise the base's
    // answer is returned.
    v3d_FrmVec3f answer{};
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CModEngUtilPosBase::vec3fCall(info, sender, cmd);
}

float NewMotionManager::floatCall(V3D_FRM_SLOT_PARAMS()) {
    static constexpr v3d_FrmValueRow<Self, float> kRows[] = {
        {"get_lookatangle", [](Self& self, v3d_FrmCaller) { return self.m_lookH; }},
    };
    float answer = 0.0f;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CModEngUtilPosBase::floatCall(info, sender, cmd);
}

int NewMotionManager::intCall(V3D_FRM_SLOT_PARAMS()) {
    static constexpr v3d_FrmValueRow<Self, int> kRows[] = {
        {"is_turning", [](Self&, v3d_FrmCaller) { return 0; }},
    };
    int answer = 0;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CModEngUtilPosBase::intCall(info, sender, cmd);
}

v3d_FrmObjPtr NewMotionManager::objCall(V3D_FRM_SLOT_PARAMS()) {
    static constexpr v3d_FrmValueRow<Self, v3d_FrmObjPtr> kRows[] = {
        {"get_posobj", [](Self& self, v3d_FrmCaller) { return v3d_FrmObjPtr(self.m_pos.Get()); }},
    };
    v3d_FrmObjPtr answer;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CModEngUtilPosBase::objCall(info, sender, cmd);
}

void NewMotionManager::UpdateTransf(v3d_CFrmActor*, const v3d_FrmTranslQuatf& transf) {
    // A rejected transformation leaves both the position and m_current untouched, so the two
    // cannot drift apart here.
    if (!transf.IsFinite() || !m_pos) return;
    m_pos->SetTransf(transf);
    // Unlike Teleport, this counts no jump and leaves m_output alone, so GetCurrentSpeed goes on
    // using the earlier rotation.
    m_current = transf;
}

void NewMotionManager::AddMotion(v3d_CFrmActor*, const v3d_FrmTranslQuatf& motion) {
    // Replaces the stored motion and does not sum: of two calls before an update, only the second
    // counts.
    if (motion.IsFinite()) m_motion = motion;
}

void NewMotionManager::SetCollision(bool on) {
    // The flag is kept even when there is no box, because Save writes the flag and not the box
    // bits.
    m_collisionEnabled = on;
    for (v3d_CEngBox* box : {m_box.Get(), m_combatBox.Get()}) {
        if (box == nullptr) continue;
        const int kind = box->GetIlkInt();
        // With a kind of 5, switching off gives 0x40000005 and switching on gives 5 again.
        // Repeating the same call changes nothing.
        box->SetIlkInt(on ? kind & ~kCollisionOffBit : kind | kCollisionOffBit);
    }
}

// --- operations ------------------------------------------------------------------------------------

bool NewMotionManager::WalkTo(v3d_CFrmActor* destination, FindPathMode mode, bool avoid, bool turnAtEnd,
                              float minDistance, float maxDistance, bool follow, float speed, bool wait) {
    if (destination == nullptr) return false;
    // The position is resolved before the goal is touched, so a failed call leaves the walk in
    // progress as it was.
    const v3d_CUtilPtr<v3d_CEngPos> aim = v3d_ModEngUtilGetPosObj(GetName(), this, destination);
    if (!aim) return false;
    m_moveTo->StartToObject(m_pos.Get(), aim.Get(), 0, mode);
    // This walk replaces an earlier Patrol, whose waypoints must no longer apply.
    m_moveTo->EndPatrol();
    m_moveTo->SetParams({speed, minDistance, maxDistance, follow, avoid, turnAtEnd, wait});
    return true;
}

void NewMotionManager::Patrol(std::vector<v3d_CUtilPtr<v3d_CEngPos>> waypoints, world::PositionBase* escort,
                              float speed, bool wait, bool loop) {
    // Finds the first usable waypoint: for null, null, P, Q it stops at 2. The nulls stay in the
    // list, so this index still fits when it is given to SetPatrol.
    int first = 0;
    while (std::size_t(first) < waypoints.size() && !waypoints[std::size_t(first)]) ++first;
    // An empty list, or one with nothing but nulls, changes nothing; a walk already under way
    // continues.
    if (std::size_t(first) >= waypoints.size()) return;
    m_moveTo->Start(m_pos.Get(), waypoints[std::size_t(first)]->GetTotalTransf(), 0, FindPathMode::Dynamic);
    m_moveTo->SetParams({speed, 0.0f, 0.0f, false, true, false, wait});
    // Comes last because it moves the list away, and the start above still reads a waypoint from
    // it.
    m_moveTo->SetPatrol(std::move(waypoints), escort, loop, first);
}

void NewMotionManager::SetRigidPath(const Transf& source, const Transf& destination, std::vector<int> startStates,
                                    std::vector<int> endStates, bool moveToPoint, int returnType) {
    // There is one extra-action record, so a new rigid path overwrites one that has not finished.
    m_extra.startStates = std::move(startStates);
    m_extra.endStates = std::move(endStates);
    m_extra.returnType = returnType;
    m_extra.endRotation = destination.q;
    if (v3d_CEngMode* mode = m_extraMode.Get()) {
        // Rewinds the mode that paces the action and stops it, so the action begins at phase 0 and
        // not where a previous one ended.
        mode->JumpPhase(0.0f);
        mode->MarkJump();
        mode->Stop();
    }
    m_extraStarting = true;
    const Vec3 here = m_pos ? m_pos->GetTotalTransf().t : Vec3{0, 0, 0};
    // Without the move to the point the action starts beside it, where its line passes the character.
    const Vec3 start = moveToPoint ? source.t : here + nav::PointLineOffset(here, source.t, destination.t);
    m_extra.start = start;
    // Shifts the end by as much as the start, so the action keeps its direction and length. With
    // source (0,0,0), destination (0,4,0) and start (0,1,0) the end is (0,5,0); when moving to the
    // point, start equals source and the end is the destination.
    m_extra.end = destination.t + (start - source.t);
    // The walk aims at the start point but already with the destination's rotation. The
    // ExtraAction type travels with the goal; m_movementType is not changed here.
    m_moveTo->Start(m_pos.Get(), {start, destination.q}, static_cast<int>(MovementType::ExtraAction),
                    FindPathMode::Dynamic);
    m_moveTo->EndPatrol();
    // In order: speed, minimum and maximum distance, follow, avoid, turn at end, wait. Only
    // avoidance is on.
    m_moveTo->SetParams({kRigidPathSpeed, 0.0f, 0.0f, false, true, false, false});
}

void NewMotionManager::SetInteractivePath(const Transf& sourceStart, const Transf& sourceEnd, const Transf& destStart,
                                          const Transf& destEnd, std::vector<int> actionStates,
                                          std::vector<int> exitStates, std::vector<int> sourceExitStates,
                                          std::vector<int> destExitStates, std::vector<int> interactiveStates,
                                          bool moveToPoint) {
    // Must run before the path records are filled, because it computes m_extra.end. Its return
    // type is Path, so the entry action leads into path mode, with the interactive states as its
    // end states.
    SetRigidPath(sourceStart, sourceEnd, std::move(actionStates), std::move(interactiveStates), moveToPoint,
                 static_cast<int>(MovementType::Path));
    // Filled by position, so the order of the fields in PathRecord matters. The point is
    // m_extra.end and not sourceEnd, since the entry may have been shifted; the path then begins
    // where the entry really ends. The exit leads back to sourceStart. exitStates is copied
    // because the other record needs it too.
    m_pathStart = {sourceEnd.q, m_extra.end, sourceStart.t, sourceStart.q, true, std::move(sourceExitStates),
                   exitStates};
    // The far end mirrors the near one: the path point is destStart and its exit leads to destEnd.
    m_pathEnd = {destStart.q, destStart.t, destEnd.t, destEnd.q, true, std::move(destExitStates), exitStates};
}

void NewMotionManager::TurnTowards(const Vec3& point) {
    if (!m_pos) return;
    const Transf total = m_pos->GetTotalTransf();
    // Measures the signed angle between the present facing and the direction to the point. This
    // only starts the turn; the point is not followed if it moves later.
    StartTurn(SignedHeading(point - total.t, FacingOf(total.q)));
}

void NewMotionManager::LookAt(v3d_CFrmActor* target, float dampening, bool useTurning) {
    m_lookTarget = target != nullptr ? v3d_ModEngUtilGetPosObj(GetName(), this, target) : nullptr;
    // Makes the look-at begin afresh, so that the point followed for the previous target is not
    // carried over to the new one.
    m_lookStarted = false;
    m_lookDampening = dampening;
    // Applies even when the target is null, so a call that ends a look-at also decides whether
    // turning is enabled.
    m_turningEnabled = useTurning;
}

void NewMotionManager::Teleport(const Transf& transf) {
    if (m_pos && transf.IsFinite()) {
        m_pos->SetTransf(transf);
        m_pos->IncJumpCount();
        // Both records of where the character stands move along, so the jump does not look like a
        // distance covered.
        m_current = m_output = transf;
    }
    // Done even when the transformation was rejected or there is no position, so a direct motion
    // requested earlier is dropped in any case.
    m_directMotion = {};
}

NewMotionManager::Transf NewMotionManager::GetTotalTransf() const {
    return m_pos ? m_pos->GetTotalTransf() : Transf{};
}

void NewMotionManager::Die() {
    // Revive reverses the movement type and the collision only; the idle state activated here is
    // not undone there.
    m_movementType = static_cast<int>(MovementType::Dead);
    Activate(m_states.idle);
    ResetPerUpdate();
    SetCollision(false);
}

void NewMotionManager::Revive() {
    m_movementType = static_cast<int>(MovementType::Normal);
    SetCollision(true);
}

float NewMotionManager::GetRadius() const {
    Vec3 centre;
    v3d_CUtilMat3x3<float> axes;
    BoxQueryShape(centre, axes);
    // The half-axes are the columns of the matrix, hence the fixed second index. The z column is
    // left out, so height has no influence.
    const Vec3 x{axes.At(0, 0), axes.At(1, 0), axes.At(2, 0)};
    const Vec3 y{axes.At(0, 1), axes.At(1, 1), axes.At(2, 1)};
    // For half-axes of length 0.4 and 0.6 the radius is 0.5, the mean of the two, not a circle
    // enclosing the box.
    return 0.5f * (x.GetLength() + y.GetLength());
}

void NewMotionManager::Stop() {
    m_moveTo->Stop();
}

NewMotionManager::Vec3 NewMotionManager::GetCurrentSpeed() const {
    // m_output is all zeros until something sets it. A zero quaternion has no inverse, so the
    // velocity is then returned in world axes.
    if (m_output.q.IsZero()) return m_velocity;
    // The inverse rotation takes world axes to the character's. Facing a quarter turn about z, a
    // world velocity of (0,2,0) becomes (2,0,0).
    const Vec3 local = m_output.q.GetInverse().RotateVector(m_velocity);
    return local.IsFinite() ? local : m_velocity;
}

// --- saving ----------------------------------------------------------------------------------------

void NewMotionManager::Save(world::SaveGame& save) const {
    // The walk goal writes into a part of its own, attached below as "moveto", so its keys cannot
    // clash with those of this record.
    const v3d_CUtilPtr<world::SaveGame> walk = save.NewPart();
    m_moveTo->Save(*walk);
    // Load reads these keys by the same names, so renaming one makes existing saves fall back to
    // the defaults.
    save.SetInt("movementtype", m_movementType);
    QlmField_SetChunk(save.GetOrAddField("moveto"), walk->GetChunkPtr());
    save.SetInt("ce", m_collisionEnabled ? 1 : 0);
    save.SetStr("rm", m_retargeting.GetCurrentGroupName());
    save.SetInt("isnpc", m_isNpc ? 1 : 0);
}

void NewMotionManager::ResetForLoad() {
    // Identity and not zeros, so GetCurrentSpeed has a valid rotation before the first update
    // after a load.
    m_output = m_current = Transf::Identity();
    m_motion = m_directMotion = m_rawMotion = {};
    m_time = 0.0f;
    m_lookH = m_lookV = 0.0f;
    m_turnPending = m_turnTotal = 0.0f;
    m_turnVel = -1.0f;
    m_smallTurn = false;
    m_sector = 0;
    m_turningEnabled = false;
    m_lookAtNear = false;
    m_collisionEnabled = true;
    // Also the result for a save whose type is missing or is one that Load passes over: a saved 3
    // ends as 0, while 2 and 5 are restored.
    m_movementType = static_cast<int>(MovementType::Normal);
    m_extraStarting = true;
}

void NewMotionManager::Load(const world::SaveGame& save) {
    // Comes first, because the values read below overwrite the defaults it sets.
    ResetForLoad();
    int value = 0;
    // The reset does not touch this flag, so a save without "isnpc" keeps the character's present
    // value.
    if (save.ReadInt("isnpc", value)) m_isNpc = value != 0;
    // The path and extra-action records are not saved: a character saved on one walks normally.
    if (save.ReadInt("movementtype", value) && value != static_cast<int>(MovementType::Path) &&
        value != static_cast<int>(MovementType::ExtraAction))
        m_movementType = value;
    v3d_CUtilQlmChunkPtr walk(save.ReadChunk("moveto"));
    // A save without "ce" loads with collision on.
    bool collision = true;
    if (save.ReadInt("ce", value)) collision = value != 0;
    // Goes through SetCollision because the reset restores only the flag; the bits in the boxes
    // may still be those from before the load.
    SetCollision(collision);
    // The group used when the save holds no "rm" entry.
    v3d_CUtilStr group("normal");
    save.ReadStr("rm", group);
    m_retargeting.SetMode(group);
    m_moveTo->SetOwnPosition(m_pos.Get());
    // The temporary part lasts until the end of this statement, so it outlives the call that reads
    // from it.
    m_moveTo->Load(*save.PartOver(walk));
}

}  // namespace character
