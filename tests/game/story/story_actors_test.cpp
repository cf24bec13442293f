/*
 * Drives the activator, the inform switch and the delayed action by commands and checks what they
 * pass on to simple recording actors. Those recorders append one line per command to a log that
 * outlives each test. A test drains the log between steps, so an expectation covers only what was
 * sent since the previous drain. The last case instead stores an inform switch, loads it again and
 * compares its targets by pointer.
 */
#include "game/story/activator.h"
#include "game/story/delayed_action.h"
#include "game/story/inform_switch.h"
#include "mod/core/module.h"
#include "mod/core/serialize.h"
#include "story_fixture.h"
#include "support/byte_stream.h"

namespace {

/// What the watched actors received, in order: "a activate", "b assign_inform c", "a set_inform -".
std::vector<std::string>& Received() {
    static std::vector<std::string> log;
    return log;
}

class RecordingActor final : public v3d_CFrmActor {
public:
    // Registering under the name is what lets a configuration such as actors "a" find this
    // recorder. SetName supplies the same name for the log lines.
    void Place(v3d_CFrmAdmin* scope, const char* name) {
        SetName(name);
        scope->Register("test", m_entry, name, this);
    }
    void call(const v3d_CUtilStr&, v3d_CFrmActor*, v3d_CFrmCmd cmd) override {
        Received().push_back(std::string(GetName().View()) + " " + cmd.GetChars());
    }
    // A null parameter is logged as "-", so taking a consumer away ("a assign_inform -") differs
    // from handing one over ("a assign_inform c").
    void callActor(const v3d_CUtilStr&, v3d_CFrmActor*, v3d_CFrmCmd cmd, v3d_CFrmActor* param) override {
        Received().push_back(std::string(GetName().View()) + " " + cmd.GetChars() + " " +
                             (param != nullptr ? std::string(param->GetName().View()) : "-"));
    }

private:
    v3d_CFrmAdminEntry m_entry;
};

class StoryActorsTest : public StoryTest {
protected:
    // The base constructor has already made env and scope. The recorders exist before a test makes
    // its actors, so "a" to "d" resolve, while names such as "gone" and "nobody" do not.
    StoryActorsTest() {
        Received().clear();
        for (const char* name : {"a", "b", "c", "d"}) {
            v3d_CUtilPtr<RecordingActor>& actor = recorders[name];
            actor = new RecordingActor;
            actor->SetEnv(env.Get());
            actor->Place(scope.Get(), name);
        }
    }
    // Swapping empties the shared log as it returns it, so a second call with no commands in
    // between gives an empty list.
    std::vector<std::string> Take() {
        std::vector<std::string> taken;
        taken.swap(Received());
        return taken;
    }

