/*
 * Implements the script commands that drive a character's meta states, animation system, dispatch
 * actor, retargeting and clothes. For each command Init reads the fields once, and Execute does
 * the work and answers the identity to run next; answering the command's own identity makes it run
 * again, which is how a wait is built. What a wait must remember lies in the context's variables,
 * not in the command object. Where the character or a part of it is missing, the commands do
 * nothing to it and let the script go on. The table at the end ties the type names to the classes,
 * and RegisterAnimationCommands hands it to the registry.
 */
#include "game/story/animation_commands.h"

#include <cmath>

#include "frm/actor/call_helpers.h"
#include "game/action/meta_state_engine.h"
#include "game/anim/anim_system.h"
#include "game/character/character.h"
#include "game/character/motion_manager.h"
#include "game/character/retargeting.h"
#include "game/story/command_registry.h"
#include "game/story/command_wait.h"
#include "game/story/mode_test.h"
#include "game/story/script_object.h"
#include "game/world/object_manager.h"
#include "util/quilm/extract.h"

namespace story {

namespace {

/// Local bool of a "startanimationchoice" that has set its state.
constexpr int kChoiceSet = 5;

// Starts a meta state once a test on a running mode holds, then moves the mode of the "directmode"
// actor forward by the time that has gone by since the test's mark was passed. Without this the
// new animation would lag by up to a frame's worth of movement. "next_false" is taken only when
// the test fails, with nothing started, so a script can point it at a command that tries again; a
// missing object leads to "next_true".
class AnimSyncStartCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        m_character = ReadIdentityField(fields, "character", false);
        fields.Require("metastate", m_metaState, v3d_CUtilStr());
        fields.Require("directmode", m_directMode, v3d_CUtilStr());
        m_nextTrue = ReadIdentityField(fields, "next_true");
        m_nextFalse = ReadIdentityField(fields, "next_false");
        m_test.Read(fields);
    }
    world::Identity Execute(Context& context, float) override {
        const v3d_CUtilPtr<v3d_CEngMode> sync = m_test.FindMode(context);
        if (sync == nullptr) return m_nextTrue;
        const float current = sync->GetPhase();
        // Starts equal to the current phase, so a test that leaves it alone gives a difference of
        // 0 below.
        float passed = current;
        if (!m_test.Evaluate(context, *sync, passed)) return m_nextFalse;
        // The time since the sync mode passed its mark; none for a mode that does not move.
        float t = 0.0f;
        if (m_test.HasComparison()) {
            const float velocity = sync->GetVel();
            // With a current phase of 0.75, a mark at 0.5 and a velocity of 0.5, t is 0.5. A
            // velocity of 0 gives an infinity or a NaN, which the next line turns into 0, so
            // neither can reach the phase of the started mode.
            t = (current - passed) / velocity;
            if (!std::isfinite(t)) t = 0.0f;
        }
        ScriptObject* object = context.GetScriptObject();
        character::Character* character = character::Character::FindCharacter(object, m_character);
        zt_CModMetaStateEngine* meta = character != nullptr ? character->GetMetaStates() : nullptr;
        if (meta == nullptr) return m_nextTrue;
        meta->SetStateActiveByName(m_metaState.View());
        // Sent between setting the state and asking for the mode, so that the animation system has
        // taken up the new state before its mode is moved.
        if (v3d_CFrmActor* dispatch = character->GetDispatch()) {
            const v3d_CFrmActorHold hold(dispatch);
            dispatch->call(v3d_CUtilStr(), nullptr, "force_update_animsystem");
        }
        v3d_CFrmAdmin* scope = character->GetScope();
        v3d_CFrmActor* direct = scope != nullptr ? scope->FindActorReq(object->GetName(), m_directMode) : nullptr;
        if (direct == nullptr) return m_nextTrue;
        const v3d_CUtilPtr<v3d_CEngMode> mode =
            FrmActorUtil_CallObj<v3d_CEngMode>(object->GetMsgHandler(), v3d_CUtilStr(), direct, nullptr, "get_modeobj");
        if (mode == nullptr) return m_nextTrue;
        const float velocity = mode->GetVel();
        // Read before the jump and set again after it, so the mode keeps heading for the same
        // target whatever the jump does to it.
        const float target = mode->GetTarget();
        // The phase that the mode covers in the time t: at a velocity of 2 and a t of 0.5 this is
        // 1. When t is 0 the jump is 0, yet the mode is still marked as having jumped.
        mode->JumpPhase(velocity * t);
        mode->MarkJump();
        mode->SetTarget(target);
        return m_nextTrue;
    }

private:
    world::Identity m_character = world::kNoIdentity;
    v3d_CUtilStr m_metaState;
    v3d_CUtilStr m_directMode;
    world::Identity m_nextTrue = world::kNoIdentity;
    world::Identity m_nextFalse = world::kNoIdentity;
    ModeTest m_test;
};

