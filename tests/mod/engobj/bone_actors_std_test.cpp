// The bone actors over the standard position generators: a skeleton and a clip read from text files, a
// skinned model of the standard model module placed by the tree loader, modes that play the clip. The
// bones, an attached prop and the skinned vertices land where the hand calculation below puts them.
//
// The skeleton "body": root at (0, 0, 1), arm one along x from it, hand one further; the model's rest
// pose is the accumulated one. The clip "wave" (2 s) turns the arm from the rest to a quarter turn about
// z over its whole run. With the arm turned by a, the hand bone sits at (1 + cos a, sin a, 1) in skeleton space, and a
// vertex at rest at (3, 0, 1) that only the hand moves lands at (1 + 2 cos a, 2 sin a, 1).
#include <cmath>
#include <string>
#include <vector>

#include "eng/interf/eng_mode.h"
#include "eng/interf/eng_res.h"
#include "eng/interf/model_mesh.h"
#include "eng/model/model_factory.h"
#include "eng/posgen/bone_anim.h"
#include "eng/posgen/bone_skel.h"
#include "eng/posgen/module_route.h"
#include "eng/posgen/select.h"
#include "mod/engobj/engobj_fixture.h"
#include "mod/engobj/load_tree.h"

namespace {

constexpr const char* kSkel = R"(format "vorak3d_std_bone_skel_runtime_3x0"
data { skel_array { name "body" bone_name_array "root" "arm" "hand" bone_parent_idx_array -1 0 1
  bone_rel_transf_array 0. 0. 1. 0. 0. 0. 1.  1. 0. 0. 0. 0. 0. 1.  1. 0. 0. 0. 0. 0. 1. } }
)";

// One group of one channel: the clip from the table (0), its weight from mode slot 0, its phase from 1.
constexpr const char* kAnim = R"(format "vorak3d_std_bone_anim_runtime_2x1x2"
data { anim_set_array { name "body" bone_count 3 group_array { mode_idx -1 channel_array 0 -1 0 1 }
  anim_array { name "wave" duration 2.
    track_array { bone 1 time_array 0. 1. transf_array 0. 0. 0. 0. 0. 0. 1.  0. 0. 0. 0. 0. 0.70710678 0.70710678 } } } }
)";

// Vertex 0 rests at (3, 0, 1) on the hand, vertex 1 at (1.5, 0, 1) on the arm.
constexpr const char* kModel = R"(format "vorak3d_std_model_runtime_3x2x1"
data { model_array { name "hero" bound 1.5 0. 1. 1.5 0.5 0.5
  bone_name_array "root" "arm" "hand"
  bone_full_transf_array 0. 0. 1. 0. 0. 0. 1.  1. 0. 1. 0. 0. 0. 1.  2. 0. 1. 0. 0. 0. 1.
  variant_array { usage_mask 1 vertex_count 2 key_array 0. point_array 3. 0. 1.  1.5 0. 1.
    packet_vertex_count_array 2 family_vertex_count_array 2 bone_idx_array 0 1 2 packet_bone_idx_count_array 3
    bone_weight_array 1. 0. 0. 0.  1. 0. 0. 0. bone_subscr_array 2 0 0 0  1 0 0 0 } } }
)";

