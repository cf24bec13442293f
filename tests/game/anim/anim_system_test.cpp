// The animation system over the engine's own skeleton and bone animation, read from text files: meta
// states pick the packages, the engine's modes time them, the bones show the result.
//
// The skeleton "body": root at (0, 0, 1), the arm one along x from it, the hand one further. With the
// arm turned by a about z the hand sits at (1 + cos a, sin a, 1). Clip "idle" holds the arm at rest,
// "walk" a quarter turn, "wave" lifts the hand by 0.5 in the second group.
#include "game/anim/anim_system.h"

#include <cmath>
#include <string>
#include <vector>

#include "eng/interf/eng_mode.h"
#include "eng/posgen/bone_anim.h"
#include "eng/posgen/bone_skel.h"
#include "eng/posgen/module_route.h"
#include "game/action/criteria_collector.h"
#include "game/action/meta_state_engine.h"
#include "game/world/mode_manager.h"
#include "game/world/save_game.h"
#include "mod/engobj/engobj_fixture.h"
#include "support/mutation.h"
#include "util/quilm/text_reader.h"
#include "util/stream/mem_stream.h"

namespace {

// Seven numbers per bone, a translation and a rotation with w last, relative to the parent. At
// rest they add up along the chain to a hand at (2, 0, 1).
constexpr const char* kSkel = R"(format "vorak3d_std_bone_skel_runtime_3x0"
data { skel_array { name "body" bone_name_array "root" "arm" "hand" bone_parent_idx_array -1 0 1
  bone_rel_transf_array 0. 0. 1. 0. 0. 0. 1.  1. 0. 0. 0. 0. 0. 1.  1. 0. 0. 0. 0. 0. 1. } }
)";

// Group 0: weight in mode 0, two channels (switch 0, fade 1, clip 2; switch 1, fade 3, clip 4).
// Group 1: weight in mode 5, one channel (switch 2, fade 6, clip 7).
constexpr const char* kAnimHead = R"(format "vorak3d_std_bone_anim_runtime_2x1x2"
data { anim_set_array { name "body" bone_count 3
  group_array { mode_idx 0 channel_array 0 0 1 2  0 1 3 4 } { mode_idx 5 channel_array 0 2 6 7 }
)";
// Kept apart from the head, whose open braces it closes, so that a test can join the same clips to
// other groups. Both keys of a track hold the same transform, so the pose of a clip does not
// depend on its phase and the tests can check the bones at any time. The quarter turn is 0.7071 in
// z and w, the sine and cosine of 45 degrees.
constexpr const char* kAnimClips = R"(
  anim_array
    { name "idle" duration 2. track_array { bone 1 time_array 0. 1.
        transf_array 0. 0. 0. 0. 0. 0. 1.  0. 0. 0. 0. 0. 0. 1. } }
    { name "walk" duration 1. track_array { bone 1 time_array 0. 1.
        transf_array 0. 0. 0. 0. 0. 0.70710678 0.70710678  0. 0. 0. 0. 0. 0.70710678 0.70710678 } }
    { name "wave" duration 0.5 track_array { bone 2 time_array 0. 1.
        transf_array 0. 0. 0.5 0. 0. 0. 1.  0. 0. 0.5 0. 0. 0. 1. } } } }
)";

// Idle is the default state, so the package that asks for it plays from the first update without a
// call from the test.
constexpr const char* kStates = R"(name "avatar_metastate" root_state_groups
  { group_name "body" states { state_name "idle" default 1 } { state_name "walk" } { state_name "wave" } })";

// Idle and walk cross-fade over half a second; the wave runs once and tells "hands" and the states.
constexpr const char* kPackages = R"(
  { package_name "idle" groupidx 0 animidx 0 looped 1 state_req "idle"
    enter_conditions { enter_type "blend" enter_vel 2.0 } exit_conditions { exit_type "blend" exit_vel 2.0 } }
  { package_name "walk" groupidx 0 animidx 1 looped 1 state_req "walk"
    enter_conditions { enter_type "Blend" enter_vel 2.0 } exit_conditions { exit_type "blend" exit_vel 2.0 }
    notify { notif_cmd "step" notif_phase 0.5 notif_actor "hands" notif_param "left" } }
  { package_name "wave" groupidx 1 animidx 2 state_req "wave"
    notify { notif_cmd "waved" notif_phase 1.0 notif_actor "hands" notif_param "" }
           { notif_cmd "set_state_active" notif_phase 1.0 notif_actor "avatar_metastate" notif_param "idle" } }
)";

