// The skeleton extension's controls as the engine feeds them to the game skeleton: a skeleton
// position over the game's bone skeleton in a real engine state, its animation a still clip of the
// standard bone animation as parent 0, evaluated by the engine after the extension's update.
#include <cstring>
#include <string>
#include <vector>

#include "eng/posgen/bone_anim.h"
#include "eng/posgen/module_route.h"
#include "eng/posgen/select.h"
#include "game/anim/alt_bone_skel.h"
#include "game/anim/anim_system.h"
#include "game/anim/bone_attach_offset.h"
#include "game/anim/bones_skel_extend.h"
#include "game/anim/ik_toggles.h"
#include "mod/engobj/engobj_fixture.h"
#include "util/stream/byte_order.h"

namespace {

using Transform = v3d_CUtilTranslQuat<float>;
using Vec3 = v3d_CUtilVec3<float>;

/// Both legs along -z, their thighs turned a half turn at rest.
constexpr const char* kSkel = R"(format "vorak3d_std_bone_skel_runtime_3x0"
data { skel_array { name "body" bone_name_array "root" "pelvis" "r_thigh" "r_shin" "r_foot" "l_thigh" "l_shin" "l_foot"
  bone_parent_idx_array -1 0 1 2 3 1 5 6
  bone_rel_transf_array 0. 0. 1. 0. 0. 0. 1.  0. 0. 0. 0. 0. 0. 1.  0.1 0. 0. 0. 0. 1. 0.
    0. 0. -0.45 0. 0. 0. 1.  0. 0. -0.42 0. 0. 0. 1.  -0.1 0. 0. 0. 0. 1. 0.
    0. 0. -0.45 0. 0. 0. 1.  0. 0. -0.42 0. 0. 0. 1. } }
)";
// The bone names have to match those in kSkel, and each chain runs from the thigh down to the
// foot.
constexpr const char* kRig = R"(format "zantor_bone_rig_runtime_1x0"
data { ikchain { ikchaintype "rightleg" ikrigbone { bonename "r_thigh" } { bonename "r_shin" } { bonename "r_foot" } }
  ikchain { ikchaintype "leftleg" ikrigbone { bonename "l_thigh" } { bonename "l_shin" } { bonename "l_foot" } } }
)";
/// A clip that no mode weights: every bone keeps its rest.
constexpr const char* kAnim = R"(format "vorak3d_std_bone_anim_runtime_2x1x2"
data { anim_set_array { name "body" bone_count 8 group_array { mode_idx -1 channel_array 0 -1 0 1 }
  anim_array { name "still" duration 1. track_array { bone 1 time_array 0. 1.
    transf_array 0. 0. 0. 0. 0. 0. 1.  0. 0. 0. 0. 0. 0. 1. } } } }
)";

// Plays one animation for the IK trackers at full weight. Its id, 12, is the key under which
// hero.ikr lists the standing data; with another id the trackers would find no feet to plant.
class Anims final : public v3d_CFrmActor, public zt_CAnimChannelView {
public:
    // The IK step needs at least four groups; with fewer the controls stay neutral.
    int GetAnimGroupCount() override { return 4; }
    int GetAnimChannelCount(int group) override { return group == 3 ? 1 : 0; }
    zt_SAnimChannelState GetAnimChannel(int group, int channel) override {
        return group == 3 && channel == 0 ? zt_SAnimChannelState{true, 1, 0.2f, 1, 12, false} : zt_SAnimChannelState{};
    }
};

class Avatar final : public v3d_CFrmActor {
public:
    // Answers the one command that the skeleton needs here, the character's position, and leaves
    // the others to the base class.
    v3d_FrmObjPtr objCall(V3D_FRM_SLOT_PARAMS()) override {
        if (cmd == "get_posobj") return pos;
        return v3d_CFrmActor::objCall(info, sender, cmd);
    }
    v3d_CUtilPtr<v3d_CEngPos> pos;
    v3d_CFrmAdminEntry entry;
};

