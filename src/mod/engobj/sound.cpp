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

float Rsv(const v3d_CEngSound* sound, int which) {
    if (sound == nullptr) return 0.0F;
    float v[3] = {0, 0, 0};
    sound->GetRangeSizeVolume(v[0], v[1], v[2]);
    return v[which];
}

}  // namespace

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
    const int bits = looped ? 1 : 0;
    cfg.Finish();

    const v3d_CUtilPtr<v3d_CEngState> engState =
        v3d_ModEngObjStateOf(*this, stateInfo, v3d_FrmFindActorReq(scope, stateInfo, state));
    const v3d_CUtilPtr<v3d_CEngPos> pos =
        v3d_ModEngUtilSelectPosObj(posInfo, this, v3d_FrmFindActorReq(scope, posInfo, posActor), posName);
    v3d_CUtilArray<v3d_CUtilPtr<v3d_CEngMode>> modes;
    for (const v3d_CUtilStr& name : modeNames)
        modes.PushBack(v3d_ModEngUtilGetModeObj(modesInfo, this, v3d_FrmFindActorReq(scope, modesInfo, name)));
    if (engState) {
        const v3d_CUtilPtr<v3d_CEngWave> w = engState->GetWave(waveInfo, wave);
        m_sound = engState->NewSound(stateInfo, cfg.GetConfigName());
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

int v3d_CModEngObjSound::intCall(V3D_FRM_SLOT_PARAMS()) {
    v3d_CEngSound* s = m_sound.Get();
    if (cmd == "is_playing") return s != nullptr && s->IsPlaying() ? 1 : 0;
    if (cmd == "get_group") return s != nullptr ? s->GetGroup() : 0;
    if (cmd == "get_property") return s != nullptr ? s->GetProperty() : 0;
    if (cmd == "get_looped") return s != nullptr ? s->GetProperty() & 1 : 0;
    return v3d_CModEngUtilPosBase::intCall(info, sender, cmd);
}

float v3d_CModEngObjSound::floatCall(V3D_FRM_SLOT_PARAMS()) {
    v3d_CEngSound* s = m_sound.Get();
    if (cmd == "get_range") return Rsv(s, 0);
    if (cmd == "get_size") return Rsv(s, 1);
    if (cmd == "get_volume") return Rsv(s, 2);
    if (cmd == "get_wave_len") {
        v3d_CEngWave* wave = s != nullptr ? s->GetWave() : nullptr;
        return wave != nullptr ? wave->GetLen() : 0.0F;
    }
    if (cmd == "get_play_pos") return s != nullptr ? s->GetPlayPos() : 0.0F;
    if (cmd == "get_play_duration") return s != nullptr ? s->GetPlayDuration() : 0.0F;
    return v3d_CModEngUtilPosBase::floatCall(info, sender, cmd);
}

v3d_CUtilStr v3d_CModEngObjSound::strCall(V3D_FRM_SLOT_PARAMS()) {
    v3d_CEngSound* s = m_sound.Get();
    if (cmd == "get_wave") {
        v3d_CEngWave* wave = s != nullptr ? s->GetWave() : nullptr;
        return wave != nullptr ? wave->GetName() : v3d_CUtilStr();
    }
    if (cmd == "get_effect") return s != nullptr ? s->GetEffect() : v3d_CUtilStr();
    return v3d_CModEngUtilPosBase::strCall(info, sender, cmd);
}

v3d_FrmObjPtr v3d_CModEngObjSound::objCall(V3D_FRM_SLOT_PARAMS()) {
    if (cmd == "get_soundobj") return m_sound.Get();
    if (cmd == "get_modeobj") return m_sound ? m_sound->GetModeAt(GetSelectedSlot()) : nullptr;
    return v3d_CModEngUtilPosBase::objCall(info, sender, cmd);
}

void v3d_CModEngObjSound::call(V3D_FRM_SLOT_PARAMS()) {
    if (cmd == "destroy") return SetActorState(v3d_FrmActorState::Destroy);
    v3d_CEngSound* s = m_sound.Get();
    const bool known =
        cmd == "play" || cmd == "run" || cmd == "stop" || cmd == "set_looped_on" || cmd == "set_looped_off";
    if (!known) return v3d_CModEngUtilPosBase::call(info, sender, cmd);
    if (s == nullptr) return;
    if (cmd == "play") return s->PlayFrom(0.0F);
    if (cmd == "run") {
        if (!s->IsPlaying()) s->PlayFrom(0.0F);
        return;
    }
    if (cmd == "stop") return s->Stop();
    if (cmd == "set_looped_on") return s->SetProperty(s->GetProperty() | 1);
    s->SetProperty(s->GetProperty() & ~1);
}

void v3d_CModEngObjSound::callInt(V3D_FRM_SLOT_PARAMS(, int param)) {
    const bool prop = cmd == "set_property";
    if (prop || cmd == "set_group") {
        if (m_sound) prop ? m_sound->SetProperty(param) : m_sound->SetGroup(param);
        return;
    }
    v3d_CModEngUtilPosBase::callInt(info, sender, cmd, param);
}

void v3d_CModEngObjSound::SetRsv(int which, float value) {
    if (!m_sound) return;
    float v[3] = {0, 0, 0};
    m_sound->GetRangeSizeVolume(v[0], v[1], v[2]);
    v[which] = value;
    m_sound->SetRangeSizeVolume(v[0], v[1], v[2]);
}

void v3d_CModEngObjSound::callFloat(V3D_FRM_SLOT_PARAMS(, float param)) {
    if (cmd == "play_from") {
        if (m_sound) m_sound->PlayFrom(param);
        return;
    }
    if (cmd == "set_range") return SetRsv(0, param);
    if (cmd == "set_size") return SetRsv(1, param);
    if (cmd == "set_volume") return SetRsv(2, param);
    v3d_CModEngUtilPosBase::callFloat(info, sender, cmd, param);
}

void v3d_CModEngObjSound::callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) {
    if (cmd == "set_wave") {
        if (!m_sound) return;
        v3d_CEngState* state = m_sound->GetState();
        const v3d_CUtilPtr<v3d_CEngWave> wave =
            state != nullptr ? state->GetWave(v3d_FrmGetActorName(sender), param) : nullptr;
        m_sound->SetWave(wave.Get());
        return;
    }
    if (cmd == "set_effect") {
        if (m_sound) m_sound->SetEffect(param);
        return;
    }
    v3d_CModEngUtilPosBase::callStr(info, sender, cmd, param);
}

