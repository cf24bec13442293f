/*
 * Implements the script commands that act on sounds, lights, wind, screen effects, game time,
 * videos, transparency and speed trails. Init turns a command's fields into members, and Execute
 * returns the identity of the command to run next: m_next to go on, or m_self to be run again in a
 * later frame. Execute writes no members; what a waiting command must remember between runs lies
 * in the context's locals, and a finished wait ends through LeaveWait. The table at the end ties
 * the classes to their script names, and RegisterWorldCommands hands it to the registry.
 */
#include "game/story/world_commands.h"

#include <algorithm>
#include <string_view>

#include "game/base/globals.h"
#include "game/render/speed_trail.h"
#include "game/sound/ambient_sound.h"
#include "game/sound/muffler_volume.h"
#include "game/sound/positional_sound.h"
#include "game/sound/sound_driver.h"
#include "game/story/command_registry.h"
#include "game/story/command_wait.h"
#include "game/story/script_object.h"
#include "game/video/video_object.h"
#include "game/world/light_source.h"
#include "game/world/object_manager.h"
#include "game/world/position_base.h"
#include "game/world/wind_manager.h"
#include "platform/random.h"
#include "util/quilm/extract.h"

using render::SpeedTrailKind;

namespace story {

namespace {

// Null stands for three cases that callers treat alike: no object manager, no such object, or an
// object of another type. The current command goes along so that the manager can name it in its
// error report.
template <class T>
T* FindObject(Context& context, world::Identity id) {
    world::ObjectManager* manager = context.GetObjectManager();
    if (manager == nullptr) return nullptr;
    return dynamic_cast<T*>(manager->GetObjectReportError(id, context.GetCurrent()));
}

/// Starts an ambient sound of the sound table or a positional sound; with "wait" until it has ended.
class StartSoundCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity& id) override {
        m_sound = ReadIdentityField(fields, "soundsource");
        fields.Get("fadetime", m_fadeTime, 0.0f).Get("wait", m_wait, false).Get("persistent", m_persistent, false);
        m_next = ReadNext(fields);
        // Execute is not told which command it belongs to, so the identity is kept here as the
        // value to return while waiting.
        m_self = id;
    }
    // Runs once to start the sound and, with "wait", again in later frames to ask whether it still
    // plays. The kStarted mark in the locals tells the two apart; without it each run would start
    // the sound anew.
    world::Identity Execute(Context& context, float) override {
        if (m_sound.IsNull()) return LeaveWait(context, m_next);
        const bool started = context.Vars().HasBool(ScriptLocals::kStarted);
        // The ambient table is asked first, so an identity found there never reaches the object
        // manager and causes no error report for a missing object.
        if (sound::AmbientSound* ambient = sound::AmbientSound_Find(m_sound.Get())) {
            if (started) {
                // A paused sound engine counts as still playing. Otherwise a script could take the
                // pause for the end of the sound and run on.
                if (sound::GetSoundEngState().paused || ambient->IsPlaying()) return m_self;
                return LeaveWait(context, m_next);
            }
            ambient->fadeTime = m_fadeTime;
            ambient->Play(0);
            // A persistent sound is no level sound: a change of level does not drop it.
            if (m_persistent) ambient->flags &= ~sound::AmbientSound::kLevelSound;
            return Waiting(context);
        }
        sound::SoundBase* sound = FindObject<sound::SoundBase>(context, m_sound);
        // This also covers a positional sound that disappears during the wait: the script is
        // released instead of waiting for an object that is gone.
        if (sound == nullptr) return LeaveWait(context, m_next);
        if (started) {
            if (sound->IsPlaying()) return m_self;
            return LeaveWait(context, m_next);
        }
        sound->fadeTime = m_fadeTime;
        sound->Play(0);
        return Waiting(context);
    }

private:
    // Without "wait" the mark stays unset, so the next time the script reaches this command the
    // sound starts again. With it, the mark and m_self together lead the next run into the started
    // branch.
    world::Identity Waiting(Context& context) const {
        if (!m_wait) return m_next;
        context.Vars().SetBool(ScriptLocals::kStarted, true);
        return m_self;
    }

