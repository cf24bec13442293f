// A whole configured tree, read from Quilm text: groups and capsules nested three deep, routed by
// dispatchers and switches, stepped with per-step senders and an event manager configured from a
// Quilm data actor.
#include "frm/actor/evt_mgr.h"
#include "mod/core/core_fixture.h"
#include "mod/quilm/module.h"

namespace {

// The shape of a small level: a "hub" routes commands into the house capsule, whose "router"
// routes them on to a door switch and, through the room capsule inside, to a lamp switch. Every
// switch, sender and step reports to "log". The event manager reads its trace flag from "settings".
constexpr std::string_view kTree = R"(
children
    { type "mod_qlm.data" param { name "settings" res "settings.qlm" } }
    { type "mod_core.evtmgr"
      param { name "events" extconfig_actor "settings" extconfig_entry_log "trace.events" } }
    { type "test.probe" param { name "log" state 1 } }
    { type "mod_core.dispatch"
      param { name "hub"
              entries { cmds "open" "close" "get_door" "light" targets "house" }
                      { cmds "ping" targets "log" } } }
    { type "mod_core.capsule"
      param { local_name "house_ctl" local_deleg_name "house_self" export_deleg_name "house"
              deleg_target "router" scope "house"
              child_type "mod_core.group"
              child_param {
                children
                  { type "mod_core.dispatch"
                    param { name "router"
                            entries { cmds "open" targets "door" newcmd "set_value_on" }
                                    { cmds "close" targets "door" newcmd "set_value_off" }
                                    { cmds "get_door" targets "door" newcmd "get_value" }
                                    { cmds "light" targets "room" newcmd "toggle_value" } } }
                  { type "mod_core.switch"
                    param { name "door" target "^log" cmd_on "door_opened" cmd_off "door_closed" } }
                  { type "mod_core.onaction" param { name "clock" target "^log" cmd "tick" } }
                  { type "mod_core.oninit" param { target "^log" cmd "house_ready" } }
                  { type "mod_core.capsule"
                    param { local_name "room_ctl" export_deleg_name "room" deleg_target "lamp" scope "room"
                            child_type "mod_core.switch"
                            child_param { name "lamp" target "^^log" cmd_on "lamp_on" cmd_off "lamp_off" } } } } } }
)";

class TreeTest : public ModCoreTest {
protected:
    TreeTest() {
        env->GetFactoryDisp()->Admit(rec.Handler(), "shell", "mod_qlm", v3d_ModQlmEntry, nullptr);
        resMgr->texts["settings.qlm"] = "trace { events 1 }";
        root =
            v3d_FrmCreateActor(env.Get(), "level.qlm", "mod_core.group", scope.Get(), Parse(kTree, "level.qlm").Get());
        log = Find<Probe>("log");
    }

    /// What the log received since the last look.
    std::vector<std::string> Logged() {
        std::vector<std::string> out;
        out.swap(log->received);
        return out;
    }

    v3d_FrmActorPtr root;
    Probe* log = nullptr;
};

TEST_F(TreeTest, StepsAndRoutesCommandsWithoutAnyError) {
    ASSERT_TRUE(root);
    ASSERT_NE(log, nullptr);
    for (const auto& e : rec.errors) ADD_FAILURE() << e.msg.FormatText().View();
    EXPECT_EQ(Logged(), std::vector<std::string>{"house_ready"});

    // Only the exported names are seen from the level; the rest is enclosed.
    v3d_CFrmActor* hub = scope->FindActor("hub");
    ASSERT_NE(hub, nullptr);
    ASSERT_NE(scope->FindActor("house"), nullptr);
    EXPECT_EQ(scope->FindActor("router"), nullptr);
    EXPECT_EQ(scope->FindActor("room"), nullptr);
    ASSERT_NE(scope->FindActor("house")->FindChild("room"), nullptr);

    root->SetActive(true);
    for (int i = 0; i < 3; ++i) root->Action(0.1f);
    EXPECT_EQ(Logged(), std::vector<std::string>(3, "tick"));

    hub->call("test", nullptr, "open");
    EXPECT_EQ(Logged(), std::vector<std::string>{"door_opened"});
    EXPECT_EQ(hub->intCall("test", nullptr, "get_door"), 1);
    hub->call("test", nullptr, "light");
    hub->call("test", nullptr, "light");
    hub->call("test", nullptr, "ping");
    EXPECT_EQ(Logged(), (std::vector<std::string>{"lamp_on", "lamp_off", "ping"}));

    // A delayed command through the event manager, fired by the level's own steps.
    auto* events =
        dynamic_cast<v3d_CFrmEvtMgr*>(scope->FindActor("events")->objCall("test", nullptr, "get_evtmgrobj").Get());
    ASSERT_NE(events, nullptr);
    EXPECT_TRUE(events->GetTrace()) << "as the settings say";
    events->InsertEvent(0.25f, hub, "timer", nullptr, "close");
    root->Action(0.1f);
    root->Action(0.1f);
    EXPECT_EQ(Logged(), (std::vector<std::string>{"tick", "tick"}));
    root->Action(0.1f);
    EXPECT_EQ(Logged(), (std::vector<std::string>{"door_closed", "tick"}))
        << "the event manager steps before the house in the level's order";
    EXPECT_EQ(hub->intCall("test", nullptr, "get_door"), 0);
    ASSERT_GE(rec.infos.size(), 2U);
    EXPECT_EQ(rec.infos[rec.infos.size() - 2].msg.m_Code, "frm/actor/frm_evtmgr.insert_event");
    EXPECT_EQ(rec.infos.back().msg.m_Code, "frm/actor/frm_evtmgr.fire_event");

    // The house is switched off from inside and steps no more; then it destroys itself.
    v3d_CFrmActor* houseCtl = scope->FindActor("house")->FindChild("house_ctl");
    ASSERT_NE(houseCtl, nullptr);
    houseCtl->call("test", nullptr, "deactivate");
    root->Action(0.1f);
    EXPECT_TRUE(Logged().empty());
    v3d_CUtilEye<v3d_CFrmActor> house = scope->FindActor("house");
    houseCtl->call("test", nullptr, "destroy");
    root->Action(0.1f);
    EXPECT_FALSE(house);
    EXPECT_EQ(scope->FindActor("house"), nullptr);

    EXPECT_EQ(rec.ErrorCount(), 0);
    root->DoneActor();
    EXPECT_EQ(rec.ErrorCount(), 0);
}

}  // namespace
