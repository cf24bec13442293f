/*
 * Checks an actor that swaps the texture in one slot of an engine instance and controls its
 * playback. The fixture loads a small tree and keeps the instance tv, so that each change made by
 * command can be read back from the engine side. The tests follow the slot from valid to unknown,
 * then remove the instance, and finally try targets that have no slot or no model.
 */
#include "mod/engobj/tex_change.h"

#include "eng/interf/eng_res.h"
#include "mod/engobj/engobj_fixture.h"

namespace {

class TexChangeTest : public EngObjTest {
protected:
    TexChangeTest() {
        // tv has a model and lamp only a shader, which gives the tests one instance with texture
        // slots and one without.
        AddTree("s/a.tre", R"(name "root" child_array { name "tv" model "mtv" } { name "lamp" shader "glow" })");
        scene = Make("mod_engobj.loadtree", "name \"scene\" state \"world\" tree \"s/a.tre\"", "scene");
        // get_instobj returns the instance chosen by the last select_inst, so the selection has to
        // come first.
        scene->callStr("t", nullptr, "select_inst", "tv");
        tv = dynamic_cast<v3d_CEngInst*>(scene->objCall("t", nullptr, "get_instobj").Get());
    }
    v3d_FrmActorPtr scene;
    // A counted reference that keeps the instance alive; a test that wants it gone has to clear
    // this too.
    v3d_CUtilPtr<v3d_CEngInst> tv;
};

TEST_F(TexChangeTest, SwapsAndPlaysTheTextureOfOneSlot) {
    ASSERT_TRUE(tv);
    auto ch = MakeAs<v3d_CModEngObjTexChange>(
        "mod_engobj.texchange", R"(name "screen" inst_actor "scene" inst_name "tv" tex_slot "@1" tex "news")",
        "screen");
    ASSERT_EQ(rec.ErrorCount(), 0);
    EXPECT_EQ(ch->GetSlot(), 1);
    ASSERT_NE(tv->GetTexAt(1), nullptr);
    EXPECT_EQ(tv->GetTexAt(1)->GetName(), "news");
    // The first 62 characters of the configuration come before the tex key, hence column 63.
    EXPECT_EQ(tv->GetTexAt(1)->GetSource(), "cfg.qlm|1,63") << "the position of the tex field";
    EXPECT_EQ(ch->strCall("t", nullptr, "get_tex"), "news");
    EXPECT_EQ(ch->strCall("t", nullptr, "get_tex_slot"), "@1");

    ch->callFloat("t", nullptr, "tex_goto", 0.5F);
    EXPECT_FLOAT_EQ(ch->floatCall("t", nullptr, "tex_get_pos"), 0.5F);
    ch->call("t", nullptr, "tex_goto_start");
    EXPECT_FLOAT_EQ(ch->floatCall("t", nullptr, "tex_get_pos"), 0.0F);
    EXPECT_EQ(ch->intCall("t", nullptr, "tex_get_width"), 0);

    const v3d_FrmActorPtr sender = AddProbe("sender");
    ch->callStr("t", sender.Get(), "set_tex", "weather");
    EXPECT_EQ(tv->GetTexAt(1)->GetName(), "weather");
    // A texture set by command takes the name of the calling actor as its source, in place of a
    // file position.
    EXPECT_EQ(tv->GetTexAt(1)->GetSource(), "sender");
    ch->callStr("t", sender.Get(), "select_tex_slot", "@0");
    EXPECT_EQ(ch->GetSlot(), 0);
    ch->callStr("t", sender.Get(), "set_tex", "");
    EXPECT_EQ(tv->GetTexAt(0), nullptr) << "an empty name clears";
    // The text has no leading @, so it is looked up as a slot name. The failed lookup is reported
    // against the sender and leaves the slot at -1.
    ch->callStr("t", sender.Get(), "select_tex_slot", "screen");
    EXPECT_EQ(ch->GetSlot(), -1);
    ASSERT_EQ(Reports(), std::vector<std::string>{"frm/eng/frm_engutil.slot_name_not_found@sender"});
    ch->callStr("t", nullptr, "set_tex", "late");
    EXPECT_EQ(tv->GetTexAt(1)->GetName(), "weather") << "without a slot nothing changes";

    // Once the instance is gone, everything answers neutrally.
    ch->callStr("t", sender.Get(), "select_tex_slot", "@1");
    // Resetting the scene is not enough while the fixture holds its reference, so both are dropped
    // before the neutral answers are checked.
    scene->call("t", nullptr, "reset");
    tv = nullptr;
    EXPECT_EQ(ch->intCall("t", nullptr, "tex_is_playing"), 0);
    EXPECT_EQ(ch->strCall("t", nullptr, "get_tex"), "");
    ch->call("t", nullptr, "tex_play");
    ch->callStr("t", nullptr, "set_tex", "x");
    // The one report is the failed slot lookup above; the calls on the missing instance added
    // none.
    EXPECT_EQ(rec.ErrorCount(), 1);
}

TEST_F(TexChangeTest, WithoutSlotOrModelThereIsNothingToChange) {
    const auto noSlot =
        MakeAs<v3d_CModEngObjTexChange>("mod_engobj.texchange", R"(name "a" inst_actor "scene" inst_name "tv")", "a");
    EXPECT_EQ(noSlot->GetSlot(), -1);
    noSlot->callStr("t", nullptr, "set_tex", "x");
    // The count stays 0 because without a slot set_tex does not create an entry.
    EXPECT_EQ(tv->GetTexCount(), 0);
    const auto noModel = MakeAs<v3d_CModEngObjTexChange>(
        "mod_engobj.texchange", R"(name "b" inst_actor "scene" inst_name "lamp" tex_slot "@0")", "b");
    EXPECT_EQ(noModel->GetSlot(), -1);
    EXPECT_EQ(rec.ErrorCount(), 0);
}

}  // namespace
