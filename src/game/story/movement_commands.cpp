/*
 * Implements the script commands that walk, turn, place, link, fade and push characters and
 * objects. Init reads a command's fields once; Execute then acts and returns the identity of the
 * command to run next, which is m_next to go on or the command's own identity to be run again.
 * Commands that wait keep their progress in the context's locals rather than in their members, and
 * mostly end the wait through LeaveWait. Targets are generally looked up by identity at each run,
 * and a missing one lets the script go on. The table at the end ties the script names to the
 * classes.
 */
#include "game/story/movement_commands.h"

#include <algorithm>
#include <vector>

#include "game/action/meta_state_engine.h"
#include "game/anim/anim_system.h"
#include "game/character/character.h"
#include "game/character/combat_control.h"
#include "game/character/motion_manager.h"
#include "game/character/move_to.h"
#include "game/input/movement_helper.h"
#include "game/inventory/inventory.h"
#include "game/inventory/inventory_render.h"
#include "game/sound/character_sound.h"
#include "game/sound/sound_group.h"
#include "game/story/command_registry.h"
#include "game/story/command_wait.h"
#include "game/story/script_object.h"
#include "game/world/position_base.h"
#include "util/quilm/extract.h"

namespace story {

namespace {

using Transf = v3d_EngTranslQuatf;

/// Local bool of a started turn.
constexpr int kTurnStarted = 5;

// Reported with the script object's name when a started walk or patrol finds its character without
// meta states.
constexpr v3d_UtilMsgDef kNoMetaStates{"vorak_ext/mod/engobj/walkto.waiting_over", "[0:]No pcMetaStateObject."};

character::Character* FindChar(Context& context, world::Identity id) {
    return character::Character::FindCharacter(context.GetScriptObject(), id);
}

// Accepts null, so that a character lookup can be passed straight in and the caller needs only one
// check.
character::NewMotionManager* MotionOf(character::Character* character) {
    return character != nullptr ? character->GetMotionServer() : nullptr;
}

/// The world transform of the object's engine position; all zero without one.
Transf WorldTransf(world::PositionBase& object) {
    const v3d_CUtilPtr<v3d_CEngPos> pos = object.GetEngPos();
    return pos ? pos->GetTotalTransf() : Transf{{0, 0, 0}, {0, 0, 0, 0}};
}

// The names are parsed when a path starts and not in Init, because the engine that knows them
// belongs to the character, which is found only then. A character without that engine gives an
// empty list.
std::vector<int> StateList(character::Character& character, const v3d_CUtilStr& text) {
    zt_CModMetaStateEngine::IndexList indices;
    if (zt_CModMetaStateEngine* engine = character.GetMetaStates()) engine->ParseStateList(text.View(), indices);
    return {indices.begin(), indices.end()};
}

/// Walks, patrols and paths: started once, then waited for until the character is free again.
class MovementWaitBase : public ScriptCommandBase {
public:
    // The first run starts the movement, and later runs only ask whether it is over. Which of the
    // two applies is decided by kStarted in the context's locals, so the command object carries no
    // trace of a run.
    world::Identity Execute(Context& context, float) override {
        character::Character* character = FindChar(context, m_character);
        // Tested on each run, so a character that disappears during the wait releases the script
        // instead of holding it up.
        if (character == nullptr) return LeaveWait(context, m_next);
        if (context.Vars().HasBool(ScriptLocals::kStarted)) {
            // Applies only to the commands that override ChecksMetaStates, here walking and
            // patrolling. It is tested before Over is asked, and failing it ends the wait with an
            // error message.
            if (ChecksMetaStates() && character->GetMetaStates() == nullptr) {
                ScriptObject* object = context.GetScriptObject();
                v3d_UtilMsgError(object->GetMsgHandler(), kNoMetaStates, object->GetName());
                return LeaveWait(context, m_next);
            }
            character::NewMotionManager* motion = MotionOf(character);
            // Over takes the motion manager by reference, so the null check has to come first.
            if (motion == nullptr || Over(*character, *motion)) return LeaveWait(context, m_next);
            return m_self;
        }
        Start(context, *character);
        // Without "wait" nothing was stored, so a plain m_next is enough, and the next visit to
        // this command starts the movement again.
        if (!m_wait) return m_next;
        // Start reports nothing back, so the flag is also set when it gave up for lack of a
        // destination. The next run then asks Over, just as after a real start.
        context.Vars().SetBool(ScriptLocals::kStarted, true);
        return m_self;
    }

protected:
    virtual bool ChecksMetaStates() const { return false; }
    // The default goes by the character alone; PatrolCommand also looks at the waypoints, which is
    // why the motion manager is passed.
    virtual bool Over(character::Character& character, character::NewMotionManager& motion) const {
        (void)motion;
        return character.IsFreeToAct();
    }
    // Called while kStarted is not yet set. An implementation that lacks something it needs
    // returns quietly, and Execute carries on as usual.
    virtual void Start(Context& context, character::Character& character) = 0;

