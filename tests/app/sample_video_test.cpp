// The courtyard's video in the real program, in this process (sample_run.h), seen from the level's
// fixed camera: the generated clip plays on the screen of the west wall frame by frame on the clip's
// clock, with its sound at the voice level in the loop-back output; it ends back at its first frame, a
// save in mid-play resumes at the saved frame, and a missing or damaged clip hangs nothing. The video
// and the shell share the test's clock, 20 ms a frame.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/game/modules.h"
#include "courtyard_view.h"
#include "game/sound/sound_driver.h"
#include "game/video/video_object.h"
#include "game/world/object_manager.h"
#include "game/world/save_game.h"
#include "platform/audio/output.h"
#include "platform/video/video.h"
#include "sample_run.h"
#include "sample_video.h"

using video::BinkObject;

namespace {

using namespace sample_run;
namespace audio = platform::audio;

constexpr int kVideoId = 100300;
constexpr const char* kLevel = "data/config/client/level.cdr";
constexpr const char* kSampleLevel = "data/config/client/sample_level.cdr";
constexpr const char* kVideoCdr = "data/config/client/world/video.cdr";
constexpr int kFramesPerSecond = kSampleVideoClip.framesPerSecond;
constexpr int kClipFrames = kSampleVideoClip.frames;
/// The loop-back output's frames in one 20 ms frame of the program.
constexpr std::size_t kOutputFrames = 44100 * kFrameMs / 1000;

std::int64_t VideoClock() {
    return std::int64_t(g_clock) * 1'000'000;
}

/// The sample's level under another name, and the fixed camera of world/camera.cdr after it, so that
/// the view looks over the courtyard from the terrace at the west wall. The video plays from the level's
/// start here, not from the story's cut-scene, which waits for the guard's defeat.
Files FixedCameraLevel(Files files = {}) {
    files[kSampleLevel] = Bytes(ReadFile(fs::path(VELMORA_SAMPLE) / "init" / kLevel));
    const std::string video = ReadFile(fs::path(VELMORA_SAMPLE) / "init" / kVideoCdr);
    const std::size_t autoplay = video.find("autoplay 0");
    EXPECT_NE(autoplay, std::string::npos);
    if (autoplay != std::string::npos) files[kVideoCdr] = Bytes(std::string(video).replace(autoplay, 10, "autoplay 1"));
    files[kLevel] = Bytes(
        "actor_type \"mod_core.group\"\nactor_param { children\n"
        "{ type \"mod_core.extern\" param { name \"sample_level\" res \"" +
        std::string(kSampleLevel) +
        "\" } }\n"
        "{ type \"mod_core.extern\" param { name \"world_camera\" res \"data/config/client/world/camera.cdr\" } }\n"
        "}\n");
    return files;
}

/// The screen's corners as the courtyard's meshes place it (x, south, north, bottom, top).
constexpr double kScreenX = -9.98, kSouth = -5.6, kNorth = -2.4, kBottom = 0.5, kTop = 2.9;

/// The mean luma around the point of the screen at u across (0 south) and v down (0 top).
double ScreenLuma(const Shot& shot, double u, double v) {
    const auto [px, py] =
        CourtyardView().Pixel(shot, kScreenX, kSouth + u * (kNorth - kSouth), kTop - v * (kTop - kBottom));
    if (px < 1 || py < 1 || px + 2 > shot.width || py + 2 > shot.height) return -1;
    return Luma(shot.Mean(px - 1, py - 1, px + 2, py + 2));
}

/// The frame number (from 0) that the screen shows: its eight bars read as the clip writer draws
/// them, bit 0 at the south end; -1 when a bar is neither white nor black or the ground above the
/// bars is not the clip's grey.
int ShownNumber(const Shot& shot) {
    for (const double u : {0.2, 0.5, 0.8}) {
        const double ground = ScreenLuma(shot, u, 0.1);
        if (ground < 100 || ground > 160) return -1;
    }
    int number = 0;
    for (int bar = 0; bar < 8; ++bar) {
        const double luma = ScreenLuma(shot, (bar + 5.0 / 8) / 8, 0.5);
        if (luma > 190) {
            number |= 1 << bar;
        } else if (luma < 0 || luma > 50) {
            return -1;
        }
    }
    return number;
}

/// As `OpenPacks`, with the game's ports to the packs connected, as the program connects them.
void OpenGamePacks() {
    OpenPacks();
    zt_ConnectGamePorts();
}

class SampleVideoTest : public Fixture {
protected:
    SampleVideoTest() {
        // The program's own frame hooks: the sound engine steps after the root.
        m_program.hooks = App_GameProgram().hooks;
        m_program.openPacks = OpenGamePacks;
    }
    void SetUp() override {
        setenv("ALSOFT_DRIVERS", "null", 0);
        platform::video::SetClockSource(VideoClock);
        // The sound engine takes the output that is open: the loop-back device, rendered here.
        ASSERT_TRUE(audio::OpenOutput(audio::OutputKind::Loopback));
    }
    void TearDown() override {
        Stop();
        audio::CloseOutput();
        platform::video::SetClockSource(nullptr);
    }
    /// The courtyard's ambience and music play beside the video: only the voice class, the video's,
    /// is heard from here on.
    void HearOnlyTheVideo() {
        auto& levels = sound::GetSoundEngState().userLevels;
        for (int c = 0; c < 6; ++c) levels[c] = c == 2 ? 1.0f : 0.0f;
    }
    BinkObject* Video() {
        world::ObjectManager* objects = world::ObjectManager::Find();
        return objects != nullptr ? dynamic_cast<BinkObject*>(objects->GetObject(kVideoId)) : nullptr;
    }
    /// Frames of the program, each followed by its 20 ms of sound; answers the output's RMS level.
    double Play(int count) {
        std::vector<float> out(kOutputFrames * 2);
        double sum = 0;
        for (int i = 0; i < count; ++i) {
            Frames(1);
            audio::RenderOutput(out);
            for (const float s : out) sum += double(s) * s;
        }
        return count > 0 ? std::sqrt(sum / double(out.size() * std::size_t(count))) : 0;
    }

