// The skeleton extension in an engine state: its controls, the physics steps, the IK switch, and the
// IK trackers' goals over a test ground, fed into the game skeleton's pose.
#include "game/anim/bones_skel_extend.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "game/anim/alt_bone_skel_pose.h"
#include "game/anim/ik_toggles.h"
#include "game/anim/skel_fixture.h"
#include "mod/engobj/engobj_fixture.h"
#include "mod/engobj/load_tree.h"
#include "util/stream/byte_order.h"

namespace {

using Vec3 = v3d_CUtilVec3<float>;
using Quat = v3d_CUtilQuat<float>;

/// An animation system as the trackers see it: four groups, the channels of group 3 set by the test.
class FakeAnims final : public v3d_CFrmActor, public zt_CAnimChannelView {
public:
    // Kept variable so that a test can go below the four groups that the IK step needs.
    int GetAnimGroupCount() override { return groups; }
    int GetAnimChannelCount(int group) override { return group == 3 ? static_cast<int>(channels.size()) : 0; }
    zt_SAnimChannelState GetAnimChannel(int group, int channel) override {
        // An index out of range gives a default state rather than reading past the vector.
        if (group != 3 || channel < 0 || channel >= static_cast<int>(channels.size())) return {};
        return channels[static_cast<std::size_t>(channel)];
    }
    int groups = 4;
    std::vector<zt_SAnimChannelState> channels;
    v3d_CFrmAdminEntry entry;
};

/// The character's motion manager: its position and its velocity.
class Avatar final : public v3d_CFrmActor {
public:
    // Serves as the character and, in the reach test, as the target too, since both are asked for
    // their position by the same command.
    v3d_FrmObjPtr objCall(V3D_FRM_SLOT_PARAMS()) override {
        if (cmd == "get_posobj") return pos;
        if (cmd == "get_boxobj") return box;
        return v3d_CFrmActor::objCall(info, sender, cmd);
    }
    v3d_FrmVec3f vec3fCall(V3D_FRM_SLOT_PARAMS()) override {
        if (cmd == "get_current_speed") return speed;
        return v3d_CFrmActor::vec3fCall(info, sender, cmd);
    }
    v3d_CUtilPtr<v3d_CEngPos> pos;
    v3d_CUtilPtr<v3d_CEngBox> box;
    v3d_FrmVec3f speed{0, 0, 0};
    v3d_CFrmAdminEntry entry;
};

/// Flat ground at 0, raised by the step for x > 0 (under the right foot); an optional wall across
/// y = wallY, facing -y.
class StepGround final : public zt_CIKWorldProbe {
public:
    // Probes with the ground mask meet the ground; a probe with another mask is tested against the
    // wall.
    bool Cast(const Vec3& start, const Vec3& end, int kindMask, int, float& distance, Vec3& normal) override {
        if (kindMask == anim::kIKGroundProbeMask) {
            const float ground = start.x > 0 ? step : 0.0f;
            if (start.z < ground || end.z > ground) return false;
            distance = start.z - ground;
            normal = groundNormal;
            return true;
        }
        // Counts as a hit when the cast crosses the wall's plane towards +y, so a cast that starts
        // behind the wall or runs away from it misses.
        if (start.y < wallY && end.y >= wallY) {
            // The crossed share of y gives the share of the whole length, so slanted casts work
            // too: from y = 0 to y = 0.3 with the wall at 0.15, the hit lies at half the length.
            distance = (wallY - start.y) / (end.y - start.y) * (end - start).GetLength();
            normal = {0, -1, 0};
            return true;
        }
        return false;
    }
    float step = 0.2f;
    // Far beyond the reach of the probes, so there is no wall unless a test moves it closer.
    float wallY = 100;
    // Changes the reported slope alone; the height stays flat, so a tilt test moves the feet's
    // turn and not their place.
    Vec3 groundNormal{0, 0, 1};
};

// The three transforms default to the identity, so a record has to name just the parts that matter
// to it.
struct IKRecord {
    int chain;
    float phase;
    float weight;
    Transform limb = Transform::Identity();
    Transform ground = Transform::Identity();
    Transform target = Transform::Identity();
};

// Packs each record into 96 little-endian bytes: chain at 0, phase at 4, weight at 8, then three
// transforms of 28 bytes each at 12, 40 and 68, which end exactly at 96.
std::vector<std::uint8_t> IKFile(const std::vector<IKRecord>& records) {
    std::vector<std::uint8_t> bytes;
    for (const IKRecord& r : records) {
        std::uint8_t rec[96] = {};
        auto put = [&](int at, float v) {
            std::uint32_t bits = 0;
            std::memcpy(&bits, &v, sizeof bits);
            v3d_UtilEncodeU32LE(rec + at, bits);
        };
        auto putTransform = [&](int at, const Transform& t) {
            const float v[7] = {t.t.x, t.t.y, t.t.z, t.q.x, t.q.y, t.q.z, t.q.w};
            for (int i = 0; i < 7; ++i) put(at + 4 * i, v[i]);
        };
        v3d_UtilEncodeU32LE(rec, static_cast<std::uint32_t>(r.chain));
        put(4, r.phase);
        put(8, r.weight);
        putTransform(12, r.limb);
        putTransform(40, r.ground);
        putTransform(68, r.target);
        bytes.insert(bytes.end(), rec, rec + 96);
    }
    return bytes;
}

/// Standing: both feet planted throughout, 0.1 either side of the character; the right arm's
/// reference point, at full reach throughout.
const Vec3 kHandReference{0.3f, 0.2f, 1.2f};
// Gives ten records, two phases for each of five chains: 0 and 1 belong to the right foot at x =
// 0.1, 2 and 3 to the left foot at x = -0.1, and 4 to the right hand.
std::vector<IKRecord> Standing() {
    std::vector<IKRecord> out;
    for (int chain : {0, 1, 2, 3}) {
        const float side = chain < 2 ? 0.1f : -0.1f;
        for (float phase : {0.0f, 0.5f}) out.push_back({chain, phase, 1, {{side, 0, 0}, Quat::Identity()}});
    }
    for (float phase : {0.0f, 0.5f}) out.push_back({4, phase, 1, {kHandReference, Quat::Identity()}});
    return out;
}

/// Both legs along -z, their thighs turned a half turn at rest, as the sample's rigs are.
const char* kTwoLegs =
    "name \"body\" bone_name_array \"root\" \"pelvis\" \"r_thigh\" \"r_shin\" \"r_foot\" "
    "\"l_thigh\" \"l_shin\" \"l_foot\" bone_parent_idx_array -1 0 1 2 3 1 5 6 "
    "bone_rel_transf_array 0. 0. 1. 0. 0. 0. 1.  0. 0. 0. 0. 0. 0. 1.  0.1 0. 0. 0. 0. 1. 0.  "
    "0. 0. -0.45 0. 0. 0. 1.  0. 0. -0.42 0. 0. 0. 1.  -0.1 0. 0. 0. 0. 1. 0.  "
    "0. 0. -0.45 0. 0. 0. 1.  0. 0. -0.42 0. 0. 0. 1.";
const char* kTwoLegRig =
    "ikchain { ikchaintype \"rightleg\" ikrigbone { bonename \"r_thigh\" } { bonename \"r_shin\" } "
    "{ bonename \"r_foot\" } } "
    "ikchain { ikchaintype \"leftleg\" ikrigbone { bonename \"l_thigh\" } { bonename \"l_shin\" } "
    "{ bonename \"l_foot\" } }";

// Must equal the id in the hero.ikr text that the fixture writes.
constexpr int kIdle = 12;

// Surrounds one skeleton extension with what it talks to: a scene to show on, IK data, a fake
// animation system, a character and a test ground. Tests change these between updates and read the
// result from the controls, or from the pose that the game skeleton makes of them.
class SkelExtendTest : public EngObjTest {
protected:
    SkelExtendTest() : skelFiles(new SkelFiles), factory(new zt_CAlteredBoneSkelFactory) {
        anim::ResetIkToggles();
        // The resource manager and its files have to be in place before MakeIK below, as the IK
        // actor loads them.
        env->SetResMgr(skelFiles.Get());
        skelFiles->Put("hero.ikr", BytesOf("format \"kvt2_ikr_0\" entries { id 12 file \"idle.ik\" }"));
        skelFiles->Put("idle.ik", IKFile(Standing()));
        skelFiles->Put("two.bsr", BytesOf(SkelText(kTwoLegs)));
        skelFiles->Put("two.rig", BytesOf(RigText(kTwoLegRig)));
        v3d_CEngObjFactoryEnv factoryEnv;
        factoryEnv.msgHandler = rec.Handler();
        factoryEnv.resMgr = skelFiles.Get();
        // This factory serves Pose alone; the extension itself uses the plain "gskel" test
        // generator, so no real skeleton is evaluated behind its position.
        factory->SetEnv(factoryEnv, "test");

        AddTree("s/a.tre", R"(name "root" child_array { name "body" model "mbody" })");
        scene = MakeAs<v3d_CModEngObjLoadTree>("mod_engobj.loadtree", "name \"scene\" state \"world\" tree \"s/a.tre\"",
                                               "scene");
        ik = MakeIK("hero_ik");
        anims = Register(new FakeAnims, "anims");
        avatar = Register(new Avatar, "avatar");
        avatar->pos = state->NewPos("test", "avatar");
        avatar->pos->SetEnable(true);
        avatar->pos->SetTransf(Transform::Identity());
        avatar->box = state->NewBox("test", "box");
        // The box carries the character's position, which is how the extension finds the id that
        // GetBoxPosId returns.
        avatar->box->SetPos(avatar->pos.Get());
        // One animation plays at full weight and does not drive physics; tests with other needs
        // replace the list.
        anims->channels = {{true, 1.0f, 0.2f, 1.0f, kIdle, false}};
        // Lets the set-up test compare the complete list of reports with what Extend alone causes.
        rec.errors.clear();
    }
    ~SkelExtendTest() override { anim::ResetIkToggles(); }