    world::Identity m_character = world::kNoIdentity;
    bool m_wait = false;
    world::Identity m_next = world::kNoIdentity;
    world::Identity m_self = world::kNoIdentity;
};

// Walks a character to the position actor of a destination. The settings read in Init are handed
// to the motion manager unchanged, which does the walking; this class only starts it and inherits
// the waiting.
class WalkToCommand final : public MovementWaitBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity& id) override {
        m_character = ReadIdentityField(fields, "character", false);
        m_destination = ReadIdentityField(fields, "destination", false);
        fields.Get("speed", m_speed, 0.55f);
        fields.Require("wait", m_wait, false).Require("follow", m_follow, false);
        fields.Get("avoid_obstacles", m_avoid, true);
        v3d_CUtilStr findPath;
        fields.Get("find_path", findPath, v3d_CUtilStr("dynamic"));
        // "true" means the same as "dynamic", which is also the default for a missing field. Other
        // texts apart from "static", for example "false", leave FindPathMode::None.
        if (findPath == "dynamic" || findPath == "true") {
            m_findPath = character::FindPathMode::Dynamic;
        } else if (findPath == "static") {
            m_findPath = character::FindPathMode::Static;
        }
        fields.Get("turn_at_end_of_move", m_turnAtEnd, false);
        m_next = ReadNext(fields);
        fields.Get("min_distance", m_minDistance, 0.0f).Get("max_distance", m_maxDistance, 0.0f);
        m_self = id;
    }

private:
    bool ChecksMetaStates() const override { return true; }
    void Start(Context& context, character::Character& character) override {
        // Looked up at the start of the walk, so the destination need not exist yet when Init
        // runs.
        world::PositionBase* destination = world::PositionBase::FromIdentity(m_destination, context.GetCurrent());
        character::NewMotionManager* motion = MotionOf(&character);
        if (destination == nullptr || motion == nullptr) return;
        motion->WalkTo(destination->GetPosActor(), m_findPath, m_avoid, m_turnAtEnd, m_minDistance, m_maxDistance,
                       m_follow, m_speed, m_wait);
    }

    world::Identity m_destination = world::kNoIdentity;
    float m_speed = 0.55f;
    bool m_follow = false;
    bool m_avoid = true;
    character::FindPathMode m_findPath = character::FindPathMode::None;
    bool m_turnAtEnd = false;
    float m_minDistance = 0.0f;
    float m_maxDistance = 0.0f;
};

// Sends a character along up to ten points, optionally with an escort and in a loop. Unlike the
// other movements here, it resolves its points in Init and not when it starts.
class PatrolCommand final : public MovementWaitBase {
public:
    static constexpr int kMaxPoints = 10;

    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity& id) override {
        m_character = ReadIdentityField(fields, "character", false);
        m_escort = ReadIdentityField(fields, "escort", false);
        for (int i = 0; i < kMaxPoints; ++i) {
            // The fields are "destination0" to "destination9", and the first empty one ends the
            // list: with 0, 1 and 3 given, only 0 and 1 are used. A point that is named but not
            // found is skipped without ending the list.
            const std::string name = "destination" + std::to_string(i);
            const world::Identity point = ReadIdentityField(fields, name.c_str(), false);
            if (point.IsNull()) break;
            // A point that names no position is left out: the walk has nowhere to go there.
            if (world::PositionBase* object = world::PositionBase::FromIdentity(point, id))
                if (v3d_CUtilPtr<v3d_CEngPos> pos = object->GetEngPos()) m_points.push_back(pos);
        }
        fields.Get("speed", m_speed, 0.55f).Get("loop", m_loop, false);
        fields.Require("wait", m_wait, false);
        m_next = ReadNext(fields);
        m_self = id;
    }

private:
    bool ChecksMetaStates() const override { return true; }
    bool Over(character::Character& character, character::NewMotionManager& motion) const override {
        const character::MoveTo& walk = motion.GetMoveTo();
        // Being free to act is not enough here, as the walk must also have used up its waypoints:
        // with three of them the index has to reach 3. A looping walk does not count as over, so
        // "wait" together with "loop" holds the script for as long as the walk stays a loop.
        return character.IsFreeToAct() && !walk.IsLoop() && walk.GetWaypointIndex() >= walk.GetWaypointCount();
    }
    void Start(Context& context, character::Character& character) override {
        // An empty escort is the main character.
        character::Character* escort = FindChar(context, m_escort);
        character::NewMotionManager* motion = MotionOf(&character);
        // With no usable point there is nothing to walk, and the motion manager is left alone.
        if (m_points.empty() || motion == nullptr) return;
        motion->Patrol(m_points, escort, m_speed, m_wait, m_loop);
    }

    world::Identity m_escort = world::kNoIdentity;
    // Filled in Init, so the positions must exist by the time the script loads.
    std::vector<v3d_CUtilPtr<v3d_CEngPos>> m_points;
    float m_speed = 0.55f;
    bool m_loop = false;
};