    // Holds the recorders' references. As a member of the derived class it is destroyed before the
    // base destructor clears the actors that were configured with these recorders.
    std::map<std::string, v3d_CUtilPtr<RecordingActor>> recorders;
};

using Lines = std::vector<std::string>;

// Several modes may be requested at once. The order of the entries decides which is current, not
// the order of the requests, and entries with the same mode act together.
TEST_F(StoryActorsTest, TheActivatorsCurrentModeIsTheFirstListedRequestedMode) {
    const auto make = [&](const char* defaultMode) {
        return Make("activator", std::string("name \"act\" default_mode \"") + defaultMode +
                                     "\" entries { mode \"A\" actors \"a\" \"gone\" } { mode \"B\" actors \"b\" } "
                                     "{ mode \"A\" actors \"c\" }");
    };
    v3d_FrmActorPtr first = make("A");
    ASSERT_EQ(rec.ErrorCount(), 1) << "the missing actor";
    auto* act = dynamic_cast<story::Activator*>(first.Get());
    EXPECT_EQ(Take(), (Lines{"a activate", "c activate"}));
    // Traced: B is requested while A holds, and nothing is sent because A is listed first.
    // Clearing A then deactivates a and c before b is activated. X has no entry, so it never
    // becomes current, not even once B is cleared. A is set twice, yet one clear_mode ends it, so
    // requests are not counted.
    const struct {
        const char* cmd;
        const char* mode;
        Lines expected;
        const char* current;
    } steps[] = {
        {"set_mode", "B", {}, "A"},
        {"clear_mode", "A", {"a deactivate", "c deactivate", "b activate"}, "B"},
        {"set_mode", "X", {}, "B"},
        {"clear_mode", "B", {"b deactivate"}, ""},
        {"set_mode", "A", {"a activate", "c activate"}, "A"},
        {"set_mode", "A", {}, "A"},
        {"clear_mode", "X", {}, "A"},
        {"clear_mode", "A", {"a deactivate", "c deactivate"}, ""},
    };
    for (const auto& s : steps) {
        act->callStr("test", nullptr, s.cmd, s.mode);
        EXPECT_EQ(Take(), s.expected) << s.cmd << " " << s.mode;
        EXPECT_EQ(act->GetCurrentMode(), s.current) << s.cmd << " " << s.mode;
    }
    rec.errors.clear();
    v3d_FrmActorPtr second = make("B");
    EXPECT_EQ(Take(), (Lines{"b activate"}));
    // B stays requested here, but A is listed earlier and takes over. Clearing A below therefore
    // falls back to B.
    second->callStr("test", nullptr, "set_mode", "A");
    EXPECT_EQ(Take(), (Lines{"b deactivate", "a activate", "c activate"}));
    recorders.erase("a");
    second->callStr("test", nullptr, "clear_mode", "A");
    EXPECT_EQ(Take(), (Lines{"c deactivate", "b activate"})) << "an actor that has gone is skipped";
}

// On a change of target the old one first gets assign_inform with null, then the new one gets it
// with the current consumer.
TEST_F(StoryActorsTest, TheInformSwitchMovesItsConsumerFromTargetToTarget) {
    v3d_FrmActorPtr made = Make("oninformswitch", "name \"sw\" deleg_name \"sw_target\" target \"a\"");
    auto* sw = dynamic_cast<zt_CModEngObjOnInformSwitch*>(made.Get());
    ASSERT_NE(sw, nullptr);
    EXPECT_EQ(scope->FindActor("sw_target"), sw->GetDeleg());
    EXPECT_EQ(sw->GetTarget(), recorders["a"].Get());
    EXPECT_TRUE(Take().empty()) << "no consumer yet";

    sw->callActor("test", nullptr, "assign_inform", recorders["c"].Get());
    EXPECT_EQ(Take(), (Lines{"a assign_inform c"}));
    sw->callActor("test", nullptr, "set_target", recorders["b"].Get());
    EXPECT_EQ(Take(), (Lines{"a assign_inform -", "b assign_inform c"}));
    // Replacing the consumer reaches the current target as set_inform and is remembered: the next
    // switch hands over d, not c.
    sw->callActor("test", nullptr, "set_inform", recorders["d"].Get());
    EXPECT_EQ(Take(), (Lines{"b set_inform d"}));
    // Through call, the target's name travels in the command text after the bar. The same form
    // with switchto_other sends nothing.
    sw->call("test", nullptr, "$switchto_camera|a");
    EXPECT_EQ(Take(), (Lines{"b assign_inform -", "a assign_inform d"}));
    sw->call("test", nullptr, "$switchto_other|b");
    EXPECT_TRUE(Take().empty());
    sw->callStr("test", nullptr, "switchto_camera", "a");
    EXPECT_EQ(Take(), (Lines{"a assign_inform -", "a assign_inform d"})) << "the current target anew";
    EXPECT_EQ(sw->actorCall("test", nullptr, "get_target").Get(), recorders["a"].Get());
    EXPECT_EQ(rec.ErrorCount(), 0);
    // An unknown name still releases the old target, and the switch is left with none.
    sw->callStr("test", nullptr, "switchto_camera", "nobody");
    EXPECT_EQ(Take(), (Lines{"a assign_inform -"}));
    EXPECT_EQ(sw->GetTarget(), nullptr);
    EXPECT_EQ(rec.ErrorCount(), 1) << "the missing name";
}

// Here a and b exist but are plain recorders, so looking them up succeeds while asking them for an
// object fails. The actor is created all the same, and activating it sends nothing to c.
TEST_F(StoryActorsTest, ADelayedActionWithoutItsModeOrEventsDoesNothing) {
    v3d_FrmActorPtr made =
        Make("delayed_action", "name \"later\" evtmgr \"a\" mode_actor \"b\" cmd \"open\" targets \"c\"");
    ASSERT_NE(made, nullptr);
    EXPECT_GE(rec.ErrorCount(), 2) << "neither answers with its object";
    Take();
    made->call("test", nullptr, "activate");
    EXPECT_TRUE(Take().empty());
}

}  // namespace

