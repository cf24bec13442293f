/*
 * Implements the script commands that act on characters, through their combat control, motion,
 * meta states and focus distance. Init reads a command's fields once into members, and Execute
 * then looks up the objects by identity at run time and returns the identity of the command to go
 * to next. Execute writes no members, so a command carries nothing from one run to the next;
 * lasting effects live in the characters, the story's dispatcher or the front end. An object that
 * is not found is no failure here: an action is passed over and the script still continues. The
 * row table near the end ties the classes to their script names, and RegisterCharacterCommands
 * hands it to the registry.
 */
#include "game/story/character_commands.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "frm/actor/actor_path.h"
#include "frm/actor/call_helpers.h"
#include "frm/actor/env.h"
#include "game/action/meta_state_engine.h"
#include "game/base/actor_paths.h"
#include "game/base/globals.h"
#include "game/base/number_parse.h"
#include "game/character/character.h"
#include "game/character/combat_control.h"
#include "game/character/level_player_controller.h"
#include "game/character/motion_manager.h"
#include "game/focus/focus_base.h"
#include "game/focus/focus_field_manager.h"
#include "game/nav/world_collision.h"
#include "game/story/command_registry.h"
#include "game/story/command_wait.h"
#include "game/story/script_object.h"
#include "game/story/story_globals.h"
#include "game/world/object_manager.h"
#include "game/world/position_base.h"
#include "util/cont/array.h"
#include "util/quilm/extract.h"

namespace story {

namespace {

using Transf = v3d_EngTranslQuatf;

/// The characters whose death ends the story.
constexpr int kDeathScreenCharacters[] = {550869452, 895116688, 1265857752, 895197928};
// Added to the z of both ends in the raised visibility test, in the units of the world's
// positions.
constexpr float kEyeHeight = 1.5f;
constexpr float kDegreesPerRadian = 57.29578f;
constexpr const char* kCharacterKind = "Character";

// Argument 0 is the script object's name and argument 1 is the weapon's identity.
constexpr v3d_UtilMsgDef kWeaponNotFound{"SetCurrentWeaponCommand::Execute",
                                         "[0:] Unable to find the weapon on any of the scenes characters= \"[1]\"."};

/// The character's combat control, or null without the character or its combat link.
character::CombatControl* CombatOf(character::Character* character) {
    // A dynamic_cast of a null pointer is null, so a character without a combat link and one
    // linked to some other kind of actor both come out as null.
    return character != nullptr ? dynamic_cast<character::CombatControl*>(character->GetCombat()) : nullptr;
}

// The lookup is repeated at every run instead of being kept in the command, so no pointer to a
// character has to stay valid between runs. Null from either step reaches the caller, which must
// test for it.
character::CombatControl* FindCombat(Context& context, world::Identity id) {
    return CombatOf(character::Character::FindCharacter(context.GetScriptObject(), id));
}

/// A test's two continuations.
class CharacterBranchCommand : public ScriptCommandBase {
protected:
    // Derived commands call this from their own Init. Until then both continuations are
    // kNoIdentity.
    void ReadBranches(v3d_CUtilQlmExtract& fields) {
        m_nextTrue = ReadIdentityField(fields, "next_true");
        m_nextFalse = ReadIdentityField(fields, "next_false");
    }
    // Picks between the two continuations; derived classes may also return m_nextFalse directly
    // when there is nothing to test.
    world::Identity Branch(bool holds) const { return holds ? m_nextTrue : m_nextFalse; }

    world::Identity m_nextTrue = world::kNoIdentity;
    world::Identity m_nextFalse = world::kNoIdentity;
};

// The alignment's text is parsed once in Init, so Execute just hands the stored enum value to the
// combat control, if there is one.
class SetAlignmentCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        m_character = ReadIdentityField(fields, "character");
        v3d_CUtilStr alignment;
        fields.Require("alignment", alignment, v3d_CUtilStr());
        m_alignment = character::CombatControl::ParseAlignment(alignment.View());
        m_next = ReadNext(fields);
    }
    world::Identity Execute(Context& context, float) override {
        if (character::CombatControl* combat = FindCombat(context, m_character)) combat->SetAlignment(m_alignment);
        return m_next;
    }

private:
    world::Identity m_character = world::kNoIdentity;
    character::CombatAlignment m_alignment = character::CombatAlignment::Neutral;
    world::Identity m_next = world::kNoIdentity;
};

