/*
 * Exercises an actor that holds one child built from a resource, and loads, replaces or removes
 * that child on command. Most commands only record a request, and a later Action carries it out:
 * it notifies the hub while the old child is still held, releases that child, builds the new one
 * and notifies the hub again. The hub's callback writes each notification with the current child's
 * answer into seen, so that list shows both order and content. Callback and helpers read the child
 * through the fixture's ext, which must therefore hold the extern under test before anything
 * notifies.
 */
#include "mod/core/extern.h"

#include "mod/core/core_fixture.h"
#include "util/quilm/load_store.h"

namespace {

class ExternTest : public ModCoreTest {
protected:
    ExternTest() {
        // Both resources give their child the same name "kid" and differ only in the answer, so 1
        // or 2 tells which resource the current child came from.
        resMgr->texts["a.qlm"] = "actor_type \"test.probe\"\nactor_param { name \"kid\" answer 1 }";
        resMgr->texts["b.qlm"] = "actor_type \"test.probe\"\nactor_param { name \"kid\" answer 2 }";
        hub = dynamic_cast<Probe*>(Make("test.probe", "name \"hub\"").Get());
        // At each notification, which child the extern holds.
        hub->onCall = [this](const std::string& cmd) { seen.push_back(cmd + " " + ChildAnswer()); };
    }

    v3d_CModCoreExtern* MakeExtern(std::string_view moreConfig = "") {
        std::string text =
            "name \"ext\" res \"a.qlm\" deleg_name \"ext_del\"\n"
            "notify_target \"hub\" notify_cmd_pre \"pre\" notify_cmd_post \"post\"\n";
        text += moreConfig;
        // The previous extern is released before the next one is made, so that the two never claim
        // the names "ext", "ext_del" and "kid" in the same scope at once.
        ext = nullptr;
        ext = Make("mod_core.extern", text);
        return dynamic_cast<v3d_CModCoreExtern*>(ext.Get());
    }

    /// The answer of the current child, through the delegate's name, or "none".
    std::string ChildAnswer() {
        // The ext member must be set here, as the cast does not check it. A missing child and a
        // child that is not a Probe both read as "none".
        auto* child = dynamic_cast<Probe*>(static_cast<v3d_CModCoreExtern*>(ext.Get())->GetChild());
        return child != nullptr ? std::to_string(child->answer) : "none";
    }
    // The pointer owns nothing, and a swap or delete releases the child behind it. Tests that look
    // at the old child afterwards hold it through a v3d_CUtilPtr, or through a v3d_CUtilEye if
    // they want to see it go.
    Probe* Child() { return dynamic_cast<Probe*>(static_cast<v3d_CModCoreExtern*>(ext.Get())->GetChild()); }

