/*
 * Runs one engine sound from configuration and from text commands. InitActor reads the keys, looks
 * up the state, position and modes, creates the sound and may start it. Later commands are matched
 * against the constexpr tables gathered in kVocabulary, whose handle, GetBoundSound, supplies the
 * sound that most rows act on. Commands, position changes and the dump share m_sound, which stays
 * null when set-up found no state. Mode commands also depend on the slot that GetSelectedSlot
 * answers at the time of the call.
 */
#include "mod/engobj/sound.h"

#include "eng/interf/eng_mode.h"
#include "eng/interf/eng_pos.h"
#include "eng/interf/eng_res.h"
#include "eng/interf/eng_state.h"
#include "frm/actor/admin_ser.h"
#include "frm/actor/call_helpers.h"
#include "frm/actor/config.h"
#include "frm/eng/ser/eng_ser.h"
#include "mod/engbase/cmd_table.h"
#include "mod/engobj/actor_refs.h"
#include "util/base/number_text.h"

namespace {

using Base = v3d_CModEngObjSound;
using Parent = v3d_CModEngUtilPosBase;
using Sound = v3d_CEngSound&;
using Info = const v3d_CUtilStr&;
using Sender = v3d_CFrmActor*;
using Str = const v3d_CUtilStr&;

// The argument which must be 0 (range), 1 (size) or 2 (volume), as it indexes the array directly.
// A null sound answers 0, so DumpInfo can call this without a test of its own.
float Rsv(const v3d_CEngSound* sound, int which) {
    if (sound == nullptr) return 0.0F;
    float v[3] = {0, 0, 0};
    sound->GetRangeSizeVolume(v[0], v[1], v[2]);
    return v[which];
}

/// Replaces one of range (0), size (1) and volume (2).
void SetRsv(Sound s, int which, float value) {
    // SetRangeSizeVolume takes the three values together, so the other two are read first and
    // written back: with 8, 1, 1 held, which = 2 and value = 0.5 write 8, 1, 0.5.
    float v[3] = {0, 0, 0};
    s.GetRangeSizeVolume(v[0], v[1], v[2]);
    v[which] = value;
    s.SetRangeSizeVolume(v[0], v[1], v[2]);
}

float WaveLen(Sound s) {
    v3d_CEngWave* wave = s.GetWave();
    return wave != nullptr ? wave->GetLen() : 0.0F;
}

v3d_CUtilStr WaveName(Sound s) {
    v3d_CEngWave* wave = s.GetWave();
    return wave != nullptr ? wave->GetName() : v3d_CUtilStr();
}

// The wave is asked for in the sound's own state, with the sender's name as the source. A null
// answer is passed on to the sound too, and the counted local keeps the wave alive until SetWave
// has returned.
void SetWave(Sound s, Sender sender, Str name) {
    v3d_CEngState* state = s.GetState();
    const v3d_CUtilPtr<v3d_CEngWave> wave =
        state != nullptr ? state->GetWave(v3d_FrmGetActorName(sender), name) : nullptr;
    s.SetWave(wave.Get());
}

// Both mode commands end here. A null mode is not filtered out but set in the selected slot; only
// a missing sound makes this do nothing.
void SetMode(Base& self, v3d_CEngMode* mode) {
    if (v3d_CEngSound* s = self.GetSound())
        v3d_ModEngGuarded(self, [&] { s->SetModeAt(self.GetSelectedSlot(), mode); });
}

template <class R>
using QueryRow = v3d_ModEngQueryRow<Base, v3d_CEngSound, R>;
// A command row holds a function that receives the bound sound, or nullptr followed by one that
// receives only the actor. The second form is for commands that must run without a sound, such as
// "destroy".
template <class... P>
using CmdRow = v3d_ModEngCmdRow<Base, v3d_CEngSound, P...>;

// clang-format off
constexpr QueryRow<int> kIntCalls[] = {
    {"is_playing",   [](Base&, Sound s) { return s.IsPlaying() ? 1 : 0; }},
    {"get_group",    [](Base&, Sound s) { return s.GetGroup(); }},
    {"get_property", [](Base&, Sound s) { return s.GetProperty(); }},
    {"get_looped",   [](Base&, Sound s) { return s.GetProperty() & 1; }},
};

constexpr QueryRow<float> kFloatCalls[] = {
    {"get_range",         [](Base&, Sound s) { return Rsv(&s, 0); }},
    {"get_size",          [](Base&, Sound s) { return Rsv(&s, 1); }},
    {"get_volume",        [](Base&, Sound s) { return Rsv(&s, 2); }},
    {"get_wave_len",      [](Base&, Sound s) { return WaveLen(s); }},
    {"get_play_pos",      [](Base&, Sound s) { return s.GetPlayPos(); }},
    {"get_play_duration", [](Base&, Sound s) { return s.GetPlayDuration(); }},
};

constexpr QueryRow<v3d_CUtilStr> kStrCalls[] = {
    {"get_wave",   [](Base&, Sound s) { return WaveName(s); }},
    {"get_effect", [](Base&, Sound s) { return s.GetEffect(); }},
};

// Both answers are wrapped in a counted pointer, so the caller holds the object it gets.
constexpr QueryRow<v3d_FrmObjPtr> kObjCalls[] = {
    {"get_soundobj", [](Base&, Sound s) { return v3d_FrmObjPtr(&s); }},
    {"get_modeobj",  [](Base& self, Sound s) { return v3d_FrmObjPtr(s.GetModeAt(self.GetSelectedSlot())); }},
};

// "play" restarts a sound that is already playing, while "run" leaves it alone. The loop commands
// change bit 0 only: property 6 becomes 7 when switched on, and 7 becomes 6 when switched off.
constexpr CmdRow<> kCalls[] = {
    {"destroy",        nullptr, [](Base& self, Info, Sender) { self.SetActorState(v3d_FrmActorState::Destroy); }},
    {"play",           [](Base&, Info, Sender, Sound s) { s.PlayFrom(0.0F); }},
    {"run",            [](Base&, Info, Sender, Sound s) { if (!s.IsPlaying()) s.PlayFrom(0.0F); }},
    {"stop",           [](Base&, Info, Sender, Sound s) { s.Stop(); }},
    {"set_looped_on",  [](Base&, Info, Sender, Sound s) { s.SetProperty(s.GetProperty() | 1); }},
    {"set_looped_off", [](Base&, Info, Sender, Sound s) { s.SetProperty(s.GetProperty() & ~1); }},
};

// "set_property" replaces the whole value, loop bit included: 0 also ends looping, unlike
// "set_looped_off", which keeps the other bits.
constexpr CmdRow<int> kIntCmds[] = {
    {"set_property", [](Base&, Info, Sender, Sound s, int v) { s.SetProperty(v); }},
    {"set_group",    [](Base&, Info, Sender, Sound s, int v) { s.SetGroup(v); }},
};

constexpr CmdRow<float> kFloatCmds[] = {
    {"play_from",  [](Base&, Info, Sender, Sound s, float v) { s.PlayFrom(v); }},
    {"set_range",  [](Base&, Info, Sender, Sound s, float v) { SetRsv(s, 0, v); }},
    {"set_size",   [](Base&, Info, Sender, Sound s, float v) { SetRsv(s, 1, v); }},
    {"set_volume", [](Base&, Info, Sender, Sound s, float v) { SetRsv(s, 2, v); }},
};

constexpr CmdRow<Str> kStrCmds[] = {
    {"set_wave",   [](Base&, Info, Sender sender, Sound s, Str name) { SetWave(s, sender, name); }},
    {"set_effect", [](Base&, Info, Sender, Sound s, Str effect) { s.SetEffect(effect); }},
};

// The mode is asked for, and reported when it is of another class, with or without a sound.
constexpr CmdRow<v3d_CFrmActor*> kActorCmds[] = {
    {"set_mode", nullptr, [](Base& self, Info info, Sender, v3d_CFrmActor* a) {
        // The actor is asked for its mode through its own "get_modeobj". The returned pointer is a
        // temporary that lives until the end of this statement, so the raw pointer taken from it
        // stays valid throughout SetMode.
        SetMode(self, FrmActorUtil_CallObj<v3d_CEngMode>(self.GetMsgHandler(), info, a, &self, "get_modeobj").Get()); }},
};

constexpr CmdRow<v3d_CCompObj*> kObjCmds[] = {
    {"set_modeobj", nullptr, [](Base& self, Info info, Sender, v3d_CCompObj* o) {
        SetMode(self, v3d_CompObjCast<v3d_CEngMode>(self.GetMsgHandler(), info, o)); }},
};
// clang-format on

constexpr v3d_ModEngVocabulary<Base, v3d_CEngSound> kVocabulary{
    .handle = &Base::GetBoundSound,
    .intCall = kIntCalls,
    .floatCall = kFloatCalls,
    .strCall = kStrCalls,
    .objCall = kObjCalls,
    .call = kCalls,
    .callInt = kIntCmds,
    .callFloat = kFloatCmds,
    .callStr = kStrCmds,
    .callActor = kActorCmds,
    .callObj = kObjCmds,
};

}  // namespace