    /// Frames in groups of 5 until their sound is heard, at most `frames` of them. The sound reaches the
    /// output from a streaming thread, which a busy machine may run late: the program waits for it
    /// between the groups, as a frame does, for up to a minute in all.
    double PlayUntilHeard(int frames) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        double level = 0;
        for (int played = 0; played < frames && level <= 0.05 && std::chrono::steady_clock::now() < deadline;
             played += 5) {
            if (played > 0) std::this_thread::sleep_for(std::chrono::milliseconds(250));
            level = Play(5);
        }
        return level;
    }

    InFolder folder;
};

TEST_F(SampleVideoTest, TheScreenShowsFrameKAtKOverTheRateWithItsSoundThenTheVideoEndsAtItsFirstFrame) {
    // The packs' folder outlives the run: the video is read from it while it plays.
    const SamplePacks packs(FixedCameraLevel());
    ASSERT_TRUE(Start(packs));
    HearOnlyTheVideo();
    BinkObject* video = Video();
    ASSERT_NE(video, nullptr);
    ASSERT_NE(video->GetTarget(), nullptr);
    ASSERT_NE(video->GetVideo(), nullptr);
    EXPECT_EQ(video->GetVideo()->FrameCount(), kClipFrames);
    EXPECT_TRUE(video->IsPlaying());
    // It started with the courtyard, under the veil the picture fades in from after the new game: once
    // that has gone, it starts again from its first frame.
    FadeIn();
    video->Stop();
    video->Play();
    const int before = video->GetDecodeCount();

    // The first picture comes with the first frame that draws; from then on the clip runs on its clock.
    std::uint32_t start = 0;
    for (int i = 0; i < 20 && video->GetDecodeCount() == before; ++i) {
        start = g_clock + kFrameMs;
        Play(1);
    }
    ASSERT_EQ(video->GetDecodeCount(), before + 1);
    // The action camera is the sound's listener: the engine has its place from the first frames.
    const TQ camera = Transf("/client/action_camera");
    const auto& listener = sound::GetSoundEngState().listener;
    EXPECT_NEAR(listener[0], camera.t.x, 0.01f);
    EXPECT_NEAR(listener[1], camera.t.y, 0.01f);
    EXPECT_NEAR(listener[2], camera.t.z, 0.01f);
    EXPECT_NE(camera.t.z, 0.0f);
    for (const int wanted : {3, 10, 24, 41}) {
        // A screenshot keeps the second of its two frames, which shows the picture decoded in the
        // first, at clock c: the picture due last then, number floor((c - start) * rate).
        while (int(std::int64_t(g_clock + kFrameMs - start) * kFramesPerSecond / 1000) < wanted) Play(1);
        const std::uint32_t drawnAt = g_clock + kFrameMs;
        const Shot shot = Screenshot("video_frame_" + std::to_string(wanted));
        EXPECT_EQ(ShownNumber(shot), std::int64_t(drawnAt - start) * kFramesPerSecond / 1000) << wanted;
    }

    // Its sound plays on the primary driver at the voice level: the master fade is full by now, and
    // halving the voice level halves what is heard.
    const double full = Play(10);
    EXPECT_GT(full, 0.05);
    sound::GetSoundEngState().userLevels[2] = 0.5f;
    const double half = Play(10);
    EXPECT_NEAR(half / full, 0.5, 0.05);

    // After its last frame the video stops, back at its first, and makes no more pictures.
    Play(kClipFrames * 1000 / kFramesPerSecond / int(kFrameMs));
    EXPECT_FALSE(video->IsPlaying());
    EXPECT_EQ(video->GetVideo()->CurrentFrame(), 1);
    EXPECT_TRUE(video->GetVideo()->Paused());
    EXPECT_EQ(video->GetDecodeCount() - before, kClipFrames);
    EXPECT_LT(Play(10), 1e-4) << "its sound ends with it";
    EXPECT_EQ(ShownNumber(Screenshot("video_ended")), kClipFrames - 1);
}