/// Ground at 0, 0.2 for x > 0.
class Step final : public zt_CIKWorldProbe {
public:
    // Answers ground probes alone, so a probe for walls finds nothing and cannot push the feet
    // back.
    bool Cast(const Vec3& start, const Vec3& end, int kindMask, int, float& distance, Vec3& normal) override {
        if (kindMask != anim::kIKGroundProbeMask) return false;
        const float ground = start.x > 0 ? 0.2f : 0.0f;
        // A hit needs a start at or above the ground and an end at or below it. A cast straight
        // down from z = 1 at x = 0.1 meets the ground at 0.2 and reports a distance of 0.8.
        if (start.z < ground || end.z > ground) return false;
        distance = start.z - ground;
        normal = {0, 0, 1};
        return true;
    }
};

/// A standing record of the chain, planted throughout, at x.
std::string Standing(int chain, float x) {
    // Writes two records of 96 bytes, at phases 0 and 0.5, with the same values, so the foot stays
    // planted between them.
    std::string bytes;
    for (float phase : {0.0f, 0.5f}) {
        const float fields[23] = {0, phase, 1, x, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1};
        char rec[96] = {};
        v3d_UtilEncodeU32LE(reinterpret_cast<std::uint8_t*>(rec), static_cast<std::uint32_t>(chain));
        // Slot 0 holds the chain number, written above as an integer, so the floats start at slot
        // 1. Slot i lies at byte 4 * i: x, in slot 3, goes to byte 12.
        for (int i = 1; i < 23; ++i) {
            std::uint32_t bits = 0;
            // Copies the float's bits instead of converting its value, and without breaking the
            // aliasing rules.
            std::memcpy(&bits, &fields[i], sizeof bits);
            v3d_UtilEncodeU32LE(reinterpret_cast<std::uint8_t*>(rec) + 4 * i, bits);
        }
        // The explicit length is needed because the record contains zero bytes, at which an append
        // of a plain C string would stop.
        bytes.append(rec, 96);
    }
    return bytes;
}

// Replaces the engine state of the base fixture by a real one. Models, shaders and textures come
// from the shared factories, while position generators go through a route of this fixture's own,
// so that skeleton, clip and bone selection are truly evaluated.
class SkelExtendEngineTest : public EngObjTest {
protected:
    SkelExtendEngineTest() {
        // The IK toggles are global and one test switches IK off, so they are reset both before
        // and after each test.
        anim::ResetIkToggles();
        v3d_CEngObjFactoryEnv fenv;
        fenv.msgHandler = rec.Handler();
        fenv.resMgr = files.Get();
        posGens->SetEnv(fenv, "posgens");
        v3d_CEngDefFactories f;
        f.model = SharedEngFactories().objs.Get();
        f.posGen = posGens.Get();
        f.shader = SharedEngFactories().shaders.Get();
        f.tex = SharedEngFactories().texs.Get();
        real = new v3d_CEngImpState(rec.Handler(), SharedEngFactories().stack.Get(), files.Get(), f);
        // The actors look up the state "world" in the scope's world, so this must be in place
        // before a test initialises them.
        world->state = real.Get();
        env->SetResMgr(files.Get());
        files->files["c/two.bsr"] = ResText(kSkel);
        files->files["c/two.rig"] = ResText(kRig);
        files->files["c/two.bpr"] = ResText(kAnim);
        // Maps animation 12, the id that Anims reports, to the file with the standing records.
        files->files["c/hero.ikr"] = ResText(R"(format "kvt2_ikr_0" entries { id 12 file "c/stand.ik" })");
        files->files["c/stand.ik"] =
            ResText(Standing(0, 0.1f) + Standing(1, 0.1f) + Standing(2, -0.1f) + Standing(3, -0.1f));
    }
    ~SkelExtendEngineTest() override {
        // This body runs before the member that holds the real state is destroyed, so the world is
        // detached from the state while it still exists.
        world->state = nullptr;
        BoneAnim_ClearCache();
        anim::ResetIkToggles();
    }
    // Evaluates the skeleton within one frame of the state's memory stack and copies the result to
    // a vector before the frame ends, so that a test can keep several poses and compare them.
    std::vector<Transform> Bones(v3d_CEngPos& skel) {
        v3d_CUtilMemStack& stack = *real->GetMemStack();
        stack.BeginFrame();
        v3d_CUtilMemStackArray<Transform> out;
        skel.GetTotalTransfArray(stack, out);
        std::vector<Transform> bones(out.begin(), out.end());
        stack.EndFrame();
        return bones;
    }