    // The IK data is loaded while the actor is initialised, so a test that rewrites hero.ikr has
    // to make a new actor under another name.
    v3d_FrmActorPtr MakeIK(const std::string& name) {
        v3d_FrmActorPtr actor = new zt_CAnimIKActor;
        actor->SetEnv(env.Get());
        actor->SetName(name.c_str());
        actor->InitActor(scope.Get(), Chunk("name \"" + name + "\" file_name \"hero.ikr\"").Get());
        return actor;
    }
    // Puts the actor into the scope under the name by which chunks refer to it. T needs an entry
    // member for the registration, and the returned pointer keeps the new actor alive.
    template <class T>
    v3d_CUtilPtr<T> Register(T* actor, const char* name) {
        actor->SetEnv(env.Get());
        actor->SetName(name);
        scope->Register("fixture", actor->entry, name, actor);
        return actor;
    }

    // Makes the extension from a fixed chunk with the extra text appended; an empty text leaves
    // out the IK actor. The instance "nobody" is not in the tree, so each set-up also passes over
    // a missing name.
    v3d_CUtilPtr<zt_CModBonesSkelExtend> Extend(const std::string& extra = "ik_actor \"hero_ik\"") {
        v3d_CUtilPtr<zt_CModBonesSkelExtend> actor = new zt_CModBonesSkelExtend;
        actor->SetEnv(env.Get());
        actor->SetName("hero_skel");
        actor->InitActor(scope.Get(), Chunk(R"(name "hero_skel" state "world" box_actor "avatar" posgen "gskel"
            avatar_dispatch "avatar" inst { inst_actor "scene" inst_names "body" "nobody" } )" +
                                            extra)
                                          .Get());
        // The probe and the animation system are not part of the chunk and have to be handed over
        // after InitActor.
        actor->SetWorldProbe(&ground);
        actor->callActor("t", nullptr, "set_anim_actor", anims.Get());
        return actor;
    }
    // A missing mode gives -1, which no test expects, so an empty slot cannot pass for a neutral
    // 0.
    static float Phase(v3d_CEngPos& pos, int slot) {
        v3d_CEngMode* mode = pos.GetModeAt(slot);
        return mode != nullptr ? mode->GetPhase() : -1.0f;
    }
    /// The game skeleton's pose over the controls on the skeleton position, without animation.
    std::vector<Transform> Pose(v3d_CEngPos& skelPos) {
        v3d_CUtilPtr<v3d_CEngObj> made;
        factory->CreateObj(made, "here", "", "two.bsr#body|two.rig", nullptr, nullptr);
        auto* def = dynamic_cast<zt_CAlteredBoneSkelDef*>(made.Get());
        zt_CAlteredBoneSkelData* skel = def != nullptr ? def->GetSkel(true) : nullptr;
        // A skeleton that fails to load gives an empty pose, which the callers' check for 8 bones
        // catches.
        if (skel == nullptr) return {};
        std::vector<float> modes;
        for (int i = 0; i < 11; ++i) modes.push_back(Phase(skelPos, i));
        // The order of inputs is fixed: first one transform for each bone, left at its default in
        // place of an animation, then the ten controls from parents 1 to 10. For the two-legged
        // skeleton that makes 18.
        std::vector<Transform> inputs(static_cast<std::size_t>(skel->GetBoneCount()), Transform{});
        for (int i = 1; i <= 10; ++i) inputs.push_back(skelPos.GetParentAt(i)->GetTransf());
        const auto pose = zt_AltBoneSkelPose(*skel, modes, inputs, std::nullopt, {0, 0, 0});
        return {pose.begin(), pose.end()};
    }