namespace {

using StreamWrap = v3d_CCompObjWrap<v3d_CUtilPtr<v3d_CUtilStream>>;

TEST_F(StoryActorsTest, AStoredInformSwitchFindsItsTargetsByNameInTheScopeItWasRestoredInto) {
    // The base fixture admits only mod_engobj_zantor, while this configuration also creates
    // mod_core types.
    disp->Admit(rec.Handler(), "shell", "mod_core", v3d_ModCoreEntry, nullptr);
    const char* param =
        "scope \"inner\" local_outside_name \"outside\" export_name \"saver\" deleg_target \"sw\" "
        "outside_target \"objectmanager\" ident \"velmora\" notify_target \"\" notify_cmd_delete_pre \"\" "
        "notify_cmd_delete_post \"\" notify_cmd_store_pre \"\" notify_cmd_store_post \"\" notify_cmd_load_pre \"\" "
        "notify_cmd_load_post \"\" child_type \"mod_core.group\" child_param { children "
        "{ type \"mod_core.evtmgr\" param { name \"cam_a\" extconfig_actor \"\" extconfig_entry_log \"\" } } { type "
        "\"mod_core.evtmgr\" param { name \"cam_b\" extconfig_actor \"\" extconfig_entry_log \"\" } } "
        "{ type \"mod_engobj_zantor.oninformswitch\" param { name \"sw\" deleg_name \"sw_target\" target \"cam_a\" } } "
        "}";
    v3d_FrmActorPtr made =
        v3d_FrmCreateActor(env.Get(), "saver", "mod_core.serialize", scope.Get(), QlmText(param).Get());
    auto* saver = dynamic_cast<v3d_CModCoreSerialize*>(made.Get());
    ASSERT_NE(saver, nullptr);
    for (const auto& e : rec.errors) ADD_FAILURE() << e.msg.FormatText().View();
    const v3d_CUtilPtr<ByteStream> stream = new ByteStream(rec.Handler());
    try {
        saver->callObj("", nullptr, "store_perform_stream",
                       v3d_CUtilPtr<StreamWrap>(new StreamWrap(stream.Get())).Get());
    } catch (const v3d_CUtilMsg& msg) {
        FAIL() << msg.FormatText().View();
    }
    // Deletion is requested and one step run before loading, so the children looked up below
    // should come from the stream.
    saver->call("", nullptr, "delete");
    saver->Action(0.1f);
    // Storing and loading share one stream, so it must be rewound to the start of the stored data.
    stream->SetPos(0);
    saver->callObj("", nullptr, "load_perform_stream", v3d_CUtilPtr<StreamWrap>(new StreamWrap(stream.Get())).Get());
    ASSERT_EQ(rec.ErrorCount(), 0) << rec.errors[0].msg.FormatText().View();

    auto* sw = dynamic_cast<zt_CModEngObjOnInformSwitch*>(saver->FindChild("sw"));
    ASSERT_NE(sw, nullptr);
    EXPECT_EQ(sw->GetTarget(), saver->FindChild("cam_a")) << "the stored target";
    sw->callStr("test", nullptr, "switchto_camera", "cam_b");
    // Without this check the comparison below would also pass if both pointers were null.
    EXPECT_NE(sw->GetTarget(), nullptr);
    EXPECT_EQ(sw->GetTarget(), saver->FindChild("cam_b"));
    EXPECT_EQ(rec.ErrorCount(), 0);
}

}  // namespace
