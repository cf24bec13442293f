/*
 * Writes short clips whose pictures carry their own frame number, opens them with Video and
 * compares the number read back from the decoded pixels with the frame the player says it is on.
 * CurrentFrame counts from 1 while the number in the picture counts from 0, so frame k shows k -
 * 1. Other tests replace the clock, render the sound through a loopback output, or open files that
 * are missing, damaged or hold no pictures.
 */
#include "platform/video/video.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/audio/audio_fixture.h"
#include "platform/audio/output.h"
#include "platform/temp_dir.h"
#include "platform/video/clip_writer.h"
#include "support/mutation.h"

namespace platform::video {
namespace {

class VideoTest : public ::testing::Test {
protected:
    // Layout fields a test leaves out keep the defaults of ClipLayout. Calls with the same name
    // write to the same path, and a failed write is reported while the path is still returned.
    std::string Clip(const ClipLayout& clip, const std::string& name = "clip.bik") {
        const std::string path = dir.Path(name);
        EXPECT_TRUE(WriteClip(path, clip));
        return path;
    }
    /// The number the current frame shows once decoded, -1 when it does not decode or read.
    static int Shown(Video& video) {
        if (!video.DecodeFrame()) return -1;
        std::vector<std::uint8_t> pixels(std::size_t(video.Width() * video.Height() * 4));
        if (!video.CopyToBuffer(pixels.data(), video.Width() * 4, video.Height())) return -1;
        return ReadClipFrameNumber(pixels.data(), video.Width(), video.Height(), video.Width() * 4);
    }
    TempDir dir;
};

TEST_F(VideoTest, OpensByContentWithAnExactFrameCountAndShowsEveryFrameInTurnThenWraps) {
    const ClipLayout clip{.width = 160, .height = 96, .frames = 37, .framesPerSecond = 24};
    auto video = Video::Open(Clip(clip));
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->Width(), 160);
    EXPECT_EQ(video->Height(), 96);
    EXPECT_EQ(video->FrameCount(), 37);
    EXPECT_EQ(video->CurrentFrame(), 1);
    EXPECT_TRUE(video->Paused());
    EXPECT_DOUBLE_EQ(video->FramesPerSecond(), 24.0);
    // After k - 1 steps the current frame is k. The 37th NextFrame, made on the last frame, leads
    // back to frame 1.
    for (int k = 1; k <= 37; ++k) {
        ASSERT_EQ(video->CurrentFrame(), k);
        EXPECT_EQ(Shown(*video), k - 1);
        video->NextFrame();
    }
    EXPECT_EQ(video->CurrentFrame(), 1) << "next after the last wraps";
    EXPECT_EQ(Shown(*video), 0);
    std::vector<std::uint8_t> pixels(160 * 96 * 4);
    ASSERT_TRUE(video->CopyToBuffer(pixels.data(), 160 * 4, 96));
    for (std::size_t i = 3; i < pixels.size(); i += 4) ASSERT_EQ(pixels[i], 255) << "alpha is opaque";
    // A row needs 160 * 4 = 640 bytes. The buffer itself is large enough, so only the pitch of 100
    // can be the reason for refusal.
    EXPECT_FALSE(video->CopyToBuffer(pixels.data(), 100, 96)) << "pitch too small";
}

TEST_F(VideoTest, SeeksToExactFramesEitherWay) {
    auto video = Video::Open(Clip({.frames = 50}));
    ASSERT_NE(video, nullptr);
    // Mixes long jumps both ways with single steps (13 to 14 forward, 25 to 24 back) and both ends
    // of the clip.
    for (const int frame : {30, 5, 13, 14, 50, 1, 25, 24, 49}) {
        video->Goto(frame);
        EXPECT_EQ(video->CurrentFrame(), frame);
        EXPECT_EQ(Shown(*video), frame - 1) << frame;
    }
    // Targets out of range are clamped: 0 becomes the first frame and 1000 the last.
    video->Goto(0);
    EXPECT_EQ(video->CurrentFrame(), 1);
    video->Goto(1000);
    EXPECT_EQ(video->CurrentFrame(), 50);
}

TEST_F(VideoTest, FrameKIsDueAtKOverTheRateAndPauseResynchronises) {
    auto video = Video::Open(Clip({.frames = 48, .framesPerSecond = 24}));
    ASSERT_NE(video, nullptr);
    EXPECT_TRUE(video->Wait()) << "paused";
    video->Pause(false);
    const auto start = std::chrono::steady_clock::now();
    std::vector<double> shownAt;  // by frame number shown
    while (shownAt.size() < 12) {
        // Wait returns true while the current frame is not due yet and false once it should be
        // shown. NextFrame is called only after that, moving on to the next due time.
        if (!video->Wait()) {
            const int shown = Shown(*video);
            ASSERT_EQ(shown, int(shownAt.size()));
            shownAt.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            video->NextFrame();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Times are measured from the start, not between frames, so small delays that add up would
    // show: index 6 belongs at 0.25 s and index 11 at about 0.458 s.
    for (std::size_t k = 0; k < shownAt.size(); ++k) EXPECT_NEAR(shownAt[k], double(k) / 24, 0.02) << k;

    // Paused for a while: on resuming the current frame is due at once and the next one a frame later,
    // not all the frames the pause skipped.
    video->Pause(true);
    // About seven frames long at 24 per second. If the pause counted, Wait would still return
    // false after the NextFrame below.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(video->Wait());
    video->Pause(false);
    EXPECT_FALSE(video->Wait());
    video->NextFrame();
    EXPECT_TRUE(video->Wait());
    // A caller that stops asking (a frame with no time) is not made to rush either.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(video->Wait());
    video->NextFrame();
    EXPECT_TRUE(video->Wait());
}

// The replaced clock's time in nanoseconds: each step adds 10'000'000, the 10 ms in which dueAt
// counts. Being global, it can be read by a lambda without captures.
std::int64_t g_testNow = 0;

TEST_F(VideoTest, AReplacedClockDecidesWhenEachFrameIsDue) {
    SetClockSource([] { return g_testNow; });
    auto video = Video::Open(Clip({.frames = 10, .framesPerSecond = 20}));
    ASSERT_NE(video, nullptr);
    video->Pause(false);
    // Frame k is due at exactly (k - 1) / 20 s on the replaced clock, asked every 10 ms, however long
    // the asking really takes.
    std::vector<std::int64_t> dueAt;
    // The limit on steps ends the loop after half a second of clock time even if frames stop
    // coming due. The third frame, for example, is due at 2 / 20 s, which is step 10 and is stored
    // as 100.
    for (int step = 0; step <= 50 && dueAt.size() < 6; ++step, g_testNow += 10'000'000) {
        if (!video->Wait()) {
            dueAt.push_back(step * 10);
            video->NextFrame();
        }
    }
    // The source is shared by all videos in the process, so it is taken out before the check and
    // later tests do not run on a clock that stands still.
    SetClockSource(nullptr);
    EXPECT_EQ(dueAt, (std::vector<std::int64_t>{0, 50, 100, 150, 200, 250}));
}

TEST_F(VideoTest, ItsSoundPlaysThroughTheSoundLayerAtTheGivenVolume) {
    // Lets OpenAL run without a sound device. It must be set before the output is opened, and the
    // final 0 keeps a value already present in the environment.
    setenv("ALSOFT_DRIVERS", "null", 0);
    ASSERT_TRUE(audio::OpenOutput(audio::OutputKind::Loopback));
    audio::Driver* driver = audio::OpenDriver(44100, 16, audio::kSpeakersStereo);
    {
        // The block ends the video before CloseOutput shuts down the layer it plays through.
        auto video = Video::Open(Clip({.frames = 48, .framesPerSecond = 24, .toneHertz = 440}), driver);
        ASSERT_NE(video, nullptr);
        ASSERT_TRUE(video->HasSound());
        EXPECT_LT(audio_test::Render(0.05).Level(), 1e-4) << "silent while paused";
        video->Pause(false);
        const auto full = audio_test::Render(0.2);
        EXPECT_NEAR(full.Frequency(), 440, 10);
        video->SetVolume(kFullVolume / 2);
        // This stretch is thrown away, so that the change of volume has come through before the
        // level is measured. The same is done after pausing.
        audio_test::Render(0.02);
        EXPECT_NEAR(audio_test::Render(0.2).Level() / full.Level(), 0.5, 0.05);
        video->Pause(true);
        audio_test::Render(0.02);
        EXPECT_LT(audio_test::Render(0.05).Level(), 1e-4);
    }
    EXPECT_EQ(Video::Open(Clip({.frames = 4}), driver)->HasSound(), false) << "a clip without a sound track";
    audio::CloseOutput();
}

TEST_F(VideoTest, MissingFilesAndFilesWithoutPicturesOpenNothing) {
    EXPECT_EQ(Video::Open(dir.Path("none.bik")), nullptr);
    dir.WriteFile("empty.bik", "");
    EXPECT_EQ(Video::Open(dir.Path("empty.bik")), nullptr);
    // A proper sound file under a clip's name: the content decides, and it holds no picture
    // stream.
    const auto wav = audio_test::ToneWav(440, 0.1);
    dir.WriteFile("sound.bik", std::string(wav.begin(), wav.end()));
    EXPECT_EQ(Video::Open(dir.Path("sound.bik")), nullptr);
}

TEST_F(VideoTest, AnImageThatOnlyAnOutsideLibraryDecodesOpensNothing) {
    // A damaged JPEG XL codestream: the libraries' decoder for it hands it to an outside library,
    // which read through a null pointer on these bytes.
    const std::string image = "\xff\x0a\xff\x2a" + std::string(74, '\xff') + "****** S" + std::string(13, '\xff') +
                              "TA\xd2T SCRIPT ********\n\xe8";
    dir.WriteFile("still.bik", image);
    // Nor does the probing of its streams run that library: nothing reaches the error output (the
    // library printed its complaints there).
    std::fflush(stderr);
    // Redirects the descriptor itself, because a library may write to standard error without
    // passing through the C++ streams.
    const int saved = dup(2);
    const std::string errPath = dir.Path("stderr.txt");
    const int err = open(errPath.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
    ASSERT_GE(err, 0);
    dup2(err, 2);
    const auto video = Video::Open(dir.Path("still.bik"));
    if (video != nullptr) video->DecodeFrame();
    // Text still buffered must reach the file before descriptor 2 is put back, or it would go to
    // the real standard error and the file would look empty.
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    close(err);
    EXPECT_EQ(video, nullptr);
    EXPECT_EQ(std::filesystem::file_size(errPath), 0u);
}

TEST_F(VideoTest, DamagedClipsOpenAsFarAsTheyGoAndHangNothing) {
    const std::string path = Clip({.width = 64, .height = 48, .frames = 30});
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> clip{std::istreambuf_iterator<char>(in), {}};
    const std::string damaged = dir.Path("damaged.bik");
    // Damaged bytes may fail to open or to decode, and neither counts as an error here; what
    // matters is that each call returns. The buffer is sized from the opened video because damage
    // can change the dimensions. The loop runs one step past FrameCount to include the wrap, then
    // seeks to the middle.
    auto play = [&](std::span<const std::uint8_t> bytes) {
        std::ofstream(damaged, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        auto video = Video::Open(damaged);
        if (video == nullptr) return;
        std::vector<std::uint8_t> pixels(std::size_t(video->Width() * video->Height() * 4));
        for (int i = 0; i <= video->FrameCount(); ++i) {
            if (video->DecodeFrame()) video->CopyToBuffer(pixels.data(), video->Width() * 4, video->Height());
            video->NextFrame();
        }
        video->Goto(video->FrameCount() / 2);
        video->DecodeFrame();
    };
    const auto mutated = RunMutations(clip, 5, 200, play);
    EXPECT_TRUE(mutated.failures.empty()) << mutated.Summary();
    // Also plays the clip cut short at about 40 lengths, starting with no bytes at all. A clip of
    // 10000 bytes is cut every 251 bytes; the + 1 keeps the step above zero for very small clips.
    for (std::size_t n = 0; n < clip.size(); n += clip.size() / 40 + 1) play(std::span(clip).first(n));
}

}  // namespace
}  // namespace platform::video
