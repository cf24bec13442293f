/*
 * Turns calls on sound and box handles into commands sent through Head(), keyed by the handle's
 * id, and answers the getters of plain values from the store record with that id. Positions, waves
 * and modes are also held in the handle as references, and their getters answer from there. An
 * object exists in the state from the create command of its constructor to the destroy command of
 * its destructor. Where a plain value has no record to come from, the getter answers zeros or an
 * empty string. PlayFrom relies on values set before it, so the wave and the looping bit have to
 * be in place first.
 */
#include "eng/state/sound_imp.h"

#include "eng/interf/emp_values.h"

v3d_CEngImpSound::v3d_CEngImpSound(v3d_CEngImpState& state, const v3d_CUtilStr& source, const v3d_CUtilStr& name)
    : v3d_CEngImpHandle(state, state.GetSoundMgr().AllocId(), source, name) {
    // The base constructor has already allocated the id, so GetId() is valid here.
    Head().CreateSound(GetId(), source, name);
    State().GetSoundMgr().Enter(GetId(), this);
}

v3d_CEngImpSound::~v3d_CEngImpSound() {
    Head().DestroySound(GetId());
    State().GetSoundMgr().Leave(GetId());
}

void v3d_CEngImpSound::SetPos(v3d_CEngPos* pos) {
    // Comes first so that a position of another state throws before a command is sent or m_pos
    // changes.
    CheckSame(pos);
    Head().SetSoundPos(GetId(), pos != nullptr ? pos->GetId() : 0);
    // Assigned after the command, so the old position loses this reference only once the sound
    // points elsewhere.
    m_pos = pos;
}
void v3d_CEngImpSound::SetWave(v3d_CEngWave* wave) {
    CheckSame(wave);
    Head().SetSoundWave(GetId(), wave != nullptr ? wave->GetId() : 0);
    m_wave = wave;
}
void v3d_CEngImpSound::SetProperty(int bits) {
    Head().SetSoundProperty(GetId(), bits);
}
int v3d_CEngImpSound::GetProperty() const {
    const v3d_CEngEmpStoreSound* sound = Stored();
    return sound != nullptr ? sound->propBits : 0;
}
void v3d_CEngImpSound::SetGroup(int group) {
    Head().SetSoundGroup(GetId(), group);
}
int v3d_CEngImpSound::GetGroup() const {
    const v3d_CEngEmpStoreSound* sound = Stored();
    return sound != nullptr ? sound->group : 0;
}
void v3d_CEngImpSound::SetEffect(const v3d_CUtilStr& effect) {
    Head().SetSoundEffect(GetId(), effect);
}
v3d_CUtilStr v3d_CEngImpSound::GetEffect() const {
    const v3d_CEngEmpStoreSound* sound = Stored();
    return sound != nullptr ? sound->effect : v3d_CUtilStr{};
}
void v3d_CEngImpSound::SetModeCount(int count) {
    if (count < 0) return;
    Head().SetSoundModeCount(GetId(), count);
    m_modes.SetCount(count);
}
void v3d_CEngImpSound::SetModeAt(int index, v3d_CEngMode* mode) {
    CheckSame(mode);
    // Tested after CheckSame, so a mode of another state throws even when the index would be
    // ignored.
    if (index < 0) return;
    Head().SetSoundModeAt(GetId(), index, mode != nullptr ? mode->GetId() : 0);
    m_modes.SetAtGrow(index, mode);
}
void v3d_CEngImpSound::SetRangeSizeVolume(float range, float size, float volume) {
    Head().SetSoundRangeSizeVolume(GetId(), range, size, volume);
}
void v3d_CEngImpSound::GetRangeSizeVolume(float& range, float& size, float& volume) const {
    const v3d_CEngEmpStoreSound* sound = Stored();
    range = sound != nullptr ? sound->range : 0.0F;
    size = sound != nullptr ? sound->size : 0.0F;
    volume = sound != nullptr ? sound->volume : 0.0F;
}
// The duration sent is what is left of the wave: with a length of 10, starting at 4 sends 6, and
// starting at 10 leaves 0 and stops instead. A looped sound, or a wave whose length is itself
// endless, plays with an endless duration.
void v3d_CEngImpSound::PlayFrom(float from) {
    // The negated comparison also catches NaN, which compares false with everything and so stops
    // the sound.
    if (!m_wave || !(from < v3d_EngEmpEndless)) return Stop();
    float duration = v3d_EngEmpEndless;
    if (!v3d_EngEmpHas(GetProperty(), v3d_EngEmpSoundProp::Looped)) {
        const float length = m_wave->GetLen();
        if (length != v3d_EngEmpEndless) {
            duration = length - from;
            if (!(duration > 0.0F)) return Stop();
        }
    }
    Head().PlaySound(GetId(), from, duration);
}
void v3d_CEngImpSound::Stop() {
    Head().StopSound(GetId());
}
bool v3d_CEngImpSound::IsPlaying() const {
    return Store().IsSoundPlaying(Stored());
}
float v3d_CEngImpSound::GetPlayPos() const {
    return Store().GetSoundPlayPos(Stored());
}
float v3d_CEngImpSound::GetPlayDuration() const {
    return Store().GetSoundPlayDuration(Stored());
}

v3d_CEngImpBox::v3d_CEngImpBox(v3d_CEngImpState& state, const v3d_CUtilStr& source, const v3d_CUtilStr& name)
    : v3d_CEngImpHandle(state, state.GetBoxMgr().AllocId(), source, name) {
    Head().CreateBox(GetId(), source, name);
    State().GetBoxMgr().Enter(GetId(), this);
}

v3d_CEngImpBox::~v3d_CEngImpBox() {
    Head().DestroyBox(GetId());
    State().GetBoxMgr().Leave(GetId());
}

void v3d_CEngImpBox::SetIlkInt(int value) {
    Head().SetBoxIlkInt(GetId(), value);
}
int v3d_CEngImpBox::GetIlkInt() const {
    const v3d_CEngEmpStoreBox* box = Stored();
    return box != nullptr ? box->ilkInt : 0;
}
void v3d_CEngImpBox::SetIlkStr(const v3d_CUtilStr& value) {
    Head().SetBoxIlkStr(GetId(), value);
}
v3d_CUtilStr v3d_CEngImpBox::GetIlkStr() const {
    const v3d_CEngEmpStoreBox* box = Stored();
    return box != nullptr ? box->ilkStr : v3d_CUtilStr{};
}
void v3d_CEngImpBox::SetPos(v3d_CEngPos* pos) {
    CheckSame(pos);
    // Null goes out as id 0, which detaches the box from its position.
    Head().SetBoxPos(GetId(), pos != nullptr ? pos->GetId() : 0);
    m_pos = pos;
}
void v3d_CEngImpBox::SetBounds(const v3d_EngVec3f& center, const v3d_EngVec3f& halfExtents) {
    Head().SetBoxBounds(GetId(), center, halfExtents);
}
void v3d_CEngImpBox::GetBounds(v3d_EngVec3f& center, v3d_EngVec3f& halfExtents) const {
    const v3d_CEngEmpStoreBox* box = Stored();
    center = box != nullptr ? box->center : v3d_EngVec3f{};
    halfExtents = box != nullptr ? box->halfExtents : v3d_EngVec3f{};
}