    v3d_CUtilPtr<zt_CAlteredBoneSkelFactory> skels = new zt_CAlteredBoneSkelFactory;
    v3d_CUtilPtr<v3d_CEngPosGenStdBoneAnimFactory> anims = new v3d_CEngPosGenStdBoneAnimFactory;
    v3d_CUtilPtr<v3d_CEngPosGenStdSelectFactory> selects = new v3d_CEngPosGenStdSelectFactory;
    // Declared after the three factories because members are initialised in order of declaration
    // and the route takes pointers to them. The keys must equal the part of a generator name
    // before the first "|".
    v3d_CUtilPtr<ModuleRoute> posGens = new ModuleRoute({{"eng_posgen_zantor.posgenfactory_altboneskel", skels.Get()},
                                                         {"eng_posgen_std.posgenfactory_boneanim", anims.Get()},
                                                         {"eng_posgen_std.posgenfactory_select", selects.Get()}});
    v3d_CUtilPtr<v3d_CEngImpState> real;
};

TEST_F(SkelExtendEngineTest, TheEngineFeedsTheControlsToTheSkeletonOfTheCharacter) {
    v3d_FrmActorPtr ik = new zt_CAnimIKActor;
    ik->SetEnv(env.Get());
    ik->InitActor(scope.Get(), Chunk(R"(name "hero_ik" file_name "c/hero.ikr")").Get());
    v3d_CUtilPtr<Anims> animSystem = new Anims;
    v3d_CUtilPtr<Avatar> avatar = new Avatar;
    avatar->SetEnv(env.Get());
    avatar->pos = real->NewPos("test", "avatar");
    avatar->pos->SetEnable(true);
    // Half way between the two ground heights, 0 and 0.2, so one foot has to go up by 0.1 and the
    // other down by 0.1.
    avatar->pos->SetTransf({{0, 0, 0.1f}, {0, 0, 0, 1}});
    scope->Register("fixture", avatar->entry, "avatar", avatar.Get());

    v3d_CUtilPtr<zt_CModBonesSkelExtend> skel = new zt_CModBonesSkelExtend;
    skel->SetEnv(env.Get());
    skel->InitActor(scope.Get(), Chunk(R"(name "hero_skel" state "world" box_actor "" ik_actor "hero_ik"
        posgen "eng_posgen_zantor.posgenfactory_altboneskel|c/two.bsr#body|c/two.rig" avatar_dispatch "avatar"
        inst { inst_actor "" inst_names "body" } )")
                                     .Get());
    Step step;
    skel->SetWorldProbe(&step);
    skel->callActor("t", nullptr, "set_anim_actor", animSystem.Get());
    v3d_CUtilPtr<v3d_CEngPos> pos = skel->GetPos(nullptr);
    ASSERT_TRUE(pos);
    // The animation system's part: the animation as parent 0.
    v3d_CUtilPtr<v3d_CEngPos> anim = real->NewPos("test", "anim");
    anim->SetPosGen(real->GetPosGen("test", "eng_posgen_std.posgenfactory_boneanim|c/two.bpr#body").Get());
    anim->SetEnable(true);
    // Parent 0 is the animation's slot; the skeleton extension fills the parents from 1 on with
    // its controls.
    pos->SetParentAt(0, anim.Get());

    // Taken before the first update, while the controls are neutral. Both feet hang at 1 - 0.45 -
    // 0.42 = 0.13.
    const std::vector<Transform> rest = Bones(*pos);
    ASSERT_EQ(rest.size(), 8u) << ::testing::PrintToString(Reports());
    EXPECT_NEAR(rest[0].t.z, 1.0f, 1e-5f);
    EXPECT_NEAR(rest[4].t.z, rest[7].t.z, 1e-5f);

    // Half way up a step of 0.2: the hip drops by 0.1 and the right foot stands 0.2 above the left.
    skel->call("t", nullptr, "update");
    const std::vector<Transform> stepped = Bones(*pos);
    ASSERT_EQ(stepped.size(), 8u);
    EXPECT_NEAR(stepped[0].t.z, 0.9f, 1e-4f);
    // The left leg would have to be fully straight, 0.87 long, to reach its goal. Stopping at 0.99
    // of that leaves it about 0.009 short, which the tolerance of 0.015 allows for.
    EXPECT_NEAR(stepped[4].t.z - stepped[7].t.z, 0.2f, 0.015f);

    // An attachment on the right foot follows it onto the step.
    v3d_CUtilPtr<anim::BoneAttachOffset> spur = new anim::BoneAttachOffset;
    // The prefix ends in "|" because the bone's index is appended to it: r_foot is bone 4, so the
    // generator selects element 4.
    spur->SetEnv(env.Get());
    spur->InitActor(scope.Get(), Chunk(R"(name "spur" parent_actor "" parent_name "" skel_actor "hero_skel"
        bone_name "r_foot" select_posgen_prefix "eng_posgen_std.posgenfactory_select|" ypos -0.1)")
                                     .Get());
    ASSERT_TRUE(spur->GetPos(nullptr)) << ::testing::PrintToString(Reports());
    // The offset is given in the foot's own frame, so it goes through the foot's whole transform,
    // turn included, and is not just added to its position.
    const Vec3 expected = stepped[4].TransformPoint({0, -0.1f, 0});
    EXPECT_NEAR((spur->GetPos(nullptr)->GetTotalTransf().t - expected).GetLength(), 0, 1e-4f);

    // Sets the global toggle directly. The skeleton takes notice at its next update, which puts
    // the controls back to neutral and so brings back the pose of the clip.
    anim::GetIkToggles().ik = false;
    skel->call("t", nullptr, "update");
    const std::vector<Transform> off = Bones(*pos);
    ASSERT_EQ(off.size(), 8u);
    EXPECT_NEAR(off[0].t.z, 1.0f, 1e-5f);
    EXPECT_NEAR(off[4].t.z, off[7].t.z, 1e-5f);
}

