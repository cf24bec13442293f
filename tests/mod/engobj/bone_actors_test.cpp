/*
 * Loads bone actors from text and inspects the positions they make: which parents and modes they
 * set, and which errors they report. The constructor builds a scene and one skeleton that the
 * tests share, and PosOf turns an actor into its engine position. The skeleton asks for an
 * instance the tree lacks, so one error is already recorded when a test begins; tests either count
 * it or clear it first. Attachments hang from the skeleton position, while animations and
 * controllers become parents of it.
 */
#include "mod/engobj/bone_actors.h"

#include <string>

#include "eng/interf/eng_mode.h"
#include "eng/interf/eng_res.h"
#include "mod/engobj/engobj_fixture.h"
#include "mod/engobj/load_tree.h"
#include "mod/engobj/mode.h"

namespace {

// The test generators ("g...") answer one float parameter, "phase", of value 1: it stands for a
// skeleton's only bone and for an animation of one second.
class BoneActorsTest : public EngObjTest {
protected:
    BoneActorsTest() {
        // "hand" has no model and serves only as a place, the further parent of the attachments
        // below.
        AddTree("s/a.tre", R"(name "root" child_array { name "body" model "mbody" } { name "hat" model "mhat" }
                                         { name "hand" transl 0.0 0.0 3.0 })");
        scene = MakeAs<v3d_CModEngObjLoadTree>("mod_engobj.loadtree", "name \"scene\" state \"world\" tree \"s/a.tre\"",
                                               "scene");
        // "none" stands between two names that exist, so "hat" shows that the search goes on after
        // a miss.
        skel = Make("mod_engobj.boneskel",
                    R"(name "skel" state "world" inst_actor "scene" inst_names "body" "none" "hat" posgen "gskel")",
                    "skel");
    }
    // The selection is state kept in the scene actor, so select and get must stay together. The
    // result is a raw pointer and does not keep the instance alive.
    v3d_CEngInst* Inst(const char* name) {
        scene->callStr("t", nullptr, "select_inst", name);
        return scene->GetInst(nullptr).Get();
    }
    // Null both when the actor has no position and when it answers an object of another class, so
    // tests can use it to check that nothing was made.
    static v3d_CEngPos* PosOf(const v3d_FrmActorPtr& a) {
        return dynamic_cast<v3d_CEngPos*>(a->objCall("t", nullptr, "get_posobj").Get());
    }

    v3d_CUtilPtr<v3d_CModEngObjLoadTree> scene;
    v3d_FrmActorPtr skel;
};

TEST_F(BoneActorsTest, TheSkeletonIsAnimationPositionZeroOfEachInstanceFound) {
    EXPECT_EQ(Codes(), std::vector<std::string>{"mod/engobj/mod_engobj_loadtree.obj_not_found"});
    v3d_CEngPos* s = PosOf(skel);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetName(), "gskel");
    EXPECT_EQ(s->GetPosGen()->GetName(), "gskel");
    EXPECT_TRUE(s->GetEnable());
    for (const char* name : {"body", "hat"}) {
        // Both instances must point at the same position object, so moving the skeleton once moves
        // them both.
        EXPECT_EQ(Inst(name)->GetAnimPosAt(0), s) << name;
        EXPECT_EQ(Inst(name)->GetAnimPosCount(), 1) << name;
    }
    EXPECT_EQ(scope->FindActor("skel"), skel.Get());
}

TEST_F(BoneActorsTest, TheAnimationBecomesTheOnlyParentAndSetsModesAndVelocity) {
    const auto fade = MakeAs<v3d_CModEngObjMode>("mod_engobj.mode", "name \"fade\" state \"world\"", "fade");
    // The velocity 9 differs from anything the animation computes, so it shows whether the
    // animation wrote to the mode.
    const auto walk = MakeAs<v3d_CModEngObjMode>("mod_engobj.mode", "name \"walk\" state \"world\" vel 9.0", "walk");
    const auto idle = MakeAs<v3d_CModEngObjMode>("mod_engobj.mode", "name \"idle\" state \"world\" vel 9.0", "idle");
    const v3d_CUtilPtr<v3d_CEngPos> stale = state->NewPos("t", "stale");
    // Slot 2 lies beyond the single slot the animation takes. A parent count of 1 afterwards
    // proves the list was emptied, not just overwritten at slot 0.
    PosOf(skel)->SetParentAt(2, stale.Get());
    // The second entry has index -1 and an empty actor for its fade, and neither a duration nor a
    // scale. It fills mode slot 2 alone and must load without an error.
    const auto anim = Make("mod_engobj.boneanim", R"(name "anim" prev_actor "skel" posgen "ganim" anims
        { fade_mode_idx 0 anim_mode_idx 1 duration_idx 0 fade_mode_actor "fade" anim_mode_actor "walk" anim_vel_scale 2.0 }
        { fade_mode_idx -1 anim_mode_idx 2 fade_mode_actor "" anim_mode_actor "idle" })",
                           "anim");
    ASSERT_EQ(rec.ErrorCount(), 1) << "only the skeleton's missing instance";
    EXPECT_EQ(scope->FindActor("anim"), nullptr) << "the animation actor has no name in the scope";
    v3d_CEngPos* a = PosOf(anim);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(PosOf(skel)->GetParentCount(), 1) << "earlier parents are replaced";
    EXPECT_EQ(PosOf(skel)->GetParentAt(0), a);
    EXPECT_EQ(a->GetModeAt(0), fade->GetMode());
    EXPECT_EQ(a->GetModeAt(1), walk->GetMode());
    EXPECT_EQ(a->GetModeAt(2), idle->GetMode());
    EXPECT_FLOAT_EQ(walk->GetMode()->GetVel(), 2.0F) << "scale 2 over a duration of 1 s";
    EXPECT_FLOAT_EQ(idle->GetMode()->GetVel(), 9.0F) << "no scale leaves the velocity";
}

