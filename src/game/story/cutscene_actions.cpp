/*
 * Turns one action chunk of a cut-scene into an object that the cut-scene can start, poll and
 * stop. ReadCutSceneAction picks the class from "actiontype", reads its fields and hands over the
 * finished action, or none. The actions hold identities and plain values, not pointers, so those
 * that drive an object resolve it afresh in each call. Starts of speeches, scripts and cameras use
 * the reporting look-up; stops and polls use the quiet one, so an object that has gone is not
 * reported again on each poll.
 */
#include "game/story/cutscene_actions.h"

#include "frm/actor/actor.h"
#include "game/action/meta_state_engine.h"
#include "game/base/ports.h"
#include "game/camera/camera_control.h"
#include "game/camera/camera_interface.h"
#include "game/character/character.h"
#include "game/sound/ambient_sound.h"
#include "game/sound/positional_sound.h"
#include "game/story/script_object.h"
#include "game/story/speech.h"
#include "game/world/game_state.h"
#include "game/world/object_manager.h"
#include "util/quilm/extract.h"

namespace story {

namespace conv {
namespace {

// The enumerators are the numbers stored as "actiontype", from Speech = 0 to StartSound = 6.
// Reordering them would change the meaning of existing data, and a new last kind also has to move
// kLastType.
enum class ActionType : int { Speech, Script, CameraChange, Anim, SetBool, Wait, StartSound };
constexpr int kLastType = static_cast<int>(ActionType::StartSound);
// A wait must be longer than this to become an action; a delay of exactly 0.001 is dropped too.
constexpr float kShortestWait = 0.001f;

// Needs an existing object manager, since the result of Get is used without a test.
world::DataObjectBase* FindReporting(world::Identity id) {
    return world::ObjectManager::Get()->GetObjectReportError(id);
}

// Also works when there is no object manager: the object then counts as not found, so polls and
// stops need no check of their own.
world::DataObjectBase* FindQuietly(world::Identity id) {
    world::ObjectManager* manager = world::ObjectManager::Find();
    return manager != nullptr ? manager->GetObject(id) : nullptr;
}

/// The blocking flags that most kinds read.
void ReadBlocking(v3d_CUtilQlmExtract& fields, CutSceneAction& action) {
    // Both flags fall back to false. Speeches, waits and bool actions do not come through here, so
    // these two fields have no effect on them.
    fields.Get("blocknext", action.blockNext, false).Get("blockexit", action.blockExit, false);
}

// Drives a Speech object. Skipping and the delay to the next line belong to the cut-scene, so they
// are passed on to the speech at each start.
class SpeechAction final : public CutSceneAction {
public:
    SpeechAction(world::Identity speech, float delayToNext, bool canSkip)
        : m_speech(speech), m_delayToNext(delayToNext), m_canSkip(canSkip) {}

    void Start() override {
        // The cast yields null both for a missing object and for one of another type, so either
        // way the start does nothing and the action does not count as running.
        auto* speech = dynamic_cast<Speech*>(FindReporting(m_speech));
        if (speech == nullptr) return;
        const v3d_CFrmActorHold hold(speech);
        // Both settings go in before Start, so that the speech begins with this cut-scene's values
        // and not with those of an earlier use.
        speech->SetCanSkip(m_canSkip);
        speech->SetDelayToNext(m_delayToNext);
        speech->Start();
    }
    void Stop() override {
        if (auto* speech = dynamic_cast<Speech*>(FindQuietly(m_speech))) speech->Break();
    }
    bool IsRunning() override {
        const auto* speech = dynamic_cast<Speech*>(FindQuietly(m_speech));
        return speech != nullptr && speech->IsActive();
    }
    // Speeches block in both ways whatever the blockNext and blockExit flags hold.
    bool BlocksNext() const override { return true; }
    bool BlocksExit() const override { return true; }

private:
    world::Identity m_speech;
    float m_delayToNext;
    bool m_canSkip;
};

// Runs a script object and counts as running for as long as its runner has contexts.
class ScriptAction final : public CutSceneAction {
public:
    explicit ScriptAction(world::Identity script) : m_script(script) {}