// Starts the left or the right meta state by where the reach target lies and, with "wait", runs
// again until that state is no longer active. The local bool records that this command has started
// its state; without it the state would be started anew each time it ended, and the wait would
// have no end.
class AnimChoiceStartCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity& id) override {
        m_character = ReadIdentityField(fields, "character", false);
        fields.Require("left_metastate", m_left, v3d_CUtilStr());
        fields.Require("right_metastate", m_right, v3d_CUtilStr());
        fields.Get("wait", m_wait, false);
        m_next = ReadNext(fields);
        m_self = id;
    }
    world::Identity Execute(Context& context, float) override {
        ScriptObject* object = context.GetScriptObject();
        character::Character* character = character::Character::FindCharacter(object, m_character);
        zt_CModMetaStateEngine* meta = character != nullptr ? character->GetMetaStates() : nullptr;
        if (meta == nullptr) return LeaveWait(context, m_next, kChoiceSet);
        // Worked out afresh on each run, so the name can change during a wait if the character or
        // the target moves. The local bool then keeps the second state from being started on top
        // of the first.
        const v3d_CUtilStr& name = ChosenSide(*object, *character) ? m_left : m_right;
        bool active = meta->IsStateActive(name.View());
        if (!active && !context.Vars().HasBool(kChoiceSet)) {
            meta->SetStateActiveByName(name.View());
            context.Vars().SetBool(kChoiceSet, true);
            // The state was set just now, so it counts as active in this run; otherwise a waiting
            // command would leave at once.
            active = true;
        }
        if (m_wait && active) return m_self;
        // Reached at once without "wait", else when the state has ended. The exits that go on to
        // m_next hand the local bool to LeaveWait; the waiting exit above does not, as the next
        // run still needs it.
        return LeaveWait(context, m_next, kChoiceSet);
    }

private:
    /// True for the left side: the reach target lies to the left of the character's +y axis, or
    /// straight ahead.
    static bool ChosenSide(ScriptObject& object, character::Character& character) {
        v3d_CFrmActor* skeleton = character.GetSkeleton();
        // No skeleton means no reach target to compare, and the right side is taken.
        if (skeleton == nullptr) return false;
        const v3d_CFrmActorHold hold(skeleton);
        const v3d_EngTranslQuatf r = skeleton->translquatfCall(object.GetName(), &object, "get_reach_to");
        character::NewMotionManager* motion = character.GetMotionServer();
        // Without a motion manager the quaternion is all zeros. Then ax and ay are 0, s is 0, and
        // a finite target gives the left side.
        const v3d_EngTranslQuatf c =
            motion != nullptr ? motion->GetTotalTransf() : v3d_EngTranslQuatf{{0, 0, 0}, {0, 0, 0, 0}};
        const auto finite = [](const v3d_EngTranslQuatf& x) {
            return std::isfinite(x.t.x) && std::isfinite(x.t.y) && std::isfinite(x.t.z) && std::isfinite(x.q.x) &&
                   std::isfinite(x.q.y) && std::isfinite(x.q.z) && std::isfinite(x.q.w);
        };
        // A NaN or an infinity in either transform would make the sign below meaningless, so the
        // right side is taken.
        if (!finite(r) || !finite(c)) return false;
        const auto& q = c.q;
        // The x and y parts of the character's +y axis after its rotation; height plays no part.
        // For q = (0, 0, 0, 1) they are 0 and 1.
        const float ax = 2.0f * (q.x * q.y - q.w * q.z);
        const float ay = q.w * q.w - q.x * q.x + q.y * q.y - q.z * q.z;
        // The 2D cross product of the offset to the target and the facing axis; only its sign
        // counts, so nothing is normalised. Facing +y, a target one unit towards -x gives 0 - (-1)
        // * 1 = 1, the left side, and one unit towards +x gives -1, the right side. A target
        // straight behind gives 0 and so also counts as left.
        const float s = (r.t.y - c.t.y) * ax - (r.t.x - c.t.x) * ay;
        return s >= 0.0f;
    }

    world::Identity m_character = world::kNoIdentity;
    v3d_CUtilStr m_left;
    v3d_CUtilStr m_right;
    bool m_wait = false;
    world::Identity m_next = world::kNoIdentity;
    world::Identity m_self = world::kNoIdentity;
};

class AnimWaitCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        m_character = ReadIdentityField(fields, "character");
        fields.Get("animation", m_animation, 1.0f);
        m_next = ReadNext(fields);
    }
    world::Identity Execute(Context&, float) override { return m_next; }

private:
    world::Identity m_character = world::kNoIdentity;
    float m_animation = 1.0f;
    world::Identity m_next = world::kNoIdentity;
};