/// Counts the commands it is sent.
class Hands final : public v3d_CFrmActor {
public:
    void call(const v3d_CUtilStr&, v3d_CFrmActor*, v3d_CFrmCmd cmd) override { heard.emplace_back(cmd.View()); }
    void callStr(const v3d_CUtilStr&, v3d_CFrmActor*, v3d_CFrmCmd cmd, const v3d_CUtilStr& param) override {
        // Command and parameter are joined with a space, so "step" with "left" is counted as "step
        // left". An empty parameter adds no space, which lets "waved" be counted under its bare
        // name.
        heard.push_back(param.IsEmpty() ? std::string(cmd.View())
                                        : std::string(cmd.View()) + " " + std::string(param.View()));
    }
    // Compares the whole text, so counting "step" would not find "step left".
    int Count(const std::string& what) const {
        int n = 0;
        for (const std::string& h : heard) n += h == what ? 1 : 0;
        return n;
    }
    std::vector<std::string> heard;
    v3d_CFrmAdminEntry entry;
};

// The constructor builds a world around a real engine state, with the actors that a system's
// configuration names. A test then calls System, changes a meta state, steps with Frame and reads
// the result from the packages or from Hand. A state change shows in the packages after the next
// update, so Frame(0) follows where no time is to pass.
class AnimSystemTest : public EngObjTest {
protected:
    AnimSystemTest() {
        v3d_CEngObjFactoryEnv fenv;
        fenv.msgHandler = rec.Handler();
        fenv.resMgr = files.Get();
        // The route to the two generator factories needs its message handler and files before the
        // engine state below asks it for a generator.
        posGens->SetEnv(fenv, "posgens");
        v3d_CEngDefFactories f;
        // Models, shaders and textures come from the shared factories; the position generators
        // alone are this fixture's own.
        f.model = SharedEngFactories().objs.Get();
        f.posGen = posGens.Get();
        f.shader = SharedEngFactories().shaders.Get();
        f.tex = SharedEngFactories().texs.Get();
        real = new v3d_CEngImpState(rec.Handler(), SharedEngFactories().stack.Get(), files.Get(), f);
        world->state = real.Get();
        // Both files have to be in place first: the skeleton is read when its generator is asked
        // for below, the animation when a test calls System.
        files->files["c/hero.bsr"] = ResText(kSkel);
        files->files["c/hero.bpr"] = ResText(std::string(kAnimHead) + kAnimClips);

        skelPos = real->NewPos("t", "skel");
        // The part before '|' picks the factory through ModuleRoute, the rest names the file and,
        // after '#', the skeleton in it.
        skelPos->SetPosGen(real->GetPosGen("t", "eng_posgen_std.posgenfactory_boneskel|c/hero.bsr#body").Get());
        skelPos->SetEnable(true);
        skel = new Liar;
        skel->SetEnv(env.Get());
        skel->SetName("skel");
        // The configuration names this actor as skel_actor, and the position it answers with is
        // the one Hand reads, so the tests see the bones that the system drives.
        skel->answer = skelPos.Get();
        scope->Register("fixture", skel->entry, "skel", skel.Get());

        hands = new Hands;
        hands->SetEnv(env.Get());
        hands->SetName("hands");
        scope->Register("fixture", hands->entry, "hands", hands.Get());

        // The states and the criteria are set up here, ahead of System, because its configuration
        // refers to both by name.
        states = new zt_CModMetaStateEngine;
        states->SetEnv(env.Get());
        states->InitActor(scope.Get(), Chunk(kStates).Get());
        criteria = new zt_CModCriteriaCollector;
        criteria->SetEnv(env.Get());
        // Gives the criterion "c:k" something to refer to, for the package that carries a con_exp.
        criteria->InitActor(scope.Get(), Chunk(R"(name "criteria" manualmaps { collection "c" key "k" val 1 })").Get());
    }
    ~AnimSystemTest() override {
        // The system is stopped and released while the engine state that its modes belong to still
        // exists. It is null in the test that builds its own systems.
        if (anim) anim->StopAll();
        anim = nullptr;
        world->state = nullptr;
        // Tests put different contents under the name c/hero.bpr, so clips cached from one of them
        // must not reach the next.
        BoneAnim_ClearCache();
    }