    void Start() override {
        auto* script = dynamic_cast<ScriptObject*>(FindReporting(m_script));
        if (script == nullptr) return;
        const v3d_CFrmActorHold hold(script);
        script->StartScript();
        bool result = false;
        // Processes the new script once within the start, with no time passed, so its first
        // commands do not wait for the next frame. The result is not needed here.
        script->GetRunner().ProcessMain(0.0f, result);
    }
    void Stop() override {
        auto* script = dynamic_cast<ScriptObject*>(FindQuietly(m_script));
        if (script != nullptr && script->GetRunner().HasContexts()) script->GetRunner().Stop(nullptr);
    }
    bool IsRunning() override {
        auto* script = dynamic_cast<ScriptObject*>(FindQuietly(m_script));
        return script != nullptr && script->GetRunner().HasContexts();
    }

private:
    world::Identity m_script;
};

class CameraChangeAction final : public CutSceneAction {
public:
    explicit CameraChangeAction(world::Identity camera) : m_camera(camera) {}

    void Start() override {
        // Tested before the look-up: while the active camera is locked the action has no effect,
        // and a missing camera is not reported.
        if (base::CameraSwitch().IsActiveCameraLocked()) return;
        auto* camera = dynamic_cast<camera::CameraInterface*>(FindReporting(m_camera));
        if (camera == nullptr) return;
        const v3d_CFrmActorHold hold(camera);
        base::CameraSwitch().SwitchCamera(camera, 0);
        // The path runs only after the switch, and only if the interface has a camera.
        if (camera::CameraBase* base = camera->GetCamera()) base->RunPath();
    }

private:
    world::Identity m_camera;
};

// Puts a character into a named meta state and counts as running until that state is no longer
// active.
class AnimAction final : public CutSceneAction {
public:
    AnimAction(world::Identity character, v3d_CUtilStr state) : m_character(character), m_state(std::move(state)) {}

    void Start() override {
        zt_CModMetaStateEngine* states = States();
        if (states == nullptr) return;
        // The name is resolved at each start and the index kept, so that polling needs no search
        // by name.
        m_index = states->FindState(m_state.View());
        // A state that is already active is left alone and not set a second time.
        if (!states->IsStateActiveIndex(m_index)) states->SetStateActive(m_index);
    }
    bool IsRunning() override {
        const zt_CModMetaStateEngine* states = States();
        return states != nullptr && states->IsStateActiveIndex(m_index);
    }

    int GetStateIndex() const noexcept { return m_index; }

private:
    // Null when the character is missing, is of another type or has no meta states; both callers
    // test for it.
    zt_CModMetaStateEngine* States() const {
        auto* character = dynamic_cast<character::Character*>(FindQuietly(m_character));
        return character != nullptr ? character->GetMetaStates() : nullptr;
    }

    world::Identity m_character;
    v3d_CUtilStr m_state;
    /// Unset until a start has found the state.
    int m_index = -1;
};

// Has its whole effect in Start, which needs an existing game state.
class SetBoolAction final : public CutSceneAction {
public:
    SetBoolAction(world::Identity variable, bool value) : m_variable(variable), m_value(value) {}

    void Start() override { world::GameState::Get()->vars.SetBool(m_variable, m_value); }

private:
    world::Identity m_variable;
    bool m_value;
};

class WaitAction final : public CutSceneAction {
public:
    explicit WaitAction(float delay) : m_delay(delay) {}

    // Starting again begins the full delay anew.
    void Start() override { m_elapsed = 0.0f; }
    // Time advances only through Update. With a delay of 0.5 and frames of 0.2 the elapsed time
    // goes 0.2, 0.4, 0.6, and the wait ends after the third update.
    bool IsRunning() override { return m_delay > m_elapsed; }
    bool BlocksNext() const override { return true; }
    bool BlocksExit() const override { return true; }
    void Update(float frameTime) override { m_elapsed += frameTime; }

private:
    float m_delay;
    float m_elapsed = 0.0f;
};

class StartSoundAction final : public CutSceneAction {
public:
    StartSoundAction(world::Identity sound, float fadeTime) : m_sound(sound), m_fadeTime(fadeTime) {}