// Moves a character along a fixed path between two placed objects, with lists of action and exit
// states. It does not ask for meta states while waiting; a character without them just gets empty
// state lists.
class RigidPathCommand final : public MovementWaitBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity& id) override {
        m_character = ReadIdentityField(fields, "character", false);
        m_source = ReadIdentityField(fields, "source");
        m_destination = ReadIdentityField(fields, "destination");
        fields.Require("actionstates", m_actionStates, v3d_CUtilStr());
        fields.Require("exitstates", m_exitStates, v3d_CUtilStr());
        fields.Require("movetopoint", m_moveToPoint, false).Require("wait", m_wait, false);
        m_next = ReadNext(fields);
        m_self = id;
    }

private:
    void Start(Context& context, character::Character& character) override {
        world::PositionBase* source = world::PositionBase::FromIdentity(m_source, context.GetCurrent());
        world::PositionBase* destination = world::PositionBase::FromIdentity(m_destination, context.GetCurrent());
        character::NewMotionManager* motion = MotionOf(&character);
        if (source == nullptr || destination == nullptr || motion == nullptr) return;
        // Both transforms are worked out here, at the start, so the path is given as values and
        // not as references to the two objects.
        motion->SetRigidPath(WorldTransf(*source), WorldTransf(*destination), StateList(character, m_actionStates),
                             StateList(character, m_exitStates), m_moveToPoint,
                             static_cast<int>(character::MovementType::Normal));
    }

    world::Identity m_source = world::kNoIdentity;
    world::Identity m_destination = world::kNoIdentity;
    v3d_CUtilStr m_actionStates;
    v3d_CUtilStr m_exitStates;
    bool m_moveToPoint = false;
};

// Sets up a path with a start and an end on both the source and the destination side, plus state
// lists for each way out and for the interactive part. Waiting and ending are inherited unchanged,
// so it is over once the character is free to act.
class RigidInteractivePathCommand final : public MovementWaitBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity& id) override {
        m_character = ReadIdentityField(fields, "character", false);
        m_next = ReadNext(fields);
        fields.Require("wait", m_wait, false).Require("movetopoint", m_moveToPoint, false);
        fields.Require("exitstates", m_exitStates, v3d_CUtilStr());
        fields.Require("actionstates", m_actionStates, v3d_CUtilStr());
        m_sourceStart = ReadIdentityField(fields, "source_start");
        m_sourceEnd = ReadIdentityField(fields, "source_end");
        fields.Require("sourceexitstates", m_sourceExitStates, v3d_CUtilStr());
        m_destStart = ReadIdentityField(fields, "dest_start");
        m_destEnd = ReadIdentityField(fields, "dest_end");
        fields.Require("destexitstates", m_destExitStates, v3d_CUtilStr());
        fields.Require("interactivestates", m_interactiveStates, v3d_CUtilStr());
        m_self = id;
    }

private:
    void Start(Context& context, character::Character& character) override {
        world::PositionBase* points[4] = {};
        // The order matters: points[0] to points[3] are handed on below as source start, source
        // end, destination start and destination end.
        const world::Identity ids[4] = {m_sourceStart, m_sourceEnd, m_destStart, m_destEnd};
        for (int i = 0; i < 4; ++i) {
            points[i] = world::PositionBase::FromIdentity(ids[i], context.GetCurrent());
            // One missing point cancels the whole path, since the call below dereferences all
            // four.
            if (points[i] == nullptr) return;
        }
        character::NewMotionManager* motion = MotionOf(&character);
        if (motion == nullptr) return;
        motion->SetInteractivePath(WorldTransf(*points[0]), WorldTransf(*points[1]), WorldTransf(*points[2]),
                                   WorldTransf(*points[3]), StateList(character, m_actionStates),
                                   StateList(character, m_exitStates), StateList(character, m_sourceExitStates),
                                   StateList(character, m_destExitStates), StateList(character, m_interactiveStates),
                                   m_moveToPoint);
    }

    bool m_moveToPoint = false;
    v3d_CUtilStr m_exitStates;
    v3d_CUtilStr m_actionStates;
    world::Identity m_sourceStart = world::kNoIdentity;
    world::Identity m_sourceEnd = world::kNoIdentity;
    v3d_CUtilStr m_sourceExitStates;
    world::Identity m_destStart = world::kNoIdentity;
    world::Identity m_destEnd = world::kNoIdentity;
    v3d_CUtilStr m_destExitStates;
    v3d_CUtilStr m_interactiveStates;
};

/// The commands of one character and a continuation.
class CharacterStepBase : public ScriptCommandBase {
public:
    // The command's own identity is not kept, because the commands built on this finish in a
    // single run.
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        m_character = ReadIdentityField(fields, "character", false);
        m_next = ReadNext(fields);
    }

protected:
    world::Identity m_character = world::kNoIdentity;
    world::Identity m_next = world::kNoIdentity;
};

// Ends a character's movement by sending its motion manager the actor command "stop", with the
// script object as sender. A character that is missing or has no motion manager is passed over.
class zt_CStopWalkCommand final : public CharacterStepBase {
public:
    world::Identity Execute(Context& context, float) override {
        if (character::NewMotionManager* motion = MotionOf(FindChar(context, m_character))) {
            // The hold spans the call, so that the actor stays while its own command runs.
            const v3d_CFrmActorHold hold(motion);
            ScriptObject* sender = context.GetScriptObject();
            motion->call(sender->GetName(), sender, "stop");
        }
        return m_next;
    }
};