    v3d_CUtilPtr<SkelFiles> skelFiles;
    v3d_CUtilPtr<zt_CAlteredBoneSkelFactory> factory;
    v3d_CUtilPtr<v3d_CModEngObjLoadTree> scene;
    v3d_FrmActorPtr ik;
    v3d_CUtilPtr<FakeAnims> anims;
    v3d_CUtilPtr<Avatar> avatar;
    // Extensions are given the address of this ground. They are locals of the test bodies, so they
    // go before the fixture does.
    StepGround ground;
};

TEST_F(SkelExtendTest, SetUpMakesTheControlsAndShowsTheSkeletonOnTheInstances) {
    const auto skel = Extend();
    const v3d_CUtilPtr<v3d_CEngPos> pos = skel->GetPos(nullptr);
    ASSERT_TRUE(pos);
    EXPECT_TRUE(pos->GetEnable());
    const char* parents[] = {"right_foot_ik_pos",        "right_foot_ik_offset_pos",
                             "left_foot_ik_pos",         "left_foot_ik_pos",
                             "hip_offset_ik_pos",        "right_hand_ik_pos",
                             "right_hand_offset_ik_pos", "left_hand_ik_pos",
                             "left_hand_offset_ik_pos",  "world_pos"};
    // Starts at 1 because parent 0 is left to the animation.
    for (int i = 1; i <= 10; ++i) {
        v3d_CEngPos* control = pos->GetParentAt(i);
        ASSERT_NE(control, nullptr) << i;
        EXPECT_EQ(control->GetName(), parents[i - 1]);
        EXPECT_EQ(control->GetSource(), "hero_skel");
        EXPECT_EQ(control->GetTransf(), Transform::Identity());
        EXPECT_TRUE(control->GetEnable());
    }
    const char* modes[] = {"right_foot_reach_ik_mode", "right_foot_plant_ik_mode",
                           "left_foot_reach_ik_mode",  "left_foot_plant_ik_mode",
                           "right_hand_reach_ik_mode", "right_hand_use_offset_ik_mode",
                           "left_hand_reach_ik_mode",  "left_hand_use_offset_ik_mode",
                           "delta_time_physics_mode",  "reset_physics_mode",
                           "physics_blend_mode"};
    for (int i = 0; i < 11; ++i) {
        v3d_CEngMode* mode = pos->GetModeAt(i);
        ASSERT_NE(mode, nullptr) << i;
        EXPECT_EQ(mode->GetName(), modes[i]);
        EXPECT_TRUE(mode->GetEnable());
        // Neutral is 0 for the first ten modes, but 1 for the physics blend in slot 10, where 1
        // means that the physics rests.
        EXPECT_EQ(mode->GetPhase(), i == 10 ? 1.0f : 0.0f);
    }
    scene->callStr("t", nullptr, "select_inst", "body");
    auto* body = dynamic_cast<v3d_CEngInst*>(scene->objCall("t", nullptr, "get_instobj").Get());
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->GetAnimPosAt(0), pos.Get());
    v3d_CEngPos* above = body->GetPos()->GetParentAt(0);
    // The reference position lies two levels above the instance's own position, or one level where
    // there is no second.
    if (above != nullptr && above->GetParentAt(0) != nullptr) above = above->GetParentAt(0);
    EXPECT_EQ(skel->GetReferencePos(), above);
    EXPECT_EQ(std::vector<int>(skel->GetInstanceIds().begin(), skel->GetInstanceIds().end()),
              std::vector<int>{body->GetId()})
        << "the instances shown on, for their owner";
    EXPECT_EQ(skel->GetBoxPosId(), avatar->pos->GetId());
    EXPECT_EQ(skel->translquatfCall("t", nullptr, "get_reach_to"), v3d_FrmTranslQuatf{}) << "no target: zeros";
    // "nobody" is skipped; only the instance actor tells of it.
    EXPECT_EQ(Reports(), std::vector<std::string>{"mod/engobj/mod_engobj_loadtree.obj_not_found@hero_skel"});
}

