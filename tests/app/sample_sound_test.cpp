// The courtyard as it sounds in the real program, in this process (sample_run.h), rendered through the
// audio layer's loop-back output: the wind, the evening and the music all the time, the pool's water
// and the brazier's fire louder near them, the platform's winch while it rides and not while it rests,
// the door as it opens and closes, and the figure's steps. Each source is heard alone by turning the
// user's levels of the other sound classes down, and the flat or positioned others off.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "ambience_sounds.h"
#include "app/game/modules.h"
#include "game/sound/character_sound.h"
#include "game/sound/positional_sound.h"
#include "game/sound/sound_driver.h"
#include "platform/audio/output.h"
#include "sample_courtyard.h"
#include "sample_run.h"
#include "sound_check.h"

namespace {

using namespace sample_run;
namespace audio = platform::audio;

/// The loop-back output's frames in one 20 ms frame of the program.
constexpr std::size_t kOutputFrames = 44100 * kFrameMs / 1000;
/// Frames in a second of the program.
constexpr int kSecond = 1000 / int(kFrameMs);

enum SoundClass { kSfx = 0, kMusic = 1, kVoice = 2, kGui = 3, kFootsteps = 4, kCombat = 5 };

/// The sounds of the courtyard by their ids (sound/courtyard_sound.cdr, moving/moving_sound.cdr).
constexpr const char* kWind = "/client/100701";
constexpr const char* kEvening = "/client/100702";
constexpr const char* kMusicLoop = "/client/100703";
constexpr const char* kPool = "/client/100710";
constexpr const char* kFire = "/client/100711";
constexpr const char* kDoorOpen = "/client/100760";
constexpr const char* kDoorClose = "/client/100761";
constexpr const char* kPlatform = "/client/100762";

/// As `OpenPacks`, with the game's ports to the packs connected, as the program connects them.
void OpenGamePacks() {
    OpenPacks();
    zt_ConnectGamePorts();
}

class CourtyardSoundTest : public Fixture {
protected:
    CourtyardSoundTest() {
        // The program's own frame hooks: the sound engine steps after the root.
        m_program.hooks = App_GameProgram().hooks;
        m_program.openPacks = OpenGamePacks;
    }
    void SetUp() override {
        setenv("ALSOFT_DRIVERS", "null", 0);
        ASSERT_TRUE(audio::OpenOutput(audio::OutputKind::Loopback));
    }
    void TearDown() override {
        Stop();
        audio::CloseOutput();
    }

    /// Frames of the program, each followed by its 20 ms of sound; answers the output's RMS level. The
    /// streams reach the output from a streaming thread, which a busy machine may run late: each frame
    /// gives it a moment, as the program's frame pacing does.
    double Play(int count) {
        std::vector<float> out(kOutputFrames * 2);
        double sum = 0;
        for (int i = 0; i < count; ++i) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            audio::RenderOutput(out);
            heard.AddInterleaved(out.data(), kOutputFrames, 2);
            for (const float s : out) sum += double(s) * s;
        }
        return count > 0 ? std::sqrt(sum / double(out.size() * std::size_t(count))) : 0;
    }
    /// Only the classes given are heard; the others' user levels go to 0.
    void Hear(std::initializer_list<SoundClass> classes) {
        auto& levels = sound::GetSoundEngState().userLevels;
        for (int c = 0; c < 6; ++c) levels[c] = 0;
        for (const SoundClass c : classes) levels[c] = 1;
    }
    void Silence(std::initializer_list<const char*> sounds) {
        for (const char* sound : sounds) Actor(sound)->call("test", nullptr, "stop");
    }
    bool Playing(const char* sound) { return Actor(sound)->intCall("test", nullptr, "is_playing") != 0; }

    InFolder folder;
    /// Everything rendered so far.
    sound_check::Recording heard;
};