// Ends a reach that "reachto" began, by a command to the character's skeleton.
class zt_CStopReachCommand final : public CharacterStepBase {
public:
    world::Identity Execute(Context& context, float) override {
        character::Character* character = FindChar(context, m_character);
        // The skeleton is asked for only when the character also has a motion manager; without one
        // the command does nothing. ReachToCommand has no such condition.
        v3d_CFrmActor* skeleton =
            character != nullptr && MotionOf(character) != nullptr ? character->GetSkeleton() : nullptr;
        if (skeleton != nullptr) {
            const v3d_CFrmActorHold hold(skeleton);
            ScriptObject* sender = context.GetScriptObject();
            skeleton->call(sender->GetName(), sender, "stop_reach");
        }
        return m_next;
    }
};

// Makes a character's skeleton reach for the position actor of a destination. The script goes on
// in the same run and does not wait for the reach to finish.
class ReachToCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        m_character = ReadIdentityField(fields, "character", false);
        m_destination = ReadIdentityField(fields, "destination", false);
        m_next = ReadNext(fields);
    }
    world::Identity Execute(Context& context, float) override {
        character::Character* character = FindChar(context, m_character);
        world::PositionBase* destination = world::PositionBase::FromIdentity(m_destination, context.GetCurrent());
        v3d_CFrmActor* skeleton = character != nullptr ? character->GetSkeleton() : nullptr;
        if (skeleton != nullptr && destination != nullptr) {
            const v3d_CFrmActorHold hold(skeleton);
            ScriptObject* sender = context.GetScriptObject();
            // The actor itself is handed over, not a transform read from it here.
            skeleton->callActor(sender->GetName(), sender, "reach_to", destination->GetPosActor());
        }
        return m_next;
    }

private:
    world::Identity m_character = world::kNoIdentity;
    world::Identity m_destination = world::kNoIdentity;
    world::Identity m_next = world::kNoIdentity;
};

// Places one object at another's world transform in a single step, with no walking and no waiting.
// Characters go through the motion manager's Teleport, other objects through a command between the
// two position actors.
class MoveToCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        m_source = ReadIdentityField(fields, "source", false);
        m_destination = ReadIdentityField(fields, "destination", false);
        m_next = ReadNext(fields);
    }
    world::Identity Execute(Context& context, float) override {
        world::PositionBase* source = world::PositionBase::FromIdentity(m_source, context.GetCurrent());
        world::PositionBase* destination = world::PositionBase::FromIdentity(m_destination, context.GetCurrent());
        if (source == nullptr || destination == nullptr) return m_next;
        v3d_CFrmActor* destinationActor = destination->GetPosActor();
        v3d_CFrmActor* sourceActor = source->GetPosActor();
        // Both actors are needed on the general path, and the check also covers the character
        // branch, which reads the transform from the destination's actor.
        if (destinationActor == nullptr || sourceActor == nullptr) return m_next;
        ScriptObject* sender = context.GetScriptObject();
        // Taken before the branch, as both ways send a command to the destination's actor.
        const v3d_CFrmActorHold hold(destinationActor);
        // A character does not fall through to the general path: without a motion manager or an
        // engine position it stays where it is and the script goes on.
        if (auto* character = dynamic_cast<character::Character*>(source)) {
            character::NewMotionManager* motion = MotionOf(character);
            if (motion != nullptr && source->GetEngPos())
                motion->Teleport(destinationActor->translquatfCall(sender->GetName(), sender, "get_totaltransf"));
            return m_next;
        }
        // The receiver sends its own world transform to the argument: the destination's position
        // actor places the source there.
        destinationActor->callActor(sender->GetName(), sender, "call_set_transf_with_totaltransf", sourceActor);
        return m_next;
    }

private:
    world::Identity m_source = world::kNoIdentity;
    world::Identity m_destination = world::kNoIdentity;
    world::Identity m_next = world::kNoIdentity;
};

