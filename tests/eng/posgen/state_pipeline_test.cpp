// The generators inside an engine state, called as the simulation calls them: an animated skeleton,
// a position following one of its bones, a path driven by a mode, and the animation file cache.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eng/interf/eng_mode.h"
#include "eng/interf/eng_pos.h"
#include "eng/interf/eng_res.h"
#include "eng/posgen/module_route.h"
#include "eng/posgen/posgen_fixture.h"
#include "eng/state/state_imp.h"

namespace {

// Each bone's transform is a translation followed by a quaternion, relative to its parent. The
// chain root, arm, hand adds up at rest: (0, 0, 1), then one unit along x per child, so the hand
// rests at (2, 0, 1).
const char* kSkel = R"(
format "vorak3d_std_bone_skel_runtime_3x0"
data { skel_array { name "body" bone_name_array "root" "arm" "hand" bone_parent_idx_array -1 0 1
  bone_rel_transf_array 0. 0. 1. 0. 0. 0. 1.  1. 0. 0. 0. 0. 0. 1.  1. 0. 0. 0. 0. 0. 1. } }
)";

// One group of one channel: fade and phase in slots 0 and 1, the clip from the table (-1 slots).
const char* kAnim = R"(
format "vorak3d_std_bone_anim_runtime_2x1x2"
data { anim_set_array { name "body" bone_count 3 group_array { mode_idx -1 channel_array 0 -1 0 1 }
  anim_array { name "walk" duration 2.
    track_array { bone 0 time_array 0. 1. transf_array 0. 0. 0. 0. 0. 0. 1.  2. 0. 0. 0. 0. 0. 1. } } } }
)";

// Key times are fractions of the duration, not seconds: phase 0.5 falls midway between the keys at
// 0 and 1 and gives z = 2. The 4 in "duration" only comes back through GetModeDuration; the other
// 4 is the height at the end.
const char* kPath = R"(
format "vorak3d_std_path_3x0"
data { path_array { name "lift" duration 4. time_array 0. 1.
  transf_array 0. 0. 0. 0. 0. 0. 1.  0. 0. 4. 0. 0. 0. 1. } }
)";

// Builds a real engine state whose position generators are resolved by module name through the
// route, with the three resource texts served from memory. Tests wire up positions and modes, then
// read transforms back; a phase jump shows in the next read with no update call in between.
class StatePipelineTest : public PosGenTest {
protected:
    StatePipelineTest()
        : route(new ModuleRoute({{"eng_posgen_std.posgenfactory_boneanim", anims.Get()},
                                 {"eng_posgen_std.posgenfactory_boneskel", skels.Get()},
                                 {"eng_posgen_std.posgenfactory_select", selects.Get()},
                                 {"eng_posgen_std.posgenfactory_posanim", paths.Get()}})) {
        resMgr->Put("s.bsr", BytesOf(kSkel));
        resMgr->Put("a.bpr", BytesOf(kAnim));
        resMgr->Put("t.tpr", BytesOf(kPath));
        v3d_CEngDefFactories factories;
        factories.posGen = route.Get();
        state = new v3d_CEngImpState(rec.Handler(), stack.Get(), resMgr.Get(), factories);
    }
    // The animation cache is reached through free functions and is not a member, so it would
    // outlast the fixture. This body runs before the members are destroyed, so cached definitions
    // are released while the state and route still exist, and the load counts of the next test
    // start from an empty cache.
    ~StatePipelineTest() override { BoneAnim_ClearCache(); }

    v3d_CUtilPtr<v3d_CEngMode> Mode(float phase) {
        v3d_CUtilPtr<v3d_CEngMode> mode = state->NewMode("test", "");
        mode->SetEnable(true);
        mode->JumpPhase(phase);
        return mode;
    }
    v3d_CUtilPtr<v3d_CEngPos> Pos(const char* posGen) {
        v3d_CUtilPtr<v3d_CEngPos> pos = state->NewPos("test", "");
        // Kept in call order, so a test can ask a generator directly: gens[0] belongs to the first
        // Pos() call, gens[1] to the second.
        gens.push_back(state->GetPosGen("test", posGen));
        pos->SetPosGen(gens.back().Get());
        pos->SetEnable(true);
        return pos;
    }
    // Copies the transforms out of the stack memory they are computed in, so a result can be held
    // across later evaluations.
    std::vector<Transf> World(v3d_CEngPos& pos) {
        v3d_CUtilMemStackArray<Transf> out;
        pos.GetTotalTransfArray(mem, out);
        return {out.begin(), out.end()};
    }

    // Declaration order matters: members go in reverse, so the state is destroyed before the
    // generators, the route and the stack it was given as raw pointers.
    v3d_CUtilPtr<v3d_CUtilMemStack> stack{new v3d_CUtilMemStackStd};
    v3d_CUtilPtr<ModuleRoute> route;
    std::vector<v3d_CUtilPtr<v3d_CEngPosGen>> gens;
    v3d_CUtilPtr<v3d_CEngImpState> state;
};