TEST_F(CourtyardSoundTest, TheCourtyardSoundsAllTheTimeWithItsAmbienceItsMusicItsWaterAndItsFire) {
    const SamplePacks packs;
    ASSERT_TRUE(Start(packs));
    // The engine fades in over a second, the ambience and music over two and three; then every second
    // of the next twelve is heard, long after the video's sound has ended.
    Play(3 * kSecond);
    for (const char* sound : {kWind, kEvening, kMusicLoop, kPool, kFire, kPlatform})
        EXPECT_TRUE(Playing(sound)) << sound;
    EXPECT_FALSE(Playing(kDoorOpen));
    EXPECT_FALSE(Playing(kDoorClose));
    for (int second = 0; second < 12; ++second) EXPECT_GT(Play(kSecond), 0.01) << "second " << second;

    // The music alone, and the sound effects alone (wind, evening, water, fire, the platform).
    Hear({kMusic});
    Play(5);
    EXPECT_GT(Play(2 * kSecond), 0.01) << "the music";
    Hear({kSfx});
    Play(5);
    EXPECT_GT(Play(2 * kSecond), 0.01) << "the ambience";
    // Nothing else is heard: the voice, interface, footstep and combat classes are silent here.
    Hear({kVoice, kGui, kFootsteps, kCombat});
    Play(5);
    EXPECT_LT(Play(kSecond), 1e-4);

    // The pool's water and the brazier's fire are where they are: each is louder beside it than
    // across the courtyard.
    Hear({kSfx});
    Silence({kWind, kEvening, kPlatform});
    const auto levelAt = [&](float x, float y) {
        Place(x, y, 0);
        Play(10);
        return Play(kSecond);
    };
    Silence({kFire});
    const double poolNear = levelAt(-4.0f, -0.9f);
    const double poolFar = levelAt(8.0f, 8.0f);
    EXPECT_GT(poolNear, 0.01);
    EXPECT_GT(poolNear, 3 * poolFar);
    Silence({kPool});
    Actor(kFire)->call("test", nullptr, "play");
    const double fireNear = levelAt(3.0f, -4.8f);
    const double fireFar = levelAt(-8.0f, 8.0f);
    EXPECT_GT(fireNear, 0.01);
    EXPECT_GT(fireNear, 3 * fireFar);
    EXPECT_EQ(Stop(), 0);
}

TEST_F(CourtyardSoundTest, TheDoorSoundsAsItOpensAndClosesAndThePlatformHumsWhileItRides) {
    // The courtyard's scene alone: its story keeps the door locked until its lock is picked.
    const std::string level = "data/config/client/level.cdr";
    const SamplePacks packs({{level, Bytes(WithoutStory(SampleText(level)))}});
    ASSERT_TRUE(Start(packs));
    Play(3 * kSecond);

    // The door, with everything else playing: its rollers' squeal stands out of the ambience at its
    // pitch only while it opens, as the figure comes near, and while it closes, as the figure goes
    // (the check that sample_sound_play_test.cpp makes of the real program's recording).
    Place(-3.0f, 6.0f, 0);
    const double away = heard.Seconds();
    Play(2 * kSecond);
    EXPECT_LT(sound_check::PeakProminence(heard, away, heard.Seconds(), kDoorSquealHz), 10);
    EXPECT_FALSE(Playing(kDoorOpen));
    Place(-8.5f, 0.5f, kPi / 2);
    EXPECT_TRUE(Playing(kDoorOpen));
    const double opening = heard.Seconds();
    Play(3 * kSecond / 2);
    EXPECT_GT(sound_check::PeakProminence(heard, opening, heard.Seconds(), kDoorSquealHz), 30) << "the door opening";
    EXPECT_FALSE(Playing(kDoorClose));
    Play(kSecond);
    EXPECT_FALSE(Playing(kDoorOpen)) << "it has ended";
    const double open = heard.Seconds();
    Play(kSecond);
    EXPECT_LT(sound_check::PeakProminence(heard, open, heard.Seconds(), kDoorSquealHz), 10) << "the door stands open";
    Place(-3.0f, 6.0f, 0);
    EXPECT_TRUE(Playing(kDoorClose));
    const double closing = heard.Seconds();
    Play(3 * kSecond / 2);
    EXPECT_GT(sound_check::PeakProminence(heard, closing, heard.Seconds(), kDoorSquealHz), 30) << "the door closing";

    // The platform's sound runs with its round: heard while it rides up (its first third), quiet
    // while it rests at the top (from 4 s to 6 s of the 12). Measured alone, inside each part, clear
    // of the clanks at their ends.
    Hear({kSfx});
    Silence({kWind, kEvening, kPool, kFire});
    Place(6.5f, 3.5f, 0);
    const auto untilPhase = [&](float from, float to) {
        for (int i = 0; i < 15 * kSecond; ++i) {
            const float p = Phase("/client/platform_mode");
            if (p >= from && p < to) return true;
            Play(1);
        }
        return false;
    };
    ASSERT_TRUE(untilPhase(0.04f, 0.06f));
    const double riding = Play(2 * kSecond);
    ASSERT_TRUE(untilPhase(0.37f, 0.39f));
    const double resting = Play(kSecond);
    EXPECT_GT(riding, 0.01);
    EXPECT_LT(resting, riding / 10);
    EXPECT_EQ(Stop(), 0);
}