// Turns a character towards an object's position and, unless told otherwise, waits until the turn
// is done. It follows the same scheme as MovementWaitBase, but marks a started turn with its own
// local bool and goes by the pending turn instead of the character being free.
class TurnTowardsCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity& id) override {
        m_character = ReadIdentityField(fields, "character", false);
        m_position = ReadIdentityField(fields, "position", false);
        m_next = ReadNext(fields);
        // Waiting is the default here, while the walking and path commands wait only when asked
        // to. A missing "turnspeed" passes -1 on to the motion manager.
        fields.Get("wait", m_wait, true).Get("turnspeed", m_turnSpeed, -1.0f);
        m_self = id;
    }
    world::Identity Execute(Context& context, float) override {
        character::Character* character = FindChar(context, m_character);
        world::PositionBase* target = world::PositionBase::FromIdentity(m_position, context.GetCurrent());
        // Checked before the started flag, so losing the character or the target during a turn
        // also ends the wait. LeaveWait is given kTurnStarted because this command does not use
        // the usual kStarted.
        if (character == nullptr || target == nullptr) return LeaveWait(context, m_next, kTurnStarted);
        character::NewMotionManager* motion = MotionOf(character);
        if (motion == nullptr) return LeaveWait(context, m_next, kTurnStarted);
        if (context.Vars().HasBool(kTurnStarted)) {
            // The comparison is exact, so a remainder keeps the command waiting however small it
            // is.
            if (motion->GetPendingTurn() == 0.0f) return LeaveWait(context, m_next, kTurnStarted);
            return m_self;
        }
        const v3d_CUtilPtr<v3d_CEngPos> pos = target->GetEngPos();
        if (pos) {
            const auto point = pos->GetAliasTotalTransf().t;
            // A point exactly at the origin starts no turn.
            if (point.x != 0.0f || point.y != 0.0f || point.z != 0.0f) {
                motion->TurnTowards({point.x, point.y, point.z});
                motion->SetTurnVel(m_turnSpeed);
            }
        }
        if (!m_wait) return m_next;
        // Set even when no turn was started, for example for a target without an engine position.
        // The next run then leaves as soon as the motion manager has no turn pending.
        context.Vars().SetBool(kTurnStarted, true);
        return m_self;
    }

private:
    world::Identity m_character = world::kNoIdentity;
    world::Identity m_position = world::kNoIdentity;
    world::Identity m_next = world::kNoIdentity;
    bool m_wait = true;
    float m_turnSpeed = -1.0f;
    world::Identity m_self = world::kNoIdentity;
};

// Gives a character something to look at, or ends its looking when there is no focus. It sets the
// target and goes on; the motion manager does the rest.
class LookAtCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        m_character = ReadIdentityField(fields, "character", false);
        m_focus = ReadIdentityField(fields, "focus", false);
        m_next = ReadNext(fields);
        fields.Get("dampening", m_dampening, 10.0f).Get("useturning", m_useTurning, true);
    }
    world::Identity Execute(Context& context, float) override {
        character::NewMotionManager* motion = MotionOf(FindChar(context, m_character));
        if (motion == nullptr) return m_next;
        // An empty focus skips the lookup, and a focus that is not found ends up the same way: the
        // current target is cleared, not kept.
        world::PositionBase* focus =
            m_focus.IsNull() ? nullptr : world::PositionBase::FromIdentity(m_focus, context.GetCurrent());
        if (focus != nullptr) {
            motion->LookAt(focus->GetPosActor(), m_dampening, m_useTurning);
        } else {
            motion->ClearLookAtTarget();
        }
        return m_next;
    }

private:
    world::Identity m_character = world::kNoIdentity;
    world::Identity m_focus = world::kNoIdentity;
    world::Identity m_next = world::kNoIdentity;
    float m_dampening = 10.0f;
    bool m_useTurning = true;
};

// Switches on or off whether a character looks at things near it, through a single setting of its
// motion manager.
class LookatNearToggleCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        m_character = ReadIdentityField(fields, "character", false);
        v3d_CUtilStr toggle;
        fields.Require("toggleto", toggle, v3d_CUtilStr());
        // Only the exact text "off" switches it off; an empty or unknown text switches it on.
        m_on = toggle != "off";
        m_next = ReadNext(fields);
    }
    world::Identity Execute(Context& context, float) override {
        if (character::NewMotionManager* motion = MotionOf(FindChar(context, m_character))) motion->SetLookAtNear(m_on);
        return m_next;
    }

private:
    world::Identity m_character = world::kNoIdentity;
    bool m_on = true;
    world::Identity m_next = world::kNoIdentity;
};

// Locks or unlocks a character's input motion through its dispatch actor. The lock lasts beyond
// this command: Execute sends one message and goes on, so a script that locks needs a second
// command to unlock.
class InputMotionLockCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        m_character = ReadIdentityField(fields, "character", false);
        fields.Require("locked", m_locked, false);
        m_next = ReadNext(fields);
    }
    world::Identity Execute(Context& context, float) override {
        character::Character* character = FindChar(context, m_character);
        v3d_CFrmActor* dispatch = character != nullptr ? character->GetDispatch() : nullptr;
        if (dispatch != nullptr) {
            const v3d_CFrmActorHold hold(dispatch);
            ScriptObject* sender = context.GetScriptObject();
            // One of two separate commands is sent, as the state is part of the command's name. A
            // missing "locked" field reads as false and therefore unlocks.
            dispatch->call(sender->GetName(), sender, m_locked ? "lock_inputmotion" : "unlock_inputmotion");
        }
        return m_next;
    }

private:
    world::Identity m_character = world::kNoIdentity;
    bool m_locked = false;
    world::Identity m_next = world::kNoIdentity;
};