TEST_F(SkelExtendTest, OnAStepOneFootStandsHigherAndTheHipDrops) {
    // The character stands half way up a step of 0.2: the left foot 0.1 below it, the right one above.
    avatar->pos->SetTransf({{0, 0, 0.1f}, Quat::Identity()});
    const auto skel = Extend();
    v3d_CEngPos& pos = *skel->GetPos(nullptr);
    // Action hands over the frame time, and the update command then does the step.
    skel->Action(0.02f);
    skel->call("t", nullptr, "update");
    ASSERT_EQ(std::vector<int>(skel->GetBothFeetAnims().begin(), skel->GetBothFeetAnims().end()),
              std::vector<int>{kIdle});
    // Seen from the character at 0.1, the ground is at +0.1 under the right foot and at -0.1 under
    // the left one. The hip takes the lower value, so that the left leg can still reach down.
    EXPECT_NEAR(pos.GetParentAt(5)->GetTransf().t.z, -0.1f, 1e-5f) << "the hip drops to the lower foot";
    EXPECT_EQ(Phase(pos, 0), 1.0f);
    EXPECT_EQ(Phase(pos, 1), 1.0f);
    const std::vector<Transform> stepped = Pose(pos);
    ASSERT_EQ(stepped.size(), 8u);
    EXPECT_NEAR(stepped[0].t.z, 0.9f, 1e-4f);
    // The left leg, stretched at rest, reaches only 0.99 of its length.
    EXPECT_NEAR(stepped[4].t.z - stepped[7].t.z, 0.2f, 0.015f) << "the right foot stands on the step";

    // With IK switched off by the debug key's command the controls go neutral, and the pose is the
    // animation's.
    const v3d_CUtilPtr<anim::IKDebugActor> debugKey = new anim::IKDebugActor;
    // The debug actor and the skeleton share nothing but the global toggles, so the switch shows
    // at the skeleton's next update and not at once.
    debugKey->SetEnv(env.Get());
    debugKey->SetName("ikdebug");
    debugKey->InitActor(scope.Get(), Chunk("name \"ikdebug\"").Get());
    debugKey->call("t", nullptr, "toggle_ik");
    skel->call("t", nullptr, "update");
    EXPECT_EQ(pos.GetParentAt(5)->GetTransf(), Transform::Identity());
    EXPECT_EQ(Phase(pos, 0), 0.0f);
    EXPECT_EQ(Phase(pos, 10), 1.0f) << "the physics rests too";
    EXPECT_EQ(pos.GetParentAt(10)->GetTransf(), Transform::Identity());
    const std::vector<Transform> level = Pose(pos);
    ASSERT_EQ(level.size(), 8u);
    EXPECT_NEAR(level[0].t.z, 1.0f, 1e-5f);
    EXPECT_NEAR(level[4].t.z, level[7].t.z, 1e-5f);

    // Switched on again, the next step stands on the step once more.
    debugKey->call("t", nullptr, "toggle_ik");
    skel->call("t", nullptr, "update");
    EXPECT_NEAR(pos.GetParentAt(5)->GetTransf().t.z, -0.1f, 1e-5f);
    EXPECT_NEAR(Pose(pos)[0].t.z, 0.9f, 1e-4f);
}