/// "health" is a number, a change ("+" or "-" anywhere in it) or a share of the maximum ("%").
class SetHealthCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        m_character = ReadIdentityField(fields, "character");
        // The defaults double as "not given": an empty health leaves the health alone and a
        // maximum of 0 leaves the maximum alone.
        fields.Get("health", m_health, v3d_CUtilStr()).Get("max_health", m_maxHealth, 0.0f);
        m_next = ReadNext(fields);
    }
    // The order is maximum, then percentage, then sign. For example, a parsed value of -10 in a
    // text with "%" and a maximum of 200 becomes 200 * -10 * 0.01 = -20, and the minus sign makes
    // it a change, so 150 health becomes 130. Without the sign, 10 and "%" would set the health to
    // 20.
    world::Identity Execute(Context& context, float) override {
        character::CombatControl* combat = FindCombat(context, m_character);
        if (combat == nullptr) return m_next;
        // Done before the health is worked out, so that a percentage below is taken of the new
        // maximum.
        if (m_maxHealth != 0.0f) combat->SetMaxHealth(m_maxHealth);
        if (m_health.IsEmpty()) return m_next;
        const std::string_view text = m_health.View();
        float value = base::ParseFloatOr0(text);
        if (text.find('%') != std::string_view::npos) value = combat->GetMaxHealth() * value * 0.01f;
        // The sign decides the mode as well as the value, so a text such as "-5" takes away 5 and
        // cannot set a health of minus 5.
        const bool relative = text.find_first_of("+-") != std::string_view::npos;
        combat->SetHealth(relative ? combat->GetHealth() + value : value);
        return m_next;
    }

private:
    world::Identity m_character = world::kNoIdentity;
    v3d_CUtilStr m_health;
    float m_maxHealth = 0.0f;
    world::Identity m_next = world::kNoIdentity;
};

/// "percent" is compared with the ratio of health to maximum itself: 0.25 is a quarter.
class CheckHealthBelowCommand final : public CharacterBranchCommand {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        m_character = ReadIdentityField(fields, "character", false);
        fields.Require("percent", m_percent, 0.0f);
        ReadBranches(fields);
    }
    // A character without a combat control counts as not below and takes the false branch, without
    // a division.
    world::Identity Execute(Context& context, float) override {
        const character::CombatControl* combat = FindCombat(context, m_character);
        if (combat == nullptr) return m_nextFalse;
        // The comparison is strict: with a percent of 0.25, 24 of 100 takes the true branch and 25
        // of 100 the false one. Zero health over a zero maximum is not a number, which compares
        // false.
        return Branch(m_percent > combat->GetHealth() / combat->GetMaxHealth());
    }

private:
    world::Identity m_character = world::kNoIdentity;
    float m_percent = 0.0f;
};

/// Makes the weapon current on the first character, in the object manager's order, that carries it.
class SetCurrentWeaponCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        m_weapon = ReadIdentityField(fields, "weapon", false);
        m_next = ReadNext(fields);
    }
    // Offers the weapon to the characters in turn until a SetWeapon call returns true. The script
    // goes on to the next command whether or not one did.
    world::Identity Execute(Context& context, float) override {
        bool accepted = false;
        if (world::ObjectManager* manager = context.GetObjectManager()) {
            manager->ForEachOfKind(v3d_CUtilStr(kCharacterKind), [&](world::DataObjectBase& object) {
                // The callback has no way to end the walk, so once a character has accepted the
                // weapon the remaining calls return here. Without this, a later carrier would be
                // given the weapon too and could overwrite the result with false.
                if (accepted) return;
                if (character::CombatControl* combat = CombatOf(dynamic_cast<character::Character*>(&object)))
                    accepted = combat->SetWeapon(m_weapon.Get());
            });
        }
        // Also reached when there is no object manager, since the flag is then still false.
        if (!accepted) {
            ScriptObject* object = context.GetScriptObject();
            v3d_UtilMsgError(object->GetMsgHandler(), kWeaponNotFound, object->GetName(),
                             world::Identity::ToStr(m_weapon));
        }
        return m_next;
    }