/// Fades an object in or out over a time, the frame that reaches the command not counting.
class EnablePosCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity& id) override {
        v3d_CUtilStr action;
        fields.Require("action", action, v3d_CUtilStr());
        // Only "show" fades in; other texts, including an empty one, fade out.
        m_show = action == "show";
        m_object = ReadIdentityField(fields, "object", false);
        m_next = ReadNext(fields);
        fields.Get("time", m_time, 0.0f);
        m_self = id;
    }
    world::Identity Execute(Context& context, float dt) override {
        // An inventory item is made available or taken away at once, without closing the display.
        if (inventory::Inventory* holder = inventory::Inventory::FindOwner(m_object)) {
            // The setting is static and so shared by everything that removes items. The old value
            // is therefore kept and put back, and SetHasItem has to run between the two changes.
            const bool closeOnRemoval = inventory::InventoryRender::IsCloseOnRemoval();
            inventory::InventoryRender::SetCloseOnRemoval(false);
            holder->SetHasItem(m_object, m_show);
            inventory::InventoryRender::SetCloseOnRemoval(closeOnRemoval);
            return m_next;
        }
        world::PositionBase* object = world::PositionBase::FromIdentity(m_object, context.GetCurrent());
        if (object == nullptr) return LeaveWait(context, m_next);
        // No time means the whole step at once: a fraction of 1 lands on the goal, and no local is
        // needed.
        if (m_time == 0.0f) {
            FadeStep(*object, 1.0f);
            return m_next;
        }
        auto& floats = context.Vars().floats;
        // The one local float does two jobs: its presence says that the fade has begun, and its
        // value is the time still to go.
        const float* stored = floats.FindValue(DelayLocalKey());
        if (stored == nullptr) {
            floats[DelayLocalKey()] = m_time;
            return m_self;
        }
        const float remaining = *stored;
        // Limited to the time left, so a long last frame cannot carry the fade past its goal.
        const float step = std::min(dt, remaining);
        // Dividing by the remaining time, not the full time, keeps the fade even, because FadeStep
        // works on the gap that is left. Fading in from 0 over 1 second with steps of 0.25, the
        // fractions are 1/4, 1/3, 1/2 and 1, and alpha becomes 0.25, 0.5, 0.75 and 1. The test for
        // 0 guards the division.
        FadeStep(*object, remaining == 0.0f ? 1.0f : step / remaining);
        const float left = remaining - step;
        if (left > 0.0f) {
            floats[DelayLocalKey()] = left;
            return m_self;
        }
        return LeaveWait(context, m_next);
    }

private:
    // Moves alpha by the given fraction of its distance to the goal, so 1 reaches the goal from
    // wherever alpha stands. It starts from the object's present alpha, which means that a fade
    // begun halfway continues from there.
    void FadeStep(world::PositionBase& object, float fraction) const {
        const float alpha = object.GetAlpha();
        const float goal = m_show ? 1.0f : 0.0f;
        const float faded = alpha + (goal - alpha) * fraction;
        const v3d_CUtilPtr<v3d_CEngPos> pos = object.GetEngPos();
        // At 0.0001 or less the object counts as gone: its position is disabled and alpha is set
        // to exactly 0. Above that the position is enabled on each step, so the first visible step
        // of a fade-in brings back an object that was disabled.
        if (faded > 0.0001f) {
            if (pos) pos->SetEnable(true);
            // A character gets an animation update after it is enabled and before its new alpha is
            // set.
            if (auto* character = dynamic_cast<character::Character*>(&object))
                if (zt_CModAnimationSystem* animation = character->GetAnimSystem()) animation->Update();
            object.SetAlpha(faded);
        } else {
            if (pos) pos->SetEnable(false);
            object.SetAlpha(0.0f);
        }
    }

    bool m_show = false;
    world::Identity m_object = world::kNoIdentity;
    world::Identity m_next = world::kNoIdentity;
    float m_time = 0.0f;
    world::Identity m_self = world::kNoIdentity;
};