// Stops the running animations, updates the animation system, or does both, and then has the
// character's lip-sync rebuilt.
class AnimResetCommand final : public ScriptCommandBase {
public:
    enum class Mode { Update = 0, Reset = 1, Both = 2 };

    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        m_character = ReadIdentityField(fields, "character", false);
        v3d_CUtilStr mode;
        fields.Require("resetmode", mode, v3d_CUtilStr());
        // Any word other than "update" or "reset" selects both steps.
        m_mode = mode == "update" ? Mode::Update : mode == "reset" ? Mode::Reset : Mode::Both;
        m_next = ReadNext(fields);
    }
    world::Identity Execute(Context& context, float) override {
        character::Character* character = character::Character::FindCharacter(context.GetScriptObject(), m_character);
        if (character == nullptr) return m_next;
        v3d_CFrmAdmin* scope = character->GetScope();
        // An actor of that name but of another type comes out of the cast as null and is treated
        // like a missing one.
        auto* animation =
            scope != nullptr ? dynamic_cast<zt_CModAnimationSystem*>(scope->FindActor("avatar_animsystem")) : nullptr;
        if (animation != nullptr && animation->GetSystemDef() != nullptr) {
            const v3d_CFrmActorHold hold(animation);
            // The two tests are written as exclusions so that Both passes each of them. The stop
            // has to come first: the other way round it would end whatever the update had just
            // started.
            if (m_mode != Mode::Update) animation->StopAll();
            if (m_mode != Mode::Reset) animation->Update();
        }
        // Outside the block above, so it is done even when the character has no usable animation
        // system.
        character->SetLipSyncRebuild(2);
        return m_next;
    }

private:
    world::Identity m_character = world::kNoIdentity;
    Mode m_mode = Mode::Both;
    world::Identity m_next = world::kNoIdentity;
};

// Forwards a command word to the character's dispatch actor, in the name of the script object. The
// word is not checked here; what it does is up to the receiver.
class AvatarActionCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        m_character = ReadIdentityField(fields, "character");
        fields.Require("command", m_command, v3d_CUtilStr());
        m_next = ReadNext(fields);
        fields.Get("param", m_param, v3d_CUtilStr());
    }
    world::Identity Execute(Context& context, float) override {
        world::ObjectManager* manager = context.GetObjectManager();
        // Looks the identity up in the object manager directly, where the other commands here go
        // through FindCharacter. An object that is not a character gives null and the command is
        // passed over.
        auto* character =
            manager != nullptr ? dynamic_cast<character::Character*>(manager->GetObject(m_character)) : nullptr;
        v3d_CFrmActor* dispatch = character != nullptr ? character->GetDispatch() : nullptr;
        if (dispatch == nullptr) return m_next;
        ScriptObject* sender = context.GetScriptObject();
        const v3d_CFrmActorHold hold(dispatch);
        // The two slots are different entry points of an actor: a command that takes no text has
        // to arrive through call, one with text through callStr. Leaving "param" out is the same
        // as giving it empty.
        if (m_param.IsEmpty()) {
            dispatch->call(sender->GetName(), sender, m_command);
        } else {
            dispatch->callStr(sender->GetName(), sender, m_command, m_param);
        }
        return m_next;
    }

private:
    world::Identity m_character = world::kNoIdentity;
    v3d_CUtilStr m_command;
    world::Identity m_next = world::kNoIdentity;
    v3d_CUtilStr m_param;
};

class SetRetargetingCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        m_character = ReadIdentityField(fields, "character", false);
        fields.Require("retargetgroup", m_group, v3d_CUtilStr());
        m_next = ReadNext(fields);
    }
    world::Identity Execute(Context& context, float) override {
        character::Character* character = character::Character::FindCharacter(context.GetScriptObject(), m_character);
        if (character::NewMotionManager* motion = character != nullptr ? character->GetMotionServer() : nullptr)
            motion->GetRetargeting().SetMode(m_group.View());
        return m_next;
    }

private:
    world::Identity m_character = world::kNoIdentity;
    v3d_CUtilStr m_group;
    world::Identity m_next = world::kNoIdentity;
};

class ChangeClothesCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        m_character = ReadIdentityField(fields, "character");
        m_clothes = ReadIdentityField(fields, "clothes");
        m_next = ReadNext(fields);
    }
    world::Identity Execute(Context& context, float) override {
        ScriptObject* sender = context.GetScriptObject();
        // The clothes are kept as an identity and turned back into text here, since ShowMesh takes
        // the mesh by string.
        if (character::Character* character = character::Character::FindCharacter(sender, m_character))
            character->ShowMesh(world::Identity::ToStr(m_clothes), sender->GetName());
        return m_next;
    }

private:
    world::Identity m_character = world::kNoIdentity;
    world::Identity m_clothes = world::kNoIdentity;
    world::Identity m_next = world::kNoIdentity;
};

// The classes above are local to this source, so a new command can be reached by scripts only
// through a row here.
constexpr ScriptCommandRow kAnimationRows[] = {
    ScriptCommandOf<AnimSyncStartCommand>("syncstartanimation"),
    ScriptCommandOf<AnimChoiceStartCommand>("startanimationchoice"),
    ScriptCommandOf<AnimWaitCommand>("waitanimation"),
    ScriptCommandOf<AnimResetCommand>("animreset"),
    ScriptCommandOf<AvatarActionCommand>("avataraction"),
    ScriptCommandOf<SetRetargetingCommand>("setretargeting"),
    ScriptCommandOf<ChangeClothesCommand>("changeclothes"),
};

}  // namespace

void RegisterAnimationCommands(ScriptCommandRegistry& registry) {
    registry.Register(kAnimationRows);
}

}  // namespace story