private:
    world::Identity m_weapon = world::kNoIdentity;
    world::Identity m_next = world::kNoIdentity;
};

/// An empty "target" is the main character; a target without a combat control clears the target.
class CombatTargetCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        m_character = ReadIdentityField(fields, "character", false);
        m_target = ReadIdentityField(fields, "target", false);
        m_next = ReadNext(fields);
    }
    // Both characters must be found or nothing changes. That is a different case from a target
    // that is found but has no combat control, where the null from CombatOf is passed on to
    // SetTarget.
    world::Identity Execute(Context& context, float) override {
        ScriptObject* sender = context.GetScriptObject();
        character::Character* character = character::Character::FindCharacter(sender, m_character);
        character::Character* target = character::Character::FindCharacter(sender, m_target);
        if (character == nullptr || target == nullptr) return m_next;
        if (character::CombatControl* combat = CombatOf(character)) combat->SetTarget(CombatOf(target));
        return m_next;
    }

private:
    world::Identity m_character = world::kNoIdentity;
    world::Identity m_target = world::kNoIdentity;
    world::Identity m_next = world::kNoIdentity;
};

// Compares the character's last reported hit result with the one named in the script; the text is
// turned into a number in Init.
class CheckAttackResultCommand final : public CharacterBranchCommand {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        m_character = ReadIdentityField(fields, "character", false);
        v3d_CUtilStr result;
        fields.Require("hit_result", result, v3d_CUtilStr());
        // "hit" is 0, "miss" is 1 and any other text, an empty one included, is 2. The numbers
        // must match those that GetHitResult returns.
        m_result = result == "hit" ? 0 : result == "miss" ? 1 : 2;
        ReadBranches(fields);
    }
    world::Identity Execute(Context& context, float) override {
        const character::CombatControl* combat = FindCombat(context, m_character);
        // A missing combat control fails the test before the result is read.
        return Branch(combat != nullptr && combat->GetHitResult() == m_result);
    }

private:
    world::Identity m_character = world::kNoIdentity;
    int m_result = 0;
};

/// Waits while the character fights, without a limit.
class WaitForNoCombatCommand final : public ScriptCommandBase {
public:
    // The third argument is this command's own identity, kept so that Execute can name itself as
    // the next command.
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity& id) override {
        m_character = ReadIdentityField(fields, "character");
        m_next = ReadNext(fields);
        m_self = id;
    }
    world::Identity Execute(Context& context, float) override {
        const character::CombatControl* combat = FindCombat(context, m_character);
        // Returning m_self makes the script come back to this command, which is how it waits
        // without blocking. A missing character or combat control ends the wait at once, so the
        // script cannot hang on a character that has gone.
        return combat != nullptr && combat->GetState() != character::CombatState::None ? m_self : m_next;
    }

private:
    world::Identity m_character = world::kNoIdentity;
    world::Identity m_next = world::kNoIdentity;
    world::Identity m_self = world::kNoIdentity;
};

/// Whether the focusable object lies within its near distance: the command's, else the object's own,
/// else the focus field's.
class CheckNearFocusCommand final : public CharacterBranchCommand {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        m_focus = ReadIdentityField(fields, "focus");
        // -1 stands for "not given". A distance of 0 in the script is therefore a real limit and
        // is not replaced by the fallbacks in Execute.
        fields.Get("near_distance", m_near, -1.0f);
        ReadBranches(fields);
    }
    // Works from the distance last stored in the focus object and does not measure one itself, so
    // the answer is as recent as that stored value.
    world::Identity Execute(Context& context, float) override {
        world::ObjectManager* manager = context.GetObjectManager();
        const auto* object =
            manager != nullptr
                ? dynamic_cast<focus::FocusBase*>(manager->GetObjectReportError(m_focus, context.GetCurrent()))
                : nullptr;
        // Covers a missing manager, an identity that is not found and an object that cannot take
        // the focus.
        if (object == nullptr) return m_nextFalse;
        float near = m_near;
        if (near == -1.0f) {
            // An override of 0 means the object has none, and the field's distance is used.
            // Without a focus field the limit stays 0.
            near = object->GetInteractions().GetNearRadiusOverride();
            if (near == 0.0f)
                if (const focus::FocusFieldManager* field = focus::FocusFieldManager::GetInstance())
                    near = field->GetNearFocus();
        }
        // The limit itself counts as near: with a limit of 2, a stored distance of 2 takes the
        // true branch.
        return Branch(near >= object->lastDistance);
    }