TEST_F(SkelExtendTest, TwoAnimationsBlendByTheirWeights) {
    skelFiles->Put("hero.ikr", BytesOf("format \"kvt2_ikr_0\" entries { id 12 file \"idle.ik\" } "
                                       "{ id 13 file \"idle.ik\" } { id 14 file \"noleft.ik\" }"));
    std::vector<IKRecord> noLeft = Standing();
    // Takes away both phases of chain 3 and leaves chain 2, so the left foot's data is incomplete
    // rather than absent.
    std::erase_if(noLeft, [](const IKRecord& r) { return r.chain == 3; });
    skelFiles->Put("noleft.ik", IKFile(noLeft));
    ik = MakeIK("ik2");
    avatar->pos->SetTransf({{0, 0, 0.1f}, Quat::Identity()});
    const auto skel = Extend("ik_actor \"ik2\"");
    v3d_CEngPos& pos = *skel->GetPos(nullptr);
    // 12 and 13 share the standing data; 14 lacks its left foot: it counts in the total, but neither
    // its feet nor its hands blend.
    anims->channels = {{true, 0.25f, 0.2f, 1, kIdle, true},
                       {true, 0.5f, 0.2f, 1, 13, false},
                       {true, 0.25f, 0.2f, 1, 14, false},
                       {false, 1, 0, 1, 13, true}};
    // Updates twice to show that an animation already tracked is not entered again: the counts
    // below are still two.
    skel->call("t", nullptr, "update");
    skel->call("t", nullptr, "update");
    ASSERT_EQ(std::vector<int>(skel->GetBothFeetAnims().begin(), skel->GetBothFeetAnims().end()),
              (std::vector<int>{kIdle, 13}));
    // Animation 14 has a quarter of the weight but no feet, so the drop is (0.25 + 0.5) * -0.1 =
    // -0.075.
    EXPECT_NEAR(pos.GetParentAt(5)->GetTransf().t.z, -0.1f * 0.75f, 1e-5f) << "shares 0.25 and 0.5 of one drop";
    EXPECT_NEAR(Phase(pos, 0), 0.75f, 1e-6f) << "the reach weight lowered by the animation without feet";
    EXPECT_EQ(skel->GetTrackers()->RightHand().GetEntries().size(), 2u);
    // Of the playing animations just the first drives physics, with a weight of 0.25.
    EXPECT_NEAR(Phase(pos, 10), 0.25f, 1e-6f) << "a quarter of the weight drives physics";

    // Once an animation stops playing its entries go.
    anims->channels.resize(1);
    skel->call("t", nullptr, "update");
    EXPECT_EQ(skel->GetTrackers()->Hip().GetEntries().size(), 1u);
    // The weight that is left, 0.25, is now the whole total, so its share is 1 and the hip takes
    // the full drop again.
    EXPECT_NEAR(pos.GetParentAt(5)->GetTransf().t.z, -0.1f, 1e-5f);
}