TEST_F(StatePipelineTest, AnimatedSkeletonDrivesASelectedBone) {
    const v3d_CUtilPtr<v3d_CEngPos> anim = Pos("eng_posgen_std.posgenfactory_boneanim|a.bpr#body");
    const v3d_CUtilPtr<v3d_CEngMode> fade = Mode(1);
    const v3d_CUtilPtr<v3d_CEngMode> time = Mode(0.25f);
    anim->SetModeCount(2);
    anim->SetModeAt(0, fade.Get());
    anim->SetModeAt(1, time.Get());
    const v3d_CUtilPtr<v3d_CEngPos> skel = Pos("eng_posgen_std.posgenfactory_boneskel|s.bsr#body");
    skel->SetParentCount(1);
    skel->SetParentAt(0, anim.Get());
    // The 2 is a bone index into the parent's array, the same one FindPos("hand") returns below.
    const v3d_CUtilPtr<v3d_CEngPos> hand = Pos("eng_posgen_std.posgenfactory_select|2");
    hand->SetParentCount(1);
    hand->SetParentAt(0, skel.Get());

    // A quarter through "walk" moves the root by 0.5 along x; the hand sits two further.
    const std::vector<Transf> bones = World(*skel);
    ASSERT_EQ(bones.size(), 3u);
    ExpectNear(bones[0].t, {0.5f, 0, 1}, "root");
    ExpectNear(hand->GetTotalTransf().t, {2.5f, 0, 1}, "selected hand");
    // The last key puts the root at x = 2, and the hand two further at 4.
    time->JumpPhase(1);
    ExpectNear(hand->GetTotalTransf().t, {4, 0, 1}, "the hand follows the bone");
    // The time mode stays at phase 1, so the drop from 4 to 2 comes from the fade alone.
    fade->JumpPhase(0);
    ExpectNear(hand->GetTotalTransf().t, {2, 0, 1}, "faded out: the rest pose");
    EXPECT_EQ(gens[1]->FindPos("hand"), 2);
    EXPECT_FLOAT_EQ(gens[0]->GetModeDuration(0), 2);
}

TEST_F(StatePipelineTest, PathMovesAPositionByItsModesPhase) {
    const v3d_CUtilPtr<v3d_CEngPos> lift = Pos("eng_posgen_std.posgenfactory_posanim|t.tpr#lift");
    const v3d_CUtilPtr<v3d_CEngMode> mode = Mode(0.5f);
    lift->SetModeCount(1);
    lift->SetModeAt(0, mode.Get());
    // The position's own offset adds to the path's: (1, 0, 0) with (0, 0, 2) gives (1, 0, 2).
    lift->SetTransf({{1, 0, 0}, {0, 0, 0, 1}});
    ExpectNear(lift->GetTotalTransf().t, {1, 0, 2}, "half way");
    mode->JumpPhase(1);
    ExpectNear(lift->GetTotalTransf().t, {1, 0, 4}, "at the end");
    EXPECT_FLOAT_EQ(gens[0]->GetModeDuration(0), 4);
}

TEST_F(StatePipelineTest, CacheKeepsAnimationFilesLoadedUntilCleared) {
    const v3d_CUtilPtr<v3d_CEngPosGen> kept = BoneAnim_Load(v3d_CUtilStr("a.bpr"), state.Get(), rec.Handler());
    ASSERT_TRUE(kept);
    EXPECT_EQ(BoneAnim_Load(v3d_CUtilStr("a.bpr"), state.Get(), rec.Handler()).Get(), kept.Get());
    EXPECT_EQ(resMgr->Loads("a.bpr"), 1);
    const v3d_CUtilPtr<v3d_CEngPos> anim = Pos("eng_posgen_std.posgenfactory_boneanim|a.bpr#body");
    // One transform per bone of the set's bone_count, although only bone 0 has a track and no
    // modes are set.
    EXPECT_EQ(World(*anim).size(), 3u);
    EXPECT_EQ(resMgr->Loads("a.bpr"), 1) << "the kept file serves the set";
    BoneAnim_ClearCache();
    // Both "kept" and the generator in gens are still referenced here, so the clear drops only the
    // cache's own hold and nothing is read again.
    EXPECT_EQ(World(*anim).size(), 3u) << "a live definition survives the clear";
    EXPECT_EQ(resMgr->Loads("a.bpr"), 1);
    // An empty name or a null state yields null. Both are asked after the clear, so the second
    // cannot be answered from the entry cached earlier for the same name.
    EXPECT_FALSE(BoneAnim_Load(v3d_CUtilStr(), state.Get(), rec.Handler()));
    EXPECT_FALSE(BoneAnim_Load(v3d_CUtilStr("a.bpr"), nullptr, rec.Handler()));
}

}  // namespace
