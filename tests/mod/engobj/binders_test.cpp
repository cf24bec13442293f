/*
 * Binders are short-lived actors that connect modes, positions and instances during their own
 * set-up and then ask to be destroyed. Each test configures one against a small loaded scene, runs
 * it to its end through a shared helper, and reads the result from the engine objects by selecting
 * them in that scene. The tests share a pattern: an occupied slot is reported but still
 * overwritten, and a failing name does not stop the names after it. Reports are compared exactly,
 * so the error list is cleared wherever earlier bindings have left entries in it.
 */
#include "mod/engobj/binders.h"

#include <string>

#include "eng/interf/eng_mode.h"
#include "mod/engobj/engobj_fixture.h"
#include "mod/engobj/load_tree.h"
#include "mod/engobj/mode.h"

namespace {

class BindersTest : public EngObjTest {
protected:
    BindersTest() {
        // "box" and "crate" have models while "lamp" has only a shader, which makes it the
        // instance without a model in the texture mode test.
        AddTree("s/a.tre", R"(name "root" child_array { name "box" model "mbox" } { name "crate" model "mcrate" }
                                         { name "lamp" shader "glow" })");
        scene = MakeAs<v3d_CModEngObjLoadTree>("mod_engobj.loadtree", "name \"scene\" state \"world\" tree \"s/a.tre\"",
                                               "scene");
        mode = MakeAs<v3d_CModEngObjMode>("mod_engobj.mode", "name \"m\" state \"world\" vel 0.5", "m");
        other = MakeAs<v3d_CModEngObjMode>("mod_engobj.mode", "name \"m2\" state \"world\"", "m2");
    }
    v3d_CEngInst* Inst(const char* name) {
        // Reading goes through the scene's selection, so each call changes which instance is
        // selected. Select again before every read instead of relying on an earlier choice. The
        // returned pointer is not owning; the scene keeps the object.
        scene->callStr("t", nullptr, "select_inst", name);
        return scene->GetInst(nullptr).Get();
    }
    v3d_CEngPos* Pos(const char* name) {
        scene->callStr("t", nullptr, "select_pos", name);
        return scene->GetPos(nullptr).Get();
    }
    /// Creates the binder and checks that it asked to go and left no name behind.
    void Bind(const char* type, const std::string& config) {
        // All of the binding happens inside this call. When it returns, the binder has already
        // asked to be destroyed and its name is free, which lets one test create several binders
        // called "binder".
        const v3d_FrmActorPtr binder = Make(type, config, "binder");
        ASSERT_TRUE(binder);
        EXPECT_EQ(binder->GetActorState(), v3d_FrmActorState::Destroy) << type;
        EXPECT_EQ(scope->FindActor("binder"), nullptr);
    }