TEST_F(BoneActorsTest, AnAttachmentFollowsTheBoneAndCarriesAProp) {
    // With no parent actor the actor's position is the bone follower itself. "phase" is bone 0, so
    // the generator name is "gsel" plus 0.
    const auto bare = Make("mod_engobj.boneattach", R"(name "follow" parent_actor "" parent_name ""
        skel_actor "skel" bone_name "phase" select_posgen_prefix "gsel")");
    v3d_CEngPos* follower = PosOf(bare);
    ASSERT_NE(follower, nullptr);
    EXPECT_EQ(follower->GetPosGen()->GetName(), "gsel0") << "the prefix and the bone index";
    EXPECT_EQ(follower->GetParentAt(0), PosOf(skel));

    // With a further parent the actor answers a third position that joins two others: parent 0 is
    // the bone follower, parent 1 the scene's "hand".
    const auto held = Make("mod_engobj.boneattach", R"(name "grip" parent_actor "scene" parent_name "hand"
        skel_actor "skel" bone_name "phase" select_posgen_prefix "gsel")");
    v3d_CEngPos* grip = PosOf(held);
    ASSERT_NE(grip, nullptr);
    EXPECT_EQ(grip->GetName(), "phase");
    EXPECT_TRUE(TransfNear(grip->GetTransf(), EngTransf::Identity()));
    scene->callStr("t", nullptr, "select_pos", "hand");
    EXPECT_EQ(grip->GetParentAt(1), scene->GetPos(nullptr).Get());
    v3d_CEngPos* followerOfGrip = grip->GetParentAt(0);
    ASSERT_NE(followerOfGrip, nullptr);
    EXPECT_EQ(followerOfGrip->GetParentAt(0), PosOf(skel));

    // A prop placed at the attachment moves with the skeleton.
    const v3d_CUtilPtr<v3d_CEngInst> prop = state->NewInst("t", "prop");
    prop->SetPos(follower);
    // Only the difference is checked, so the test does not depend on where the generators put the
    // bone at first.
    const float before = prop->GetPos()->GetTotalTransf().t.x;
    PosOf(skel)->SetTransf({{5, 0, 0}, {0, 0, 0, 1}});
    EXPECT_FLOAT_EQ(prop->GetPos()->GetTotalTransf().t.x, before + 5.0F);

    // Drops the error left by the constructor, so that the list below holds only what the unknown
    // bone reports.
    rec.errors.clear();
    const auto lost = Make("mod_engobj.boneattach", R"(name "lost" parent_actor "" parent_name ""
        skel_actor "skel" bone_name "elbow" select_posgen_prefix "gsel")");
    EXPECT_EQ(Codes(), std::vector<std::string>{"mod/engobj/mod_engobj_boneskel.attach_not_found"});
    EXPECT_EQ(rec.errors[0].msg.GetArg(1), "elbow");
    EXPECT_EQ(PosOf(lost), nullptr);
}

// An attachment that raises what it places on the bone by a key of its own.
class RaisedAttach final : public v3d_CModEngObjBoneAttach {
private:
    void ReadPlacement(v3d_CFrmConfig& cfg) override { cfg.Get("raise", m_raise, 0.0f); }
    // The returned position stands in for the bone position in whatever the base class builds
    // next. It must have bonePos as its parent, or it would no longer follow the bone.
    v3d_CUtilPtr<v3d_CEngPos> PlaceOnBone(v3d_CEngState& state, v3d_CEngPos& bonePos, const v3d_CUtilStr& boneInfo,
                                          const v3d_CUtilStr& bone) override {
        const v3d_CUtilPtr<v3d_CEngPos> raised = state.NewPos(boneInfo, bone);
        raised->SetParentAt(0, &bonePos);
        raised->SetTransf({{0, 0, m_raise}, {0, 0, 0, 1}});
        raised->SetEnable(true);
        return raised;
    }