    // The packages text goes last into a fixed configuration, and extra goes just before it for
    // further entries such as directmodes. The animation file is read in here, so a test that
    // replaces c/hero.bpr has to do so before the call.
    v3d_CUtilPtr<zt_CModAnimationSystem> System(const std::string& packages, const std::string& extra = {}) {
        v3d_CUtilPtr<zt_CModAnimationSystem> a = new zt_CModAnimationSystem;
        a->SetEnv(env.Get());
        a->SetName("avatar_animsystem");
        a->InitActor(scope.Get(), Chunk(R"(name "avatar_animsystem" skel_actor "skel" criteria_actor "criteria"
            metastate_actor "avatar_metastate" posgen "eng_posgen_std.posgenfactory_boneanim|c/hero.bpr#body" )" +
                                        extra + " packages " + packages)
                                      .Get());
        return a;
    }
    /// Time passes, then the frame's update.
    void Frame(float seconds) {
        // With 0 seconds the update still runs: it starts and ends packages after a state change
        // while the phases stay where they are.
        real->AdvanceTime(seconds);
        anim->call("t", nullptr, "update");
    }
    v3d_EngVec3f Hand() {
        v3d_CUtilMemStack& stack = *real->GetMemStack();
        stack.BeginFrame();
        v3d_CUtilMemStackArray<v3d_EngTranslQuatf> out;
        skelPos->GetTotalTransfArray(stack, out);
        // The hand is bone 2. Its position is copied out because the array lives in the stack
        // frame that ends on the next line. Without three bones the result is (-99, -99, -99),
        // which fails the comparisons instead of reading past the array.
        const v3d_EngVec3f hand = out.GetCount() == 3 ? out[2].t : v3d_EngVec3f{-99, -99, -99};
        stack.EndFrame();
        return hand;
    }
    // The index counts the packages that were accepted, so one that was dropped moves those after
    // it down.
    zt_CAnimPackageDef& Package(int i) { return *anim->GetSystemDef()->packages[i]; }
    float Phase(int i) {
        // The query has no index of its own: it answers for the package selected last, so the
        // selection has to come first.
        anim->callInt("t", nullptr, "sel_call_package", i);
        return anim->floatCall("t", nullptr, "get_sel_anim_phase");
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (const auto& e : rec.errors) out.emplace_back(e.msg.FormatText().View());
        return out;
    }

    // These two factories are declared before posGens because its initializer takes their
    // pointers, and members are initialized in the order of their declaration.
    v3d_CUtilPtr<v3d_CEngPosGenStdBoneAnimFactory> anims = new v3d_CEngPosGenStdBoneAnimFactory;
    v3d_CUtilPtr<v3d_CEngPosGenStdBoneSkelFactory> skels = new v3d_CEngPosGenStdBoneSkelFactory;
    v3d_CUtilPtr<ModuleRoute> posGens = new ModuleRoute({{"eng_posgen_std.posgenfactory_boneanim", anims.Get()},
                                                         {"eng_posgen_std.posgenfactory_boneskel", skels.Get()}});
    v3d_CUtilPtr<v3d_CEngImpState> real;
    v3d_CUtilPtr<v3d_CEngPos> skelPos;
    v3d_CUtilPtr<Liar> skel;
    v3d_CUtilPtr<Hands> hands;
    v3d_CUtilPtr<zt_CModMetaStateEngine> states;
    v3d_CUtilPtr<zt_CModCriteriaCollector> criteria;
    v3d_CUtilPtr<zt_CModAnimationSystem> anim;
};