    world::Identity m_sound = world::kNoIdentity;
    float m_fadeTime = 0.0f;
    bool m_wait = false;
    bool m_persistent = false;
    world::Identity m_next = world::kNoIdentity;
    world::Identity m_self = world::kNoIdentity;
};

// Stops an ambient or a positional sound with a fade time, and goes on at once without waiting for
// the fade to end.
class StopSoundCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        m_sound = ReadIdentityField(fields, "soundsource");
        fields.Get("fadetime", m_fadeTime, 0.0f);
        m_next = ReadNext(fields);
    }
    world::Identity Execute(Context& context, float) override {
        if (sound::AmbientSound* ambient = sound::AmbientSound_Find(m_sound.Get())) {
            ambient->fadeTime = m_fadeTime;
            ambient->Stop();
            return m_next;
        }
        world::ObjectManager* manager = context.GetObjectManager();
        // Uses GetObject and not GetObjectReportError as the other commands do: stopping a sound
        // that does not exist is an ordinary case for a script and is passed over.
        if (auto* sound = manager != nullptr ? dynamic_cast<sound::SoundBase*>(manager->GetObject(m_sound)) : nullptr) {
            sound->fadeTime = m_fadeTime;
            sound->Stop();
        }
        return m_next;
    }

private:
    world::Identity m_sound = world::kNoIdentity;
    float m_fadeTime = 0.0f;
    world::Identity m_next = world::kNoIdentity;
};

// Changes the volume of a sound without starting or stopping it. Ambient sounds are written
// directly, while world objects are told by message.
class SetSoundVolumeCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        m_sound = ReadIdentityField(fields, "soundsource");
        fields.Require("volume", m_volume, 0.0f);
        // Caps the volume at full: 1.5 becomes 1.0, while 0.4 stays as it is.
        m_volume = std::min(m_volume, 1.0f);
        fields.Get("fadetime", m_fadeTime, 0.0f);
        m_next = ReadNext(fields);
    }
    world::Identity Execute(Context& context, float) override {
        if (sound::AmbientSound* ambient = sound::AmbientSound_Find(m_sound.Get())) {
            ambient->fadeTime = m_fadeTime;
            ambient->targetVolume = m_volume;
            // Without a fade the current volume jumps to the target at once. With one, only the
            // target changes here and the volume is left to follow.
            if (m_fadeTime == 0.0f) ambient->volume = m_volume;
            return m_next;
        }
        world::ObjectManager* manager = context.GetObjectManager();
        // The object is not cast to a sound class, so the target may be any actor that understands
        // the two messages below.
        if (v3d_CFrmActor* target =
                manager != nullptr ? manager->GetObjectReportError(m_sound, context.GetCurrent()) : nullptr) {
            ScriptObject* sender = context.GetScriptObject();
            // Handling the first message may release the target, so it is held until the second
            // one has been delivered.
            const v3d_CFrmActorHold hold(target);
            // The fade time goes first so that the target already has it when the new volume
            // arrives.
            target->callFloat(sender->GetName(), sender, "set_fadetime", m_fadeTime);
            target->callFloat(sender->GetName(), sender, "set_volume", m_volume);
        }
        return m_next;
    }

private:
    world::Identity m_sound = world::kNoIdentity;
    float m_volume = 0.0f;
    float m_fadeTime = 0.0f;
    world::Identity m_next = world::kNoIdentity;
};

// Retunes a muffler volume that already exists in the world. The type text is handed on as it was
// read; this command does not check it against a list.
class SetSoundMufflerVolumeParamsCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        m_volume = ReadIdentityField(fields, "sound_muffler_volume");
        fields.Require("muffling_type", m_type, v3d_CUtilStr());
        fields.Require("muffling_per_meter", m_perMeter, 0.0f).Require("max_muffling", m_maximum, 0.0f);
        m_next = ReadNext(fields);
    }
    world::Identity Execute(Context& context, float) override {
        if (sound::SoundMufflerVolume* volume = FindObject<sound::SoundMufflerVolume>(context, m_volume)) {
            volume->SetType(m_type.View());
            volume->SetMuffling(m_perMeter, m_maximum);
        }
        return m_next;
    }

