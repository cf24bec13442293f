/*
 * Drives an actor that owns an event manager, and checks that events put into that manager reach a
 * probe once the stepped time covers their delay. The fixture registers a settings actor first,
 * because building the actor under test already asks it whether to trace. The tests then advance
 * time by hand through Action and compare what the probe has received. The last one stores and
 * restores the actor and checks that the copy delivers its own pending event without touching the
 * original target.
 */
#include "mod/core/evt_mgr_actor.h"

#include "mod/core/core_fixture.h"

namespace {

// Answers the two field commands of a data actor from a table of int fields.
class FieldSource final : public v3d_CFrmActor {
public:
    // Reading a field takes two calls: this one remembers the name, and intCall then answers for
    // the name remembered last. Both keep the info string they were given, so a test can see which
    // configuration position the caller passed.
    void callStr(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd, const v3d_CUtilStr& p) override {
        if (!(cmd == "select_field_req")) return v3d_CFrmActor::callStr(info, sender, cmd, p);
        selected = std::string(p.View());
        selectInfo = info;
    }
    int intCall(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) override {
        if (!(cmd == "field_access_int")) return v3d_CFrmActor::intCall(info, sender, cmd);
        accessInfo = info;
        const auto found = fields.find(selected);
        // A field missing from the table reads as 0, so a test that sets no field runs with the
        // trace off.
        return found != fields.end() ? found->second : 0;
    }

    std::map<std::string, int> fields;
    std::string selected;
    v3d_CUtilStr selectInfo;
    v3d_CUtilStr accessInfo;
};

// The line breaks matter: extconfig_actor starts at 2,1 and extconfig_entry_log at 3,1, and the
// tests expect exactly these positions as info strings.
constexpr std::string_view kConfig =
    "name \"events\"\n"
    "extconfig_actor \"settings\"\n"
    "extconfig_entry_log \"debug/log_events\"\n";

class EvtMgrActorTest : public ModCoreTest {
protected:
    EvtMgrActorTest() {
        settings = new FieldSource;
        settings->SetEnv(env.Get());
        scope->Register("test", settingsEntry, "settings", settings.Get());
        target = dynamic_cast<Probe*>(Make("test.probe", "name \"door\"").Get());
    }

    // The fixture's actor member holds the reference, so the returned pointer is valid only until
    // the next call replaces it. The previous actor is still held while the new one is being
    // built.
    v3d_CModCoreEvtMgr* MakeEvtMgr(std::string_view text = kConfig) {
        actor = Make("mod_core.evtmgr", text);
        return dynamic_cast<v3d_CModCoreEvtMgr*>(actor.Get());
    }