TEST_F(SampleVideoTest, ASaveInMidPlayResumesAtTheSavedFrame) {
    const SamplePacks packs(FixedCameraLevel());
    ASSERT_TRUE(Start(packs));
    BinkObject* video = Video();
    ASSERT_NE(video, nullptr);
    Play(60);
    world::SaveGame save(1);
    video->Save(save);
    int frame = 0;
    ASSERT_TRUE(save.ReadInt("frame", frame));
    EXPECT_GT(frame, 10);
    EXPECT_LT(frame, kClipFrames - 10);

    // The video plays on, then the save is loaded: it moves back to the saved frame and plays from there.
    Play(30);
    video->Load(save);
    EXPECT_TRUE(video->IsPlaying());
    EXPECT_EQ(video->GetVideo()->CurrentFrame(), frame);
    // A screenshot stores the picture presented last: right after the load that is still the one from
    // before it. The first frame after the load decodes the saved frame and presents it.
    const int decodes = video->GetDecodeCount();
    EXPECT_NE(ShownNumber(Screenshot("video_before_load_shown")), frame - 1);
    EXPECT_EQ(video->GetDecodeCount(), decodes + 1);
    video->Load(save);
    Play(1);
    EXPECT_EQ(ShownNumber(Screenshot("video_loaded")), frame - 1);

    // A save of a stopped video loads as stopped, at the first frame.
    Play(kClipFrames * 1000 / kFramesPerSecond / int(kFrameMs));
    ASSERT_FALSE(video->IsPlaying());
    world::SaveGame stopped(1);
    video->Save(stopped);
    video->Load(save);
    video->Load(stopped);
    EXPECT_FALSE(video->IsPlaying());
    EXPECT_EQ(video->GetVideo()->CurrentFrame(), 1);
}

TEST_F(SampleVideoTest, WhileTheGameIsPausedTheVideoNeitherDecodesNorSoundsAndThenGoesOnInStep) {
    const SamplePacks packs(FixedCameraLevel());
    ASSERT_TRUE(Start(packs));
    // The pause holds nothing while the picture fades in after the new game.
    FadeIn();
    BinkObject* video = Video();
    ASSERT_NE(video, nullptr);
    Play(40);
    EXPECT_GT(Play(5), 0.05) << "the video's sound is heard";

    v3d_CFrmActor* pause = Actor("/client/pause_switch");
    pause->call("test", nullptr, "set_value_on");
    // The pause actor pauses the sound engine in its next step.
    Play(1);
    EXPECT_TRUE(sound::GetSoundEngState().paused) << "the player's pause pauses the sound engine";
    const int decodes = video->GetDecodeCount();
    const int frame = video->GetVideo()->CurrentFrame();
    EXPECT_LT(Play(20), 1e-4) << "its sound stands with its picture";
    EXPECT_EQ(video->GetDecodeCount(), decodes);
    EXPECT_EQ(video->GetVideo()->CurrentFrame(), frame);
    // A save made now keeps it playing: the game's pause is not the video's own.
    world::SaveGame save(1);
    video->Save(save);
    int paused = 1;
    EXPECT_TRUE(save.ReadInt("paused", paused) && paused == 0);

    pause->call("test", nullptr, "set_value_off");
    EXPECT_GT(Play(10), 0.05) << "the sound goes on";
    EXPECT_FALSE(sound::GetSoundEngState().paused);
    EXPECT_GT(video->GetDecodeCount(), decodes) << "and the pictures with it";
    EXPECT_LE(video->GetVideo()->CurrentFrame(), frame + 10 * int(kFrameMs) * kFramesPerSecond / 1000 + 1)
        << "from where they stood";
}