private:
    world::Identity m_volume = world::kNoIdentity;
    v3d_CUtilStr m_type;
    float m_perMeter = 0.0f;
    float m_maximum = 0.0f;
    world::Identity m_next = world::kNoIdentity;
};

// Fades whole sound classes at once. Execute only sets a rate and a target per class and goes on;
// the fade itself runs outside the script, which does not wait for it.
class MuteSoundCommand final : public ScriptCommandBase {
public:
    // The fade time divides the level differences in Execute, so it must not be zero or close to
    // it.
    static constexpr float kShortestFade = 0.00001f;

    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        fields.Require("mute_fadetime", m_fadeTime, 0.0f);
        // The classes in order; the interface and the master level always go back to full.
        const char* names[sound::kSoundClassCount] = {"mute_sfx",       "mute_music",  "mute_voice", nullptr,
                                                      "mute_footsteps", "mute_combat", nullptr};
        for (int i = 0; i < sound::kSoundClassCount; ++i) {
            if (names[i] == nullptr) continue;
            float muted = 0.0f;
            fields.Require(names[i], muted, 0.0f);
            // The script says how much to mute, the engine wants what remains: 0.75 becomes a
            // level of 0.25. The clamp keeps odd values in range, so 1.5 gives 0 and -0.2 gives 1.
            m_levels[static_cast<std::size_t>(i)] = std::clamp(1.0f - muted, 0.0f, 1.0f);
        }
        m_next = ReadNext(fields);
    }
    world::Identity Execute(Context&, float) override {
        // Written as a negated comparison so that a NaN is turned away too. Below the shortest
        // fade the rates and targets stay as they are.
        if (!(m_fadeTime >= kShortestFade)) return m_next;
        sound::SoundEngState& sound = sound::GetSoundEngState();
        for (std::size_t i = 0; i < m_levels.size(); ++i) {
            // From where the level stands now, so that a fade under way is neither stalled nor jumped.
            sound.classRates[i] = (m_levels[i] - sound.classLevels[i]) / m_fadeTime;
            sound.classTargets[i] = m_levels[i];
        }
        return m_next;
    }

private:
    float m_fadeTime = 0.0f;
    // Full level for all classes at first. Init skips the classes without a field name, so these
    // keep their 1.
    std::array<float, sound::kSoundClassCount> m_levels{1, 1, 1, 1, 1, 1, 1};
    world::Identity m_next = world::kNoIdentity;
};

class SetReverbTypeCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        static constexpr const char* kNames[] = {
            "GENERIC",     "PADDEDCELL", "ROOM",    "BATHROOM",  "LIVINGROOM",      "STONEROOM", "AUDITORIUM",
            "CONCERTHALL", "CAVE",       "ARENA",   "HANGAR",    "CARPETEDHALLWAY", "HALLWAY",   "STONECORRIDOR",
            "ALLEY",       "FOREST",     "CITY",    "MOUNTAINS", "QUARRY",          "PLAIN",     "PARKINGLOT",
            "SEWERPIPE",   "UNDERWATER", "DRUGGED", "DIZZY",     "PSYCHOTIC"};
        v3d_CUtilStr name;
        fields.Require("reverb_type", name, v3d_CUtilStr());
        for (int i = 0; i < static_cast<int>(std::size(kNames)); ++i)
            if (name == kNames[i]) m_type = i;
        m_next = ReadNext(fields);
    }
    world::Identity Execute(Context&, float) override { return m_next; }

private:
    int m_type = 0;
    world::Identity m_next = world::kNoIdentity;
};

// Hands colour and fade time to the light source, which carries out the fade itself. The script
// goes on at once, and a missing light is passed over.
class SetLightColorCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        m_light = ReadIdentityField(fields, "lightsource");
        fields.Require("red", m_red, 0.0f).Require("green", m_green, 0.0f).Require("blue", m_blue, 0.0f);
        fields.Get("fadetime", m_fadeTime, 0.0f);
        m_next = ReadNext(fields);
    }
    world::Identity Execute(Context& context, float) override {
        if (world::LightSource* light = FindObject<world::LightSource>(context, m_light))
            light->SetColor(m_red, m_green, m_blue, m_fadeTime);
        return m_next;
    }