    v3d_CUtilPtr<Probe> hub;
    v3d_FrmActorPtr ext;
    std::vector<std::string> seen;
};

TEST_F(ExternTest, SetUpBuildsTheFirstChildAtOnceWithoutNotifications) {
    v3d_CModCoreExtern* e = MakeExtern();
    ASSERT_EQ(rec.ErrorCount(), 0);
    ASSERT_NE(Child(), nullptr);
    EXPECT_EQ(Child()->answer, 1);
    EXPECT_EQ(Child()->GetName(), "a.qlm|1,1") << "named by the position of actor_type in the resource";
    EXPECT_TRUE(hub->received.empty());
    EXPECT_EQ(e->GetActorState(), v3d_FrmActorState::Active);
    EXPECT_EQ(scope->FindActor("ext"), e);
    EXPECT_EQ(scope->FindActor("kid"), Child()) << "the child lives in the extern's scope";
    // The text before res, name "ext" and a space, fills 11 columns, so res begins at column 12.
    // That position stands for the requester as long as no command has asked for a load.
    EXPECT_EQ(Infos(), std::vector<std::string>{"made: Loading \"a.qlm\" requested by \"cfg.qlm|1,12\"."});

    ASSERT_EQ(resMgr->requests.size(), 1U);
    EXPECT_EQ(resMgr->requests[0].info, "cfg.qlm|1,12");
    EXPECT_TRUE(resMgr->requests[0].missingIsError);
    EXPECT_EQ(resMgr->requests[0].generosity, v3d_DrvResGenerosity::WantFinal);
    EXPECT_EQ(resMgr->requests[0].watcher, nullptr) << "no watching configured";

    v3d_CModCoreExternDel* deleg = e->GetDeleg();
    ASSERT_NE(deleg, nullptr);
    EXPECT_EQ(scope->FindActor("ext_del"), deleg);
    EXPECT_EQ(deleg->GetTypeName(), "mod_core.extern_del");
    // The delegate has a type name of its own but takes version and name from its extern.
    EXPECT_EQ(deleg->GetTypeVersion(), e->GetTypeVersion());
    EXPECT_EQ(deleg->GetName(), e->GetName());
    // The delegate passes the call on to the child, so the result is the child's answer and
    // becomes 2 once b.qlm is loaded.
    EXPECT_EQ(deleg->intCall("test", hub.Get(), "is_probe"), 1);
    EXPECT_EQ(deleg->FindChild("x"), nullptr);

    v3d_FrmLines lines;
    e->DumpInfo(lines);
    ASSERT_EQ(lines.GetCount(), 3);
    EXPECT_EQ(lines[0], "ResName=\"a.qlm\"");
    EXPECT_EQ(lines[1], "ResInfo=\"cfg.qlm|1,12\"");
    EXPECT_EQ(lines[2], "Child=\"a.qlm|1,1\"");
}

TEST_F(ExternTest, SwapsOnTheFirstOrSecondActionWithBothNotifications) {
    // The number of Action calls that pass before the swap: load swaps in the first call,
    // load_delayed in the second.
    const struct {
        const char* cmd;
        int quietSteps;
    } cases[] = {{"load", 0}, {"load_delayed", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cmd);
        seen.clear();
        v3d_CModCoreExtern* e = MakeExtern();
        // An owning pointer keeps the old child alive past the swap, so its steps and events can
        // still be read. The price is that "kid" is still taken when the new child registers,
        // which gives the one name_twice error expected below.
        v3d_CUtilPtr<Probe> old = Child();
        e->callStr("test", hub.Get(), c.cmd, "b.qlm");
        EXPECT_EQ(e->GetResName(), "b.qlm");
        // The requester is now the sender's name and no longer the configuration position.
        EXPECT_EQ(e->GetResInfo(), hub->GetName());
        for (int i = 0; i < c.quietSteps; ++i) {
            e->Action(0.25f);
            EXPECT_TRUE(seen.empty());
            EXPECT_EQ(Child(), old.Get());
        }
        EXPECT_EQ(old->steps, c.quietSteps) << "the old child is stepped while the swap waits";

        e->Action(0.5f);
        // The first notification still finds the old child in place and the second already finds
        // the new one, so a target can read from the old child at the first and use the new one at
        // the second.
        EXPECT_EQ(seen, (std::vector<std::string>{"pre 1", "post 2"}));
        EXPECT_EQ(hub->lastSender, e);
        EXPECT_EQ(hub->lastInfo, e->GetName());
        EXPECT_EQ(old->events, std::vector<std::string>{"done"});
        ASSERT_NE(Child(), nullptr);
        EXPECT_EQ(Child()->steps, 1) << "the new child is stepped in the same call";
        EXPECT_EQ(Child()->lastFrameTime, 0.5f);
        EXPECT_TRUE(Child()->events.empty()) << "a swapped-in child gets no SetActive";
        EXPECT_EQ(e->GetDeleg()->intCall("test", hub.Get(), "is_probe"), 2);

        e->Action(0.5f);
        EXPECT_EQ(seen.size(), 2U) << "one swap per request";
        EXPECT_EQ(Infos().back(),
                  "made: Loading \"b.qlm\" requested by \"" + std::string(hub->GetName().View()) + "\".");
        EXPECT_EQ(Codes(), std::vector<std::string>{"frm/actor/frm_admin.name_twice"})
            << "the test holds the old child, which keeps its name";
        // Codes is compared as a whole list, so the error of this round must not carry over into
        // the next one.
        rec.errors.clear();
    }
}

TEST_F(ExternTest, ANewerRequestReplacesThePendingOne) {
    v3d_CModCoreExtern* e = MakeExtern();
    resMgr->texts["c.qlm"] = "actor_type \"test.probe\" actor_param { answer 3 }";
    // This request would be due on the second Action. The load that follows is due on the first
    // and takes its place.
    e->callStr("test", hub.Get(), "load_delayed", "b.qlm");
    e->callStr("test", nullptr, "load", "c.qlm");
    EXPECT_EQ(e->GetResInfo(), "") << "a call without sender names nobody";
    e->Action(0);
    EXPECT_EQ(seen, (std::vector<std::string>{"pre 1", "post 3"}));
    // Two more steps are enough for a surviving delayed request to run, so the unchanged count
    // shows that b.qlm was really forgotten.
    e->Action(0);
    e->Action(0);
    EXPECT_EQ(seen.size(), 2U);
    EXPECT_EQ(resMgr->requests.back().name, "c.qlm");
    // The two requests are a.qlm during set-up and c.qlm for the swap.
    EXPECT_EQ(resMgr->requests.size(), 2U) << "b.qlm was never asked for";

    // reload builds a fresh child from the current content.
    resMgr->texts["c.qlm"] = "actor_type \"test.probe\" actor_param { answer 4 }";
    const Probe* before = Child();
    e->call("test", hub.Get(), "reload");
    e->Action(0);
    EXPECT_NE(Child(), before);
    EXPECT_EQ(Child()->answer, 4);
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(ExternTest, DeleteRemovesTheChildWithBothNotifications) {
    for (const char* cmd : {"delete", "delete_delayed"}) {
        SCOPED_TRACE(cmd);
        seen.clear();
        // Counted before the extern builds its child, so an equal count after the delete means the
        // child was destroyed and not just detached.
        const int aliveBefore = Probe::alive;
        v3d_CModCoreExtern* e = MakeExtern();
        // This reference does not keep the child alive and turns false when it is destroyed. An
        // owning pointer would defeat both checks below.
        v3d_CUtilEye<Probe> old = Child();
        e->call("test", hub.Get(), cmd);
        if (std::string(cmd) == "delete_delayed") {
            e->Action(0);
            EXPECT_TRUE(seen.empty());
        }
        e->Action(0);
        EXPECT_EQ(seen, (std::vector<std::string>{"pre 1", "post none"}));
        EXPECT_FALSE(old) << "released";
        EXPECT_EQ(Probe::alive, aliveBefore);
        EXPECT_FALSE(e->actorCall("test", nullptr, "get_child"));
        EXPECT_EQ(e->strCall("test", nullptr, "get_res_name"), "");
        // The delegate outlives the child and stays callable. With its target gone, a call such as
        // ping adds exactly one no_target error.
        EXPECT_EQ(e->GetDeleg()->GetTarget(), nullptr);

        const int errors = rec.ErrorCount();
        e->GetDeleg()->call("test", hub.Get(), "ping");
        EXPECT_EQ(rec.ErrorCount(), errors + 1);
        EXPECT_EQ(Codes().back(), "frm/actor/frm_deleg.no_target");
    }

    // With ignore_no_target the delegate drops calls silently while there is no child.
    MakeExtern("ignore_no_target 1");
    // The delegate is reached through ext here, because the extern from the loop has been replaced
    // by the one just made.
    ext->call("test", hub.Get(), "delete");
    ext->Action(0);
    const int errors = rec.ErrorCount();
    static_cast<v3d_CModCoreExtern*>(ext.Get())->GetDeleg()->call("test", hub.Get(), "ping");
    EXPECT_EQ(rec.ErrorCount(), errors);
}

TEST_F(ExternTest, LoadWhileAChildExistsIsRefusedNamingTheCurrentChild) {
    v3d_CModCoreExtern* e = MakeExtern();
    Probe* old = Child();
    // This leaves a request pending, so that the refused load_perform can be seen to cancel it as
    // well.
    e->call("test", hub.Get(), "load_delayed");
    e->callStr("test", hub.Get(), "load_perform", "b.qlm");
    ASSERT_EQ(rec.ErrorCount(), 1);
    const v3d_CUtilMsg& msg = rec.errors[0].msg;
    EXPECT_EQ(msg.m_Code, "mod/core/mod_core_extern.cannot_load_now");
    EXPECT_EQ(msg.FormatText(), "made: Cannot load \"b.qlm\" requested by \"" + std::string(hub->GetName().View()) +
                                    "\" before the current child \"a.qlm|1,1\" is unloaded.");
    EXPECT_EQ(Child(), old);
    EXPECT_FALSE(e->IsRequestPending()) << "the pending request is cancelled";
    // The refused name is kept although the child still comes from a.qlm, so after a refusal the
    // resource name does not tell what the child was built from.
    EXPECT_EQ(e->GetResName(), "b.qlm");
    // Two steps would have carried out the delayed request, so silence after both confirms the
    // cancellation.
    e->Action(0);
    e->Action(0);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(Child(), old);

    // Without a child, load_perform builds at once, without notifications.
    e->call("test", hub.Get(), "delete");
    e->Action(0);
    // The delete has just left its own two notifications, which must be gone before the silence of
    // load_perform can be checked.
    seen.clear();
    e->callStr("test", hub.Get(), "load_perform", "b.qlm");
    ASSERT_NE(Child(), nullptr);
    EXPECT_EQ(Child()->answer, 2);
    EXPECT_TRUE(seen.empty());
}

TEST_F(ExternTest, AMissingResourceLeavesNoChildUntilAReloadFindsIt) {
    // The text has to go before the extern is made, because set-up loads at once.
    resMgr->texts.erase("a.qlm");
    v3d_CModCoreExtern* e = MakeExtern();
    EXPECT_EQ(rec.ErrorCount(), 0) << "this manager reports no misses";
    EXPECT_EQ(Child(), nullptr);
    EXPECT_EQ(e->GetDeleg()->GetTarget(), nullptr);

    resMgr->texts["a.qlm"] = "actor_type \"test.probe\" actor_param { answer 7 }";
    e->call("test", hub.Get(), "reload");
    e->Action(0);
    ASSERT_NE(Child(), nullptr);
    EXPECT_EQ(Child()->answer, 7);

    // Bad content is reported by the extractor and the factories and leaves no child.
    resMgr->texts["bad.qlm"] = "actor_type \"test.nothing\" actor_param { } extra 1";
    // The child with answer 7 is unloaded before the new content is tried, so a failed load ends
    // with no child and does not bring the old one back. The unknown field "extra" is reported
    // first, and the unknown actor type adds at least one more error.
    e->callStr("test", hub.Get(), "load", "bad.qlm");
    e->Action(0);
    EXPECT_EQ(Child(), nullptr);
    EXPECT_EQ(Codes().front(), "util/quilm/util_qlm_extract.field_unknown");
    EXPECT_GE(rec.ErrorCount(), 2);
}

TEST_F(ExternTest, AResourceInTheBinaryFormBuildsTheSameChild) {
    const v3d_CUtilPtr<v3d_CUtilMemStream> out = new v3d_CUtilMemStream(nullptr, "out", "out");
    v3d_UtilQlmStoreChunk(rec.Handler(), "test", out.Get(), false, v3d_UtilQlmFormatBinary,
                          Parse(resMgr->texts["b.qlm"], "b.qlm").Get());
    // The bytes are copied by range, so zero bytes in the binary form do not cut the text short.
    resMgr->texts["b.bin"].assign(out->GetData().begin(), out->GetData().end());
    // Without this check the test would also pass if the chunk had been stored as plain text.
    ASSERT_NE(resMgr->texts["b.bin"].find("vorak3d_quilm_binary"), std::string::npos);

    v3d_CModCoreExtern* e = MakeExtern();
    e->callStr("test", hub.Get(), "load", "b.bin");
    e->Action(0);
    ASSERT_NE(Child(), nullptr);
    EXPECT_EQ(Child()->answer, 2);
    EXPECT_EQ(scope->FindActor("kid"), Child());
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(ExternTest, PassesOnAChangeNoticeOfTheLoadedResource) {
    // Naming a watch target and command is what makes the extern hand a watcher to the resource
    // manager; the set-up test without them sees a null watcher.
    v3d_CModCoreExtern* e = MakeExtern("watch_target \"hub\" watch_cmd \"changed\"");
    ASSERT_EQ(resMgr->requests.size(), 1U);
    EXPECT_NE(resMgr->requests[0].watcher, nullptr);
    EXPECT_EQ(resMgr->Watching("a.qlm"), 1);

    resMgr->Change("a.qlm");
    EXPECT_EQ(seen, std::vector<std::string>{"changed 1"});
    EXPECT_EQ(hub->lastSender, e);
    EXPECT_EQ(Child()->answer, 1) << "nothing is reloaded by the extern itself";
    // One request buys one notice: the second change goes unheard until a reload asks for the
    // resource again.
    resMgr->Change("a.qlm");
    EXPECT_EQ(seen.size(), 1U) << "a notice is told once";

    // A reload watches again; an unload stops watching.
    e->call("test", hub.Get(), "reload");
    e->Action(0);
    seen.clear();
    resMgr->Change("a.qlm");
    EXPECT_EQ(seen, std::vector<std::string>{"changed 1"});
    e->Action(0);
    e->call("test", hub.Get(), "reload");
    e->Action(0);
    e->call("test", hub.Get(), "delete");
    e->Action(0);
    seen.clear();
    resMgr->Change("a.qlm");
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(ExternTest, StateCommandsAndStepsReachTheirOwnPlaces) {
    // Set-up leaves the extern active by default, as the first test shows; activate_now 0 turns
    // that off.
    v3d_CModCoreExtern* e = MakeExtern("activate_now 0");
    EXPECT_EQ(e->GetActorState(), v3d_FrmActorState::Deactive);
    e->call("test", hub.Get(), "activate");
    EXPECT_EQ(e->GetActorState(), v3d_FrmActorState::Active);
    EXPECT_TRUE(Child()->events.empty()) << "activate changes only the extern's own state";
    // Unlike the activate command, the SetActive method also reaches the child, which records
    // "active". DoneActor is passed on in the same way, and the child is still held afterwards.
    e->SetActive(true);
    EXPECT_EQ(Child()->events, std::vector<std::string>{"active"});
    EXPECT_EQ(e->GetActorState(), v3d_FrmActorState::Active);
    e->call("test", hub.Get(), "deactivate");
    EXPECT_EQ(e->GetActorState(), v3d_FrmActorState::Deactive);
    e->DoneActor();
    EXPECT_EQ(Child()->events, (std::vector<std::string>{"active", "done"}));

    e->call("test", hub.Get(), "explode");
    e->callStr("test", hub.Get(), "explode", "now");
    EXPECT_EQ(Codes(),
              (std::vector<std::string>{"frm/actor/frm_actor_.unknown_cmd", "frm/actor/frm_actor_.unknown_cmd"}));
}

// An extern whose child leaves state behind, as a derived class drops it.
class DroppingExtern final : public v3d_CModCoreExtern {
public:
    // Must be set before the first unload, since calling an empty std::function throws.
    std::function<void()> onUnloaded;

private:
    void OnChildUnloaded() override { onUnloaded(); }
};

TEST_F(ExternTest, ADerivedExternDropsBetweenUnloadAndLoadOfEverySwapOnly) {
    const v3d_CUtilPtr<DroppingExtern> e = new DroppingExtern;
    v3d_CUtilEye<Probe> old;
    // Records both whether the extern still holds a child and whether the old one still exists.
    // The expected "drop none old released" means that the hook runs after the child's last
    // reference is gone.
    e->onUnloaded = [&] { seen.push_back("drop " + ChildAnswer() + (old ? " old alive" : " old released")); };
    e->SetCompType("test.dropping_extern", v3d_CompBuildKey);
    e->SetEnv(env.Get());
    // Set before InitActor, because set-up builds the child and the callbacks read it through ext.
    ext = e.Get();
    e->InitActor(scope.Get(), Parse("name \"ext\" res \"a.qlm\" notify_target \"hub\" notify_cmd_pre \"pre\" "
                                    "notify_cmd_post \"post\"")
                                  .Get());
    ASSERT_NE(Child(), nullptr);
    EXPECT_TRUE(seen.empty()) << "set-up loads without a drop";

    old = Child();
    e->callStr("test", hub.Get(), "load_delayed", "b.qlm");
    e->Action(0);
    EXPECT_TRUE(seen.empty());
    e->Action(0);
    EXPECT_EQ(seen, (std::vector<std::string>{"pre 1", "drop none old released", "post 2"}));

    e->call("test", hub.Get(), "delete");
    e->Action(0);
    seen.clear();
    // No child exists at this point, so there is nothing to unload and the hook stays silent, as
    // it did during set-up.
    e->callStr("test", hub.Get(), "load_perform", "a.qlm");
    ASSERT_NE(Child(), nullptr);
    EXPECT_TRUE(seen.empty()) << "load_perform unloads nothing and so drops nothing";
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(ExternTest, AnExternWithoutNameWorksThroughItsDelegate) {
    // With no name the extern takes no entry of its own in the scope, so other actors can reach it
    // by name only through the delegate.
    ext = Make("mod_core.extern", "res \"a.qlm\" deleg_name \"only_del\"");
    EXPECT_EQ(rec.ErrorCount(), 0);
    EXPECT_EQ(scope->GetCount(), 3) << "hub, kid and the delegate";
    v3d_CFrmActor* deleg = scope->FindActor("only_del");
    ASSERT_NE(deleg, nullptr);
    EXPECT_EQ(deleg->intCall("test", hub.Get(), "is_probe"), 1);
}

TEST_F(ExternTest, RestoredExternHoldsItsChildDelegateAndRequestAndWatchesAgain) {
    v3d_CModCoreExtern* e = MakeExtern("watch_target \"hub\" watch_cmd \"changed\"");
    // The stored state is a mixed one: the child comes from a.qlm while the resource name and the
    // pending request already say b.qlm.
    e->callStr("test", hub.Get(), "load_delayed", "b.qlm");
    const std::vector<v3d_FrmActorPtr> read = RoundTrip({ext, hub});
    ASSERT_EQ(rec.ErrorCount(), 0);
    auto* copy = dynamic_cast<v3d_CModCoreExtern*>(read[0].Get());
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->GetChild(), nullptr);
    EXPECT_NE(copy->GetChild(), e->GetChild());
    ASSERT_NE(copy->GetDeleg(), nullptr);
    EXPECT_EQ(copy->GetDeleg()->GetTypeName(), "mod_core.extern_del");
    EXPECT_EQ(copy->GetDeleg()->GetTarget(), copy->GetChild());
    EXPECT_EQ(restoredScope->FindActor("ext"), copy);
    EXPECT_EQ(restoredScope->FindActor("ext_del"), copy->GetDeleg());
    EXPECT_EQ(copy->GetResName(), "b.qlm");
    EXPECT_EQ(copy->GetResInfo(), hub->GetName());
    EXPECT_TRUE(copy->IsRequestPending());
    // The first request came from set-up. The second comes from restoring and names b.qlm, because
    // the watch follows the current resource name and not the child's origin.
    ASSERT_EQ(resMgr->requests.size(), 2U) << "asked once more, to watch again";
    EXPECT_EQ(resMgr->requests[1].name, "b.qlm");
    EXPECT_NE(resMgr->requests[1].watcher, resMgr->requests[0].watcher);

    // The restored hub receives the restored extern's notifications.
    auto* hub2 = dynamic_cast<Probe*>(restoredScope->FindActor("hub"));
    ASSERT_NE(hub2, nullptr);
    // The delay is stored too, so the restored request again needs two steps. The result is read
    // from the hub's received list, since ChildAnswer would look at the original extern.
    copy->Action(0);
    copy->Action(0);
    EXPECT_EQ(hub2->received, (std::vector<std::string>{"pre", "post"}));
    EXPECT_EQ(static_cast<Probe*>(copy->GetChild())->answer, 2);
}

TEST_F(ExternTest, AStoredDelegateOfTheWrongClassIsReportedAndDropped) {
    // This type makes a delegate of type test.extern_del, which loading does not accept as the
    // extern's delegate. Only the delegate is lost: the child is restored and later swaps still
    // work.
    ext = Make("test.extern", "name \"ext\" res \"a.qlm\" deleg_name \"ext_del\"");
    ASSERT_EQ(static_cast<v3d_CModCoreExtern*>(ext.Get())->GetDeleg()->GetTypeName(), "test.extern_del");
    v3d_FrmActorPtr read = RoundTrip(ext);
    EXPECT_EQ(Codes(), std::vector<std::string>{"comp/core/comp_obj.factory.wrong_type"});
    auto* copy = dynamic_cast<v3d_CModCoreExtern*>(read.Get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetDeleg(), nullptr);
    ASSERT_NE(copy->GetChild(), nullptr);
    copy->callStr("test", nullptr, "load", "b.qlm");
    copy->Action(0);
    EXPECT_EQ(static_cast<Probe*>(copy->GetChild())->answer, 2) << "swaps go on without a delegate";
}

}  // namespace