TEST_F(AnimSystemTest, AMetaStateChangeCrossFadesTheTwoClipsInTheBones) {
    anim = System(kPackages);
    // Texts()[0] is evaluated just when the assertion fails, and then there is an error to show.
    ASSERT_EQ(rec.ErrorCount(), 0) << Texts()[0];
    EXPECT_EQ(anim->intCall("t", nullptr, "is_active"), 1);
    EXPECT_EQ(scope->FindActor("avatar_animsystem"), anim.Get());
    Frame(0);
    v3d_EngVec3f hand = Hand();
    EXPECT_NEAR(hand.x, 2, 1e-4);
    EXPECT_NEAR(hand.y, 0, 1e-4);

    states->SetStateActiveByName("walk");
    // No time passes, so the update does no more than start the change: walk enters at weight 0
    // while idle keeps its channel to fade out on.
    Frame(0);
    EXPECT_EQ(Package(0).state, kAnimExiting);
    EXPECT_EQ(Package(1).state, kAnimPlaying);
    EXPECT_NEAR(Hand().y, 0, 1e-4) << "a blend starts from the old clip";
    // Both fades move at 2 a second: a quarter second in, the weights are equal and the arm is half
    // way (45 degrees); the heights rise all the way through the fade.
    float lastY = 0;
    for (int step = 1; step <= 5; ++step) {
        Frame(0.05f);
        hand = Hand();
        // Strictly higher at each step, so a fade that stalls or jumps back fails even if it ends
        // at the right place.
        EXPECT_GT(hand.y, lastY) << "step " << step;
        lastY = hand.y;
    }
    EXPECT_NEAR(hand.x, 1 + std::cos(0.78539816f), 1e-3);
    EXPECT_NEAR(hand.y, std::sin(0.78539816f), 1e-3);
    // The skeleton's trackers see both channels at half weight, each with its package's clip.
    zt_CAnimChannelView& view = *anim;
    // Collected over both groups, so a channel wrongly active in the wave's group would show up in
    // the count.
    std::vector<zt_SAnimChannelState> playing;
    for (int g = 0; g < view.GetAnimGroupCount(); ++g)
        for (int c = 0; c < view.GetAnimChannelCount(g); ++c)
            if (view.GetAnimChannel(g, c).active) playing.push_back(view.GetAnimChannel(g, c));
    ASSERT_EQ(playing.size(), 2u);
    for (const zt_SAnimChannelState& c : playing) EXPECT_NEAR(c.weight, 0.5f, 1e-3);
    EXPECT_NE(playing[0].animId, playing[1].animId);
    EXPECT_FALSE(view.GetAnimChannel(view.GetAnimGroupCount(), 0).active) << "a group out of range";
    // Six more steps make 0.55 seconds in all. The fades need 0.5, so one step is to spare for
    // rounding and for the update that frees the channel.
    for (int step = 0; step < 6; ++step) Frame(0.05f);
    hand = Hand();
    EXPECT_NEAR(hand.x, 1, 1e-4);
    EXPECT_NEAR(hand.y, 1, 1e-4);
    EXPECT_EQ(Package(0).state, kAnimInactive) << "faded out, off its channel";
    EXPECT_EQ(Package(0).channel, nullptr);
    // Idle held the first channel. Once its fade is over the channel is free again for a later
    // package.
    EXPECT_EQ(anim->GetGroups()->groups[0].channels[0].active, false);
    EXPECT_EQ(rec.ErrorCount(), 0) << Texts()[0];
}

TEST_F(AnimSystemTest, AOneShotNotifiesOnceAndReturnsToIdle) {
    anim = System(kPackages);
    Frame(0);
    states->SetStateActiveByName("wave");
    Frame(0);
    EXPECT_EQ(Package(2).state, kAnimPlaying);
    // The wave has no enter_conditions, so nothing is blended: the clip's 0.5 is added to the
    // hand's rest height of 1 at once.
    EXPECT_NEAR(Hand().z, 1.5f, 1e-4) << "a cut enters at full weight";
    // One second, twice the length of the wave. It ends about half way through, and the steps
    // after that would reveal a second notification.
    for (int step = 0; step < 20; ++step) Frame(0.05f);
    EXPECT_EQ(hands->Count("waved"), 1);
    // The test never sets idle itself: the wave's second notification does, by sending
    // set_state_active to the meta states when it ends.
    EXPECT_TRUE(states->IsStateActive("idle"));
    EXPECT_NE(Package(2).state, kAnimPlaying);
    EXPECT_EQ(Package(0).state, kAnimPlaying);
    EXPECT_NEAR(Hand().z, 1.0f, 1e-4) << "the wave has cut out";

    // Looped notifications: once per cycle, also across the wrap.
    states->SetStateActiveByName("walk");
    // Five seconds of a clip that lasts one. The phase passes 0.5 at 0.5, 1.5, 2.5, 3.5 and 4.5
    // seconds, and the run ends half a second away from the next pass, so rounding cannot change
    // the count.
    for (int step = 0; step < 50; ++step) Frame(0.1f);
    EXPECT_EQ(hands->Count("step left"), 5);
}