// All keys are read before any other actor is looked up, and each lookup uses the info string
// extracted with its key, so that a report can point at the right entry.
void v3d_CModEngObjSound::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CUtilStr state, stateInfo, posActor, posInfo, posName, effect, wave, waveInfo, volumeInfo;
    v3d_CUtilArray<v3d_CUtilStr> modeNames;
    v3d_CUtilStr modesInfo;
    int group = 0;
    bool enable = true, looped = true;
    float range = 0.0F, size = 0.0F, volume = 1.0F;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    cfg.ExtractStr(state, stateInfo, "state", true, {});
    cfg.ExtractStr(posActor, posInfo, "pos_actor", true, {});
    cfg.Require("pos_name", posName).Get("group", group, 0).Get("effect", effect);
    cfg.ExtractStr(wave, waveInfo, "wave", false, {});
    cfg.ExtractStrArray(modeNames, modesInfo, "mode_array", false);
    cfg.Get("enable", enable, true).Get("range", range, 0.0F).Get("size", size, 0.0F);
    cfg.ExtractFloat(volume, volumeInfo, "volume", false, 1.0F);
    if (volume < 0.0F || volume > 1.0F) ReportError(kVolumeRange, volumeInfo);
    cfg.Get("looped", looped, true);
    // Only the loop bit can be configured. With "looped" 0 the value is 0 and SetProperty is
    // skipped below, which leaves the new sound's own property as it was created.
    const int bits = looped ? 1 : 0;
    cfg.Finish();

    const v3d_CUtilPtr<v3d_CEngState> engState =
        v3d_ModEngObjStateOf(*this, stateInfo, v3d_FrmFindActorReq(scope, stateInfo, state));
    const v3d_CUtilPtr<v3d_CEngPos> pos =
        v3d_ModEngUtilSelectPosObj(posInfo, this, v3d_FrmFindActorReq(scope, posInfo, posActor), posName);
    v3d_CUtilArray<v3d_CUtilPtr<v3d_CEngMode>> modes;
    // One entry is pushed per name, even when the lookup answers null, because the index becomes
    // the mode slot: of three names with the second missing, the third still lands in slot 2.
    for (const v3d_CUtilStr& name : modeNames)
        modes.PushBack(v3d_ModEngUtilGetModeObj(modesInfo, this, v3d_FrmFindActorReq(scope, modesInfo, name)));
    if (engState) {
        const v3d_CUtilPtr<v3d_CEngWave> w = engState->GetWave(waveInfo, wave);
        m_sound = engState->NewSound(stateInfo, cfg.GetConfigName());
        // Playback starts last, once position, wave, effect, modes and volume are set, so that the
        // sound is not started half configured.
        v3d_ModEngGuarded(*this, [&] {
            if (pos) m_sound->SetPos(pos.Get());
            if (w) m_sound->SetWave(w.Get());
            if (group != 0) m_sound->SetGroup(group);
            if (!effect.IsEmpty()) m_sound->SetEffect(effect);
            if (bits != 0) m_sound->SetProperty(bits);
            for (int i = 0; i < modes.GetCount(); ++i) m_sound->SetModeAt(i, modes[i].Get());
            m_sound->SetRangeSizeVolume(range, size, volume);
            if (enable) m_sound->PlayFrom(0.0F);
        });
    }
    // Registration stands outside the state test, so an actor without a sound can still be found
    // by name and receive commands.
    cfg.Register(m_entry);
}