// Gives an object a new position parent, or none, and decides what becomes of its transform. The
// order in Execute matters: the world transform is read first, then the parent is changed, and
// only then is the new transform written.
class LinkPosCommand final : public ScriptCommandBase {
public:
    // KeepLocal changes the parent and leaves the transform alone. Snap moves the object to the
    // parent's origin but keeps its own rotation. KeepWorldPlacement converts the world transform
    // into the parent's frame, so the object stays where it is seen. KeepWorldValues writes the
    // world numbers as they are, without converting them.
    enum class Mode { KeepLocal, Snap, KeepWorldPlacement, KeepWorldValues };

    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        m_source = ReadIdentityField(fields, "source", false);
        m_parent = ReadIdentityField(fields, "newparent", false);
        v3d_CUtilStr mode;
        fields.Get("mode", mode, v3d_CUtilStr());
        const std::string_view text = mode.View();
        // Only the number at the front of the text decides, so the words after it may change
        // freely. An empty text, or one with another beginning, leaves KeepLocal.
        if (text.starts_with("2.")) {
            m_mode = Mode::Snap;
        } else if (text.starts_with("3.")) {
            m_mode = Mode::KeepWorldPlacement;
        } else if (text.starts_with("4.")) {
            m_mode = Mode::KeepWorldValues;
        }
        m_next = ReadNext(fields);
    }
    world::Identity Execute(Context& context, float) override {
        world::PositionBase* source = world::PositionBase::FromIdentity(m_source, context.GetCurrent());
        if (source == nullptr) return m_next;
        world::PositionBase* parent =
            m_parent.IsNull() ? nullptr : world::PositionBase::FromIdentity(m_parent, context.GetCurrent());
        // An object cannot become its own parent. The source is known to be non-null here, so an
        // absent parent does not end up in this branch.
        if (parent == source) return m_next;
        v3d_CFrmActor* parentActor = nullptr;
        if (parent != nullptr) {
            auto* character = dynamic_cast<character::Character*>(parent);
            // Linking to a character means linking to its right palm, so the object goes into the
            // hand; a character without that actor is used through its position actor like other
            // objects.
            parentActor = character != nullptr && character->GetRightPalm() != nullptr ? character->GetRightPalm()
                                                                                       : parent->GetPosActor();
        }
        ScriptObject* sender = context.GetScriptObject();
        Transf world{{0, 0, 0}, {0, 0, 0, 0}};
        // Read before the parent changes, because afterwards the world transform would already be
        // worked out through the new parent.
        source->GetTotalTransf(world);
        Transf placed = world;
        bool place = true;
        switch (m_mode) {
            case Mode::Snap: {
                const v3d_CUtilPtr<v3d_CEngPos> pos = source->GetEngPos();
                // The rotation comes from the object's own transform, not from its world
                // transform; the world rotation stands in only when there is no engine position.
                placed = Transf{{0, 0, 0}, pos ? pos->GetTransf().q : world.q};
                break;
            }
            case Mode::KeepWorldPlacement:
                if (parentActor != nullptr) {
                    const v3d_CFrmActorHold hold(parentActor);
                    const Transf frame = parentActor->translquatfCall(sender->GetName(), sender, "get_totaltransf");
                    // Inverse parent times world gives the transform relative to the parent. With
                    // an unrotated parent at x = 10 and the object at x = 12, the result is x = 2,
                    // which the parent carries back to 12.
                    placed = frame.GetInverse().Concat(world);
                } else {
                    place = false;
                }
                break;
            // Nothing to compute, as placed already holds the world transform.
            case Mode::KeepWorldValues: break;
            case Mode::KeepLocal: place = false; break;
        }
        if (v3d_CFrmActor* posActor = source->GetPosActor()) {
            const v3d_CFrmActorHold hold(posActor);
            if (parentActor != nullptr) {
                // The slot is selected first because "set_posparent_at" is given only the parent
                // and no slot number.
                posActor->callInt(sender->GetName(), sender, "select_slot", 0);
                posActor->callActor(sender->GetName(), sender, "set_posparent_at", parentActor);
            } else {
                // Without a new parent the object is detached by setting its number of parents to
                // 0.
                posActor->callInt(sender->GetName(), sender, "set_posparent_count", 0);
            }
        }
        // Written last, since a converted transform is relative to the new parent and would be
        // wrong under the old one.
        if (place) source->SetTransf(placed);
        return m_next;
    }

private:
    world::Identity m_source = world::kNoIdentity;
    world::Identity m_parent = world::kNoIdentity;
    Mode m_mode = Mode::KeepLocal;
    world::Identity m_next = world::kNoIdentity;
};

class SetFloorMaterialCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        m_character = ReadIdentityField(fields, "character", false);
        v3d_CUtilStr material;
        fields.Require("material", material, v3d_CUtilStr());
        float value = 0.0f;
        for (const char* name : {"volume", "min_distance", "max_distance", "obstruction", "exclusion", "occlusion",
                                 "reverb_level", "pitch"})
            fields.Require(name, value, 0.0f);
        m_next = ReadNext(fields);
    }
    world::Identity Execute(Context&, float) override { return m_next; }

private:
    world::Identity m_character = world::kNoIdentity;
    world::Identity m_next = world::kNoIdentity;
};

/// A push over a distance and a time: of the character itself (mode "1."), or else of its combat
/// target, in the character's frame. An unknown direction moves nothing.
class ApplyMovementCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        m_character = ReadIdentityField(fields, "character", false);
        v3d_CUtilStr direction;
        fields.Get("direction", direction, v3d_CUtilStr());
        static constexpr const char* kDirections[] = {"forward", "back", "left", "right"};
        // The index in the table is the direction code given to StartMove: 0 is forward, 1 back, 2
        // left and 3 right. A text that is not in the table leaves -1, on which Execute goes on
        // without a push.
        for (int i = 0; i < 4; ++i)
            if (direction == kDirections[i]) m_direction = i;
        fields.Require("distance", m_distance, 0.0f).Require("time", m_time, 0.0f);
        v3d_CUtilStr mode;
        fields.Get("mode", mode, v3d_CUtilStr());
        m_self = mode.View().starts_with("1.");
        m_next = ReadNext(fields);
    }
    world::Identity Execute(Context& context, float) override {
        character::Character* character = FindChar(context, m_character);
        if (character == nullptr || m_direction < 0) return m_next;
        if (m_self) {
            // The helper's own motion actor gives the frame.
            if (input::MovementHelper* helper = character->GetMovementHelper())
                helper->StartMove(nullptr, m_direction, m_distance, m_time);
            return m_next;
        }
        // Both casts give null for a null pointer or another class, so a character without combat,
        // without a target or whose target lacks a suitable helper pushes nobody.
        const auto* combat = dynamic_cast<character::CombatControl*>(character->GetCombat());
        const character::CombatControl* target = combat != nullptr ? combat->GetTarget() : nullptr;
        auto* helper = target != nullptr ? dynamic_cast<input::MovementHelper*>(target->GetMovementHelper()) : nullptr;
        // The pushing character's actor is passed as the frame, so "left" is the left of that
        // character and not of the target being moved.
        if (helper != nullptr) helper->StartMove(character->GetPosActor(), m_direction, m_distance, m_time);
        return m_next;
    }