TEST_F(SkelExtendTest, ReachToMovesTheHandTowardsTheTarget) {
    // Level ground keeps the hip in place, so the hand's numbers are not shifted by a drop.
    ground.step = 0;
    const auto skel = Extend();
    v3d_CEngPos& pos = *skel->GetPos(nullptr);
    v3d_CUtilPtr<Avatar> target = Register(new Avatar, "cup");
    target->pos = state->NewPos("test", "cup");
    target->pos->SetEnable(true);
    // The animation's reference point is at {0.3, 0.2, 1.2}, so the offset to this target is {0.2,
    // 0.2, 0.1}, which parent 7 has to hold later.
    target->pos->SetTransf({{0.5f, 0.4f, 1.3f}, Quat::Identity()});
    skel->call("t", nullptr, "update");
    EXPECT_EQ(Phase(pos, 4), 0.0f) << "no target, no reach";

    skel->callActor("t", nullptr, "reach_to", target.Get());
    EXPECT_EQ(skel->translquatfCall("t", nullptr, "get_reach_to").t, (Vec3{0.5f, 0.4f, 1.3f}));
    skel->call("t", nullptr, "update");
    EXPECT_EQ(Phase(pos, 4), 1.0f);
    EXPECT_EQ(Phase(pos, 5), 1.0f);
    // The goal in the character's frame, and the offset from the animation's reference point to it.
    EXPECT_NEAR((pos.GetParentAt(7)->GetTransf().t - Vec3{0.2f, 0.2f, 0.1f}).GetLength(), 0, 1e-5f);
    // The character stands at the identity, so the goal in its frame equals the target's place in
    // the world.
    EXPECT_NEAR((pos.GetParentAt(6)->GetTransf().t - Vec3{0.5f, 0.4f, 1.3f}).GetLength(), 0, 1e-5f);

    // Stopping the reach or disabling the target keeps the hand on the last target while the
    // animation still reaches.
    skel->call("t", nullptr, "stop_reach");
    EXPECT_EQ(skel->translquatfCall("t", nullptr, "get_reach_to"), v3d_FrmTranslQuatf{});
    // Moved far away after the stop, so the checks below tell a remembered target from one that is
    // still being read.
    target->pos->SetTransf({{9, 9, 9}, Quat::Identity()});
    skel->call("t", nullptr, "update");
    EXPECT_EQ(Phase(pos, 4), 1.0f);
    EXPECT_NEAR((pos.GetParentAt(6)->GetTransf().t - Vec3{0.5f, 0.4f, 1.3f}).GetLength(), 0, 1e-5f);
}

