/// The sound handle: a wave played at a position with property bits (`v3d_EngEmpSoundProp`), a group,
/// an effect name, modes, and range, size and volume.
///
/// Unlike the other handles every setter sends its command always. Play times are seconds on the
/// simulation clock: `GetPlayPos` answers the largest float when the sound is not playing and
/// `GetPlayDuration` the largest float for a sound without end, 0 when it is not playing. Range and
/// size are world units; volume is a factor. The handle keeps counted references to its position,
/// wave and modes.
#pragma once

#include "eng/interf/eng_handle.h"

class v3d_CEngMode;
class v3d_CEngPos;
class v3d_CEngWave;

class v3d_CEngSound : public v3d_CEngHandle {
public:
    virtual void SetPos(v3d_CEngPos* pos) = 0;
    virtual v3d_CEngPos* GetPos() const = 0;
    virtual void SetWave(v3d_CEngWave* wave) = 0;
    virtual v3d_CEngWave* GetWave() const = 0;
    virtual void SetProperty(int bits) = 0;
    virtual int GetProperty() const = 0;
    virtual void SetGroup(int group) = 0;
    virtual int GetGroup() const = 0;
    virtual void SetEffect(const v3d_CUtilStr& effect) = 0;
    virtual v3d_CUtilStr GetEffect() const = 0;
    /// A negative count is ignored.
    virtual void SetModeCount(int count) = 0;
    virtual int GetModeCount() const = 0;
    /// A negative index is ignored; grows the slots to index + 1 when needed.
    virtual void SetModeAt(int index, v3d_CEngMode* mode) = 0;
    virtual v3d_CEngMode* GetModeAt(int index) const = 0;
    virtual void SetRangeSizeVolume(float range, float size, float volume) = 0;
    virtual void GetRangeSizeVolume(float& range, float& size, float& volume) const = 0;
    /// Starts from seconds into the wave; stops instead without a wave, for from at the largest float,
    /// or when a non-looped wave is shorter than from.
    virtual void PlayFrom(float from) = 0;
    virtual void Stop() = 0;
    virtual bool IsPlaying() const = 0;
    virtual float GetPlayPos() const = 0;
    virtual float GetPlayDuration() const = 0;
};