class StdBoneActorsTest : public EngObjTest {
protected:
    StdBoneActorsTest() {
        v3d_CEngObjFactoryEnv fenv;
        fenv.msgHandler = rec.Handler();
        fenv.resMgr = files.Get();
        models->SetEnv(fenv, "models");
        posGens->SetEnv(fenv, "posgens");
        v3d_CEngDefFactories f;
        f.model = models.Get();
        f.posGen = posGens.Get();
        f.shader = SharedEngFactories().shaders.Get();
        f.tex = SharedEngFactories().texs.Get();
        real = new v3d_CEngImpState(rec.Handler(), SharedEngFactories().stack.Get(), files.Get(), f);
        world->state = real.Get();
        files->files["s/a.smr"] = ResText(kModel);
        files->files["c/hero.bsr"] = ResText(kSkel);
        files->files["c/hero.bpr"] = ResText(kAnim);
        AddTree("s/a.tre", R"(name "root" child_array { name "body" model "hero" shader "plain" transl 10.0 0.0 0.0 }
                                                        { name "twin" model "hero" shader "plain" })");
        scene = MakeAs<v3d_CModEngObjLoadTree>(
            "mod_engobj.loadtree", R"(name "scene" state "world" tree "s/a.tre" model_prefix "$.smr#")", "scene");
    }
    ~StdBoneActorsTest() override {
        world->state = nullptr;
        BoneAnim_ClearCache();
    }

    static v3d_CEngPos* PosOf(const v3d_FrmActorPtr& a) {
        return dynamic_cast<v3d_CEngPos*>(a->objCall("t", nullptr, "get_posobj").Get());
    }
    int InstId(const char* name) {
        scene->callStr("t", nullptr, "select_inst", name);
        return scene->intCall("t", nullptr, "get_instid");
    }
    /// Every bone of the skeleton position, in skeleton space.
    std::vector<v3d_EngTranslQuatf> Bones(v3d_CEngPos& skel) {
        v3d_CUtilMemStack& stack = *real->GetMemStack();
        stack.BeginFrame();
        v3d_CUtilMemStackArray<v3d_EngTranslQuatf> out;
        skel.GetTotalTransfArray(stack, out);
        std::vector<v3d_EngTranslQuatf> bones(out.begin(), out.end());
        stack.EndFrame();
        return bones;
    }
    /// The instance's vertices, skinned, in its model space.
    std::vector<v3d_EngVec3f> Skinned(int instId) {
        v3d_CUtilMemStack& stack = *real->GetMemStack();
        stack.BeginFrame();
        const v3d_CEngModelMesh* mesh = real->QueryInstGeom(instId, false, static_cast<int>(v3d_EngModelPurpose::Paint),
                                                            v3d_EngMat4x4f::Identity(), {1000, 1000, 1000}, {1, 1, 1});
        std::vector<v3d_EngVec3f> points;
        if (mesh != nullptr && mesh->points.data != nullptr)
            points.assign(mesh->points.data, mesh->points.data + mesh->vertexCount);
        stack.EndFrame();
        return points;
    }
    static void ExpectAt(const v3d_EngVec3f& got, const v3d_EngVec3f& want, const std::string& what) {
        EXPECT_NEAR(got.x, want.x, 1e-4) << what;
        EXPECT_NEAR(got.y, want.y, 1e-4) << what;
        EXPECT_NEAR(got.z, want.z, 1e-4) << what;
    }

    v3d_CUtilPtr<v3d_CEngModelStdModelFactory> models = new v3d_CEngModelStdModelFactory;
    v3d_CUtilPtr<v3d_CEngPosGenStdBoneAnimFactory> anims = new v3d_CEngPosGenStdBoneAnimFactory;
    v3d_CUtilPtr<v3d_CEngPosGenStdBoneSkelFactory> skels = new v3d_CEngPosGenStdBoneSkelFactory;
    v3d_CUtilPtr<v3d_CEngPosGenStdSelectFactory> selects = new v3d_CEngPosGenStdSelectFactory;
    v3d_CUtilPtr<ModuleRoute> posGens = new ModuleRoute({{"eng_posgen_std.posgenfactory_boneanim", anims.Get()},
                                                         {"eng_posgen_std.posgenfactory_boneskel", skels.Get()},
                                                         {"eng_posgen_std.posgenfactory_select", selects.Get()}});
    v3d_CUtilPtr<v3d_CEngImpState> real;
    v3d_CUtilPtr<v3d_CModEngObjLoadTree> scene;
};

TEST_F(StdBoneActorsTest, APlayedClipMovesTheBonesTheSkinAndAPropCarriedByTheHand) {
    const auto skel = Make("mod_engobj.boneskel", R"(name "skel" state "world" inst_actor "scene" inst_names "body"
        posgen "eng_posgen_std.posgenfactory_boneskel|c/hero.bsr#body")",
                           "skel");
    const auto fade = Make("mod_engobj.mode", R"(name "fade" state "world" phase 1.0)", "fade");
    const auto play = Make("mod_engobj.mode", R"(name "play" state "world" auto_play_forw 1)", "play");
    const auto anim = Make("mod_engobj.boneanim", R"(name "anim" prev_actor "skel"
        posgen "eng_posgen_std.posgenfactory_boneanim|c/hero.bpr#body"
        anims { fade_mode_idx 0 anim_mode_idx 1 duration_idx 0 fade_mode_actor "fade" anim_mode_actor "play"
                anim_vel_scale 1.0 })");
    const auto prop = Make("mod_engobj.boneattach", R"(name "prop" parent_actor "scene" parent_name "body"
        skel_actor "skel" bone_name "hand" select_posgen_prefix "eng_posgen_std.posgenfactory_select|")",
                           "prop");
    ASSERT_EQ(rec.ErrorCount(), 0) << Reports()[0];
    v3d_CEngPos* skelPos = PosOf(skel);
    ASSERT_NE(skelPos, nullptr);
    ASSERT_NE(PosOf(prop), nullptr);
    const int body = InstId("body");
    ASSERT_NE(body, 0);
    auto* playMode = dynamic_cast<v3d_CEngMode*>(play->objCall("t", nullptr, "get_modeobj").Get());
    ASSERT_NE(playMode, nullptr);
    EXPECT_FLOAT_EQ(playMode->GetVel(), 0.5F) << "once over the clip's 2 s per second";

    // At rest, and after 0.5 s and 1 s of play: phases 0, 0.25 and 0.5 of the clip. Keys blend their
    // rotations normalised along the straight line between them: at phase p the quaternion is
    // (0, 0, p sin 45, 1 - p + p cos 45) normalised, the arm turned by 2 atan2(p sin 45, 1 - p + p cos 45)
    // (21.6 degrees at 0.25, 45 at 0.5).
    const float half = 0.70710678F;
    const struct {
        float advance;
        float phase;
    } steps[] = {{0, 0}, {0.5F, 0.25F}, {0.5F, 0.5F}};
    for (const auto& step : steps) {
        real->AdvanceTime(step.advance);
        const float angle = 2 * std::atan2(step.phase * half, 1 - step.phase + step.phase * half);
        const std::string what = "phase " + std::to_string(step.phase);
        EXPECT_FLOAT_EQ(playMode->GetPhase(), step.phase) << what;
        const float c = std::cos(angle);
        const float s = std::sin(angle);
        const std::vector<v3d_EngTranslQuatf> bones = Bones(*skelPos);
        ASSERT_EQ(bones.size(), 3u);
        ExpectAt(bones[0].t, {0, 0, 1}, what + ", root");
        ExpectAt(bones[1].t, {1, 0, 1}, what + ", arm");
        ExpectAt(bones[2].t, {1 + c, s, 1}, what + ", hand");
        // The prop: the hand carried to where the body stands.
        ExpectAt(PosOf(prop)->GetTotalTransf().t, {11 + c, s, 1}, what + ", prop");
        const std::vector<v3d_EngVec3f> skin = Skinned(body);
        ASSERT_EQ(skin.size(), 2u) << what;
        ExpectAt(skin[0], {1 + 2 * c, 2 * s, 1}, what + ", vertex on the hand");
        ExpectAt(skin[1], {1 + 0.5F * c, 0.5F * s, 1}, what + ", vertex on the arm");
    }
    EXPECT_EQ(rec.ErrorCount(), 0) << Reports()[0];
}