private:
    world::Identity m_light = world::kNoIdentity;
    float m_red = 0.0f;
    float m_green = 0.0f;
    float m_blue = 0.0f;
    float m_fadeTime = 0.0f;
    world::Identity m_next = world::kNoIdentity;
};

// Works like the colour command, but passes the light a multiplier and leaves its colour alone.
class SetLightMultiplierCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        m_light = ReadIdentityField(fields, "lightsource");
        fields.Require("multiplier", m_multiplier, 0.0f);
        fields.Get("fadetime", m_fadeTime, 0.0f);
        m_next = ReadNext(fields);
    }
    world::Identity Execute(Context& context, float) override {
        if (world::LightSource* light = FindObject<world::LightSource>(context, m_light))
            light->SetMultiplier(m_multiplier, m_fadeTime);
        return m_next;
    }

private:
    world::Identity m_light = world::kNoIdentity;
    float m_multiplier = 0.0f;
    float m_fadeTime = 0.0f;
    world::Identity m_next = world::kNoIdentity;
};

// Replaces both bounds of the wind force, in the order x, y, z. They stay in force until something
// else writes them, since the command keeps no old values to restore.
class WindCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        fields.Require("max_x", m_max[0], 0.0f).Require("max_y", m_max[1], 0.0f).Require("max_z", m_max[2], 0.0f);
        fields.Require("min_x", m_min[0], 0.0f).Require("min_y", m_min[1], 0.0f).Require("min_z", m_min[2], 0.0f);
        m_next = ReadNext(fields);
    }
    world::Identity Execute(Context&, float) override {
        // A world may have no wind manager; the script then simply goes on.
        if (world::WindManager* wind = world::WindManager::Get()) {
            wind->forceMin = {m_min[0], m_min[1], m_min[2]};
            wind->forceMax = {m_max[0], m_max[1], m_max[2]};
        }
        return m_next;
    }

private:
    float m_max[3] = {0, 0, 0};
    float m_min[3] = {0, 0, 0};
    world::Identity m_next = world::kNoIdentity;
};

/// The ramps: the time is set when the command is reached; each later frame moves the values by the
/// frame's share of the remaining time, the last one onto the targets.
class RampBase : public ScriptCommandBase {
public:
    // The remaining time in the locals is also the mark that the ramp has begun. With a time of
    // 1.0 and frames of 0.4, the first run only stores 1.0; the next ones pass Step 0.4 of 1.0,
    // 0.4 of 0.6 and 0.2 of 0.2, and the last of these ends the ramp.
    world::Identity Execute(Context& context, float dt) override {
        auto& floats = context.Vars().floats;
        const float* stored = floats.FindValue(DelayLocalKey());
        if (stored == nullptr) {
            floats[DelayLocalKey()] = m_time;
            return m_self;
        }
        const float remaining = *stored;
        // A frame longer than the rest is cut to the rest. The last step thus equals the remaining
        // time exactly, and that equality is how the Step methods recognise it.
        const float step = std::min(dt, remaining);
        Step(step, remaining);
        const float left = remaining - step;
        // The negated test also ends the ramp when the time is a NaN, which would otherwise never
        // count down. A time of 0 ends here after a single step.
        if (!(left > 0.0f)) return LeaveWait(context, m_next);
        floats[DelayLocalKey()] = left;
        return m_self;
    }

protected:
    // Moves the values by step out of remaining. The call with step equal to remaining is the last
    // one and must reach the target. For a ramp of time 0 both are 0, so an implementation has to
    // guard its division.
    virtual void Step(float step, float remaining) = 0;

    float m_time = 0.0f;
    world::Identity m_next = world::kNoIdentity;
    world::Identity m_self = world::kNoIdentity;
};

/// The colour of a hexadecimal text's last six characters; black for a text without a hexadecimal number.
void ReadHexColor(std::string_view text, float (&rgb)[3]) {
    // Taking the end of the text drops a prefix: "0xFF8000" is read as "FF8000", which gives red
    // 1.0, green 128/255, about 0.5, and blue 0. It also limits the value to 24 bits, so it cannot
    // overflow.
    if (text.size() > 6) text = text.substr(text.size() - 6);
    unsigned value = 0;
    for (const char c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        // The digits read so far still count, and they fill the colour from the blue end: "FF"
        // alone is full blue, and "12G456" gives only a blue of 18/255.
        if (digit < 0) break;
        value = value * 16 + static_cast<unsigned>(digit);
    }
    rgb[0] = static_cast<float>((value >> 16) & 0xFF) / 255.0f;
    rgb[1] = static_cast<float>((value >> 8) & 0xFF) / 255.0f;
    rgb[2] = static_cast<float>(value & 0xFF) / 255.0f;
}

