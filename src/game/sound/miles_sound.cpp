/*
 * Puts a sample played from memory and a stream played from a file behind one set of operations on
 * the primary driver. The create functions build a wrapper and enter it in the engine's registry,
 * and the owning pointer's destroyer takes it out again before deleting it. A stream's volume and
 * reverb go through the sample it plays on, while start, pause and position go to the stream
 * itself.
 */
#include "game/sound/miles_sound.h"

#include <algorithm>

#include "game/sound/sound_driver.h"
#include "platform/audio/sample.h"
#include "platform/audio/stream.h"

namespace audio = platform::audio;

namespace sound {

namespace {

class MilesSample final : public MilesBasicSound {
public:
    explicit MilesSample(const v3d_CUtilPtr<SoundImage>& image) : m_image(image) {
        m_sample = audio::AllocateSample(GetSoundEngState().primary);
        audio::SetSampleFile(m_sample, m_image ? m_image->GetData() : nullptr, 0);
        audio::SetSampleUserData(m_sample, 0, reinterpret_cast<std::intptr_t>(this));
    }
    ~MilesSample() override {
        audio::EndSample(m_sample);
        audio::ReleaseSample(m_sample);
    }

    void SetLoopCount(int count) override { audio::SetSampleLoopCount(m_sample, count); }
    int GetLoopCount() override { return audio::SampleLoopCount(m_sample); }
    void SetVolume(float volume, float subwoofer) override {
        KeepSubwoofer(subwoofer);
        audio::SetSampleVolumePan(m_sample, volume, 0.5f);
    }
    float GetVolume() override { return audio::SampleVolume(m_sample); }
    // Starting a sample goes back to its beginning, so any other position is set first and then
    // resumed: Start(4096) must not reach StartSample, which would lose the position.
    void Start(std::uint32_t position) override {
        if (position == 0) return audio::StartSample(m_sample);
        audio::SetSamplePosition(m_sample, position);
        audio::ResumeSample(m_sample);
    }
    void Stop() override { audio::StopSample(m_sample); }
    void End() override { audio::EndSample(m_sample); }
    bool IsPlaying() override { return audio::SampleStatus(m_sample) == audio::kStatusPlaying; }
    std::uint32_t GetPosition() override { return audio::SamplePosition(m_sample); }
    // The same call as Stop, so the sample cannot tell paused from stopped; that difference lives
    // in the engine's paused list.
    void Pause() override { audio::StopSample(m_sample); }
    void Resume() override { audio::ResumeSample(m_sample); }
    void SetReverb(float dry, float wet) override { audio::SetSampleReverbLevels(m_sample, dry, wet); }

private:
    // The sample gets a bare pointer into this image's data, so the image has to outlive it. It
    // does, because members are destroyed after the destructor's body has released the sample.
    v3d_CUtilPtr<SoundImage> m_image;
    audio::Sample* m_sample = nullptr;
};

class MilesStream final : public MilesBasicSound {
public:
    explicit MilesStream(const std::string& fileName)
        : m_stream(audio::OpenStream(GetSoundEngState().primary, fileName)) {}
    ~MilesStream() override {
        // The stream belongs to the primary driver; once that is gone the handle is no longer
        // touched.
        if (GetSoundEngState().primary != nullptr) audio::CloseStream(m_stream);
    }

    void SetLoopCount(int count) override { audio::SetStreamLoopCount(m_stream, count); }
    int GetLoopCount() override { return audio::StreamLoopCount(m_stream); }
    void SetVolume(float volume, float subwoofer) override {
        KeepSubwoofer(subwoofer);
        audio::SetSampleVolumePan(audio::StreamSample(m_stream), volume, 0.5f);
    }
    float GetVolume() override { return audio::SampleVolume(audio::StreamSample(m_stream)); }
    void Start(std::uint32_t position) override { audio::StartStream(m_stream, position); }
    void Stop() override { audio::PauseStream(m_stream, true); }
    // Only pauses, as Stop does, so the position is kept and a later Resume would play on from
    // there; Start(0) goes back to the beginning.
    void End() override { audio::PauseStream(m_stream, true); }
    bool IsPlaying() override { return audio::StreamStatus(m_stream) == audio::kStatusPlaying; }
    std::uint32_t GetPosition() override { return audio::StreamPosition(m_stream); }
    void Pause() override { audio::PauseStream(m_stream, true); }
    void Resume() override { audio::PauseStream(m_stream, false); }
    void SetReverb(float dry, float wet) override {
        audio::SetSampleReverbLevels(audio::StreamSample(m_stream), dry, wet);
    }

private:
    audio::Stream* m_stream = nullptr;
};

// The registry holds a plain pointer that owns nothing; the returned pointer is the only owner.
MilesSoundPtr Registered(MilesBasicSound* sound) {
    GetSoundEngState().wrappers.push_back(sound);
    return MilesSoundPtr(sound);
}

}  // namespace

void MilesSound_Destroy(MilesBasicSound* sound) {
    if (sound == nullptr) return;
    SoundEngState& s = GetSoundEngState();
    // A paused wrapper can be in both lists, and an entry left in either would dangle after the
    // delete.
    std::erase(s.wrappers, sound);
    std::erase(s.pausedWrappers, sound);
    delete sound;
}

MilesSoundPtr MilesSample_Create(const v3d_CUtilPtr<SoundImage>& image) {
    // Tested before construction, since the constructor allocates its sample on this driver
    // without looking.
    if (GetSoundEngState().primary == nullptr) return nullptr;
    return Registered(new MilesSample(image));
}

MilesSoundPtr MilesStream_Create(const std::string& fileName) {
    if (GetSoundEngState().primary == nullptr) return nullptr;
    return Registered(new MilesStream(fileName));
}

}  // namespace sound