TEST_F(StdBoneActorsTest, AControllerTurnsItsBoneFromTheRestPose) {
    const auto skel = Make("mod_engobj.boneskel", R"(name "skel" state "world" inst_actor "scene" inst_names "twin"
        posgen "eng_posgen_std.posgenfactory_boneskel|c/hero.bsr#body")",
                           "skel");
    const auto ctrl = Make("mod_engobj.bonectrl", R"(name "ctrl" prev_actor "skel" bone "arm")", "ctrl");
    ASSERT_EQ(rec.ErrorCount(), 0) << Reports()[0];
    v3d_CEngPos* skelPos = PosOf(skel);
    ASSERT_NE(skelPos, nullptr);
    const int twin = InstId("twin");
    ExpectAt(Bones(*skelPos)[2].t, {2, 0, 1}, "the controller's identity leaves the rest");
    const std::vector<v3d_EngVec3f> rest = Skinned(twin);
    ASSERT_EQ(rest.size(), 2u);
    ExpectAt(rest[0], {3, 0, 1}, "the rest pose skins to the identity");

    // A quarter turn about z and a lift of 0.5, relative to the arm's rest.
    ctrl->callTranslquatf("t", nullptr, "set_transf", {{0, 0, 0.5F}, {0, 0, 0.70710678F, 0.70710678F}});
    const std::vector<v3d_EngTranslQuatf> bones = Bones(*skelPos);
    ExpectAt(bones[1].t, {1, 0, 1.5F}, "arm");
    ExpectAt(bones[2].t, {1, 1, 1.5F}, "hand");
    const std::vector<v3d_EngVec3f> skin = Skinned(twin);
    ASSERT_EQ(skin.size(), 2u);
    ExpectAt(skin[0], {1, 2, 1.5F}, "vertex on the hand");
    ExpectAt(skin[1], {1, 0.5F, 1.5F}, "vertex on the arm");
    EXPECT_EQ(rec.ErrorCount(), 0) << Reports()[0];
}

}  // namespace