TEST_F(AnimSystemTest, SaveAndLoadRestoreThePhase) {
    anim = System(kPackages);
    states->SetStateActiveByName("walk");
    Frame(0);
    // Walk lasts one second, so its phase equals the seconds played: 0.3 here, and 0.7 after the
    // four steps that follow the save.
    Frame(0.3f);
    const float saved = Phase(1);
    EXPECT_NEAR(saved, 0.3f, 1e-5);
    world::SaveGame save(1);
    anim->callObj("t", nullptr, "save", &save);
    // Moves on from the saved phase, so that the load has something to undo.
    for (int step = 0; step < 4; ++step) Frame(0.1f);
    EXPECT_NEAR(Phase(1), 0.7f, 1e-5);

    anim->callObj("t", nullptr, "load", &save);
    EXPECT_NEAR(Phase(1), saved, 1e-5);
    EXPECT_EQ(Package(1).state, kAnimPlaying);
    // A load that restored the phase but left the mode standing would stay at 0.3 here.
    Frame(0.1f);
    EXPECT_NEAR(Phase(1), 0.4f, 1e-5) << "the velocity came back too";

    // A record without its phase or velocity is passed over, as is an unknown package.
    const char* broken[] = {R"(activeanims { packagename "walk" modevel 1.0 })",
                            R"(activeanims { packagename "walk" modephase 0.9 })",
                            R"(activeanims { packagename "run" modephase 0.9 modevel 1.0 })"};
    // Walk stands at 0.4 before the first round. A phase of 0.9 afterwards would mean that the
    // broken record was used, and 0.4 that the load did not start the package afresh.
    for (const char* text : broken) {
        world::SaveGame bad(Chunk(text), 1);
        anim->callObj("t", nullptr, "load", &bad);
        EXPECT_NEAR(Phase(1), 0.0f, 1e-5) << text << ": the load's fresh start stays";
    }
}

TEST_F(AnimSystemTest, AClipWithoutLengthStandsOrEndsAtOnce) {
    // The file has the clips 0 to 2, so index 9 names none and there is no length to derive a
    // velocity from. The looped package has to stand still, the other one has to finish.
    anim = System(R"(
        { package_name "still" groupidx 0 animidx 9 looped 1 state_req "walk" }
        { package_name "gone" groupidx 1 animidx 9 state_req "walk"
          notify { notif_cmd "done" notif_phase 1.0 notif_actor "hands" notif_param "" } })");
    states->SetStateActiveByName("walk");
    Frame(0);
    EXPECT_EQ(hands->Count("done"), 1) << "finished and told in the step it started";
    // Half a second more would move a phase that is not really standing, or send the notification
    // again.
    Frame(0.5f);
    EXPECT_EQ(Package(0).channel->animMode->GetVel(), 0.0f);
    EXPECT_EQ(Phase(0), 0.0f);
    EXPECT_EQ(Package(1).state, kAnimFinished);
    EXPECT_EQ(hands->Count("done"), 1);
    // Dividing by a length of 0 would give an infinite velocity and from it a phase that is not a
    // number.
    for (float v : {Phase(0), Phase(1)}) EXPECT_TRUE(std::isfinite(v));
}