private:
    world::Identity m_focus = world::kNoIdentity;
    float m_near = -1.0f;
};

// Does not change the main character itself but sends "set_main_char" to the story's dispatcher,
// with the character as its argument. Without a dispatcher, or if the identity names something
// other than a character, no call is made and the script goes on.
class SetMainCharCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        m_character = ReadIdentityField(fields, "character");
        m_next = ReadNext(fields);
    }
    world::Identity Execute(Context& context, float) override {
        world::ObjectManager* manager = context.GetObjectManager();
        auto* character =
            manager != nullptr
                ? dynamic_cast<character::Character*>(manager->GetObjectReportError(m_character, context.GetCurrent()))
                : nullptr;
        StoryGlobals* story = StoryGlobals::Find();
        v3d_CFrmActor* dispatcher = story != nullptr ? story->dispatcher.Get() : nullptr;
        if (character != nullptr && dispatcher != nullptr) {
            // Holds the dispatcher for the length of the call, whose handlers may run other code.
            const v3d_CFrmActorHold hold(dispatcher);
            dispatcher->callActor(v3d_CUtilStr(), context.GetScriptObject(), "set_main_char", character);
        }
        return m_next;
    }

private:
    world::Identity m_character = world::kNoIdentity;
    world::Identity m_next = world::kNoIdentity;
};

// Tests whether the named object is the level's main character by comparing the actors themselves,
// not their identities.
class CheckMainCharCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        m_character = ReadIdentityField(fields, "character", false);
        m_nextTrue = ReadIdentityField(fields, "next_true");
        m_nextFalse = ReadIdentityField(fields, "next_false");
    }
    world::Identity Execute(Context& context, float) override {
        world::ObjectManager* manager = context.GetObjectManager();
        // Uses the lookup that does not report an error, unlike "setmainchar", because this
        // command is a question and a missing object is one of its answers.
        const v3d_CFrmActor* named = manager != nullptr ? manager->GetObject(m_character) : nullptr;
        character::LevelPlayerController* controller = character::LevelPlayerController::GetCurrent();
        const v3d_CFrmActor* main = controller != nullptr ? controller->GetMainChar() : nullptr;
        // Both sides can be null, when no object is found and there is no main character; they
        // then compare equal and the true branch is taken.
        return named == main ? m_nextTrue : m_nextFalse;
    }

private:
    world::Identity m_character = world::kNoIdentity;
    world::Identity m_nextTrue = world::kNoIdentity;
    world::Identity m_nextFalse = world::kNoIdentity;
};

// Kills a character in three steps: its motion, its meta states and, for the listed characters,
// the death screen. A missing motion server or meta state engine skips just its own step.
class DieCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        m_next = ReadNext(fields);
        m_character = ReadIdentityField(fields, "character", false);
        fields.Get("states", m_states);
    }
    world::Identity Execute(Context& context, float) override {
        character::Character* character = character::Character::FindCharacter(context.GetScriptObject(), m_character);
        // Leaves before the death screen test as well, so the screen needs a character that was
        // found in addition to a listed identity.
        if (character == nullptr) return m_next;
        if (character::NewMotionManager* motion = character->GetMotionServer()) motion->Die();
        if (zt_CModMetaStateEngine* meta = character->GetMetaStates()) {
            // The two fixed states come first and the script's own states follow in the order
            // listed, so the script's states are applied on top of them.
            meta->SetStateActiveByName("Stopped");
            meta->SetStateActiveByName("dead_actions");
            for (int i = 0; i < m_states.GetCount(); ++i) {
                const int index = meta->FindState(m_states[i].View());
                // FindState gives a negative index for a name this character does not have; such a
                // name is skipped and the rest are still applied.
                if (index >= 0) meta->SetStateActive(index);
            }
        }
        // The field is tested, not the character found: an empty one never opens the screen.
        if (std::find(std::begin(kDeathScreenCharacters), std::end(kDeathScreenCharacters), m_character.Get()) !=
            std::end(kDeathScreenCharacters))
            base::Globals().frontEnd.FrontEndRequest = base::FrontEndCode::OpenDeathScreen;
        return m_next;
    }