TEST_F(SampleVideoTest, AMissingOrDamagedClipHangsNothing) {
    const std::string clip = ReadFile(fs::path(VELMORA_SAMPLE_LOOSE) / kSampleVideoPath);
    ASSERT_GT(clip.size(), 1000u);
    for (const std::string& damaged : {std::string(), clip.substr(0, 600), clip.substr(0, clip.size() / 2)}) {
        SamplePacks packs(FixedCameraLevel());
        const fs::path file = fs::path(packs.Dir()) / kSampleVideoPath;
        if (damaged.empty()) {
            fs::remove(file);
        } else {
            std::ofstream(file, std::ios::binary | std::ios::trunc) << damaged;
        }
        ASSERT_TRUE(Start(packs)) << damaged.size();
        Play(kClipFrames * 1000 / kFramesPerSecond / int(kFrameMs) + 20);
        ASSERT_NE(Video(), nullptr);
        EXPECT_FALSE(Video()->IsPlaying()) << damaged.size() << ": nothing waits for ever for its end";
        EXPECT_EQ(Stop(), 0);
    }
}

}  // namespace

namespace {

using SampleSoundDeviceTest = SampleVideoTest;

TEST_F(SampleSoundDeviceTest, WithoutAnyDeviceTheProgramRunsWholeAndSilent) {
    audio::CloseOutput();
    audio::SimulateNoDevice(true);
    const SamplePacks packs(FixedCameraLevel());
    const bool started = Start(packs);
    audio::SimulateNoDevice(false);
    ASSERT_TRUE(started);
    FadeIn();
    EXPECT_EQ(sound::GetSoundEngState().primary, nullptr);
    BinkObject* video = Video();
    ASSERT_NE(video, nullptr);
    ASSERT_NE(video->GetVideo(), nullptr);
    EXPECT_FALSE(video->GetVideo()->HasSound());
    // The video plays its pictures without sound and ends as it would with it.
    Play(10);
    EXPECT_TRUE(video->IsPlaying());
    EXPECT_GT(ShownNumber(Screenshot("video_no_device")), 0);
    Play(kClipFrames * 1000 / kFramesPerSecond / int(kFrameMs));
    EXPECT_FALSE(video->IsPlaying());
    EXPECT_EQ(video->GetDecodeCount(), kClipFrames);
    EXPECT_EQ(Stop(), 0);
}

TEST_F(SampleSoundDeviceTest, WhenTheDeviceVanishesTheGameGoesOnSilentlyAndReopensIt) {
    const SamplePacks packs(FixedCameraLevel());
    ASSERT_TRUE(Start(packs));
    BinkObject* video = Video();
    ASSERT_NE(video, nullptr);
    Play(60);
    EXPECT_GT(PlayUntilHeard(50), 0.05) << "the video's sound is heard";

    audio::SimulateDisconnect();
    const int decodes = video->GetDecodeCount();
    EXPECT_LT(Play(20), 1e-6) << "nothing is heard while the device is gone";
    EXPECT_FALSE(audio::HasOutput());
    EXPECT_EQ(audio::ReopenCount(), 0);
    EXPECT_TRUE(video->IsPlaying());
    EXPECT_GT(video->GetDecodeCount(), decodes) << "the game goes on";

    // A second on, the device is back and the sound with it, while the video still plays.
    Play(40);
    EXPECT_TRUE(audio::HasOutput());
    EXPECT_EQ(audio::ReopenCount(), 1);
    ASSERT_TRUE(video->IsPlaying());
    // The clip has 5 s, 250 frames: about 130 are behind, and the sound is back well before its end.
    EXPECT_GT(PlayUntilHeard(60), 0.05) << "the video's sound is heard again";
    EXPECT_TRUE(video->IsPlaying());
    EXPECT_EQ(Stop(), 0);
}

}  // namespace