void v3d_CModEngObjSound::DumpInfo(v3d_FrmLines& lines) {
    v3d_CEngSound* s = m_sound.Get();
    v3d_CEngWave* wave = s != nullptr ? s->GetWave() : nullptr;
    lines.PushBack(v3d_CUtilStr("Name=\"") + GetName() + "\"");
    lines.PushBack(v3d_CUtilStr("Wave=\"") + (wave != nullptr ? wave->GetName() : v3d_CUtilStr()) + "\"");
    lines.PushBack(v3d_CUtilStr("Range=") + v3d_UtilFloatToStr(Rsv(s, 0)));
    lines.PushBack(v3d_CUtilStr("Size=") + v3d_UtilFloatToStr(Rsv(s, 1)));
    lines.PushBack(v3d_CUtilStr("Volume=") + v3d_UtilFloatToStr(Rsv(s, 2)));
    lines.PushBack(v3d_CUtilStr("Prop=") + v3d_UtilIntToStr(s != nullptr ? s->GetProperty() : 0));
    DumpPosInfo(lines);
}

// Expands to one definition per command slot from the same list that declares the overrides in the
// class, which keeps the two in step.
V3D_FRM_CALLS(V3D_MOD_ENG_HANDLE_SLOT)

void v3d_CModEngObjSound::SetPos(v3d_CFrmActor*, v3d_CEngPos* pos) {
    if (m_sound) m_sound->SetPos(pos);
}

v3d_CUtilPtr<v3d_CEngPos> v3d_CModEngObjSound::GetPos(v3d_CFrmActor*) {
    return m_sound ? m_sound->GetPos() : nullptr;
}

// Returns a counted pointer, so the sound outlives a command that makes the actor drop it.
v3d_CUtilPtr<v3d_CEngSound> v3d_CModEngObjSound::GetBoundSound(v3d_CFrmActor*) {
    return m_sound;
}

// The order of the parts is the layout of the saved data, so reordering them breaks existing
// saves. The info argument is ignored in favour of the actor's own name, copied before the base
// part is handled.
void v3d_CModEngObjSound::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr&) {
    const v3d_CUtilStr info = GetName();
    SerializePosBase(ctx, info);
    m_entry.Serialize(ctx, info);
    EngSer_SoundPtr(ctx, info, m_sound);
}