    v3d_CUtilPtr<FieldSource> settings;
    v3d_CFrmAdminEntry settingsEntry;
    v3d_CUtilPtr<Probe> target;
    v3d_FrmActorPtr actor;
};

TEST_F(EvtMgrActorTest, StepsItsManagerAndHandsItOut) {
    v3d_CModCoreEvtMgr* a = MakeEvtMgr();
    ASSERT_EQ(rec.ErrorCount(), 0);
    EXPECT_EQ(scope->FindActor("events"), a);
    EXPECT_EQ(a->GetActorState(), v3d_FrmActorState::Active);
    EXPECT_EQ(settings->selected, "debug/log_events");
    EXPECT_EQ(settings->selectInfo, "cfg.qlm|3,1");
    EXPECT_EQ(settings->accessInfo, "cfg.qlm|2,1");

    const v3d_FrmObjPtr obj = a->objCall("test", target.Get(), "get_evtmgrobj");
    auto* mgr = dynamic_cast<v3d_CFrmEvtMgr*>(obj.Get());
    ASSERT_EQ(mgr, a->GetEvtMgr());
    ASSERT_NE(mgr, nullptr);
    EXPECT_EQ(mgr->GetName(), "cfg.qlm|1,1") << "the position of the name field";
    EXPECT_EQ(mgr->GetEnv(), env.Get());
    EXPECT_FALSE(mgr->GetTrace());

    // The delay of 0.5 is not covered by the first step of 0.25, but it is by the total of 0.75
    // after the second.
    mgr->InsertEvent(0.5f, target.Get(), "later", nullptr, "open");
    a->Action(0.25f);
    EXPECT_TRUE(target->received.empty());
    a->Action(0.5f);
    EXPECT_EQ(target->received, std::vector<std::string>{"open"});
    EXPECT_EQ(target->lastInfo, "later");

    mgr->InsertEvent(1, target.Get(), "later", nullptr, "close");
    v3d_FrmLines lines;
    a->DumpInfo(lines);
    v3d_FrmLines expected;
    mgr->Dump(expected, nullptr);
    ASSERT_EQ(lines.GetCount(), 3);
    for (int i = 0; i < lines.GetCount(); ++i) EXPECT_EQ(lines[i], expected[i]);

    // The step of 5 goes well past the delay of 1, so an unchanged count of one received command
    // shows that reset dropped the event and did not just postpone it.
    a->call("test", nullptr, "reset");
    EXPECT_TRUE(mgr->GetEvents().IsEmpty());
    a->Action(5);
    EXPECT_EQ(target->received.size(), 1U);
    EXPECT_TRUE(Infos().empty()) << "trace is off";

    a->call("test", nullptr, "start");
    // The accepted command is get_evtmgrobj; this shorter name gives null and the second of the
    // two unknown_cmd errors, after the one for start.
    EXPECT_FALSE(a->objCall("test", nullptr, "get_evtmgr"));
    EXPECT_EQ(Codes(), std::vector<std::string>(2, "frm/actor/frm_actor_.unknown_cmd"));
}

TEST_F(EvtMgrActorTest, TheConfiguredLogFieldTurnsTheTraceOn) {
    // The field has to be set before the actor is made, since it is read during set-up. The value
    // 2 shows that the trace does not need exactly 1.
    settings->fields["debug/log_events"] = 2;
    v3d_CModCoreEvtMgr* a = MakeEvtMgr();
    ASSERT_TRUE(a->GetEvtMgr()->GetTrace());
    a->GetEvtMgr()->InsertEvent(0, target.Get(), "now", nullptr, "open");
    ASSERT_EQ(rec.infos.size(), 1U);
    EXPECT_EQ(rec.infos[0].msg.m_Code, "frm/actor/frm_evtmgr.insert_event");
    EXPECT_EQ(rec.infos[0].msg.GetArg(0), "cfg.qlm|1,1");

    // Without the configuration actor the trace stays off; the miss is reported by the scope.
    rec.infos.clear();
    // A different name is used because the first actor still occupies "events" while this one is
    // built.
    a = MakeEvtMgr("name \"events2\" extconfig_actor \"gone\" extconfig_entry_log \"x\"");
    EXPECT_EQ(Codes(), std::vector<std::string>{"frm/actor/frm_admin.name_not_found"});
    EXPECT_FALSE(a->GetEvtMgr()->GetTrace());
    EXPECT_EQ(a->GetActorState(), v3d_FrmActorState::Active);
}

TEST_F(EvtMgrActorTest, RestoredActorHasItsPendingEvents) {
    v3d_CModCoreEvtMgr* a = MakeEvtMgr();
    a->GetEvtMgr()->InsertEvent(0.5f, target.Get(), "later", nullptr, "open");
    settingsEntry.Unregister();  // not part of the stored tree
    // The target is stored along with the actor, so the restored event points at the restored
    // door, which is read[1].
    const std::vector<v3d_FrmActorPtr> read = RoundTrip({actor, target});
    ASSERT_EQ(rec.ErrorCount(), 0);
    auto* copy = dynamic_cast<v3d_CModCoreEvtMgr*>(read[0].Get());
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->GetEvtMgr(), nullptr);
    EXPECT_NE(copy->GetEvtMgr(), a->GetEvtMgr());
    EXPECT_EQ(restoredScope->FindActor("events"), copy);
    EXPECT_EQ(copy->GetEvtMgr()->GetName(), "cfg.qlm|1,1");
    copy->Action(1);
    auto* door = static_cast<Probe*>(read[1].Get());
    EXPECT_EQ(door->received, std::vector<std::string>{"open"});
    EXPECT_TRUE(target->received.empty());
}

}  // namespace