private:
    world::Identity m_character = world::kNoIdentity;
    int m_direction = -1;
    float m_distance = 0.0f;
    float m_time = 0.0f;
    // A bool for mode "1.", unlike the m_self of the waiting commands, which is the command's own
    // identity.
    bool m_self = false;
    world::Identity m_next = world::kNoIdentity;
};

/// Fixes the sound group and, with "use_levels", the levels of one of the character's sound events.
/// The group is looked up when the script loads, so it must exist by then.
class OverrideEventCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        m_character = ReadIdentityField(fields, "character");
        const world::Identity group = ReadIdentityField(fields, "sound_group", false);
        m_group = sound::SoundGroupMgr_FindGroup(group.Get());
        fields.Get("use_levels", m_useLevels, false).Require("event", m_event, 0);
        // The levels are read whether or not "use_levels" is set; the flag decides in Execute
        // whether they are passed on or null is given instead.
        fields.Get("sound_level", m_levels.volume, 1.0f)
            .Get("min_distance", m_levels.minDistance, 2.0f)
            .Get("max_distance", m_levels.maxDistance, 15.0f)
            .Get("obstruction", m_levels.obstruction, 0.0f)
            .Get("exclusion", m_levels.exclusion, 0.0f)
            .Get("occlusion", m_levels.occlusion, 0.0f)
            .Get("reverb", m_levels.reverb, 0.0f)
            .Get("pitch", m_levels.pitch, 0.0f);
        m_next = ReadNext(fields);
    }
    world::Identity Execute(Context& context, float) override {
        character::Character* character = FindChar(context, m_character);
        sound::CharacterSound* sound = character != nullptr ? character->GetCharacterSound() : nullptr;
        // Event 0, which a missing field also gives, stands for no event and changes nothing.
        if (sound != nullptr && m_event != 0)
            sound::SoundGroupPlayer_SetFixed(sound->GetEventPlayers(), m_event, m_group.Get(),
                                             m_useLevels ? &m_levels : nullptr);
        return m_next;
    }

private:
    world::Identity m_character = world::kNoIdentity;
    // An eye, not a plain pointer, so it is asked for the group again at each run.
    v3d_CUtilEye<sound::SoundGroup> m_group;
    bool m_useLevels = false;
    int m_event = 0;
    sound::SoundParams m_levels;
    world::Identity m_next = world::kNoIdentity;
};

// Maps each script name to the class that carries it out. A new command needs a row here as well
// as its class, as the classes are local to this unit and cannot be reached otherwise. The rows
// are constants at namespace scope and exist for the whole run of the program.
constexpr ScriptCommandRow kMovementRows[] = {
    ScriptCommandOf<ReachToCommand>("reachto"),
    ScriptCommandOf<zt_CStopReachCommand>("stopreach"),
    ScriptCommandOf<WalkToCommand>("walkto"),
    ScriptCommandOf<zt_CStopWalkCommand>("stopwalk"),
    ScriptCommandOf<MoveToCommand>("moveto"),
    ScriptCommandOf<TurnTowardsCommand>("turntowards"),
    ScriptCommandOf<LookAtCommand>("lookat"),
    ScriptCommandOf<LookatNearToggleCommand>("lookatneartoggle"),
    ScriptCommandOf<PatrolCommand>("patrol"),
    ScriptCommandOf<RigidPathCommand>("rigidpath"),
    ScriptCommandOf<RigidInteractivePathCommand>("rigidinteractivepath"),
    ScriptCommandOf<InputMotionLockCommand>("motioninputlock"),
    ScriptCommandOf<EnablePosCommand>("enablepos"),
    ScriptCommandOf<LinkPosCommand>("linkpos"),
    ScriptCommandOf<SetFloorMaterialCommand>("set_floor_material"),
    ScriptCommandOf<ApplyMovementCommand>("applymovement"),
    ScriptCommandOf<OverrideEventCommand>("override_event"),
};

}  // namespace

// The single way from outside to the commands above: until it is called, the registry has none of
// these rows.
void RegisterMovementCommands(ScriptCommandRegistry& registry) {
    registry.Register(kMovementRows);
}

}  // namespace story
