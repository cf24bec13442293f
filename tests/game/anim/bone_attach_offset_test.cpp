/*
 * Builds a small scene with a skeleton and checks where an attachment actor hangs its offset
 * position. The fixture makes the scene first, then the skeleton that shows on it, since each
 * attachment names the skeleton in its config. A test attaches one actor, fetches its position
 * through the get_posobj slot and walks up the parents: an optional grip, then the offset, the
 * selected bone and the skeleton. The combined rotation is checked apart from this, as a plain
 * function that needs no scene.
 */
#include "game/anim/bone_attach_offset.h"

#include <cmath>
#include <string>

#include "mod/engobj/bone_actors.h"
#include "mod/engobj/engobj_fixture.h"
#include "mod/engobj/load_tree.h"

namespace {

// The test generators ("g...") answer one float parameter, "phase": it stands for the skeleton's bone.
class BoneAttachOffsetTest : public EngObjTest {
protected:
    BoneAttachOffsetTest() {
        AddTree("s/a.tre",
                R"(name "root" child_array { name "body" model "mbody" } { name "hand" transl 0.0 0.0 3.0 })");
        scene = MakeAs<v3d_CModEngObjLoadTree>("mod_engobj.loadtree", "name \"scene\" state \"world\" tree \"s/a.tre\"",
                                               "scene");
        skel = Make("mod_engobj.boneskel",
                    R"(name "skel" state "world" inst_actor "scene" inst_names "body" posgen "gskel")", "skel");
        // Drops whatever set-up reported, so that a test comparing Codes() sees the reports of its
        // own attachment and no others.
        rec.errors.clear();
    }
    v3d_CUtilPtr<anim::BoneAttachOffset> Attach(const std::string& config) {
        v3d_CUtilPtr<anim::BoneAttachOffset> actor = new anim::BoneAttachOffset;
        actor->SetEnv(env.Get());
        actor->SetName("attach");
        actor->InitActor(scope.Get(), Chunk(config).Get());
        return actor;
    }
    static v3d_CEngPos* PosOf(v3d_CFrmActor* a) {
        // The cast gives null both for an empty answer and for an object of another type, and the
        // tests of failed attachments rely on that null.
        return dynamic_cast<v3d_CEngPos*>(a->objCall("t", nullptr, "get_posobj").Get());
    }

    v3d_CUtilPtr<v3d_CModEngObjLoadTree> scene;
    v3d_FrmActorPtr skel;
};

TEST_F(BoneAttachOffsetTest, OffsetRotationIsTheProductOfTheThreeTurns) {
    // The second case pins the order of the product: quarter turns about x and z, multiplied as x
    // times z, give y = -0.5, while z times x would give y = +0.5.
    const struct {
        float x, y, z;
        v3d_CUtilQuat<float> expected;
    } cases[] = {
        {1.5707964f, 0, 0, {0.7071068f, 0, 0, 0.7071068f}},
        {1.5707964f, 0, 1.5707964f, {0.5f, -0.5f, 0.5f, 0.5f}},
        {0, 0, 0, {0, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        const v3d_CUtilQuat<float> q = anim::BoneAttachOffset::OffsetRotation(c.x, c.y, c.z);
        EXPECT_NEAR(q.x, c.expected.x, 1e-6f);
        EXPECT_NEAR(q.y, c.expected.y, 1e-6f);
        EXPECT_NEAR(q.z, c.expected.z, 1e-6f);
        EXPECT_NEAR(q.w, c.expected.w, 1e-6f);
    }
}

TEST_F(BoneAttachOffsetTest, TheOffsetPositionHangsFromTheBonePosition) {
    const auto bare = Attach(R"(name "follow" parent_actor "" parent_name "" skel_actor "skel" bone_name "phase"
        select_posgen_prefix "gsel" xpos 0.5 zrot 1.5707964)");
    v3d_CEngPos* offset = PosOf(bare.Get());
    ASSERT_NE(offset, nullptr);
    EXPECT_EQ(offset->GetName(), "phase");
    EXPECT_EQ(offset->GetTransf().t, (v3d_CUtilVec3<float>{0.5f, 0, 0}));
    EXPECT_NEAR(offset->GetTransf().q.z, 0.7071068f, 1e-6f);
    EXPECT_EQ(offset->GetJumpCount(), 1);
    v3d_CEngPos* bone = offset->GetParentAt(0);
    ASSERT_NE(bone, nullptr);
    EXPECT_EQ(bone->GetPosGen()->GetName(), "gsel0") << "the prefix and the bone index";
    EXPECT_EQ(bone->GetParentAt(0), PosOf(skel.Get()));
    // InitActor registers the actor under the chunk's name "follow", not under the "attach" that
    // was set before it.
    EXPECT_EQ(scope->FindActor("follow"), bare.Get());
}

TEST_F(BoneAttachOffsetTest, ASecondParentMakesAnAttachPositionOfBoth) {
    const auto held = Attach(R"(name "grip" parent_actor "scene" parent_name "hand" skel_actor "skel"
        bone_name "phase" select_posgen_prefix "gsel" ypos 1.0)");
    v3d_CEngPos* grip = PosOf(held.Get());
    ASSERT_NE(grip, nullptr);
    // GetPos of the scene answers for the selected node, so the hand has to be selected before the
    // comparison.
    scene->callStr("t", nullptr, "select_pos", "hand");
    EXPECT_EQ(grip->GetParentAt(1), scene->GetPos(nullptr).Get());
    v3d_CEngPos* offset = grip->GetParentAt(0);
    ASSERT_NE(offset, nullptr);
    EXPECT_EQ(offset->GetTransf().t, (v3d_CUtilVec3<float>{0, 1, 0}));
    EXPECT_EQ(offset->GetParentAt(0)->GetParentAt(0), PosOf(skel.Get()));
}

TEST_F(BoneAttachOffsetTest, AnUnknownBoneOrSkeletonLeavesNoPosition) {
    const auto lost = Attach(R"(name "lost" parent_actor "" parent_name "" skel_actor "skel" bone_name "elbow"
        select_posgen_prefix "gsel")");
    EXPECT_EQ(Codes(), std::vector<std::string>{"mod/engobj/mod_engobj_boneskel.attach_not_found"});
    EXPECT_EQ(PosOf(lost.Get()), nullptr);
    rec.errors.clear();
    const auto noSkel = Attach(R"(name "none" parent_actor "" parent_name "" skel_actor "liar" bone_name "phase"
        select_posgen_prefix "gsel")");
    EXPECT_EQ(PosOf(noSkel.Get()), nullptr);
}

}  // namespace
