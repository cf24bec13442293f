/// The sound and box handles of an engine state. Their setters send every time, without comparing;
/// their values are read from the store. Made by the state's `NewSound` and `NewBox`; the last
/// release destroys the object in the state, then releases what the handle holds.
#pragma once

#include "eng/interf/eng_box.h"
#include "eng/interf/eng_mode.h"
#include "eng/interf/eng_pos.h"
#include "eng/interf/eng_res.h"
#include "eng/interf/eng_sound.h"
#include "eng/state/handle_base.h"

// Holds only references of its own; property bits, group, effect and the range, size and volume
// live in the store record under GetId(). What a setter of those sends is therefore visible to a
// getter only through the store.
class v3d_CEngImpSound final : public v3d_CEngImpHandle<v3d_CEngSound> {
public:
    v3d_CEngImpSound(v3d_CEngImpState& state, const v3d_CUtilStr& source, const v3d_CUtilStr& name);
    ~v3d_CEngImpSound() override;

    void SetPos(v3d_CEngPos* pos) override;
    // The pointer is lent: a caller that wants to keep the position beyond the handle's own
    // reference must take one itself.
    v3d_CEngPos* GetPos() const override { return m_pos.Get(); }
    void SetWave(v3d_CEngWave* wave) override;
    v3d_CEngWave* GetWave() const override { return m_wave.Get(); }
    void SetProperty(int bits) override;
    int GetProperty() const override;
    void SetGroup(int group) override;
    int GetGroup() const override;
    void SetEffect(const v3d_CUtilStr& effect) override;
    v3d_CUtilStr GetEffect() const override;
    void SetModeCount(int count) override;
    int GetModeCount() const override { return m_modes.GetCount(); }
    void SetModeAt(int index, v3d_CEngMode* mode) override;
    // Answers from the handle's own slots, without asking the store.
    v3d_CEngMode* GetModeAt(int index) const override { return SlotAt(m_modes, index); }
    void SetRangeSizeVolume(float range, float size, float volume) override;
    void GetRangeSizeVolume(float& range, float& size, float& volume) const override;
    void PlayFrom(float from) override;
    void Stop() override;
    bool IsPlaying() const override;
    float GetPlayPos() const override;
    float GetPlayDuration() const override;

private:
    // Looked up anew on each call rather than kept, since the record belongs to the store. It is
    // null when the store has no record of this id, so test it before reading a field.
    const v3d_CEngEmpStoreSound* Stored() const { return Store().GetSound(GetId()); }

    v3d_CUtilPtr<v3d_CEngPos> m_pos;
    // PlayFrom asks this wave for its length; while it is null, PlayFrom only stops the sound.
    v3d_CUtilPtr<v3d_CEngWave> m_wave;
    // One slot per mode index; a slot may be null, which is sent as id 0.
    v3d_CUtilPtrArrayBase<v3d_CEngMode> m_modes;
};

// Works as the sound handle does, with the position as its one reference; the ilk values and the
// bounds are read back from the store.
class v3d_CEngImpBox final : public v3d_CEngImpHandle<v3d_CEngBox> {
public:
    v3d_CEngImpBox(v3d_CEngImpState& state, const v3d_CUtilStr& source, const v3d_CUtilStr& name);
    ~v3d_CEngImpBox() override;

    void SetIlkInt(int value) override;
    int GetIlkInt() const override;
    void SetIlkStr(const v3d_CUtilStr& value) override;
    v3d_CUtilStr GetIlkStr() const override;
    void SetPos(v3d_CEngPos* pos) override;
    v3d_CEngPos* GetPos() const override { return m_pos.Get(); }
    void SetBounds(const v3d_EngVec3f& center, const v3d_EngVec3f& halfExtents) override;
    void GetBounds(v3d_EngVec3f& center, v3d_EngVec3f& halfExtents) const override;

private:
    const v3d_CEngEmpStoreBox* Stored() const { return Store().GetBox(GetId()); }

    // Keeps the position alive for as long as the box refers to it by id.
    v3d_CUtilPtr<v3d_CEngPos> m_pos;
};