private:
    world::Identity m_next = world::kNoIdentity;
    world::Identity m_character = world::kNoIdentity;
    v3d_CUtilArray<v3d_CUtilStr> m_states;
};

// Starts or ends combat by a named call to the character's combat actor. It does not need the
// CombatControl type, so the link is used without a cast.
class StartCombatCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        m_character = ReadIdentityField(fields, "character", false);
        m_next = ReadNext(fields);
        v3d_CUtilStr start;
        fields.Require("start", start, v3d_CUtilStr());
        // Only the exact text "start" starts combat; any other text makes Execute send
        // "exit_combat".
        m_start = start == "start";
    }
    world::Identity Execute(Context& context, float) override {
        ScriptObject* sender = context.GetScriptObject();
        character::Character* character = character::Character::FindCharacter(sender, m_character);
        if (v3d_CFrmActor* combat = character != nullptr ? character->GetCombat() : nullptr) {
            // Keeps the combat actor held until the call returns, in case what it sets off
            // releases the actor.
            const v3d_CFrmActorHold hold(combat);
            combat->call(sender->GetName(), sender, m_start ? "start_combat" : "exit_combat");
        }
        return m_next;
    }

private:
    world::Identity m_character = world::kNoIdentity;
    world::Identity m_next = world::kNoIdentity;
    bool m_start = false;
};

/// The angle in degrees between the local +y axis and the vector (a, b) in a plane; 0 for a zero vector.
float AngleFromY(float a, float b) {
    // The angle has no sign: (1, 1) has length 1.414, a ratio of 0.707 and an angle of 45 degrees,
    // and (-1, 1) gives 45 as well. A vector straight back, (0, -1), gives 180.
    const float length = std::sqrt(a * a + b * b);
    // Written as a negation so that a length that is not a number also returns 0 here.
    if (!(length > 0.0f)) return 0.0f;
    // Rounding can put the ratio just outside -1 to 1, where acos has no result; the clamp
    // prevents that.
    return std::acos(std::clamp(b / length, -1.0f, 1.0f)) * kDegreesPerRadian;
}