TEST_F(SkelExtendTest, PhysicsStepsAfterAResetStartFromRest) {
    const auto skel = Extend();
    v3d_CEngPos& pos = *skel->GetPos(nullptr);
    avatar->pos->SetTransf({{1, 2, 0}, Quat::Identity()});
    skel->Action(0.02f);
    // The first update after set-up is a reset step without a time step, so it takes a second one
    // for the 0.02 to reach the mode.
    skel->call("t", nullptr, "update");
    skel->call("t", nullptr, "update");
    EXPECT_NEAR(Phase(pos, 8), 0.02f, 1e-6f);
    EXPECT_EQ(Phase(pos, 9), 0.0f);
    EXPECT_EQ(Phase(pos, 10), 0.0f) << "no animation drives physics";
    // Parent 10 passes the character's place in the world on to the physics.
    EXPECT_EQ(pos.GetParentAt(10)->GetTransf().t, (Vec3{1, 2, 0}));

    // The command makes the controls neutral at once. The next update then raises the reset mode
    // with a time step of 0, and the one after it runs normally.
    skel->call("t", nullptr, "reset_physics");
    EXPECT_EQ(pos.GetParentAt(10)->GetTransf(), Transform::Identity());
    skel->call("t", nullptr, "update");
    EXPECT_EQ(Phase(pos, 8), 0.0f);
    EXPECT_EQ(Phase(pos, 9), 1.0f);
    EXPECT_EQ(Phase(pos, 10), 1.0f);
    skel->call("t", nullptr, "update");
    // The time from the single Action call still holds here, although updates have run in between.
    EXPECT_NEAR(Phase(pos, 8), 0.02f, 1e-6f);
    EXPECT_EQ(Phase(pos, 9), 0.0f);

    // A disabled avatar position stops the step: the physics rests and the next step starts afresh.
    avatar->pos->SetEnable(false);
    // With the position disabled the step is given up, and the start from rest is due again once
    // it comes back.
    skel->call("t", nullptr, "update");
    EXPECT_EQ(Phase(pos, 10), 1.0f);
    EXPECT_EQ(Phase(pos, 8), 0.0f);
    avatar->pos->SetEnable(true);
    skel->Action(0.02f);
    skel->call("t", nullptr, "update");
    EXPECT_EQ(Phase(pos, 8), 0.0f) << "the first step after a reset has no time step";
}

