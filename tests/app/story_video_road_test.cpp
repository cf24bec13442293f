// The first waiter on a video, in the real program, in this process (sample_run.h): a script starts the
// courtyard's video with "binkoperate" "start" and "wait" and counts once it goes on. The video that
// plays once holds the script until it has stopped after its last frame, and lets it go in that very
// frame; the same video looping, and a clip that is missing, let it go at its next step. The video and
// the shell share the test's clock, 20 ms a frame; the program runs without a sound device.
#include <gtest/gtest.h>

#include <string>

#include "app/game/modules.h"
#include "game/story/script_object.h"
#include "game/video/video_object.h"
#include "game/world/game_state.h"
#include "game/world/object_manager.h"
#include "platform/audio/output.h"
#include "platform/video/video.h"
#include "sample_run.h"
#include "sample_video.h"

namespace {

using namespace sample_run;

constexpr int kVideoId = 100300;
constexpr int kClipProgramFrames =
    kSampleVideoClip.frames * 1000 / kSampleVideoClip.framesPerSecond / static_cast<int>(kFrameMs);
/// The program's frame (from the one that starts the video) at which the clip's last frame is due.
constexpr int kLastFrameDue =
    ((kSampleVideoClip.frames - 1) * 1000 + kSampleVideoClip.framesPerSecond * static_cast<int>(kFrameMs) - 1) /
    (kSampleVideoClip.framesPerSecond * static_cast<int>(kFrameMs));

constexpr const char* kVideoScript = R"(script { name "watch" commands
    { id 100001 cmdtype "start" next "100002" }
    { id 100002 cmdtype "binkoperate" bink_anim "100300" action "start" wait 1 next "100003" }
    { id 100003 cmdtype "addint" variable "100940" value 1.0 next "100004" }
    { id 100004 cmdtype "delay" delay 1000.0 next "" } })";

/// The courtyard's video as the sample has it, but waiting for the script, and the script after it; the
/// game's managers are the sample root's.
std::string VideoLevel(bool loop, const char* res) {
    return std::string(R"(actor_type "mod_core.group"
actor_param { children
  { type "mod_engobj_zantor.binkobject" param { platform "pc" id 100300 res ")") +
           res + R"(" autoplay 0 loop )" + (loop ? "1" : "0") +
           R"( in_memory 0 tex_slot 0 inst_actor "/client/courtyard" inst_name "screen" } }
  { type "mod_engobj_zantor.scriptobject" param { id 171700 res "data/scripts/watch.qlm" runflag "noautostart" } }
}
)";
}

std::int64_t VideoClock() {
    return std::int64_t(g_clock) * 1'000'000;
}

/// As `OpenPacks`, with the game's ports to the packs connected, as the program connects them.
void OpenGamePacks() {
    OpenPacks();
    zt_ConnectGamePorts();
}

class StoryVideoRoadTest : public Fixture {
protected:
    StoryVideoRoadTest() {
        m_program.hooks = App_GameProgram().hooks;
        m_program.openPacks = OpenGamePacks;
    }
    void SetUp() override { platform::video::SetClockSource(VideoClock); }
    void TearDown() override {
        Stop();
        platform::video::SetClockSource(nullptr);
    }
};

int IntOf(int variable) {
    int value = 0;
    world::GameState::Get()->vars.ints.Get(variable, value);
    return value;
}

}  // namespace

TEST_F(StoryVideoRoadTest, StartWithWaitHoldsTheScriptUntilTheVideoHasStoppedAndALoopOrAMissingClipDoesNot) {
    const struct {
        const char* name;
        bool loop;
        const char* res;
        bool holds;
    } cases[] = {
        {"once", false, kSampleVideoPath, true},
        {"looping", true, kSampleVideoPath, false},
        {"missing", false, "video/missing.bik", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SamplePacks packs({{"data/config/client/world/video.cdr", Bytes(VideoLevel(c.loop, c.res))},
                                 {"data/scripts/watch.qlm", Bytes(kVideoScript)}});
        platform::audio::SimulateNoDevice(true);
        const bool started = Start(packs);
        platform::audio::SimulateNoDevice(false);
        ASSERT_TRUE(started);
        Frames(5);
        auto* video = dynamic_cast<video::BinkObject*>(world::ObjectManager::Get()->GetObject(kVideoId));
        auto* script = dynamic_cast<story::ScriptObject*>(world::ObjectManager::Get()->GetObject(171700));
        ASSERT_NE(video, nullptr);
        ASSERT_NE(script, nullptr);
        ASSERT_FALSE(video->IsPlaying());

        script->StartScript();
        // The frame of the start, then as many as the clip lasts and a few more.
        int released = -1;
        int stopped = -1;
        bool wasPlaying = false;
        for (int frame = 0; frame < kClipProgramFrames + 20; ++frame) {
            Frames(1);
            if (wasPlaying && !video->IsPlaying() && stopped < 0) stopped = frame;
            wasPlaying = video->IsPlaying();
            if (IntOf(100940) > 0 && released < 0) released = frame;
        }
        EXPECT_EQ(IntOf(100940), 1);
        if (c.holds) {
            EXPECT_GE(stopped, kLastFrameDue) << "the video stopped before its last frame";
            EXPECT_LE(stopped, kClipProgramFrames);
            // The root's object manager steps the scripts before the location, whose video stops in
            // its own step: the script goes on in the next frame.
            EXPECT_EQ(released, stopped + 1) << "the script was not let go in the step after the video stopped";
            EXPECT_EQ(video->GetDecodeCount(), kSampleVideoClip.frames) << "it stopped after its last frame";
        } else {
            EXPECT_EQ(released, 1) << "the script waited beyond its next step";
            EXPECT_EQ(video->IsPlaying(), c.loop);
        }
        for (const auto& e : m_rec.errors) ADD_FAILURE() << e.msg.FormatText().View();
        EXPECT_EQ(Stop(), 0);
    }
}
