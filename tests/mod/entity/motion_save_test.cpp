// The motion server, the walking physics and the walk to target stored and loaded with an engine
// state: references, settings and the pending motion come back, and the loaded actors go on from there.
#include <string>

#include "eng/interf/eng_box.h"
#include "mod/engbase/engbase_fixture.h"
#include "mod/engbase/resp_registry.h"
#include "mod/entity/module.h"
#include "mod/entity/motion_server.h"
#include "mod/entity/walk_goto.h"
#include "mod/entity/walk_phys.h"
#include "mod/entity/world_holder.h"

namespace {

// Keeps the world holder, which answers the state, position and box for the server, among the
// probes, so that it is stored and loaded together with the actors that name it and the loaded
// server can get its position from the loaded state.
class MotionSaveTest : public EngBaseTest {
protected:
    MotionSaveTest() {
        disp->Admit(rec.Handler(), "shell", "mod_entity", v3d_ModEntityEntry, nullptr);
        disp->Admit(rec.Handler(), "shell", "mtest", MotionTestModule, nullptr);
        const v3d_CUtilPtr<WorldHolder> made = MakeAs<WorldHolder>("mtest.world", "name \"world\"", "world");
        // Holds the actor once made goes out of scope, which keeps the plain pointer world good,
        // and puts it in the set that WithProbes hands to RoundTrip.
        probes.push_back(made.Get());
        world = made.Get();
        world->state = state.Get();
        world->resp = new v3d_CModEngUtilResp;
        world->resp->SetState(state.Get());
        world->pos = pos;
        world->box = state->NewBox("test", "b");
        AddProbe("ctl");
    }
    /// The actors, then the probes they may name, as a saved game holds them all.
    template <class... A>
    std::vector<v3d_FrmActorPtr> WithProbes(A*... actors) {
        // The tested actors come first, so loaded[0] and loaded[1] follow the argument order
        // however many probes come after them.
        std::vector<v3d_FrmActorPtr> all = {actors...};
        for (const auto& probe : probes) all.push_back(probe.Get());
        return all;
    }

