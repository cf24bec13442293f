// The sound objects as configuration makes them: ambient sound actors, positional sound actors and
// muffler volumes, created by name through the game's module in a scene with an engine state.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>

#include "game/sound/ambient_sound.h"
#include "game/sound/muffler_volume.h"
#include "game/sound/positional_sound.h"
#include "game/sound/sound_driver.h"
#include "game/sound/voice_streams.h"
#include "game/world/positions_fixture.h"
#include "platform/audio/audio_fixture.h"
#include "platform/audio/encoder.h"
#include "platform/audio/sample.h"
#include "platform/file.h"
#include "platform/temp_dir.h"
#include "sound_objects_fixture.h"

namespace {

// Fixture that brings up the sound engine on a loopback output, so a test pulls the mix itself
// with audio_test::Render and measures it instead of hearing it. Sound files come from the
// in-memory table loads, keyed by path, which a test fills before it creates the sound that plays
// them. Actors made through Actor() are also held in own until teardown.
class SoundActorsTest : public PositionsTest {
protected:
    SoundActorsTest() {
        // The last argument 0 keeps an ALSOFT_DRIVERS value that is already set; it must come
        // before OpenOutput to have an effect there.
        setenv("ALSOFT_DRIVERS", "null", 0);
        audio::OpenOutput(audio::OutputKind::Loopback);
        sound::SoundEng_StartUp(sound::kSpeakersStereo);
        sound::GetSoundEngState().masterFadeLevel = 1.0f;
        // The port keeps the address of a member, so the destructor has to clear it before loads
        // is destroyed.
        base::GamePort<sound::SoundFileLoadPort>::Set(&loads);
    }
    ~SoundActorsTest() override {
        // Actors are finished while the engine and the load port still stand, and the resets come
        // last. A test may already have called DoneActor on its actor, so DoneActor has to bear a
        // second call.
        for (const v3d_FrmActorPtr& actor : own) actor->DoneActor();
        own.clear();
        base::GamePort<sound::SoundFileLoadPort>::Clear(&loads);
        sound::SoundEng_Reset();
        sound::SoundFile_Reset();
    }
    template <class T>
    v3d_CUtilPtr<T> Actor(const char* type, std::string_view config) {
        // The module prefix is put before the type to select the class, and the bare type serves
        // again as the last argument. The created object goes into own before the cast is checked,
        // so teardown finishes it even when it has the wrong type. In that case the expectation
        // fails but does not stop the test, and the caller gets a null pointer.
        v3d_FrmActorPtr actor = Make((std::string("mod_engobj_zantor.") + type).c_str(), config, type);
        own.push_back(actor);
        T* typed = dynamic_cast<T*>(actor.Get());
        EXPECT_NE(typed, nullptr) << type;
        return typed;
    }
    // Puts the listener at a point with the identity rotation. A sound that is already playing
    // takes the new place into account at its next update.
    static void Listen(float x, float y, float z) { sound::GetSoundEngState().listener = {x, y, z, 0, 0, 0, 1}; }