    v3d_CUtilPtr<v3d_CModEngObjLoadTree> scene;
    v3d_CUtilPtr<v3d_CModEngObjMode> mode;
    v3d_CUtilPtr<v3d_CModEngObjMode> other;
};

TEST_F(BindersTest, AnimationModeBindersFillTheSlotOfEachNamedInstance) {
    Bind("mod_engobj.instanimmode",
         R"(inst_actor "scene" inst_names "box" "nothing" "crate" anim_slot 1 mode_actor "m")");
    // Only "nothing" is reported, once, and "crate" after it is still bound.
    ASSERT_EQ(Reports(), std::vector<std::string>{"mod/engobj/mod_engobj_loadtree.obj_not_found@binder"});
    EXPECT_EQ(Inst("box")->GetAnimModeAt(1), mode->GetMode());
    EXPECT_EQ(Inst("crate")->GetAnimModeAt(1), mode->GetMode());
    EXPECT_EQ(Inst("lamp")->GetAnimModeAt(1), nullptr);

    // A second binder reports the occupied slot (even by the same mode), at the names' position, and sets it.
    rec.errors.clear();
    Bind("mod_engobj.instanimmode", R"(inst_actor "scene" inst_names "box" anim_slot 1 mode_actor "m2")");
    // The position is the key "inst_names": inst_actor with its space takes 11 characters and
    // "scene" with its quotes and space 8, so the key begins at column 20.
    ASSERT_EQ(Reports(), std::vector<std::string>{"mod/mod_engobj/mod_engobj_instanimmode.slot_twice@cfg.qlm|1,20"});
    EXPECT_EQ(rec.errors[0].msg.GetArg(1), "box");
    EXPECT_EQ(rec.errors[0].msg.GetArg(2), "1");
    EXPECT_EQ(Inst("box")->GetAnimModeAt(1), other->GetMode());

    // Without "anim_slot": reported as missing, bound to slot 0; a missing source clears.
    rec.errors.clear();
    Bind("mod_engobj.instanimmode", R"(inst_actor "scene" inst_names "crate" mode_actor "m")");
    EXPECT_EQ(Codes(), std::vector<std::string>{"util/quilm/util_qlm_extract.field_not_found"});
    EXPECT_EQ(Inst("crate")->GetAnimModeAt(0), mode->GetMode());
    // An empty source name is a valid way to empty a slot: the mode bound to slot 0 just above is
    // gone afterwards.
    Bind("mod_engobj.instanimmode", R"(inst_actor "scene" inst_names "crate" anim_slot 0 mode_actor "")");
    EXPECT_EQ(Inst("crate")->GetAnimModeAt(0), nullptr);
}

TEST_F(BindersTest, PositionBindersTakeSlotsParentsAndRefuseCircles) {
    // A slot of -1 binds nothing, and the position's mode list stays empty.
    Bind("mod_engobj.posmode", R"(pos_actor "scene" pos_names "lamp" mode_slot -1 mode_actor "m")");
    EXPECT_EQ(Pos("lamp")->GetModeCount(), 0);
    Bind("mod_engobj.posmode", R"(pos_actor "scene" pos_names "lamp" "box" mode_slot 2 mode_actor "m")");
    EXPECT_EQ(Pos("lamp")->GetModeAt(2), mode->GetMode());
    EXPECT_EQ(Pos("box")->GetModeAt(2), mode->GetMode());
    rec.errors.clear();
    Bind("mod_engobj.posmode", R"(pos_actor "scene" pos_names "lamp" mode_slot 2 mode_actor "m")");
    // The very same mode in the same slot still counts as occupied. This binder's report carries
    // its actor name, not a file position as the animation mode binder's does.
    EXPECT_EQ(Reports(), std::vector<std::string>{"mod/mod_engobj/mod_engobj_posmode.slot_twice@binder"});

    // The lamp follows the box in parent slot 1; making the box follow the lamp would close a circle.
    rec.errors.clear();
    Bind("mod_engobj.posparent",
         R"(pos_actor "scene" pos_names "lamp" parent_slot 1 parent_actor "scene" parent_name "box")");
    EXPECT_EQ(Pos("lamp")->GetParentAt(1), Pos("box"));
    Bind("mod_engobj.posparent",
         R"(pos_actor "scene" pos_names "box" "crate" parent_slot 0 parent_actor "scene" parent_name "lamp")");
    // Slot 0 is already taken in both positions once the tree is loaded. "box" gives the first two
    // codes: the occupied slot, then the refusal, since the lamp already follows it. "crate" gives
    // the third and is then attached.
    EXPECT_EQ(Codes(), (std::vector<std::string>{"mod/mod_engobj/mod_engobj_posparent.slot_twice",
                                                 "eng/user_imp/eng_pos.circular",
                                                 "mod/mod_engobj/mod_engobj_posparent.slot_twice"}));
    EXPECT_EQ(Pos("crate")->GetParentAt(0), Pos("lamp")) << "the binder goes on after a refusal";
    EXPECT_NE(Pos("box")->GetParentAt(0), Pos("lamp"));
}

TEST_F(BindersTest, InstanceBindersSetProxiesAnimationPositionsAndTextureModes) {
    Bind("mod_engobj.instproxy", R"(inst_actor "scene" inst_names "box" proxy_actor "scene" proxy_name "crate")");
    EXPECT_EQ(Inst("box")->GetParent(), Inst("crate"));
    rec.errors.clear();
    Bind("mod_engobj.instproxy", R"(inst_actor "scene" inst_names "box" proxy_actor "scene" proxy_name "lamp")");
    // The slot held "crate" from the binding before. The change is reported, yet the new proxy
    // takes effect.
    EXPECT_EQ(Reports(), std::vector<std::string>{"mod/mod_engobj/mod_engobj_instproxy.slot_twice@binder"});
    EXPECT_EQ(Inst("box")->GetParent(), Inst("lamp"));

    Bind("mod_engobj.instanimpos",
         R"(inst_actor "scene" inst_names "box" pos_slot 3 pos_actor "scene" pos_name "root")");
    // Slot 3 can be filled directly, without anything bound in the slots below it first.
    EXPECT_EQ(Inst("box")->GetAnimPosAt(3), Pos("root"));

    // "@n" counts after the model's named slots (none here); a name the model lacks is reported.
    rec.errors.clear();
    Bind("mod_engobj.insttexmode", R"(mode_actor "m" inst_actor "scene" inst_names "box" "lamp" tex_slot "@1")");
    EXPECT_EQ(rec.ErrorCount(), 0) << "an instance without model is skipped silently";
    // The box's model has no named slots, so "@1" resolves to 0 + 1 = slot 1.
    EXPECT_EQ(Inst("box")->GetTexModeAt(1), mode->GetMode());
    Bind("mod_engobj.insttexmode", R"(mode_actor "m2" inst_actor "scene" inst_names "box" tex_slot "@1")");
    // Here "inst_names" begins at column 36, because the mode_actor entry in front of it adds 16
    // characters to the 19 counted for the animation mode binder.
    EXPECT_EQ(Reports(), std::vector<std::string>{"mod/mod_engobj/mod_engobj_insttexmode.slot_twice@cfg.qlm|1,36"});
    // The slot is reported as written in the configuration, "@1", and not as the resolved number.
    EXPECT_EQ(rec.errors[0].msg.GetArg(2), "@1");
    rec.errors.clear();
    // Without the "@" the text is taken as a slot name and looked up in the model, which has none.
    Bind("mod_engobj.insttexmode", R"(mode_actor "m" inst_actor "scene" inst_names "box" tex_slot "paint")");
    EXPECT_EQ(Codes(), std::vector<std::string>{"frm/eng/frm_engutil.slot_name_not_found"});
}

TEST_F(BindersTest, AModeOfAnotherStateIsReportedAndTheBinderGoesOn) {
    // The second state reports to the same handler as the fixture's, so errors raised by either
    // would appear in the list checked below.
    const v3d_CUtilPtr<v3d_CEngImpState> elsewhere = SharedEngFactories().MakeState(rec.Handler());
    const v3d_CUtilPtr<v3d_CEngMode> foreign = elsewhere->NewMode("t", "foreign");
    liar->answer = foreign.Get();
    Bind("mod_engobj.instanimmode", R"(inst_actor "scene" inst_names "box" "crate" anim_slot 0 mode_actor "liar")");
    // One refusal for each of the two named instances, which shows that the binder tried "crate"
    // after "box" had failed.
    EXPECT_EQ(Codes(), (std::vector<std::string>{"eng/user_imp/eng_state_imp.state_mismatch",
                                                 "eng/user_imp/eng_state_imp.state_mismatch"}));
    EXPECT_EQ(Inst("crate")->GetAnimModeAt(0), nullptr);
    rec.errors.clear();
    Bind("mod_engobj.insttexmode", R"(mode_actor "liar" inst_actor "scene" inst_names "box" tex_slot "@0")");
    EXPECT_EQ(Codes(), std::vector<std::string>{"eng/user_imp/eng_state_imp.state_mismatch"});
}

TEST_F(BindersTest, AModePluggedByABinderDrivesTheInstanceAsTheClockRuns) {
    // The smallest tree's animation: a cyclic mode played forwards and bound to the box's slot 0.
    const auto clock = MakeAs<v3d_CModEngObjMode>(
        "mod_engobj.mode", "name \"clock\" state \"world\" cyclic 1 vel 0.5 auto_play_forw 1", "clock");
    Bind("mod_engobj.instanimmode", R"(inst_actor "scene" inst_names "box" anim_slot 0 mode_actor "clock")");
    v3d_CEngMode* bound = Inst("box")->GetAnimModeAt(0);
    // Stops the test here if the binding failed, since the pointer is used below.
    ASSERT_EQ(bound, clock->GetMode());
    state->AdvanceTime(0.5F);
    // The phase starts at 0 and moves by time times velocity: 0.5 * 0.5 = 0.25. That is well short
    // of a full cycle, so no wrap-around is involved.
    EXPECT_NEAR(bound->GetPhase(), 0.25F, 1e-5);
    // Reads the same phase by instance identifier and slot number through the state, which checks
    // that the binding is visible there too and not only on the mode object.
    EXPECT_NEAR(state->GetInstAnimModePhaseAt(Inst("box")->GetId(), 0), 0.25F, 1e-5)
        << "the phase the renderer reads for the instance";
    EXPECT_EQ(rec.ErrorCount(), 0);
}

}  // namespace