/// Whether the source sees the target: within the two angles of its +y axis and with nothing of the
/// world's collision geometry between them.
template <bool Raised>
class CheckVisibilityCommand final : public ScriptCommandBase {
public:
    // Finds the world's engine state once, so that Execute need not search for it. Without a scope
    // or a world actor m_state stays null, and the collision part of the test then counts as
    // clear.
    void Init(v3d_CFrmAdmin* scope, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        m_source = ReadIdentityField(fields, "source", false);
        m_target = ReadIdentityField(fields, "target", false);
        fields.Require("angle_horiz", m_angleH, 0.0f).Require("angle_vert", m_angleV, 0.0f);
        m_nextTrue = ReadIdentityField(fields, "next_true");
        m_nextFalse = ReadIdentityField(fields, "next_false");
        if (scope == nullptr) return;
        if (v3d_CFrmActor* world = Actor_FindByPath(base::GameActorPath::kStateWorld, scope)) {
            const v3d_CUtilPtr<v3d_CEngState> state = FrmActorUtil_CallObj<v3d_CEngState>(
                fields.GetMsgHandler(), "CheckVisibilityCommand::Init", world, nullptr, "get_stateobj");
            m_state = state.Get();
        }
    }
    // The cheap angle tests come first and the collision test runs last, for targets that pass
    // them. A source or target without a position takes the false branch.
    world::Identity Execute(Context& context, float) override {
        world::PositionBase* source = world::PositionBase::FromIdentity(m_source, context.GetCurrent());
        world::PositionBase* target = world::PositionBase::FromIdentity(m_target, context.GetCurrent());
        if (source == nullptr || target == nullptr) return m_nextFalse;
        const v3d_CUtilPtr<v3d_CEngPos> sourcePos = source->GetEngPos();
        const v3d_CUtilPtr<v3d_CEngPos> targetPos = target->GetEngPos();
        // Applies to the raised variant too, although that one goes on to ask the position objects
        // for their transforms.
        if (!sourcePos || !targetPos) return m_nextFalse;
        Transf s = sourcePos->GetTotalTransf();
        Transf t = targetPos->GetTotalTransf();
        // "checkvisibility2" takes the transforms from the position objects and lifts both ends.
        // As the lift is equal, the offset between them stays the same: heights of 10 and 12
        // become 11.5 and 13.5, still 2 apart. So the lift moves the collision segment but not the
        // angles.
        if (Raised) {
            source->GetTotalTransf(s);
            target->GetTotalTransf(t);
            s.t.z += kEyeHeight;
            t.t.z += kEyeHeight;
        }
        // Puts the target in the source's own frame, where +y is the direction of view. A local
        // point (1, 2, 0) is 26.6 degrees off horizontally and 0 vertically. The limits apply to
        // either side, so an angle_horiz of 30 covers 60 degrees in all, and an angle equal to its
        // limit passes.
        const auto local = s.InverseTransformPoint(t.t);
        // An angle that is no number passes its test.
        if (AngleFromY(local.x, local.y) > m_angleH || AngleFromY(local.z, local.y) > m_angleV) return m_nextFalse;
        return SegmentClear(context.GetScriptObject()->GetEnv(), s.t, t.t) ? m_nextTrue : m_nextFalse;
    }

private:
    // True when nothing blocks the segment. The test needs memory to work in: the environment's
    // stack is preferred and the state's own is the fallback. With no state or no stack there is
    // nothing to test against, and the segment counts as clear.
    bool SegmentClear(v3d_CFrmEnv* env, const v3d_CUtilVec3<float>& from, const v3d_CUtilVec3<float>& to) const {
        v3d_CEngState* state = m_state.Get();
        v3d_CUtilMemStack* stack = env != nullptr ? env->GetMemStack() : nullptr;
        if (stack == nullptr && state != nullptr) stack = state->GetMemStack();
        if (state == nullptr || stack == nullptr) return true;
        return nav::CollisionSegmentTest({from.x, from.y, from.z}, {to.x, to.y, to.z},
                                         nav::CollisionScene{*state, *stack});
    }

    world::Identity m_source = world::kNoIdentity;
    world::Identity m_target = world::kNoIdentity;
    float m_angleH = 0.0f;
    float m_angleV = 0.0f;
    world::Identity m_nextTrue = world::kNoIdentity;
    world::Identity m_nextFalse = world::kNoIdentity;
    v3d_CUtilEye<v3d_CEngState> m_state;
};

// Pairs script names with the classes that carry them out. A name must also be in the registry's
// own list of types, or registering the table throws. The two visibility commands are one template
// that differs in where the ends are taken.
constexpr ScriptCommandRow kCharacterRows[] = {
    ScriptCommandOf<SetMainCharCommand>("setmainchar"),
    ScriptCommandOf<CheckMainCharCommand>("checkmainchar"),
    ScriptCommandOf<DieCommand>("die"),
    ScriptCommandOf<StartCombatCommand>("startcombat"),
    ScriptCommandOf<CheckVisibilityCommand<false>>("checkvisibility"),
    ScriptCommandOf<CheckVisibilityCommand<true>>("checkvisibility2"),
    ScriptCommandOf<SetAlignmentCommand>("setalignment"),
    ScriptCommandOf<SetHealthCommand>("sethealth"),
    ScriptCommandOf<CheckHealthBelowCommand>("checkhealthbelow"),
    ScriptCommandOf<SetCurrentWeaponCommand>("setcurrentweapon"),
    ScriptCommandOf<CombatTargetCommand>("setcombattarget"),
    ScriptCommandOf<CheckAttackResultCommand>("checkattackresult"),
    ScriptCommandOf<WaitForNoCombatCommand>("waitfornocombat"),
    ScriptCommandOf<CheckNearFocusCommand>("checknearfocus"),
};

}  // namespace

void RegisterCharacterCommands(ScriptCommandRegistry& registry) {
    registry.Register(kCharacterRows);
}

}  // namespace story