// Ramps the global screen effect parameters to the targets read in Init. The start values are not
// stored: each step works from what the globals hold at that moment.
class ModifyFsFilterCommand final : public RampBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity& id) override {
        fields.Require("time", m_time, 0.0f);
        base::ScreenEffectParams& t = m_target;
        // Each row refers straight into m_target, so the loop below fills the target without a
        // separate assignment per field.
        const struct {
            const char* name;
            float& value;
        } rows[] = {{"glow_iterations", t.glowIterations},
                    {"streak_iterations", t.streakIterations},
                    {"glow_level", t.glowLevel},
                    {"glow_intensity", t.glowIntensity},
                    {"glow_screen_factor", t.glowScreenFactor},
                    {"glow_geometry_factor", t.glowGeometryFactor},
                    {"streak_weight", t.streakWeight},
                    {"streak_level", t.streakLevel},
                    {"streak_intensity", t.streakIntensity},
                    {"streak_screen_factor", t.streakScreenFactor},
                    {"streak_geometry_factor", t.streakGeometryFactor},
                    {"streak_angle_0", t.streakAngle0},
                    {"streak_angle_1", t.streakAngle1},
                    {"distortion_level", t.distortionLevel},
                    {"contrast_level", t.contrastLevel},
                    {"saturation_level", t.saturationLevel}};
        for (const auto& row : rows) fields.Require(row.name, row.value, 0.0f);
        v3d_CUtilStr color;
        fields.Get("saturation_color", color, v3d_CUtilStr());
        ReadHexColor(color.View(), t.saturationColor);
        m_next = ReadNext(fields);
        m_self = id;
    }

private:
    void Step(float step, float remaining) override {
        // The share is taken of the remaining way, which makes the movement even. From 0 to 10
        // with 1.0 left, a step of 0.25 moves a quarter, to 2.5; the next has 0.75 left and moves
        // a third of 7.5, to 5. A ramp of time 0 takes 1 here instead of dividing zero by zero.
        const float f = step == 0.0f || remaining == 0.0f ? 1.0f : step / remaining;
        base::ScreenEffectParams& e = base::Globals().effects;
        const base::ScreenEffectParams& t = m_target;
        // The iteration counts are not blended; they take their target values from the first step
        // on.
        e.glowIterations = t.glowIterations;
        e.streakIterations = t.streakIterations;
        // This list and goals are paired by position. A new parameter must go to the same place in
        // both, or values would move toward the goal of another parameter.
        float* moved[] = {&e.glowLevel,          &e.glowIntensity,      &e.glowScreenFactor,
                          &e.glowGeometryFactor, &e.streakWeight,       &e.streakLevel,
                          &e.streakIntensity,    &e.streakScreenFactor, &e.streakGeometryFactor,
                          &e.streakAngle0,       &e.streakAngle1,       &e.distortionLevel,
                          &e.contrastLevel,      &e.saturationLevel,    &e.saturationColor[0],
                          &e.saturationColor[1], &e.saturationColor[2]};
        const float goals[] = {t.glowLevel,          t.glowIntensity,      t.glowScreenFactor,
                               t.glowGeometryFactor, t.streakWeight,       t.streakLevel,
                               t.streakIntensity,    t.streakScreenFactor, t.streakGeometryFactor,
                               t.streakAngle0,       t.streakAngle1,       t.distortionLevel,
                               t.contrastLevel,      t.saturationLevel,    t.saturationColor[0],
                               t.saturationColor[1], t.saturationColor[2]};
        for (std::size_t i = 0; i < std::size(moved); ++i) {
            // The last step lands on the goal itself, not on a sum that rounding may leave beside it.
            *moved[i] = f == 1.0f ? goals[i] : *moved[i] + (goals[i] - *moved[i]) * f;
        }
    }

    base::ScreenEffectParams m_target;
};