// Here the animation system fills parent 0 of the skeleton by itself, which the test above does by
// hand.
TEST_F(SkelExtendEngineTest, AnAnimationSystemOnTheExtensionTakesItsReferencePosition) {
    AddTree("s/a.tre", R"(name "root" child_array { name "body" model "mbody" })");
    const v3d_FrmActorPtr scene = Make("mod_engobj.loadtree", R"(name "scene" state "world" tree "s/a.tre")");
    v3d_CUtilPtr<zt_CModBonesSkelExtend> skel = new zt_CModBonesSkelExtend;
    skel->SetEnv(env.Get());
    skel->InitActor(scope.Get(), Chunk(R"(name "hero_skel" state "world" box_actor "" ik_actor ""
        posgen "eng_posgen_zantor.posgenfactory_altboneskel|c/two.bsr#body|c/two.rig" avatar_dispatch ""
        inst { inst_actor "scene" inst_names "body" } )")
                                     .Get());
    // The reference position comes from the instance shown on, so the scene must exist before the
    // skeleton. Without it the comparison with enablePos below would prove nothing.
    ASSERT_NE(skel->GetReferencePos(), nullptr) << ::testing::PrintToString(Reports());
    v3d_CUtilPtr<zt_CModAnimationSystem> system = new zt_CModAnimationSystem;
    system->SetEnv(env.Get());
    system->InitActor(scope.Get(), Chunk(R"(name "hero_anims" skel_actor "hero_skel" criteria_actor ""
        posgen "eng_posgen_std.posgenfactory_boneanim|c/two.bpr#body"
        packages { package_name "stand" groupidx 0 animidx 0 looped 1 })")
                                       .Get());
    ASSERT_NE(system->GetSystemDef(), nullptr) << ::testing::PrintToString(Reports());
    EXPECT_EQ(system->GetSystemDef()->enablePos.Get(), skel->GetReferencePos());
    EXPECT_EQ(skel->GetPos(nullptr)->GetParentAt(0), system->GetPos(nullptr).Get());
}

}  // namespace