TEST_F(AnimSystemTest, PackagesAreCheckedAsTheyAreRead) {
    // The file has two groups, so 2 and -1 are both outside. An unknown state drops a package
    // unless it also has a con_exp, which then decides in its place, and a direct mode that does
    // not exist drops it too. A wrong axis or transition type falls back to a default, and the
    // package stays.
    anim = System(R"(
        { package_name "last" groupidx 1 animidx 0 state_req "idle" }
        { package_name "beyond" groupidx 2 animidx 0 state_req "idle" }
        { package_name "negative" groupidx -1 animidx 0 state_req "idle" }
        { package_name "unknown" groupidx 0 animidx 0 state_req "swim" }
        { package_name "criteria" groupidx 0 animidx 0 state_req "swim" con_exp "c:k" }
        { package_name "axis" groupidx 0 animidx 0 speedsync_axis "Y" looped 1 }
        { package_name "badaxis" groupidx 0 animidx 0 speedsync_axis "w" looped 1 }
        { package_name "lost" groupidx 0 animidx 0 directmodeidx "hands" }
        { package_name "cut" groupidx 0 animidx 0 enter_conditions { enter_type "fade" } })",
                  R"(directmodes { mode_actor "hands" })");
    std::vector<std::string> names;
    for (const auto& p : anim->GetSystemDef()->packages) names.emplace_back(p->packageName.View());
    EXPECT_EQ(names, (std::vector<std::string>{"last", "criteria", "axis", "badaxis", "cut"}));
    const std::vector<std::string> texts = Texts();
    // Looks for a part of the text, so that the message may have a prefix and other errors may
    // stand beside it.
    auto reported = [&](const std::string& text) {
        for (const std::string& t : texts)
            if (t.find(text) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(reported("Group index 2 is out of range. Max group idx is 1."));
    EXPECT_TRUE(reported("Group index -1 is out of range. Max group idx is 1."));
    EXPECT_TRUE(reported("Axis w is not legal."));
    EXPECT_TRUE(reported("Direct mode \"hands\" has no mode."));
    // The indices follow the list of names above: 1 is "criteria", whose unknown state was cleared
    // when the package was kept.
    EXPECT_TRUE(Package(1).stateReq.IsEmpty());
    // The capital "Y" is accepted as axis 1, while the illegal "w" leaves axis 0.
    EXPECT_EQ(Package(2).speedSyncAxis, 1);
    EXPECT_EQ(Package(3).speedSyncAxis, 0);
    // "fade" is not a blend, so the package enters with a cut.
    EXPECT_FALSE(Package(4).enterTransitions[0]->blend);
    // The default notification: the non-looped ones that have no "notify" list.
    EXPECT_EQ(Package(0).notifications.GetCount(), 1);
    EXPECT_EQ(Package(0).notifications[0]->command, "set_state_active");
    // "axis" is looped. It never comes to an end, so it gets no notification for one.
    EXPECT_EQ(Package(2).notifications.GetCount(), 0);
}

TEST_F(AnimSystemTest, AModeManagerPackageSharesAModeGroupAndIsRegistered) {
    // Set up before System, because the first package names the manager as its modemgr_actor.
    v3d_CUtilPtr<world::ModeManager> manager = new world::ModeManager;
    manager->SetEnv(env.Get());
    manager->InitActor(scope.Get(), Chunk(R"(name "modemgr")").Get());
    anim = System(R"(
        { package_name "walk" groupidx 0 animidx 1 looped 1 state_req "walk" modemgr_actor "modemgr"
          speedsync_axis "y" move_distance 1.6 speedsync_factor 0.5 }
        { package_name "walk2" groupidx 1 animidx 1 looped 1 state_req "walk" modegroup 1 })");
    // The first package gives no modegroup in its text and still comes out with 1, the group that
    // "walk2" asks for.
    EXPECT_EQ(Package(0).modeGroup, 1);
    states->SetStateActiveByName("walk");
    Frame(0);
    ASSERT_NE(Package(0).channel, nullptr);
    ASSERT_NE(Package(1).channel, nullptr);
    // The packages play in different bone groups. With a single mode behind both, their phases
    // cannot drift apart.
    EXPECT_EQ(Package(0).channel->animMode, Package(1).channel->animMode) << "one mode for the mode group";
    const world::ModeEntry* entry = manager->GetDef()->Find(v3d_CUtilStr("walk"));
    ASSERT_NE(entry, nullptr);
    // The manager holds the playing mode itself, not a copy, so a velocity set through the entry
    // acts on both packages.
    EXPECT_EQ(entry->mode.Get(), Package(0).channel->animMode.Get());
    EXPECT_EQ(entry->tag, 1);
    // The clip lasts one second, so 1.6 moved per cycle is also a speed of 1.6 per second.
    EXPECT_EQ(entry->referenceSpeed, 1.6f);
    EXPECT_EQ(entry->factor, 0.5f);
    // "walk2" shares the mode but names no manager, so it adds no entry of its own.
    EXPECT_EQ(manager->GetDef()->GetEntries().size(), 1u);
}

TEST_F(AnimSystemTest, SlotsOutsideThePositionAreReportedAndLeftOut) {
    // Replaces the fixture's file before System reads it. Group 0 now has -1 for its weight, and
    // its first channel has -1 for its clip.
    files->files["c/hero.bpr"] = ResText(std::string(R"(format "vorak3d_std_bone_anim_runtime_2x1x2"
data { anim_set_array { name "body" bone_count 3
  group_array { mode_idx -1 channel_array 0 0 1 -1  0 1 3 4 } { mode_idx 5 channel_array 0 2 6 7 })") +
                                         kAnimClips);
    // Package and state are called "idle", but animidx 1 is the clip "walk", so the arm is
    // expected to make the quarter turn.
    anim = System(R"({ package_name "idle" groupidx 0 animidx 1 looped 1 state_req "idle" })");
    // One report for the weight slot of the group and one for the clip slot of the channel.
    EXPECT_EQ(Codes(), (std::vector<std::string>{"vorak_ext/action/animsystem.invalid_slot",
                                                 "vorak_ext/action/animsystem.invalid_slot"}));
    const auto& groups = anim->GetGroups()->groups;
    ASSERT_EQ(groups.GetCount(), 2);
    EXPECT_EQ(groups[0].channelCount, 1) << "the channel without a clip slot is left out";
    // The channel that is left moves up to index 0 and keeps its own slots: 3 is the fade of the
    // second channel in the file.
    EXPECT_EQ(groups[0].channels[0].fadeSlot, 3);
    Frame(0);
    EXPECT_EQ(Package(0).channel, &groups[0].channels[0]);
    EXPECT_NEAR(Hand().y, 1, 1e-4) << "the group without a weight slot plays at full weight";
}

TEST_F(AnimSystemTest, TheQueriesTheDumpAndTheSkeletonsSwitch) {
    anim = System(kPackages);
    Frame(0);
    // The three packages have the indices 0 to 2. Selecting 3 has to lead to the answer -1, not to
    // a read past the list.
    anim->callInt("t", nullptr, "sel_call_package", 3);
    EXPECT_EQ(anim->floatCall("t", nullptr, "get_sel_anim_phase"), -1.0f) << "one past the last package";
    anim->callInt("t", nullptr, "sel_call_package", 1);
    EXPECT_EQ(anim->floatCall("t", nullptr, "get_sel_fade_phase"), 0.0f) << "off its channel";
    anim->callInt("t", nullptr, "sel_call_package", 0);
    EXPECT_EQ(anim->floatCall("t", nullptr, "get_sel_fade_phase"), 1.0f);
    // No time has passed since idle started, so its phase is still 0.000. Channels that are off
    // print a fade of 0 and a phase of -1.
    EXPECT_EQ(anim->strCall("t", nullptr, "get_dump_string"),
              "** Active animations **\r\n[Group 0]\r\n"
              "Channel: 0 Name: idle Fade: 1.0 = 1.0 Phase: 0.000 = 0.000\r\n"
              "Channel: 1 OFF Fade: 0.0 = 0.0 Phase: -1.000 = -1.000\r\n"
              "[Group 1]\r\nChannel: 0 OFF Fade: 0.0 = 0.0 Phase: -1.000 = -1.000\r\n");
    anim->call("t", nullptr, "deactivate");
    EXPECT_EQ(anim->intCall("t", nullptr, "is_active"), 0);

    // While the skeleton's reference position is disabled nothing plays.
    const v3d_CUtilPtr<v3d_CEngPos> reference = real->NewPos("t", "reference");
    // A new position is not enabled yet, so handing it over is enough to stop the playing.
    anim->SetEnablePos(reference.Get());
    Frame(0.1f);
    EXPECT_EQ(Package(0).state, kAnimInactive);
    // The fade goes to 0 at once, without the blend of idle's exit_conditions, so nothing of the
    // clip is left in the bones.
    EXPECT_EQ(anim->GetGroups()->groups[0].channels[0].fadeMode->GetPhase(), 0.0f);
    reference->SetEnable(true);
    // The idle state was active throughout, so one update is enough to start its package again.
    Frame(0);
    EXPECT_EQ(Package(0).state, kAnimPlaying) << "the update still runs while deactivated";
}

TEST_F(AnimSystemTest, DamagedAnimationFilesAreSurvived) {
    const std::string text = std::string(kAnimHead) + kAnimClips;
    const std::vector<std::uint8_t> image(text.begin(), text.end());
    int round = 0;
    const MutationReport report = RunMutations(image, 18, 150, [&](std::span<const std::uint8_t> bytes) {
        // A file name of its own for each round, so that clips read in an earlier round are not
        // taken for this one's.
        const std::string name = "c/m" + std::to_string(round++) + ".bpr";
        files->files[name] = ResBytes(bytes.begin(), bytes.end());
        v3d_CUtilPtr<zt_CModAnimationSystem> a = new zt_CModAnimationSystem;
        a->SetEnv(env.Get());
        a->InitActor(scope.Get(), Chunk(std::string(R"(skel_actor "skel" criteria_actor "criteria"
            metastate_actor "avatar_metastate" posgen "eng_posgen_std.posgenfactory_boneanim|)") +
                                        name + "#body\" packages " + kPackages)
                                      .Get());
        // Starting walk and then going back to idle takes the damaged clips through entering,
        // timing and leaving, not just through the reading.
        states->SetStateActiveByName("walk");
        real->AdvanceTime(0.1f);
        a->call("t", nullptr, "update");
        states->SetStateActiveByName("idle");
        a->call("t", nullptr, "update");
        // Stopped before it is released, as the fixture does with its own system, so that nothing
        // plays on into the next round.
        a->StopAll();
    });
    EXPECT_TRUE(report.failures.empty()) << report.Summary();

    // Damaged configurations: whatever still reads as a chunk is set up and stepped.
    const std::string config = std::string(R"(skel_actor "skel" criteria_actor "criteria"
        metastate_actor "avatar_metastate" posgen "eng_posgen_std.posgenfactory_boneanim|c/hero.bpr#body"
        directmodes { mode_actor "hands" } packages )") +
                               kPackages;
    const std::vector<std::uint8_t> configImage(config.begin(), config.end());
    const MutationReport configs = RunMutations(configImage, 19, 150, [&](std::span<const std::uint8_t> bytes) {
        v3d_CUtilPtr<v3d_CUtilMemStream> stream = new v3d_CUtilMemStream(nullptr, "cfg", "cfg.qlm");
        // Skipped for an empty image, whose data pointer may be null.
        if (!bytes.empty()) stream->Write(static_cast<int>(bytes.size()), bytes.data());
        // Writing leaves the position at the end of the stream, so without this the loader would
        // find nothing to read.
        stream->SetPos(0);
        int encoding = 0;
        v3d_CUtilQlmChunkPtr chunk;
        v3d_UtilQlmTextLoadChunk(rec.Handler(), "cfg", stream.Get(), true, encoding, chunk);
        v3d_CUtilPtr<zt_CModAnimationSystem> a = new zt_CModAnimationSystem;
        a->SetEnv(env.Get());
        // The chunk starts out null, and InitActor gets whatever the loader left in it, also after
        // a text that could not be read.
        a->InitActor(scope.Get(), chunk.Get());
        states->SetStateActiveByName("wave");
        real->AdvanceTime(0.1f);
        a->call("t", nullptr, "update");
        // The dump reads names, fades and phases of the channels, so it is run over whatever the
        // damaged configuration has set up.
        a->strCall("t", nullptr, "get_dump_string");
        a->StopAll();
    });
    EXPECT_TRUE(configs.failures.empty()) << configs.Summary();
}

}  // namespace