// Ramps the global time adjustment to the modifier and leaves it there after the command has
// ended.
class ModifyDeltatimeCommand final : public RampBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity& id) override {
        fields.Get("modifier", m_modifier, 0.0f);
        // -1 is the lowest adjustment this command sets: -3 becomes -1.
        if (m_modifier < -1.0f) m_modifier = -1.0f;
        m_next = ReadNext(fields);
        fields.Get("time", m_time, 0.0f);
        m_self = id;
    }

private:
    void Step(float step, float remaining) override {
        float& adjustment = base::Globals().timeAdjustment;
        // The last step writes the target itself, free of rounding, and a remaining time of 0
        // never reaches the division below.
        if (remaining == 0.0f || step == remaining) {
            adjustment = m_modifier;
        } else {
            // From 0 to -0.5 with 2.0 left, a step of 0.5 adds -0.5 / 2.0 * 0.5 = -0.125. The
            // adjustment is read afresh each time, so a change made elsewhere becomes the new
            // starting point.
            adjustment += (m_modifier - adjustment) / remaining * step;
        }
    }

    float m_modifier = 0.0f;
};

// Controls a video object of the world. Only "start" can hold the script; the other actions take
// effect and go on in the same run.
class BinkOperateCommand final : public ScriptCommandBase {
public:
    enum class Action { Start = 0, Stop = 1, Pause = 2, Resume = 3, Preload = 4 };

    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity& id) override {
        m_video = ReadIdentityField(fields, "bink_anim");
        v3d_CUtilStr action;
        fields.Require("action", action, v3d_CUtilStr());
        if (action == "start") {
            m_action = Action::Start;
        } else if (action == "stop") {
            m_action = Action::Stop;
        } else if (action == "pause") {
            m_action = Action::Pause;
        } else if (action == "preload") {
            m_action = Action::Preload;
        }
        // Waiting is the default here, unlike for start_sound, so a script that wants to run on
        // beside the video has to say so.
        fields.Get("wait", m_wait, true);
        m_self = id;
        m_next = ReadNext(fields);
    }
    world::Identity Execute(Context& context, float) override {
        video::BinkObject* video = FindObject<video::BinkObject>(context, m_video);
        // Looked up again on each run, so a video that disappears while the script waits for it
        // releases the script.
        if (video == nullptr) return LeaveWait(context, m_next);
        switch (m_action) {
            case Action::Start:
                if (!m_wait) {
                    video->Play();
                    return m_next;
                }
                // The first run starts the video and returns without asking IsPlaying; the end is
                // tested from the next run on.
                if (!context.Vars().HasBool(ScriptLocals::kStarted)) {
                    context.Vars().SetBool(ScriptLocals::kStarted, true);
                    video->Play();
                    return m_self;
                }
                // A looping video never ends: it does not hold the script.
                if (video->IsPlaying() && !video->IsLooping()) return m_self;
                return LeaveWait(context, m_next);
            case Action::Stop: video->Stop(); break;
            case Action::Pause: video->PauseVideo(true); break;
            case Action::Resume: video->PauseVideo(false); break;
            case Action::Preload: break;
        }
        return m_next;
    }

private:
    world::Identity m_video = world::kNoIdentity;
    // "resume" has no branch of its own in Init. It works through this initial value, which any
    // word that Init does not know keeps as well.
    Action m_action = Action::Resume;
    bool m_wait = true;
    world::Identity m_self = world::kNoIdentity;
    world::Identity m_next = world::kNoIdentity;
};

// Sets an object's alpha in one step, without a fade; an object that is not found is passed over.
class SetAlphavalueCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        m_object = ReadIdentityField(fields, "object");
        fields.Require("alpha", m_alpha, 0.0f);
        m_next = ReadNext(fields);
    }
    world::Identity Execute(Context& context, float) override {
        if (world::PositionBase* object = world::PositionBase::FromIdentity(m_object, context.GetCurrent()))
            object->SetAlpha(m_alpha);
        return m_next;
    }

