/*
 * Drives a sound actor through text configuration and string commands, then compares its answers
 * with the engine sound behind it. The fixture makes the position holder first, since the sounds
 * name it as pos_actor. The tests then cover a fully configured sound, one that is disabled at the
 * start, and one without an engine state. Reports collected by the fixture show which inputs count
 * as errors.
 */
#include "mod/engobj/sound.h"

#include <string>

#include "eng/interf/eng_mode.h"
#include "mod/engobj/engobj_fixture.h"
#include "mod/engobj/mode.h"
#include "mod/engobj/pos_actors.h"

namespace {

class SoundTest : public EngObjTest {
protected:
    SoundTest() {
        holder = Make("mod_engobj.pos", "name \"holder\"");
        // The holder must carry the position object before a sound is made, because the first test
        // expects the engine sound to have this very position right after set-up.
        holder->callObj("t", nullptr, "set_posobj", pos.Get());
    }
    v3d_FrmActorPtr holder;
    // The fixed part is 56 characters long, so extra starts at column 57. Changing it shifts the
    // columns in expected reports.
    v3d_CUtilPtr<v3d_CModEngObjSound> Sound(const std::string& extra) {
        return MakeAs<v3d_CModEngObjSound>(
            "mod_engobj.sound", "name \"hum\" state \"world\" pos_actor \"holder\" pos_name \"\" " + extra, "hum");
    }
};

TEST_F(SoundTest, ConfigurationBindsPositionWaveAndValuesAndPlays) {
    const auto m = Make("mod_engobj.mode", "name \"m\" state \"world\"");
    const auto s =
        Sound("wave \"whum\" group 2 effect \"echo\" mode_array \"m\" \"\" \"m\" range 8.0 size 0.5 volume 1.5");
    // The column is that of the volume key: 56 fixed characters and 75 of extra stand before it,
    // which gives 132.
    ASSERT_EQ(Reports(), std::vector<std::string>{"mod/mod_engobj/mod_engobj_sound.volume_range@cfg.qlm|1,132"});
    v3d_CEngSound* h = s->GetSound();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->GetPos(), pos.Get());
    EXPECT_EQ(s->strCall("t", nullptr, "get_wave"), "whum");
    EXPECT_EQ(s->intCall("t", nullptr, "get_group"), 2);
    EXPECT_EQ(s->strCall("t", nullptr, "get_effect"), "echo");
    EXPECT_EQ(s->intCall("t", nullptr, "get_looped"), 1) << "looped unless configured otherwise";
    EXPECT_EQ(s->floatCall("t", nullptr, "get_volume"), 1.5F) << "reported and used";
    // An empty name in mode_array keeps its place: slots 0 and 2 share the mode of m, and slot 1
    // stays null.
    EXPECT_EQ(h->GetModeAt(0), h->GetModeAt(2));
    EXPECT_NE(h->GetModeAt(0), nullptr);
    EXPECT_EQ(h->GetModeAt(1), nullptr);
    EXPECT_EQ(s->intCall("t", nullptr, "is_playing"), 1);
    EXPECT_EQ(s->intCall("t", nullptr, "get_posid"), pos->GetId());

    s->callFloat("t", nullptr, "set_volume", 0.5F);
    EXPECT_EQ(s->floatCall("t", nullptr, "get_range"), 8.0F);
    EXPECT_EQ(s->floatCall("t", nullptr, "get_size"), 0.5F);
    EXPECT_EQ(s->floatCall("t", nullptr, "get_volume"), 0.5F);
    // Looping is bit 0 of the property value: 6 with looping on reads 7, and switching it off
    // gives 6 again.
    s->callInt("t", nullptr, "set_property", 6);
    s->call("t", nullptr, "set_looped_on");
    EXPECT_EQ(s->intCall("t", nullptr, "get_property"), 7);
    s->call("t", nullptr, "set_looped_off");
    EXPECT_EQ(s->intCall("t", nullptr, "get_property"), 6);

    // The selected slot is where both set_modeobj and set_mode write, so the second call replaces
    // the mode in slot 2.
    s->callInt("t", nullptr, "select_slot", 2);
    const v3d_CUtilPtr<v3d_CEngMode> other = state->NewMode("t", "other");
    s->callObj("t", nullptr, "set_modeobj", other.Get());
    EXPECT_EQ(s->objCall("t", nullptr, "get_modeobj").Get(), other.Get());
    s->callActor("t", nullptr, "set_mode", m.Get());
    EXPECT_EQ(h->GetModeAt(2), dynamic_cast<v3d_CModEngObjMode*>(m.Get())->GetMode());
    s->call("t", nullptr, "stop");
    EXPECT_EQ(s->intCall("t", nullptr, "is_playing"), 0);
}

TEST_F(SoundTest, DisabledSoundsWaitForACommandAndRunDoesNotRestart) {
    const auto s = Sound("wave \"whum\" enable 0 looped 0");
    EXPECT_EQ(rec.ErrorCount(), 0);
    EXPECT_EQ(s->intCall("t", nullptr, "get_property"), 0);
    EXPECT_EQ(s->intCall("t", nullptr, "is_playing"), 0);
    s->call("t", nullptr, "run");
    EXPECT_EQ(s->intCall("t", nullptr, "is_playing"), 1);
    // The wave lasts 1.0, so after 0.25 the unlooped sound is still playing when run comes again.
    state->AdvanceTime(0.25F);
    const float played = s->floatCall("t", nullptr, "get_play_pos");
    s->call("t", nullptr, "run");
    EXPECT_EQ(s->floatCall("t", nullptr, "get_play_pos"), played) << "run leaves a playing sound alone";
    s->call("t", nullptr, "play");
    EXPECT_EQ(s->floatCall("t", nullptr, "get_play_pos"), 0.0F) << "play starts again";
    EXPECT_EQ(s->floatCall("t", nullptr, "get_wave_len"), 1.0F);
    s->callStr("t", nullptr, "set_wave", "");
    EXPECT_EQ(s->strCall("t", nullptr, "get_wave"), "");
}

TEST_F(SoundTest, WithoutAStateThereIsNoSoundButTheActorStays) {
    const auto s = MakeAs<v3d_CModEngObjSound>("mod_engobj.sound",
                                               "name \"hum\" state \"\" pos_actor \"holder\" pos_name \"\"", "hum");
    EXPECT_EQ(s->GetSound(), nullptr);
    EXPECT_EQ(s->intCall("t", nullptr, "is_playing"), 0);
    EXPECT_EQ(s->objCall("t", nullptr, "get_modeobj").Get(), nullptr);
    // Commands that need the engine sound do nothing and report nothing here, while destroy still
    // acts on the actor itself.
    s->call("t", nullptr, "play");
    s->callFloat("t", nullptr, "set_volume", 1);
    s->call("t", nullptr, "destroy");
    EXPECT_EQ(s->GetActorState(), v3d_FrmActorState::Destroy);
    EXPECT_EQ(rec.ErrorCount(), 0);
}

}  // namespace
