// What the tests of ambient and positional sounds share: the sound layer on the loop-back device with
// the pool made, resources held in memory for streams, a load port that serves whole files from memory
// (or keeps them pending), and a clean slate of sound state for every test.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "frm/eng/res/res_files.h"
#include "game/base/ports.h"
#include "game/base/reset.h"
#include "game/sound/ambient_sound.h"
#include "game/sound/positional_sound.h"
#include "game/sound/sound_driver.h"
#include "game/sound/sound_files.h"
#include "platform/audio/audio_fixture.h"
#include "platform/audio/output.h"
#include "platform/audio/stream.h"
#include "util/quilm/text_reader.h"
#include "util/stream/mem_stream.h"
#include "util/stream/msg_recorder.h"

namespace {

namespace audio = platform::audio;

/// Whole files from memory; a pending name answers "ask again" until it is released.
class MemoryLoads final : public sound::SoundFileLoadPort {
public:
    Result Request(std::string_view name, std::vector<std::byte>& bytes) override {
        requests.emplace_back(name);
        if (pending.count(std::string(name)) != 0) return Result::Pending;
        const auto found = files.find(std::string(name));
        if (found == files.end()) return Result::Missing;
        bytes.resize(found->second.size());
        std::memcpy(bytes.data(), found->second.data(), bytes.size());
        return Result::Loaded;
    }
    void Discard(std::string_view name) override { discarded.emplace_back(name); }

    std::map<std::string, std::vector<std::uint8_t>> files;
    std::set<std::string> pending;
    std::vector<std::string> requests;
    std::vector<std::string> discarded;
};

class SoundObjectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        base::ResetGameBase();
        setenv("ALSOFT_DRIVERS", "null", 0);
        ASSERT_TRUE(audio::OpenOutput(outputKind));
        ASSERT_TRUE(sound::SoundEng_StartUp(sound::kSpeakersStereo));
        SoundState().masterFadeLevel = 1.0f;
        resources = new ResFiles;
        base::GamePort<sound::SoundFileLoadPort>::Set(&loads);
    }
    void TearDown() override {
        base::GamePort<sound::SoundFileLoadPort>::Clear(&loads);
        sound::SoundEng_Reset();
        sound::SoundFile_Reset();
        audio::SetFileFunctions({});
        base::ResetGameBase();
    }

    static sound::SoundEngState& SoundState() { return sound::GetSoundEngState(); }
    /// A listener at the place, turned by the angle about the up axis (positive turns right).
    static void Listen(float x, float y, float z, float yaw = 0) {
        SoundState().listener = {x, y, z, 0, std::sin(yaw / 2), 0, std::cos(yaw / 2)};
    }
    /// A tone as a whole WAVE file, for the resources and the load port.
    void AddTone(const std::string& name, double hertz, double seconds) {
        resources->files[name] = audio_test::ToneWav(hertz, seconds);
        loads.files[name] = resources->files[name];
    }
    void AddNoise(const std::string& name, double seconds) {
        loads.files[name] = audio::WritePcmWav(audio_test::Noise(seconds), 1, audio_test::kRate);
    }
    /// Steps the sound engine's objects frame by frame, rendering as the time passes.
    static audio_test::Capture Run(double seconds, float frame = 0.02f) {
        audio_test::Capture all;
        for (double t = 0; t < seconds - 1e-9; t += frame) {
            sound::SoundEng_UpdatePositional(frame);
            sound::SoundEng_UpdateAmbients(frame);
            audio_test::Capture c = audio_test::Render(frame);
            all.frames.insert(all.frames.end(), c.frames.begin(), c.frames.end());
        }
        return all;
    }
    /// A chunk from Quilm text; null when the text does not parse.
    v3d_CUtilQlmChunkPtr Chunk(std::string_view text) {
        v3d_CUtilPtr<v3d_CUtilMemStream> stream = new v3d_CUtilMemStream(nullptr, "t", "t.qlm");
        stream->Write(static_cast<int>(text.size()), text.data());
        stream->SetPos(0);
        int encoding = 0;
        v3d_CUtilQlmChunkPtr chunk;
        try {
            v3d_UtilQlmTextLoadChunk(rec.Handler(), "t", stream.Get(), true, encoding, chunk);
        } catch (const v3d_CUtilMsg&) {
            return nullptr;
        }
        return chunk;
    }

    /// The output the test renders; set in the constructor of a test that needs another.
    audio::OutputKind outputKind = audio::OutputKind::Loopback;
    MsgRecorder rec;
    MemoryLoads loads;
    v3d_CUtilPtr<ResFiles> resources;
};

}  // namespace