private:
    world::Identity m_object = world::kNoIdentity;
    float m_alpha = 0.0f;
    world::Identity m_next = world::kNoIdentity;
};

/// A float cut toward zero; beyond the int range it saturates, a NaN gives 0.
int TruncatedInt(float value) {
    // Only a NaN differs from itself. It has to be caught first, since it fails both comparisons
    // below and converting it to int is undefined.
    if (!(value == value)) return 0;
    // As a float this constant is 2147483648, the first value that no longer fits. The next
    // smaller float, 2147483520, converts without trouble.
    if (value >= 2147483647.0f) return 2147483647;
    // Written as a difference because 2147483648 does not fit an int, so its negation would not be
    // an int constant.
    if (value <= -2147483648.0f) return -2147483647 - 1;
    return static_cast<int>(value);
}

/// A positional sound made for one play at an object's place, with its 3D settings.
class PlaySoundOnceCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        fields.Require("sound_res", m_sound, v3d_CUtilStr());
        m_position = ReadIdentityField(fields, "position");
        // Paired by position with names below: a new field needs an entry at the same place in
        // both lists.
        float* const values[] = {&m_minDistance, &m_maxDistance, &m_volume,      &m_randomPitch, &m_obstruction,
                                 &m_exclusion,   &m_occlusion,   &m_reverbLevel, &m_doppler,     &m_room};
        const char* const names[] = {"min_distance",   "max_distance",    "volume",    "random_pitch",
                                     "obstruction",    "exclusion",       "occlusion", "reverb_level",
                                     "doppler_factor", "eax2_sample_room"};
        for (std::size_t i = 0; i < std::size(names); ++i) fields.Require(names[i], *values[i], 0.0f);
        m_volume = std::min(m_volume, 1.0f);
        float slot = 0.0f;
        fields.Get("env_slot", slot, 0.0f);
        m_envSlot = TruncatedInt(slot);
        v3d_CUtilStr soundClass;
        fields.Get("soundclass", soundClass, v3d_CUtilStr("sfx"));
        static constexpr const char* kClasses[] = {"sfx", "music", "voice", "gui", "footsteps"};
        // The class number is the position in the list, so "voice" gives 2. An unknown word leaves
        // 0, the same as "sfx".
        for (int i = 0; i < static_cast<int>(std::size(kClasses)); ++i)
            if (soundClass == kClasses[i]) m_class = i;
        m_next = ReadNext(fields);
    }
    world::Identity Execute(Context& context, float) override {
        world::PositionBase* position = world::PositionBase::FromIdentity(m_position, context.GetCurrent());
        if (position == nullptr) return m_next;
        // The environment slot is read but not used: the sound takes its slot from its sound volumes.
        const v3d_CUtilPtr<sound::SoundBase> sound = sound::EventSound_Create(
            m_sound, position->GetPosActor(), m_minDistance, m_maxDistance, m_volume, m_class, 0, -1);
        if (!sound) return m_next;
        sound->Play(0);
        sound->SetDopplerFactor(m_doppler);
        sound->SetEax2Room(TruncatedInt(m_room));
        sound->SetExclusion(m_exclusion);
        sound->SetObstruction(m_obstruction);
        sound->SetOcclusion(m_occlusion);
        sound->SetReverbLevel(m_reverbLevel);
        // With a random pitch of 0 no random number is drawn and the pitch is left alone.
        if (m_randomPitch != 0.0f) {
            const float r = static_cast<float>(platform::NextRandom()) / static_cast<float>(platform::kRandomMax);
            // Maps r from 0..1 to -1..1 before scaling, so the pitch may go either way. With
            // m_randomPitch at 0.5 the range is -6 to 6, and an r of 0.75 gives 0.5 * 0.5 * 12 =
            // 3.
            sound->SetPitch((2.0f * r - 1.0f) * m_randomPitch * 12.0f);
        }
        return m_next;
    }

private:
    v3d_CUtilStr m_sound;
    world::Identity m_position = world::kNoIdentity;
    float m_minDistance = 0.0f;
    float m_maxDistance = 0.0f;
    float m_volume = 0.0f;
    float m_randomPitch = 0.0f;
    float m_obstruction = 0.0f;
    float m_exclusion = 0.0f;
    float m_occlusion = 0.0f;
    float m_reverbLevel = 0.0f;
    float m_doppler = 0.0f;
    float m_room = 0.0f;
    int m_envSlot = 0;
    int m_class = 0;
    world::Identity m_next = world::kNoIdentity;
};