void v3d_CModEngObjSound::callActor(V3D_FRM_SLOT_PARAMS(, v3d_CFrmActor* param)) {
    if (cmd == "set_mode") {
        const v3d_CFrmActorHold hold(param);
        const v3d_CUtilPtr<v3d_CEngMode> mode =
            FrmActorUtil_CallObj<v3d_CEngMode>(GetMsgHandler(), info, param, this, "get_modeobj");
        if (m_sound) v3d_ModEngGuarded(*this, [&] { m_sound->SetModeAt(GetSelectedSlot(), mode.Get()); });
        return;
    }
    v3d_CModEngUtilPosBase::callActor(info, sender, cmd, param);
}

void v3d_CModEngObjSound::callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* param)) {
    if (cmd == "set_modeobj") {
        v3d_CEngMode* mode = v3d_CompObjCast<v3d_CEngMode>(GetMsgHandler(), info, param);
        if (m_sound) v3d_ModEngGuarded(*this, [&] { m_sound->SetModeAt(GetSelectedSlot(), mode); });
        return;
    }
    v3d_CModEngUtilPosBase::callObj(info, sender, cmd, param);
}

void v3d_CModEngObjSound::SetPos(v3d_CFrmActor*, v3d_CEngPos* pos) {
    if (m_sound) m_sound->SetPos(pos);
}

v3d_CUtilPtr<v3d_CEngPos> v3d_CModEngObjSound::GetPos(v3d_CFrmActor*) {
    return m_sound ? m_sound->GetPos() : nullptr;
}

void v3d_CModEngObjSound::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr&) {
    const v3d_CUtilStr info = GetName();
    SerializePosBase(ctx, info);
    m_entry.Serialize(ctx, info);
    EngSer_SoundPtr(ctx, info, m_sound);
}
