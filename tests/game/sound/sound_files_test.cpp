/*
 * Covers the two ways in which sound data reaches the audio layer: whole, as decoded images found
 * again by name, and piece by piece, as streams that read a resource through a numbered virtual
 * file. The image cache does not keep an image alive, and a virtual file stays in its table until
 * the stream has closed it. Streams are read on a thread of their own, so the tests sleep in real
 * time before they measure or count.
 */
#include "game/sound/sound_files.h"

#include <gtest/gtest.h>

#include <thread>

#include "frm/eng/res/res_files.h"
#include "game/base/singletons.h"
#include "game/sound/miles_sound.h"
#include "game/sound/sound_driver.h"
#include "platform/audio/audio_fixture.h"
#include "platform/audio/encoder.h"
#include "platform/audio/output.h"
#include "platform/audio/stream.h"
#include "platform/audio/wav.h"

namespace {

namespace audio = platform::audio;

class SoundFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("ALSOFT_DRIVERS", "null", 0);
        ASSERT_TRUE(audio::OpenOutput(audio::OutputKind::Loopback));
        ASSERT_TRUE(sound::SoundEng_StartUp(sound::kSpeakersStereo));
        resources = new ResFiles;
        resources->files["sound/tone.wav"] = audio_test::ToneWav(440, 1.0);
        resources->files["sound/tone.mp3"] =
            audio::EncodeSound(audio_test::Tone(440, 1.0), 1, audio_test::kRate, audio::Encoding::Mp3);
    }
    void TearDown() override {
        // The drivers go first, so that no stream is still reading when the file table and the
        // file functions are taken away.
        sound::SoundEng_Reset();
        sound::SoundFile_Reset();
        audio::SetFileFunctions({});
    }
    v3d_CUtilPtr<ResFiles> resources;
};

TEST_F(SoundFilesTest, AnImageIsDecodedOncePerNameAndLeavesTheCacheWhenItDies) {
    const v3d_CUtilStr name("sound/tone.mp3");
    v3d_CUtilPtr<sound::SoundImage> first = sound::SoundImage_Get(resources.Get(), name);
    ASSERT_TRUE(first);
    ASSERT_NE(first->GetData(), nullptr);
    EXPECT_EQ(audio::DetectFileType({static_cast<const std::uint8_t*>(first->GetData()), first->GetSize()}),
              audio::FileType::Pcm);
    // The same object must come back, and the load counter shows that the resource was not read a
    // second time.
    EXPECT_EQ(sound::SoundImage_Get(resources.Get(), name).Get(), first.Get());
    EXPECT_EQ(resources->loads, 1) << "one decode per file";
    // This was the last reference. The cache entry disappears with the image, so the cache itself
    // holds none.
    first = nullptr;
    EXPECT_EQ(sound::SoundImage_FindCached(name), nullptr);
    EXPECT_FALSE(sound::SoundImage_Get(resources.Get(), v3d_CUtilStr("sound/none.wav")));
    EXPECT_EQ(sound::SoundImage_FindCached(v3d_CUtilStr("sound/none.wav")), nullptr) << "nothing cached for a miss";
    EXPECT_FALSE(sound::SoundImage_Get(resources.Get(), v3d_CUtilStr()));

    const auto wav = audio_test::ToneWav(220, 0.1);
    // No resource has this name, so the Get below can find the image only in the cache.
    v3d_CUtilPtr<sound::SoundImage> loaded = sound::SoundImage_FromMemory(v3d_CUtilStr("sound/a.wav"), wav);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(sound::SoundImage_FindCached(v3d_CUtilStr("sound/a.wav")), loaded.Get());
    EXPECT_EQ(sound::SoundImage_Get(resources.Get(), v3d_CUtilStr("sound/a.wav")).Get(), loaded.Get());
    sound::SoundEng_Reset();
    // The image of this name died further up, so this call would have to decode it again.
    EXPECT_FALSE(sound::SoundImage_Get(resources.Get(), name)) << "no driver: no image";
}

TEST_F(SoundFilesTest, AStreamedSoundReadsItsResourceThroughAVirtualFile) {
    v3d_CUtilStr wavName, mp3Name;
    ASSERT_TRUE(sound::SoundFile_RegisterStream(resources.Get(), v3d_CUtilStr("sound/tone.wav"), wavName));
    ASSERT_TRUE(sound::SoundFile_RegisterStream(resources.Get(), v3d_CUtilStr("sound/tone.mp3"), mp3Name));
    // The number counts the registrations and the ending is that of the resource, which gives
    // 1.wav and then 2.mp3.
    EXPECT_EQ(wavName, v3d_CUtilStr("1.wav"));
    EXPECT_EQ(mp3Name, v3d_CUtilStr("2.mp3"));
    EXPECT_FALSE(sound::SoundFile_RegisterStream(resources.Get(), v3d_CUtilStr("sound/none.mp3"), wavName));
    // The failed registration above left no entry behind.
    EXPECT_EQ(sound::SoundFile_OpenCount(), 2);
    {
        sound::MilesSoundPtr stream = sound::MilesStream_Create(std::string(mp3Name.View()));
        stream->Start(0);
        // Rendering advances only the loop-back output; the sleep gives the streaming thread time
        // to read and decode.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_NEAR(audio_test::Render(0.3).Frequency(), 440, 10);
    }
    // The stream ended with the block above, but its file may be closed a little later. The wav
    // file was registered and never opened, so one entry remains.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(sound::SoundFile_OpenCount(), 1) << "the layer closed its file";
    // A number that was never registered reads as an empty file: the stream does not open.
    EXPECT_EQ(audio::OpenStream(sound::GetSoundEngState().primary, "77.wav"), nullptr);
}

// The streaming thread reads the table that a stream was opened on: released with the drivers while the
// stream plays, that table stays until the stream has closed its file, and a new one numbers from 1.
TEST_F(SoundFilesTest, AStreamPlaysOnAcrossTheReleaseOfItsTable) {
    v3d_CUtilStr first, second;
    ASSERT_TRUE(sound::SoundFile_RegisterStream(resources.Get(), v3d_CUtilStr("sound/tone.mp3"), first));
    // Never opened, so it goes with the old table, and the count drops to 0 although a stream is
    // still playing.
    ASSERT_TRUE(sound::SoundFile_RegisterStream(resources.Get(), v3d_CUtilStr("sound/tone.wav"), second));
    {
        sound::MilesSoundPtr stream = sound::MilesStream_Create(std::string(first.View()));
        stream->Start(0);
        base::ReleaseGameDriverSingletons();
        EXPECT_EQ(sound::SoundFile_OpenCount(), 0) << "a new table";
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_NEAR(audio_test::Render(0.3).Frequency(), 440, 10) << "read from the old one";
        v3d_CUtilStr again;
        // The playing stream reads number 1 of the old table while this becomes number 1 of the
        // new one; the two must not be mixed up.
        ASSERT_TRUE(sound::SoundFile_RegisterStream(resources.Get(), v3d_CUtilStr("sound/tone.wav"), again));
        EXPECT_EQ(again, v3d_CUtilStr("1.wav"));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // What is left is the new table's file. Closing number 1 of the old table must not have
    // removed it.
    EXPECT_EQ(sound::SoundFile_OpenCount(), 1);
}

}  // namespace