    // Filled by ReadPlacement and used by PlaceOnBone, so the keys have to be read before the
    // placement is made.
    float m_raise = 0;
};

TEST_F(BoneActorsTest, ADerivedAttachmentPutsItsOwnPositionInTheBonePositionsPlace) {
    rec.errors.clear();
    // RaisedAttach is created directly instead of by a component name, so environment, name and
    // configuration are set by hand, in that order, before the actor is used.
    const auto attach = [&](const char* parent) {
        v3d_FrmActorPtr actor = new RaisedAttach;
        actor->SetEnv(env.Get());
        actor->SetName("raised");
        actor->InitActor(scope.Get(), Chunk(std::string("name \"raised\" parent_actor \"") + parent +
                                            "\" parent_name \"hand\" skel_actor \"skel\" bone_name \"phase\" "
                                            "select_posgen_prefix \"gsel\" raise 2.0")
                                          .Get());
        return actor;
    };
    const auto bare = attach("");
    v3d_CEngPos* raised = PosOf(bare);
    ASSERT_NE(raised, nullptr);
    EXPECT_EQ(raised->GetTransf().t.z, 2.0F) << "the derived key is read";
    ASSERT_NE(raised->GetParentAt(0), nullptr);
    EXPECT_EQ(raised->GetParentAt(0)->GetPosGen()->GetName(), "gsel0") << "hangs from the bone position";
    EXPECT_EQ(rec.ErrorCount(), 0) << "no unread key";

    // The chain is one link longer here: grip, then the raised position with z = 2, then "gsel0",
    // then the skeleton. Hence the three steps through parent 0 below.
    const auto held = attach("scene");
    v3d_CEngPos* grip = PosOf(held);
    ASSERT_NE(grip, nullptr);
    ASSERT_NE(grip->GetParentAt(0), nullptr);
    EXPECT_EQ(grip->GetParentAt(0)->GetTransf().t.z, 2.0F) << "combined with the further parent in its place";
    EXPECT_EQ(grip->GetParentAt(0)->GetParentAt(0)->GetParentAt(0), PosOf(skel));
}

TEST_F(BoneActorsTest, AControllerTakesTheBonesParentSlotAndSurvivesSaving) {
    // The bone's index picks the parent slot: "phase" is bone 0, so the controller lands in slot 0
    // of the skeleton.
    const auto ctrl = Make("mod_engobj.bonectrl", R"(name "ctrl" prev_actor "skel" bone "phase")", "ctrl");
    v3d_CEngPos* c = PosOf(ctrl);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(PosOf(skel)->GetParentAt(0), c);
    EXPECT_TRUE(TransfNear(c->GetTransf(), EngTransf::Identity()));
    ctrl->callTranslquatf("t", nullptr, "set_transf", {{0, 1, 0}, {0, 0, 0, 1}});
    EXPECT_EQ(c->GetTransf().t.y, 1.0F);
    v3d_FrmLines lines;
    ctrl->DumpInfo(lines);
    EXPECT_EQ(lines[0], "Pos=\"phase\" \"cfg.qlm|1,31\"");

    std::vector<v3d_FrmActorPtr> loaded = RoundTrip({ctrl});
    // The errors were not cleared before, so this is still the constructor's one; saving and
    // loading added none.
    ASSERT_EQ(Codes(), std::vector<std::string>{"mod/engobj/mod_engobj_loadtree.obj_not_found"});
    EXPECT_EQ(loadedScope->FindActor("ctrl"), loaded[0].Get()) << "a loaded controller is found by its name";
    EXPECT_EQ(PosOf(loaded[0])->GetState(), LoadedState());

    rec.errors.clear();
    // An unknown bone still gives the controller a position, but the skeleton's slot 0 must keep
    // the earlier controller.
    const auto missing = Make("mod_engobj.bonectrl", R"(name "m" prev_actor "skel" bone "knee")");
    EXPECT_EQ(Codes(), std::vector<std::string>{"mod/engobj/mod_engobj_bonectrl.bone_not_found"});
    EXPECT_NE(PosOf(missing), nullptr) << "made, not plugged in";
    EXPECT_EQ(PosOf(skel)->GetParentAt(0), c);
    rec.errors.clear();
    // Without a skeleton actor the error code is the same, yet no position is made at all.
    const auto orphan = Make("mod_engobj.bonectrl", R"(name "o" prev_actor "" bone "phase")");
    EXPECT_EQ(Codes(), std::vector<std::string>{"mod/engobj/mod_engobj_bonectrl.bone_not_found"});
    EXPECT_EQ(PosOf(orphan), nullptr);
}

}  // namespace