    void Start() override {
        // The identity is tried as an ambient sound first and only then as a positional sound
        // object; m_kind records which one was started.
        if (sound::AmbientSound* ambient = sound::AmbientSound_Find(m_sound.Get())) {
            m_kind = Kind::Ambient;
            ambient->fadeTime = m_fadeTime;
            ambient->Play(0);
            // Blocking is dropped for a loopCount of 0, as it is for a looped positional sound
            // below, so that the cut-scene does not wait for the sound to end.
            if (ambient->loopCount == 0) ClearBlocking();
            return;
        }
        auto* positional = dynamic_cast<sound::SoundBase*>(FindQuietly(m_sound));
        if (positional == nullptr) return;
        m_kind = Kind::Positional;
        const v3d_CFrmActorHold hold(positional);
        positional->fadeTime = m_fadeTime;
        positional->Play(0);
        if (positional->looped) ClearBlocking();
    }
    void Stop() override {
        if (m_kind == Kind::Ambient) {
            if (sound::AmbientSound* ambient = sound::AmbientSound_Find(m_sound.Get())) {
                // The fade time is set again because it lives in the sound itself and may have
                // changed since the start.
                ambient->fadeTime = m_fadeTime;
                ambient->Stop();
            }
        } else if (auto* positional = dynamic_cast<sound::SoundBase*>(FindQuietly(m_sound))) {
            positional->fadeTime = m_fadeTime;
            positional->Stop();
        }
    }
    bool IsRunning() override {
        if (m_kind == Kind::Ambient) {
            sound::AmbientSound* ambient = sound::AmbientSound_Find(m_sound.Get());
            return ambient != nullptr && ambient->IsPlaying();
        }
        if (m_kind == Kind::Positional) {
            auto* positional = dynamic_cast<sound::SoundBase*>(FindQuietly(m_sound));
            return positional != nullptr && positional->IsPlaying();
        }
        // No start has found a sound yet, so there is nothing to wait for.
        return false;
    }

private:
    enum class Kind { None, Ambient, Positional };

    // Overwrites the flags read from the chunk; a later start does not bring them back.
    void ClearBlocking() noexcept {
        blockNext = false;
        blockExit = false;
    }

    world::Identity m_sound;
    float m_fadeTime;
    Kind m_kind = Kind::None;
};

}  // namespace

bool ReadCutSceneAction(v3d_CUtilQlmExtract& fields, bool canSkip, std::unique_ptr<CutSceneAction>& action) {
    int type = 0;
    fields.Get("actiontype", type, 0);
    // Tested before the cast, so that the switch sees nothing but declared kinds.
    if (type < 0 || type > kLastType) return false;
    int id = -1;
    switch (static_cast<ActionType>(type)) {
        case ActionType::Speech: {
            float delay = 0.3f;
            fields.Require("speech", id, -1).Get("delay_to_next", delay, 0.3f);
            // Made even when the id is -1, unlike the kinds below, which need an id of 0 or more.
            action = std::make_unique<SpeechAction>(id, delay, canSkip);
            return true;
        }
        case ActionType::Script: {
            fields.Require("script", id, -1);
            auto made = std::make_unique<ScriptAction>(id);
            ReadBlocking(fields, *made);
            // With a negative id the action stays null but the result is still true: the chunk
            // adds nothing and reading goes on.
            if (id >= 0) action = std::move(made);
            return true;
        }
        case ActionType::CameraChange: {
            fields.Require("camera", id, -1);
            auto made = std::make_unique<CameraChangeAction>(id);
            ReadBlocking(fields, *made);
            if (id >= 0) action = std::move(made);
            return true;
        }
        case ActionType::Anim: {
            v3d_CUtilStr state;
            fields.Require("character", id, -1).Require("metastate", state, v3d_CUtilStr());
            auto made = std::make_unique<AnimAction>(id, state);
            ReadBlocking(fields, *made);
            if (id >= 0) action = std::move(made);
            return true;
        }
        case ActionType::SetBool: {
            bool value = false;
            fields.Require("variable", id, -1).Get("value", value, false);
            if (id >= 0) action = std::make_unique<SetBoolAction>(id, value);
            return true;
        }
        case ActionType::Wait: {
            float delay = 0.0f;
            fields.Require("delay", delay, 0.0f);
            // A missing, zero or negative delay adds no action, so it cannot hold up the cut-scene
            // for a frame.
            if (delay > kShortestWait) action = std::make_unique<WaitAction>(delay);
            return true;
        }
        case ActionType::StartSound: {
            float fade = 0.0f;
            fields.Require("soundref", id, -1).Get("fadetime", fade, 0.0f);
            auto made = std::make_unique<StartSoundAction>(id, fade);
            ReadBlocking(fields, *made);
            if (id >= 0) action = std::move(made);
            return true;
        }
    }
    // Each kind returns above, and the range test lets no other value get this far.
    return false;
}

}  // namespace conv

}  // namespace story