TEST_F(CourtyardSoundTest, TheFiguresStepsAreItsCharacterSoundsOnTheCourtyardsStone) {
    const SamplePacks packs;
    ASSERT_TRUE(Start(packs));
    Play(kSecond);
    Hear({kFootsteps});
    Play(5);
    EXPECT_LT(Play(kSecond), 1e-4);

    // The figure's character sound took the courtyard's defaults: event 1 is a step on stone, event 2
    // a knock on wood.
    auto* steps = dynamic_cast<sound::CharacterSound*>(Actor("/client/player_sound"));
    ASSERT_NE(steps, nullptr);
    const sound::SoundGroupPlayers& events = steps->GetEventPlayers();
    ASSERT_EQ(events.size(), 2u);
    ASSERT_TRUE(events.contains(1) && events.contains(2));
    const sound::SoundGroup* stone = events.at(1)->current.Get();
    const sound::SoundGroup* wood = events.at(2)->current.Get();
    ASSERT_NE(stone, nullptr);
    ASSERT_NE(wood, nullptr);
    EXPECT_EQ(stone->id, 1001);
    EXPECT_EQ(wood->id, 1003);
    EXPECT_EQ(steps->GetPositionActor(), Actor("/client/player_feet"));

    // What the walk sends to "player_steps" is a step at the figure's feet, heard at once; steps in a
    // row are heard each time.
    for (int step = 0; step < 4; ++step) {
        Actor("/client/player_steps")->callInt("test", nullptr, "notify_event", 1);
        EXPECT_GT(Play(10), 0.005) << "step " << step;
        Play(10);
    }
    EXPECT_LT(Play(kSecond), 1e-4) << "and nothing after them";
    EXPECT_EQ(Stop(), 0);
}

}  // namespace

namespace {

using GatehouseSoundTest = CourtyardSoundTest;

constexpr const char* kGatehouseWind = "/client/100801";
constexpr const char* kBasin = "/client/100810";
constexpr const char* kShrineFire = "/client/100811";
constexpr const char* kChimes = "/client/100812";

/// The gatehouse as the first level.
Files GatehouseFirst() {
    Files files;
    files["data/config/client/level.cdr"] =
        Bytes(ReadFile(fs::path(VELMORA_SAMPLE) / "init/data/config/client/gatehouse.cdr"));
    return files;
}

TEST_F(GatehouseSoundTest, TheRoomSoundsOfWindWaterAndFireAndTheChimesBeyondItsWallAreMuffled) {
    const SamplePacks packs(GatehouseFirst());
    ASSERT_TRUE(Start(packs));
    Place(-11.0f, -1.5f, kPi / 2);
    Play(3 * kSecond);
    Screenshot("gatehouse_room");
    Place(-11.3f, -2.5f, kPi / 5);
    Play(kSecond);
    Screenshot("gatehouse_shrine");
    Place(-11.0f, -1.5f, kPi / 2);
    Play(10);
    for (const char* sound : {kGatehouseWind, kBasin, kShrineFire, kChimes}) EXPECT_TRUE(Playing(sound)) << sound;
    for (int second = 0; second < 4; ++second) EXPECT_GT(Play(kSecond), 0.01) << "second " << second;

    // The chimes beyond the west wall are heard through it: the wall's muffler occludes them from
    // inside the room, by its maximum, and not from the yard beyond it, where nothing is in between.
    Play(10);
    EXPECT_NEAR(Actor(kChimes)->floatCall("test", nullptr, "get_total_occlusion"), 0.8f, 1e-4);
    EXPECT_EQ(Actor(kChimes)->floatCall("test", nullptr, "get_total_obstruction"), 0.0f);
    const auto chimesAlone = [&] {
        Hear({kSfx});
        Silence({kGatehouseWind, kBasin, kShrineFire});
        Play(10);
        return Play(kSecond);
    };
    const double muffled = chimesAlone();
    EXPECT_GT(muffled, 0.001) << "heard through the wall";
    Place(-18.0f, -3.0f, 0);
    Play(10);
    EXPECT_EQ(Actor(kChimes)->floatCall("test", nullptr, "get_total_occlusion"), 0.0f);
    EXPECT_GT(Play(kSecond), 1.5 * muffled) << "and louder with nothing in between";
    EXPECT_EQ(Stop(), 0);
}

}  // namespace