/// A speed-trail effect between two objects' engine positions (a ribbon) or at the first one (a
/// flash), by the first letter of "type"; any other letter starts nothing.
class StartSpeedtrailCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        fields.Require("duration", m_duration, 0.0f).Require("tail_duration", m_tailDuration, 0.0f);
        m_firstEnd = ReadIdentityField(fields, "first_end", false);
        m_secondEnd = ReadIdentityField(fields, "second_end", false);
        v3d_CUtilStr type;
        fields.Require("type", type, v3d_CUtilStr());
        // front() on an empty text is undefined, so an empty type becomes a zero character, which
        // matches none of the letters.
        const char letter = type.IsEmpty() ? '\0' : type.View().front();
        m_kind = letter == 'n'   ? SpeedTrailKind::Ribbon
                 : letter == 'h' ? SpeedTrailKind::FixedFlash
                 : letter == 'g' ? SpeedTrailKind::FollowingFlash
                 : letter == 'b' ? SpeedTrailKind::LongFlash
                                 : SpeedTrailKind{0};
        m_next = ReadNext(fields);
    }
    world::Identity Execute(Context& context, float) override {
        world::PositionBase* first = world::PositionBase::FromIdentity(m_firstEnd, context.GetCurrent());
        world::PositionBase* second = world::PositionBase::FromIdentity(m_secondEnd, context.GetCurrent());
        // Both ends must exist even for a flash, which is shown at the first one only.
        if (first == nullptr || second == nullptr || m_kind == SpeedTrailKind{0}) return m_next;
        // The two pointers hold the engine positions until the effect has been started with them.
        const v3d_CUtilPtr<v3d_CEngPos> a = first->GetEngPos();
        const v3d_CUtilPtr<v3d_CEngPos> b = second->GetEngPos();
        render::SpeedTrail_Start(static_cast<int>(m_kind), a.Get(), b.Get());
        return m_next;
    }

private:
    /// Read, not used: the effects keep their own times.
    float m_duration = 0.0f;
    float m_tailDuration = 0.0f;
    world::Identity m_firstEnd = world::kNoIdentity;
    world::Identity m_secondEnd = world::kNoIdentity;
    SpeedTrailKind m_kind{0};
    world::Identity m_next = world::kNoIdentity;
};

// Scripts reach the classes above through these names alone. A new command needs a row here, and a
// changed name breaks the scripts that use the old one.
constexpr ScriptCommandRow kWorldRows[] = {
    ScriptCommandOf<StartSoundCommand>("start_sound"),
    ScriptCommandOf<StopSoundCommand>("stop_sound"),
    ScriptCommandOf<SetSoundVolumeCommand>("set_sound_volume"),
    ScriptCommandOf<SetSoundMufflerVolumeParamsCommand>("set_soundmufflervolume_params"),
    ScriptCommandOf<MuteSoundCommand>("mute_sound"),
    ScriptCommandOf<SetReverbTypeCommand>("set_reverb_type"),
    ScriptCommandOf<SetLightColorCommand>("set_light_color"),
    ScriptCommandOf<SetLightMultiplierCommand>("set_light_multiplier"),
    ScriptCommandOf<WindCommand>("wind"),
    ScriptCommandOf<ModifyFsFilterCommand>("modifyfsfilter"),
    ScriptCommandOf<ModifyDeltatimeCommand>("modifydeltatime"),
    ScriptCommandOf<BinkOperateCommand>("binkoperate"),
    ScriptCommandOf<SetAlphavalueCommand>("setalphavalue"),
    ScriptCommandOf<PlaySoundOnceCommand>("play_sound_once"),
    ScriptCommandOf<StartSpeedtrailCommand>("start_speedtrail"),
};

}  // namespace

// The only function here that other code can call. The classes are local to this unit, so without
// this call none of their names is known to the registry.
void RegisterWorldCommands(ScriptCommandRegistry& registry) {
    registry.Register(kWorldRows);
}

}  // namespace story