TEST_F(SkelExtendTest, WithoutTheIKStepTheControlsStayNeutral) {
    const struct {
        const char* what;
        int groups;
        float weight;
        Transform world;
    } cases[] = {
        {"fewer than four groups", 3, 1, Transform::Identity()},
        {"no weight", 4, 0, Transform::Identity()},
        {"a turn that is not finite", 4, 1, {{0, 0, 0}, {NAN, 0, 0, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto skel = Extend();
        v3d_CEngPos& pos = *skel->GetPos(nullptr);
        // A normal update comes first, so the zeros below show that the controls were put back and
        // not that they were never set.
        skel->call("t", nullptr, "update");
        ASSERT_EQ(Phase(pos, 0), 1.0f);
        anims->groups = c.groups;
        anims->channels[0].weight = c.weight;
        avatar->pos->SetTransf(c.world);
        skel->call("t", nullptr, "update");
        EXPECT_EQ(Phase(pos, 0), 0.0f);
        EXPECT_EQ(pos.GetParentAt(5)->GetTransf(), Transform::Identity());
        EXPECT_TRUE(skel->GetTrackers()->Hip().GetEntries().empty());
        // The animation system and the character are shared by all rounds, so they go back to
        // normal before the next skeleton is made.
        anims->groups = 4;
        anims->channels[0].weight = 1;
        avatar->pos->SetTransf(Transform::Identity());
    }
    // Another kind of actor is no animation system.
    const auto skel = Extend();
    // The avatar does not offer the channel view, so it replaces the working animation system by
    // none, and the update leaves the foot weight at 0.
    skel->callActor("t", nullptr, "set_anim_actor", avatar.Get());
    skel->call("t", nullptr, "update");
    EXPECT_EQ(Phase(*skel->GetPos(nullptr), 0), 0.0f);
}

TEST_F(SkelExtendTest, AWallAheadPushesTheFootBack) {
    // Without the step, the wall is the one thing that can move the feet or the hip.
    ground.step = 0;
    ground.wallY = 0.15f;
    const auto skel = Extend();
    v3d_CEngPos& pos = *skel->GetPos(nullptr);
    skel->call("t", nullptr, "update");
    // Both feet's goals are 0.15 from the wall: pushed back by 0.05, and the hip with them, so that
    // relative to the hip the feet keep their place.
    EXPECT_NEAR(pos.GetParentAt(5)->GetTransf().t.y, -0.05f, 1e-5f);
    // The foot's control is relative to the hip: -0.05 for the foot less -0.05 for the hip leaves
    // 0.
    EXPECT_NEAR(pos.GetParentAt(1)->GetTransf().t.y, 0, 1e-5f);
    EXPECT_NEAR(skel->GetTrackers()->RightFoot().GetContact(), -0.05f, 1e-5f);
}

TEST_F(SkelExtendTest, FeetTakeTheTiltOfGentleGroundOnly) {
    // The shortest turn from up onto a downward normal (the ground's underside) is a half turn: like
    // ground steeper than 40 degrees, it leaves the foot with the character's turn.
    const float a = 0.35f;  // 20 degrees
    const float b = 0.87f;  // 50 degrees
    const struct {
        Vec3 normal;
        Quat expected;
    } cases[] = {
        {{0, -std::sin(a), std::cos(a)}, Quat::FromAxisAngle({1, 0, 0}, a)},
        {{0, -std::sin(b), std::cos(b)}, Quat::Identity()},
        {{0, 0, -1}, Quat::Identity()},
    };
    ground.step = 0;
    for (const auto& c : cases) {
        ground.groundNormal = c.normal;
        // Each case gets a new skeleton, so no turn is carried over from the case before.
        const auto skel = Extend();
        v3d_CEngPos& pos = *skel->GetPos(nullptr);
        skel->call("t", nullptr, "update");
        const Transform foot = pos.GetParentAt(1)->GetTransf();
        // The shortest turn between opposite directions has no definite axis, so the result is
        // checked for numbers that are not finite before it is compared.
        ASSERT_TRUE(foot.IsFinite());
        const Quat& q = foot.q;
        const Quat& e = c.expected;
        // A quaternion and its negative are the same turn, so the size of the dot product is
        // compared with 1, not the components.
        EXPECT_NEAR(std::fabs(q.x * e.x + q.y * e.y + q.z * e.z + q.w * e.w), 1.0f, 1e-5f) << c.normal.y;
        // A slope that is too steep costs the foot its tilt but not its reach.
        EXPECT_EQ(Phase(pos, 0), 1.0f);
    }
}

TEST_F(SkelExtendTest, ClearIKAndDoneActorMakeTheControlsNeutral) {
    avatar->pos->SetTransf({{0, 0, 0.1f}, Quat::Identity()});
    const auto skel = Extend();
    v3d_CEngPos& pos = *skel->GetPos(nullptr);
    skel->call("t", nullptr, "update");
    ASSERT_EQ(Phase(pos, 0), 1.0f);
    ASSERT_NE(pos.GetParentAt(5)->GetTransf(), Transform::Identity());
    // Going away releases the feet only.
    skel->DoneActor();
    for (int slot : {0, 1, 2, 3}) EXPECT_EQ(Phase(pos, slot), 0.0f) << slot;
    for (int parent : {1, 2, 3, 4}) EXPECT_EQ(pos.GetParentAt(parent)->GetTransf(), Transform::Identity()) << parent;
    // The hip keeps the offset from the last update, since DoneActor does not touch it.
    EXPECT_NE(pos.GetParentAt(5)->GetTransf(), Transform::Identity());
    // Sets the foot controls again, so that clear_ik has something to clear.
    skel->call("t", nullptr, "update");
    skel->call("t", nullptr, "clear_ik");
    EXPECT_EQ(pos.GetParentAt(5)->GetTransf(), Transform::Identity());
    EXPECT_EQ(Phase(pos, 0), 0.0f);
    EXPECT_TRUE(skel->GetTrackers()->RightFoot().GetEntries().empty());
}

TEST_F(SkelExtendTest, MissingActorsSkipOnlyTheirSteps) {
    v3d_CUtilPtr<zt_CModBonesSkelExtend> bare = new zt_CModBonesSkelExtend;
    bare->SetEnv(env.Get());
    bare->SetName("bare");
    // With an empty state name the actor has nowhere to make its position, so it gets neither
    // controls nor trackers.
    bare->InitActor(scope.Get(), Chunk(R"(name "bare" state "" box_actor "" posgen "gskel" inst { inst_actor "scene"
        inst_names "body" } )")
                                     .Get());
    EXPECT_FALSE(bare->GetPos(nullptr));
    EXPECT_EQ(bare->GetBoxPosId(), -1);
    EXPECT_EQ(bare->GetTrackers(), nullptr);
    // Each command has to return quietly although there is no position to work on.
    for (const char* cmd : {"update", "clear_ik", "reset_physics", "stop_reach"}) bare->call("t", nullptr, cmd);
    ExerciseActor(*bare);

    // Without IK data or avatar the physics still steps in the identity world.
    const auto noIk = Extend("");
    noIk->Action(0.02f);
    noIk->call("t", nullptr, "update");
    // The second update is needed because the first one after set-up passes no time step on.
    noIk->call("t", nullptr, "update");
    EXPECT_NEAR(Phase(*noIk->GetPos(nullptr), 8), 0.02f, 1e-6f);
    // The physics runs without an IK actor, while the weights of the feet stay at 0.
    EXPECT_EQ(Phase(*noIk->GetPos(nullptr), 0), 0.0f);
    ExerciseActor(*noIk);
}

}  // namespace