    WorldHolder* world = nullptr;
};

TEST_F(MotionSaveTest, TheServerComesBackWithItsPositionBoxSettingsAndPendingMotion) {
    pos->SetTransf({{1, 2, 3}, {0, 0, 0, 1}});
    // coll_enable is left out and collisions are off, so the pending motion later applies in full,
    // with no geometry to stop it.
    const auto server = MakeAs<v3d_CModEntityMotionServer>(
        "mod_entity.motionserver",
        "name \"server\" state \"world\" pos_actor \"world\" box_actor \"world\" collprec 0.001 maxmoveout 0.5 "
        "updir 0. 0. 1. floor_eps 0.05 floor_step 0.3 squeeze_limit 0.01 squeeze_cmd_begin \"sq_on\" "
        "squeeze_cmd_end \"sq_off\" ctrl_target \"ctl\" inform_cmd_floor_posid \"floor_id\"",
        "server");
    ASSERT_EQ(rec.ErrorCount(), 0) << rec.LastCode();
    server->callTranslquatf("t", nullptr, "add_motion", {{0, 0, 1}, {0, 0, 0, 1}});
    const std::vector<v3d_FrmActorPtr> loaded = RoundTrip(WithProbes(server.Get()));
    ASSERT_EQ(rec.ErrorCount(), 0) << rec.LastCode();
    auto* again = dynamic_cast<v3d_CModEntityMotionServer*>(loaded[0].Get());
    ASSERT_NE(again, nullptr);
    ASSERT_NE(LoadedState(), nullptr);
    const v3d_CUtilPtr<v3d_CEngPos> loadedPos = again->GetPos(nullptr);
    ASSERT_TRUE(loadedPos);
    EXPECT_EQ(loadedPos->GetState(), LoadedState());
    EXPECT_EQ(loadedPos->GetName(), "p");
    // Read through the getter, since a query such as get_transf would perform the pending motion
    // and leave nothing to compare.
    EXPECT_TRUE(TransfNear(again->GetPendingMotion(), {{0, 0, 1}, {0, 0, 0, 1}}));
    EXPECT_EQ(again->vec3fCall("t", nullptr, "get_updir"), (v3d_FrmVec3f{0, 0, 1}));
    EXPECT_FALSE(again->IsCollEnabled());

    // It goes on from there: the pending motion moves the loaded position, not the old one.
    again->call("t", nullptr, "flush_motion");
    // The stored (1, 2, 3) plus the pending (0, 0, 1) gives (1, 2, 4); the old position staying at
    // z = 3 shows that the two states share no position.
    EXPECT_TRUE(TransfNear(loadedPos->GetTransf(), {{1, 2, 4}, {0, 0, 0, 1}}));
    EXPECT_TRUE(TransfNear(pos->GetTransf(), {{1, 2, 3}, {0, 0, 0, 1}}));
}

TEST_F(MotionSaveTest, WalkingActorsComeBackWithTheirLinksAndState) {
    // Serves both as the motion actor of phys and as the target that goto walks to, so it is made
    // before either of them.
    AddProbe("body");
    const auto phys = MakeAs<v3d_CModEntityWalkPhys>(
        "mod_entity.walkphys",
        "name \"phys\" motion_actor \"body\" mode \"fly\" look_actor \"\" vel_actor \"\" gravity 9.5 jump_vel 4.0 "
        "notify_target \"ctl\" notify_cmd_move_forw \"forw\" notify_cmd_move_back \"back\" notify_cmd_move_stop "
        "\"stop\" notify_cmd_floor_begin \"in\" notify_cmd_floor_end \"out\"",
        "phys");
    const auto walk = MakeAs<v3d_CModEntityWalkGoto>(
        "mod_entity.walkgoto",
        "name \"goto\" phys_actor \"phys\" max_vel 3.0 max_spin 2.0 walk_opening 0.5 aim_dist 0.25 move_to \"body\" "
        "notify_target \"ctl\" notify_cmd_arrived_on \"here\" notify_cmd_arrived_off \"away\"",
        "goto");
    ASSERT_EQ(rec.ErrorCount(), 0) << rec.LastCode();
    // One unit along y, which is forwards, stays pending because no update runs before the save;
    // the loaded actor's update later reports it as "forw".
    phys->callTranslquatf("t", nullptr, "add_motion", {{0, 1, 0}, {0, 0, 0, 1}});
    const std::vector<v3d_FrmActorPtr> loaded = RoundTrip(WithProbes(phys.Get(), walk.Get()));
    ASSERT_EQ(rec.ErrorCount(), 0) << rec.LastCode();
    auto* phys2 = dynamic_cast<v3d_CModEntityWalkPhys*>(loaded[0].Get());
    ASSERT_NE(phys2, nullptr);
    EXPECT_EQ(phys2->GetMode(), v3d_CModEntityWalkPhys::Mode::Fly);
    // Saving does not use up the motion of the stored actor, so its answer can still serve as the
    // expected value.
    EXPECT_TRUE(TransfNear(phys2->GetMotionTransf(nullptr), phys->GetMotionTransf(nullptr)))
        << "the pending motion survived, on what the motion actor answers";
    // Emptied here so that a "forw" found below can only come from the loaded actor's update.
    CallLog().clear();
    phys2->call("t", nullptr, "update");
    ASSERT_FALSE(CallLog().empty());
    bool sentForw = false;
    // The update may log other calls as well, so one matching line anywhere is enough.
    for (const std::string& line : CallLog()) sentForw = sentForw || line.find(" forw") != std::string::npos;
    EXPECT_TRUE(sentForw) << "the notify target and its command came back";
    ASSERT_NE(dynamic_cast<v3d_CModEntityWalkGoto*>(loaded[1].Get()), nullptr);
}

}  // namespace
