/// The wrappers through which flat (non-positional) sounds play on the primary driver, either a whole
/// sound image from memory (`MilesSample`) or a file streamed as it plays (`MilesStream`), behind one
/// set of operations. Every live wrapper is in the sound engine's registry, so the engine can pause
/// and resume them all.
///
/// The creator owns its wrapper: `MilesSoundPtr` destroys it through `MilesSound_Destroy`, which also
/// takes it out of the registry and the paused list. Without a primary driver nothing is created; a
/// wrapper whose handle the sound layer refused still works, silently. Positions are bytes of the
/// sound's data; the subwoofer level is kept (saved games hold it) but has no audible effect.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "game/sound/sound_image.h"
#include "util/base/ptr.h"

namespace sound {

class MilesBasicSound {
public:
    virtual ~MilesBasicSound() = default;
    MilesBasicSound(const MilesBasicSound&) = delete;
    MilesBasicSound& operator=(const MilesBasicSound&) = delete;

    /// 0 loops for ever; n plays n passes.
    virtual void SetLoopCount(int count) = 0;
    /// The passes left while playing.
    virtual int GetLoopCount() = 0;
    /// Pan is always the centre.
    virtual void SetVolume(float volume, float subwoofer) = 0;
    virtual float GetVolume() = 0;
    /// Position 0 starts from the beginning; any other continues at that position.
    virtual void Start(std::uint32_t position) = 0;
    virtual void Stop() = 0;
    virtual void End() = 0;
    /// True only while the sound plays: one stopped, paused or not started yet is not playing, so
    /// nothing waits for it and the engine's resume does not start it again.
    virtual bool IsPlaying() = 0;
    virtual std::uint32_t GetPosition() = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual void SetReverb(float dry, float wet) = 0;

    float GetSubwoofer() const noexcept { return m_subwoofer; }

protected:
    MilesBasicSound() = default;
    /// Stores the level when it differs.
    void KeepSubwoofer(float level) noexcept {
        if (level != m_subwoofer) m_subwoofer = level;
    }

private:
    float m_subwoofer = -1.0f;
};

void MilesSound_Destroy(MilesBasicSound* sound);

struct MilesSoundDestroyer {
    void operator()(MilesBasicSound* sound) const { MilesSound_Destroy(sound); }
};
using MilesSoundPtr = std::unique_ptr<MilesBasicSound, MilesSoundDestroyer>;

/// Null without a primary driver. The wrapper holds the image while it lives; null plays nothing.
MilesSoundPtr MilesSample_Create(const v3d_CUtilPtr<SoundImage>& image);
/// Null without a primary driver. The name is a file that the sound layer's file functions open (a
/// virtual sound file, as a rule); one that does not open gives a silent wrapper.
MilesSoundPtr MilesStream_Create(const std::string& fileName);

}  // namespace sound
