/*
 * Checks the clip generator together with the skeleton that consumes its output, and finally a
 * mesh skinned by the result. The clips yield one offset transform per bone; Pose passes these to
 * the skeleton as its parents, which applies them on top of the rest pose and accumulates them
 * down the bone chain. Expected values are small enough to follow by hand from the clip text. The
 * remaining tests cover the lookup functions, the sharing of definitions and the refusal of
 * inconsistent slot tables.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eng/posgen/posgen_fixture.h"

namespace {

// Three bones in a row along x, one unit apart, the root one unit up.
const char* kSkel = R"(
format "vorak3d_std_bone_skel_runtime_3x0"
data {
  skel_array {
    name "body"
    bone_name_array "root" "arm" "hand"
    bone_parent_idx_array -1 0 1
    bone_rel_transf_array 0. 0. 1. 0. 0. 0. 1.  1. 0. 0. 0. 0. 0. 1.  1. 0. 0. 0. 0. 0. 1.
  }
}
)";

// Group 0 (weight slot 0) cross-fades the clips its switch slots 0 and 1 choose (fades 1 and 3, phases
// 2 and 4); group 1 (weight slot 5) plays its table value, clip "wave", over them (fade 6, phase 7).
// "walk" moves the root by up to 2 along x, "run" by up to 4 along y, "wave" turns the arm a quarter
// about z.
const char* kAnim = R"(
format "vorak3d_std_bone_anim_runtime_2x1x2"
data {
  anim_set_array {
    name "body"
    bone_count 3
    group_array { mode_idx 0 channel_array 0 0 1 2  0 1 3 4 }
                { mode_idx 5 channel_array 2 -1 6 7 }
    anim_array {
      name "walk" duration 2.
      track_array { bone 0 time_array 0. 1. transf_array 0. 0. 0. 0. 0. 0. 1.  2. 0. 0. 0. 0. 0. 1. }
    }
    {
      name "run" duration 1.
      track_array { bone 0 time_array 0. 1. transf_array 0. 0. 0. 0. 0. 0. 1.  0. 4. 0. 0. 0. 0. 1. }
    }
    {
      name "wave" duration 0.5
      track_array { bone 1 time_array 0. 1. transf_array 0. 0. 0. 0. 0. 0. 1.  0. 0. 0. 0. 0. 0.70710678 0.70710678 }
    }
  }
}
)";

// The model skinned by the skeleton: its rest transforms are the skeleton's accumulated rest pose.
const char* kModelBones =
    "bone_name_array \"root\" \"arm\" \"hand\"\n"
    "bone_full_transf_array 0. 0. 1. 0. 0. 0. 1.  1. 0. 1. 0. 0. 0. 1.  2. 0. 1. 0. 0. 0. 1.";

// Holds one clip set and one skeleton for the same three bones. The base constructor has already
// set up the factories and the resource manager when this one runs.
class BoneAnimTest : public PosGenTest {
protected:
    BoneAnimTest() {
        // The files must be in the resource manager before the definitions are created from them.
        // The part of the name after '#' picks the object within the file.
        resMgr->Put("a.bpr", BytesOf(kAnim));
        resMgr->Put("s.bsr", BytesOf(kSkel));
        anim = Create<v3d_CEngPosGenStdBoneAnimDef>(*anims, "a.bpr#body");
        skel = Create<v3d_CEngPosGenStdBoneSkelDef>(*skels, "s.bsr#body");
    }
    /// The skeleton's bones for the animation's output.
    std::vector<Transf> Pose(const GenInput& in) {
        // Two stages: the clip output takes the place of the skeleton's parent inputs, so index i
        // must mean the same bone in both files. The size check is an EXPECT because ASSERT cannot
        // be used in a function that returns a value.
        GenInput skelIn;
        skelIn.parents = Run(*anim, in);
        EXPECT_EQ(skelIn.parents.size(), 3u) << "always one transform per bone";
        return Run(*skel, skelIn);
    }

    v3d_CUtilPtr<v3d_CEngPosGenStdBoneAnimDef> anim;
    v3d_CUtilPtr<v3d_CEngPosGenStdBoneSkelDef> skel;
};

// Runs nine weight, phase and switch settings through both generators and compares the three bone
// positions. Rotation shows up through the hand, whose place depends on how the arm is turned.
TEST_F(BoneAnimTest, CrossFadesTwoClipsWithAThirdLayeredOver) {
    ASSERT_TRUE(anim);
    ASSERT_TRUE(skel);
    // Positions by hand: the root at (0, 0, 1) plus the mixed root delta; the arm one further along x;
    // the hand one along the arm's x, which the wave turns onto y.
    const struct {
        const char* what;
        // Indexed by slot: 0 is the weight of group 0, 1 and 2 the fade and phase of its first
        // channel, 3 and 4 those of its second, 5 the weight of group 1, 6 and 7 the fade and
        // phase of the wave. Walk at phase 0.5 gives x = 1, times fade 0.75 is 0.75; run at phase
        // 1 gives y = 4, times 0.25 is 1. The root therefore lands at (0.75, 1, 1).
        std::vector<float> phases;
        // Clip index per switch slot: 0 is walk, 1 is run. With {1, 0} the first channel plays
        // run, so its fade 0.75 gives y = 3 while walk contributes 0.25 in x. Index 7 lies beyond
        // the three clips.
        std::vector<int> switches;
        // With the wave at full weight the arm stays at (1.75, 1, 1), but its x axis now points
        // along y, so the hand moves from (2.75, 1, 1) to (1.75, 2, 1).
        Vec3 root, arm, hand;
    } cases[] = {
        {"nothing plays: the rest pose", {1, 0, 0, 0, 0, 1, 0, 0}, {0, 1}, {0, 0, 1}, {1, 0, 1}, {2, 0, 1}},
        {"walk alone, half way", {1, 1, 0.5f, 0, 0, 1, 0, 0}, {0, 1}, {1, 0, 1}, {2, 0, 1}, {3, 0, 1}},
        {"walk 3/4 and run 1/4",
         {1, 0.75f, 0.5f, 0.25f, 1, 1, 0, 0},
         {0, 1},
         {0.75f, 1, 1},
         {1.75f, 1, 1},
         {2.75f, 1, 1}},
        {"the fade layered with the wave",
         {1, 0.75f, 0.5f, 0.25f, 1, 1, 1, 1},
         {0, 1},
         {0.75f, 1, 1},
         {1.75f, 1, 1},
         {1.75f, 2, 1}},
        {"switched clips swap the weights",
         {1, 0.75f, 1, 0.25f, 0.5f, 1, 0, 0},
         {1, 0},
         {0.25f, 3, 1},
         {1.25f, 3, 1},
         {2.25f, 3, 1}},
        {"weights below 1 move from the rest",
         {1, 0.5f, 0.5f, 0, 0, 1, 0, 0},
         {0, 1},
         {0.5f, 0, 1},
         {1.5f, 0, 1},
         {2.5f, 0, 1}},
        {"a group weight scales its group",
         {0.5f, 1, 0.5f, 0, 0, 1, 0, 0},
         {0, 1},
         {0.5f, 0, 1},
         {1.5f, 0, 1},
         {2.5f, 0, 1}},
        {"a clip index out of range adds nothing", {1, 1, 1, 0, 0, 1, 0, 0}, {7, 1}, {0, 0, 1}, {1, 0, 1}, {2, 0, 1}},
        {"short phase and switch arrays read 0", {1, 1}, {}, {0, 0, 1}, {1, 0, 1}, {2, 0, 1}},
    };
    for (const auto& c : cases) {
        GenInput in;
        in.phases = c.phases;
        in.switches = c.switches;
        // The offsets 9 here and 5 in the parent below are larger than any expected coordinate, so
        // either of them leaking into the pose would fail the case.
        in.local = {{9, 9, 9}, {0, 0, 0, 1}};  // ignored
        in.parents = {Transf{{5, 5, 5}, {0, 0, 0, 1}}};
        const std::vector<Transf> bones = Pose(in);
        // Stops before the indexing below if a bone is missing.
        ASSERT_EQ(bones.size(), 3u) << c.what;
        ExpectNear(bones[0].t, c.root, std::string(c.what) + ": root");
        ExpectNear(bones[1].t, c.arm, std::string(c.what) + ": arm");
        ExpectNear(bones[2].t, c.hand, std::string(c.what) + ": hand");
    }
}

// Looks at the raw clip output, before the skeleton is applied. A bone that no clip moves must
// come out as all zeros and not as the identity, since the skeleton skips all-zero inputs.
TEST_F(BoneAnimTest, UntouchedBonesGetTheZeroValueAndMovedOnesUnitRotations) {
    GenInput in;
    // The last value is the phase of the wave, here 0.5, so the arm is caught midway between its
    // two keys.
    in.phases = {1, 0.75f, 0.5f, 0.25f, 1, 1, 1, 0.5f};
    in.switches = {0, 1};
    const std::vector<Transf> out = Run(*anim, in);
    ASSERT_EQ(out.size(), 3u);
    // No clip has a track for bone 2.
    EXPECT_TRUE(out[2].IsAllZero());
    // A plain average of the two keys would give z = 0.3536 and w = 0.8536, of length 0.924.
    // Scaled to unit length these become the sine and cosine of 22.5 degrees expected below, so
    // the check fails if the blend is not normalized.
    EXPECT_NEAR(out[1].q.GetSquaredLength(), 1, 1e-5f);
    // Half the quarter turn: an eighth about z.
    EXPECT_NEAR(out[1].q.z, 0.38268343f, 1e-5f);
    EXPECT_NEAR(out[1].q.w, 0.92387953f, 1e-5f);
}

// Carries the pose one stage further, into a model whose rest bones match the skeleton. A point
// placed relative to the rest pose must follow the animated bone.
TEST_F(BoneAnimTest, SkinsTheMeshByTheAnimatedSkeleton) {
    // A model of one vertex per bone, at the bone's rest position; the model's pose is the skeleton's.
    v3d_CEngObjFactoryEnv env;
    env.msgHandler = rec.Handler();
    env.resMgr = resMgr.Get();
    v3d_CUtilPtr<v3d_CEngModelStdModelFactory> models = new v3d_CEngModelStdModelFactory;
    models->SetEnv(env, "test");
    resMgr->Put("m.smr", BytesOf(VariantFileText("usage_mask 1\nvertex_count 1\nkey_array 0.", kModelBones)));
    v3d_CUtilPtr<v3d_CEngObj> made;
    models->CreateObj(made, "here", "", "m.smr#m", nullptr, nullptr);
    // A plain pointer into the object that made keeps alive.
    auto* model = dynamic_cast<v3d_CEngModelStdModelDef*>(made.Get());
    ASSERT_NE(model, nullptr);
    const v3d_CUtilPtr<v3d_CEngModelInst> inst = model->CreateInst();
    const struct {
        const char* what;
        std::vector<float> phases;
        // Skinning undoes the rest transform and then applies the pose. The point (3, 0, 1) is (1,
        // 0, 0) from the hand's rest place (2, 0, 1); with the wave that offset turns to (0, 1, 0)
        // and is added to the posed hand (1.75, 2, 1), giving (1.75, 3, 1).
        Vec3 tip;  // where the hand's skinning carries (3, 0, 1), one beyond the hand
    } cases[] = {
        {"the rest pose skins to the identity", {1, 0, 0, 0, 0, 1, 0, 0}, {3, 0, 1}},
        {"the cross-fade with the wave", {1, 0.75f, 0.5f, 0.25f, 1, 1, 1, 1}, {1.75f, 3, 1}},
    };
    for (const auto& c : cases) {
        GenInput in;
        in.phases = c.phases;
        in.switches = {0, 1};
        const std::vector<Transf> bones = Pose(in);
        v3d_CEngModelQuery query;
        query.boneTransforms = bones;
        const v3d_CEngModelMesh* mesh = inst->Query(mem, query);
        ASSERT_NE(mesh, nullptr);
        ASSERT_EQ(mesh->boneCount, 3);
        ExpectNear(mesh->boneTransforms[2].TransformPoint({3, 0, 1}), c.tip, c.what);
        // The root's rest position must land exactly where the pose puts the root, which ties the
        // mesh matrices to the skeleton output.
        ExpectNear(mesh->boneTransforms[0].TransformPoint({0, 0, 1}), bones[0].t, std::string(c.what) + ": root");
    }
}

// Reads the tables back through the lookup functions, including indexes just outside them, which
// must give -1 for slots and 0 for durations.
TEST_F(BoneAnimTest, OffersTheGroupTableAndTheClipDurations) {
    EXPECT_EQ(anim->GetGroupCount(), 2);
    EXPECT_EQ(anim->GetGroupModeSlot(0), 0);
    EXPECT_EQ(anim->GetGroupModeSlot(1), 5);
    EXPECT_EQ(anim->GetGroupModeSlot(2), -1);
    ASSERT_EQ(anim->GetChannelCount(0), 2);
    const auto c = anim->GetChannel(0, 1);
    // The four numbers of a channel in file order: table value, switch slot, fade slot, phase
    // slot. The second channel of group 0 is written as 0 1 3 4.
    EXPECT_EQ(std::vector<int>({c.tableValue, c.switchSlot, c.fadeSlot, c.animSlot}), std::vector<int>({0, 1, 3, 4}));
    const auto layered = anim->GetChannel(1, 0);
    // Switch slot -1 means that no input selects the clip, so the table value 2, the index of
    // "wave", holds.
    EXPECT_EQ(std::vector<int>({layered.tableValue, layered.switchSlot}), std::vector<int>({2, -1}));
    EXPECT_EQ(anim->GetChannel(1, 1).fadeSlot, -1);
    // Modes are the clips in file order, whereas positions, counted at the end of the test, are
    // the bones.
    EXPECT_EQ(anim->GetModeCount(true), 3);
    EXPECT_EQ(anim->GetModeName(true, 1), "run");
    EXPECT_FLOAT_EQ(anim->GetModeDuration(true, 0), 2);
    EXPECT_FLOAT_EQ(anim->GetModeDuration(true, 2), 0.5f);
    EXPECT_FLOAT_EQ(anim->GetModeDuration(true, 3), 0);
    EXPECT_FLOAT_EQ(anim->GetModeDuration(true, -1), 0);
    EXPECT_EQ(anim->GetPosCount(true), 3);
}

// Asking again for a name that is still held returns the same object. The broken tables must be
// refused by an exception that names the offending field.
TEST_F(BoneAnimTest, SharesOneDefinitionPerNameAndRefusesBrokenTables) {
    EXPECT_EQ(Create<v3d_CEngPosGenStdBoneAnimDef>(*anims, "a.bpr#body").Get(), anim.Get());
    const struct {
        const char* what;
        // In the first row slot 0 is both the group weight and the channel's fade, and the error
        // is expected at the channel, the later of the two uses. In the second, both channels read
        // switch slot 1.
        const char* group;
        // Expected as argument 2 of the message, the field at fault.
        const char* label;
    } cases[] = {
        {"a mode slot used twice", "mode_idx 0 channel_array 0 -1 0 -1", "group.channel.fade_slot"},
        {"a switch slot used twice", "mode_idx 0 channel_array 0 1 2 3  0 1 4 5", "group.channel.switch_slot"},
        {"a slot below -1", "mode_idx -2", "group.mode_idx"},
        {"channels not in fours", "mode_idx 0 channel_array 0 1 2", "group.channel_array"},
    };
    for (const auto& c : cases) {
        const std::string text =
            std::string(
                "format \"vorak3d_std_bone_anim_runtime_2x1x2\"\ndata { anim_set_array { name \"x\" "
                "bone_count 1 group_array { ") +
            c.group + " } } }";
        resMgr->Put("bad.bpr", BytesOf(text));
        try {
            Create<v3d_CEngPosGenStdBoneAnimDef>(*anims, "bad.bpr#x");
            // Reached when nothing was thrown, which would mean that the broken table was
            // accepted.
            ADD_FAILURE() << c.what << ": no error";
        } catch (const v3d_CUtilMsg& msg) {
            EXPECT_EQ(msg.m_Code, "eng/posgen/std/eng_posgen_std.format") << c.what;
            EXPECT_EQ(msg.GetArg(2), c.label) << c.what;
        }
    }
}

}  // namespace