    MemoryLoads loads;
    std::vector<v3d_FrmActorPtr> own;
};

TEST_F(SoundActorsTest, AMufflerVolumePlacesItsOwnTurnedBoxAndFollowsIt) {
    auto volume = Actor<sound::SoundMufflerVolume>(
        "soundmufflervolume",
        "id 100900 state \"world\" muffling_type \"EXCLUSION\" max_muffling 0.8 muffling_per_meter 0.5 "
        "zpos 5.0 yrot 1.5707963 xsize 4.0 ysize 3.0 zsize 0.5");
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(Reports().empty()) << Reports().front();
    EXPECT_EQ(volume->GetMufflingType(), 2);
    EXPECT_EQ(sound::SoundMuffle_Count(), 1);
    ASSERT_NE(scope->FindActor(v3d_CUtilStr("100900_position")), nullptr) << "its position actor";
    EXPECT_EQ(volume->GetOutlineColour(), (std::array<float, 4>{0.5f, 0, 0, 1}));
    EXPECT_EQ(volume->GetFaceColour(), (std::array<float, 4>{1, 0, 0, 1}));

    // Turned a quarter about the up axis, the box is 4 deep along z around z = 5.
    EXPECT_NEAR(volume->PathLength({0, 0, 0}, {0, 0, 10}), 4.0f, 1e-3);
    EXPECT_NEAR(volume->PathLength({-10, 0, 5}, {10, 0, 5}), 0.5f, 1e-3);
    EXPECT_EQ(volume->PathLength({0, 0, 0}, {0, 0, 2}), 0.0f) << "ends before the box";
    // The box is 3 high and centred on y 0, so its top lies at 1.5; a path running exactly along
    // that face counts as outside.
    EXPECT_EQ(volume->PathLength({0, 1.5f, 0}, {0, 1.5f, 10}), 0.0f) << "only touches its top";
    // Unlike PathLength on one volume, this goes through the registered volumes. Here 0.5 times 4
    // gives 2, which the maximum cuts to 0.8, and the type decides that it lands in exclusion and
    // leaves occlusion at zero.
    const sound::SoundMuffling m = sound::SoundMuffle_Compute({0, 0, 0}, {0, 0, 10});
    EXPECT_NEAR(m.exclusion, 0.8f, 1e-5) << "0.5 per metre over 4 m, at most 0.8";
    EXPECT_EQ(m.occlusion, 0.0f);

    // The position moves: the same frame's test uses the new place.
    v3d_CFrmActor* pos = scope->FindActor(v3d_CUtilStr("100900_position"));
    // The volume is moved through its position actor, not directly. Action then brings the box to
    // the new place, x 19.75 to 20.25, so the old path misses it and the one at x 20 runs through
    // its full depth.
    pos->callFloat("t", nullptr, "update_transf_transl_x", 20.0f);
    volume->Action(0.02f);
    EXPECT_EQ(volume->PathLength({0, 0, 0}, {0, 0, 10}), 0.0f);
    EXPECT_NEAR(volume->PathLength({20, 0, 0}, {20, 0, 10}), 4.0f, 1e-3);

    // Type names: any case, unknown ones obstruct, an empty one keeps the type.
    volume->SetType("Occlusion");
    EXPECT_EQ(volume->GetMufflingType(), 0);
    volume->SetType("");
    EXPECT_EQ(volume->GetMufflingType(), 0);
    volume->SetType("wall");
    EXPECT_EQ(volume->GetMufflingType(), 1);
    EXPECT_EQ(volume->GetOutlineColour(), (std::array<float, 4>{0, 0, 0.5f, 1}));

    // Saved and loaded; a field a save lacks keeps its value.
    v3d_CUtilPtr<world::SaveGame> save = new world::SaveGame(1);
    volume->Save(*save);
    EXPECT_EQ(Ints(*save, "type"), std::vector<int>{1});
    EXPECT_EQ(Floats(*save, "max"), std::vector<float>{0.8f});
    EXPECT_EQ(Floats(*save, "mpm"), std::vector<float>{0.5f});
    volume->SetType("occlusion");
    // The first argument is the amount per metre and the second the maximum. Loading a save that
    // holds just max therefore replaces 0.2 with 0.6 and leaves 0.1 and the occlusion type alone.
    volume->SetMuffling(0.1f, 0.2f);
    volume->Load(*Saved("max 0.6"));
    EXPECT_EQ(volume->GetMufflingType(), 0);
    EXPECT_EQ(volume->GetMaxMuffling(), 0.6f);
    EXPECT_EQ(volume->GetMufflingPerMeter(), 0.1f);
    volume->Load(*save);
    EXPECT_EQ(volume->GetMufflingType(), 1);

    volume->DoneActor();
    EXPECT_EQ(sound::SoundMuffle_Count(), 0);
    EXPECT_EQ(scope->FindActor(v3d_CUtilStr("100900_position")), nullptr);
}

TEST_F(SoundActorsTest, AMufflerWithoutStateReportsItAndAWallDampsTheHighBand) {
    auto lost = Actor<sound::SoundMufflerVolume>("soundmufflervolume", "id 100901 zsize 2.0");
    EXPECT_FALSE(Reports().empty()) << "the missing state is reported";
    // Drops the expected report, so it is not mixed up with later ones.
    rec.errors.clear();

    // Noise ten metres ahead, heard through a 2 m occluding wall halfway.
    Actor<sound::SoundMufflerVolume>("soundmufflervolume",
                                     "id 100902 state \"world\" muffling_per_meter 0.45 max_muffling 0.9 zpos -5.0 "
                                     "xsize 10.0 ysize 10.0 zsize 2.0");
    // Takes the first volume out of the computation, so the wall alone decides the occlusion. The
    // wall covers z -6 to -4, and 2 m at 0.45 per metre give 0.9, just at its maximum.
    sound::SoundMuffle_Unregister(lost.Get());
    loads.files["sound/noise.wav"] = audio::WritePcmWav(audio_test::Noise(3), 1, audio_test::kRate);
    Listen(0, 0, -10);
    v3d_CUtilPtr<sound::SoundBase> sound =
        sound::EventSound_Create(v3d_CUtilStr("sound/noise.wav"), nullptr, 20, 100, 1, 0, 0, -1);
    // Play works out the occlusion at once: the check below passes without an update in between.
    sound->Play(0);
    EXPECT_NEAR(sound->totalOcclusion, 0.9f, 1e-5);
    audio_test::Render(0.1);
    const double muffled = audio_test::Render(0.3).HighBand();
    // The distance is again 10, from 8 and 6, so distance does not explain a change in level. On
    // the way to the origin the path is at x 8 where z is -6 and at about 5.33 where z is -4, both
    // beyond the wall's edge at x 5.
    Listen(8, 0, -6);  // as far, but beside the wall: the path misses it
    for (int i = 0; i < 10; ++i) sound::SoundEng_UpdatePositional(0.02f);
    EXPECT_EQ(sound->totalOcclusion, 0.0f);
    // The first tenth of a second is thrown away, as before the muffled measurement, so the change
    // does not blur the comparison.
    audio_test::Render(0.1);
    const double open = audio_test::Render(0.3).HighBand();
    EXPECT_LT(muffled, 0.5 * open);
    // The event sound is not in own, so the test ends it here itself.
    sound::SoundEng_StopPositional();
}

TEST_F(SoundActorsTest, ASoundActorStartsWithAListenerAnswersItsCommandsAndSavesItsFields) {
    loads.files["sound/fountain.wav"] = audio_test::ToneWav(440, 2);
    const v3d_CUtilPtr<v3d_CEngPos> place = NewPos("fountain", 0, 0, 3);
    Holder("fountain_pos", place.Get());
    // The configuration names an mp3 while loads holds just the wav, which makes the loader try
    // the other extension. The position is found by the holder's name, so the holder has to exist
    // first.
    auto sound = Actor<sound::Sound>("sound",
                                     "id 100801 selectpos_actor \"fountain_pos\" wave \"sound/fountain.mp3\" "
                                     "min_distance 2.0 max_distance 30.0 enable 1 occlusion 0.25 pitch 12.0");
    EXPECT_TRUE(Reports().empty()) << Reports().front();
    EXPECT_EQ(sound->state, 1);
    EXPECT_TRUE(sound->looped) << "looped by default";
    sound->Update(0.02f);
    EXPECT_EQ(sound->state, 1) << "no listener yet";
    Listen(0, 0, 0.5f);
    sound->Update(0.02f);
    ASSERT_EQ(sound->state, 2);
    v3d_EngTranslQuatf at;
    sound->GetTotalTransf(at);
    EXPECT_EQ(at.t.z, 3.0f) << "at its position, which nothing else evaluates (nothing draws there)";
    EXPECT_EQ(sound->strCall("t", nullptr, "get_wave"), v3d_CUtilStr("sound/fountain.wav")) << "the other extension";
    EXPECT_EQ(sound->intCall("t", nullptr, "is_playing"), 1);
    EXPECT_EQ(sound->floatCall("t", nullptr, "get_total_occlusion"), 0.25f);
    ASSERT_NE(sound->GetSlot(), nullptr);
    // Pitch counts in semitones: 12 double the rate from 44100 to 88200, and the 440 Hz tone is
    // heard at 880.
    EXPECT_EQ(audio::SamplePlaybackRate(sound->GetSlot()->sample), 2 * 44100) << "an octave up";
    EXPECT_NEAR(audio_test::Render(0.2).Frequency(), 880, 20);

    sound->callFloat("t", nullptr, "set_max_distance", 40.0f);
    sound->call("t", nullptr, "set_looped_off");
    EXPECT_EQ(sound->intCall("t", nullptr, "get_looped"), 0);
    EXPECT_EQ(audio::SampleLoopCount(sound->GetSlot()->sample), 1);
    EXPECT_EQ(sound->floatCall("t", nullptr, "get_max_distance"), 40.0f);
    sound->callFloat("t", nullptr, "set_volume", 0.5f);
    // The volume reaches the slot squared: 0.5 becomes 0.25.
    EXPECT_NEAR(sound->GetSlot()->volume, 0.25f, 1e-5);

    v3d_CUtilPtr<world::SaveGame> save = new world::SaveGame(1);
    sound->Save(*save);
    EXPECT_EQ(Ints(*save, "looped"), std::vector<int>{}) << "false is left out";
    EXPECT_EQ(Floats(*save, "maxdist"), std::vector<float>{40.0f});
    EXPECT_EQ(Floats(*save, "occl"), std::vector<float>{0.25f});
    EXPECT_EQ(Ints(*save, "playing"), std::vector<int>{1});
    sound->call("t", nullptr, "set_looped_on");
    sound->callFloat("t", nullptr, "set_occlusion", 0.0f);
    // A missing looped field means false here, whereas the muffler's Load keeps the current value
    // for a missing field. The loop flag and occlusion were changed just before, so the checks
    // show that Load sets them back.
    sound->Load(*save);
    EXPECT_FALSE(sound->looped) << "absent from the save: not looped";
    EXPECT_EQ(sound->occlusion, 0.25f);
    EXPECT_EQ(sound->state, 2) << "it was playing";

    sound->call("t", nullptr, "stop");
    EXPECT_EQ(sound->state, 4);
    EXPECT_EQ(sound->GetSlot(), nullptr);
    sound->call("t", nullptr, "no_such_command");
    EXPECT_FALSE(Reports().empty()) << "unknown commands go to the base";
}

TEST_F(SoundActorsTest, AnAmbientSoundActorPlaysFromMemoryAndTakesItsCommands) {
    loads.files["sound/gui/valid.wav"] = audio_test::ToneWav(660, 0.3);
    Listen(0, 0, 1);
    auto actor = Actor<sound::AmbientSoundActor>(
        "ambient_sound",
        "id 100470 wave \"sound/gui/valid.wav\" no_stream 1 volume 2.0 looped 0 enable 1 soundclass 3");
    EXPECT_TRUE(Reports().empty()) << Reports().front();
    sound::AmbientSound& sound = actor->GetSound();
    EXPECT_EQ(sound.volume, 1.0f) << "at most 1";
    EXPECT_EQ(sound.state, 2);
    EXPECT_EQ(actor->intCall("t", nullptr, "get_looped"), 0);
    EXPECT_EQ(actor->intCall("t", nullptr, "is_playing"), 1);
    EXPECT_NEAR(audio_test::Render(0.2).Frequency(), 660, 20);
    // With the 0.2 s rendered above this makes 0.5 s, past the end of the 0.3 s tone.
    audio_test::Render(0.3);
    EXPECT_EQ(actor->intCall("t", nullptr, "is_playing"), 0) << "played once";

    actor->call("t", nullptr, "set_looped_on");
    EXPECT_EQ(actor->intCall("t", nullptr, "get_looped"), 1);
    actor->callFloat("t", nullptr, "set_fadetime", 2.0f);
    actor->callFloat("t", nullptr, "set_volume", 0.5f);
    EXPECT_EQ(sound.volume, 1.0f) << "with a fade time the volume moves in steps";
    EXPECT_EQ(sound.targetVolume, 0.5f);
    actor->call("t", nullptr, "play");
    // Fifty steps of 0.02 s make one second, half the fade time, yet the volume has arrived. The
    // fade time thus is not the length of this particular change; a rate of full range in 2 s
    // would cover the 0.5 in exactly that second.
    for (int i = 0; i < 50; ++i) actor->Update(0.02f);
    EXPECT_NEAR(sound.volume, 0.5f, 1e-4);
    EXPECT_EQ(actor->intCall("t", nullptr, "is_playing"), 1);
    actor->call("t", nullptr, "stop");
    EXPECT_EQ(sound.state, 3);
    // Finishing the actor ends the sound at once, with no further Update after the stop.
    actor->DoneActor();
    EXPECT_FALSE(sound.wrapper);
    EXPECT_FALSE(sound.IsPlaying());
}

TEST_F(SoundActorsTest, AVoiceFollowsItsSpeakerIsSilentFarAwayAndGoesOnWhenTheSpeakerGoes) {
    // A voice pack of one line.
    TempDir dir;
    const std::vector<std::uint8_t> line =
        audio::EncodeSound(audio_test::Tone(440, 1.5), 1, audio_test::kRate, audio::Encoding::Mp3);
    dir.WriteFile("vox.pak", std::string(line.begin(), line.end()));
    // Declared after dir, so the file is closed before the temporary directory goes away.
    platform::File pack;
    ASSERT_FALSE(pack.Open(dir.Path("vox.pak"), platform::OpenMode::Read));
    // The finder describes the line as a file, an offset and a length; the pack is nothing but
    // that one line, so it starts at 0. It refers to the local pack and line, which is why it is
    // replaced by an empty one at the end of the test.
    sound::Stream_SetVoiceFinder([&](std::string_view name, const platform::File*) -> std::optional<sound::VoiceEntry> {
        if (name != "v/line.mp3") return std::nullopt;
        return sound::VoiceEntry{&pack, 0, std::uint32_t(line.size())};
    });
    Listen(0, 0, 0);
    v3d_CUtilPtr<v3d_CEngPos> speaker = NewPos("speaker", 3, 0, 0);
    const int slot = sound::Stream_Open(v3d_CUtilStr("v/line.mp3"), speaker.Get(), 1.0f, 0.0f, 0, 0);
    ASSERT_GE(slot, 0);
    // Playback does not start with Stream_Open but after some servicing, and the sleep gives it
    // real time too. The count bounds the wait, so a stream that never starts fails the assertion
    // instead of hanging.
    for (int i = 0; i < 200 && !sound::Stream_GetSlot(slot).playing; ++i) {
        sound::Stream_Service(0.01f);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(sound::Stream_GetSlot(slot).playing);
    // Services the streams once, discards 0.05 s so a change of place can settle, and returns the
    // next 0.1 s. A call thus uses up 0.15 s of the 1.5 s line; the four calls before the final
    // loop take 0.6 s, leaving the line still sounding when the speaker goes.
    auto heard = [](float frame = 0.02f) {
        sound::Stream_Service(frame);
        audio_test::Render(0.05);
        return audio_test::Render(0.1);
    };
    const audio_test::Capture beside = heard();
    const double left = beside.Rms(0), right = beside.Rms(1);
    EXPECT_GT(std::max(left, right), 0.01);
    // Taking the larger and smaller channel checks that the voice is placed to a side without
    // fixing which one.
    EXPECT_GT(std::max(left, right), 3 * std::min(left, right)) << "to one side of the listener";

    speaker->SetTransf({{1500, 0, 0}, {0, 0, 0, 1}});
    EXPECT_LT(heard().Level(), 1e-4) << "farther than 1000 units: silent";
    speaker->SetTransf({{3, 0, 0}, {0, 0, 0, 1}});
    EXPECT_GT(heard().Level(), 0.01) << "and back when the speaker comes near";

    // The speaker goes before its line ends: the line plays on, unplaced, and frees its slot.
    const v3d_CUtilEye<v3d_CEngPos> gone(speaker.Get());
    speaker = nullptr;
    ASSERT_EQ(gone.Get(), nullptr);
    EXPECT_GT(heard().Level(), 0.01);
    for (int i = 0; i < 100 && sound::Stream_GetSlot(slot).inUse; ++i) heard();
    EXPECT_FALSE(sound::Stream_GetSlot(slot).inUse);
    sound::Stream_SetVoiceFinder({});
}

}  // namespace
