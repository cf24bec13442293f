/*
 * Tests the dispatch actor, which receives a command, finds the entries configured for it and
 * forwards the call to their targets, optionally under another command name or with replaced
 * arguments. Probes write the calls they receive to a shared log, which the routing tests compare
 * with expected lines, while rec holds the reported errors. The later tests store a hub, read it
 * back and route through the copy; a forged actor and damaged streams check that bad state is
 * refused with a message.
 */
#include "mod/core/dispatch.h"

#include "mod/core/mod_fixture.h"
#include "platform/asan.h"
#include "support/mutation.h"

namespace {

class DispatchTest : public ModTest {
protected:
    DispatchTest() {
        // This order fixes the indexes used by the tests: probes[0] is door and probes[1] is lamp.
        // A probe added by a test goes to the back.
        for (const char* name : {"door", "lamp", "timer", "logger"}) AddProbe(name);
    }

    v3d_CUtilPtr<v3d_CModCoreDispatch> Hub(std::string_view config) {
        return MakeAs<v3d_CModCoreDispatch>("mod_core.dispatch", std::string("name \"hub\"\n") + std::string(config),
                                            "hub");
    }
};

// Line 2 and 3 of a hub's configuration; "targets" stands at 2,23 and 3,31.
constexpr const char* kRoutes =
    "entries { cmds \"open\" targets \"door\" \"lamp\" }\n"
    "        { cmds \"open\" \"start\" targets \"timer\" newcmd \"go\" }";

TEST_F(DispatchTest, CommandsReachEntriesInOrderAndTargetsInOrder) {
    const auto hub = Hub(kRoutes);
    ASSERT_EQ(rec.ErrorCount(), 0);
    EXPECT_EQ(scope->FindActor("hub"), hub.Get());
    // Both blocks list "open", so it reaches door and lamp and then timer, there as "go". The info
    // argument "caller" is replaced by the position of the entry's targets field, which tells a
    // target by which route it was called.
    hub->call("caller", nullptr, "open");
    hub->callInt("caller", nullptr, "start", 7);
    const std::vector<std::string> expected = {
        "door call cfg.qlm|2,23 open",
        "lamp call cfg.qlm|2,23 open",
        "timer call cfg.qlm|3,31 go",
        "timer callInt cfg.qlm|3,31 go 7",
    };
    EXPECT_EQ(CallLog(), expected);
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(DispatchTest, NewParamReplacesTheReceivedArguments) {
    // received lists the results of the four calls below in their order: call, callFloat, callStr,
    // callInt. A bare newparam is a void converter and strips the arguments; without newparam, or
    // with one that is reported as malformed, they pass unchanged.
    const struct {
        const char* newParam;
        std::vector<std::string> received;
        bool reported;
    } cases[] = {
        {"newparam 5", {"callInt x 5", "callInt x 5", "callInt x 5", "callInt x 5"}, false},
        {"newparam 2.5", {"callFloat x 2.5", "callFloat x 2.5", "callFloat x 2.5", "callFloat x 2.5"}, false},
        {"newparam \"s\"", {"callStr x s", "callStr x s", "callStr x s", "callStr x s"}, false},
        {"newparam", {"call x", "call x", "call x", "call x"}, false},
        {"", {"call x", "callFloat x 1.5", "callStr x t", "callInt x 3"}, false},
        {"newparam 1 2", {"call x", "callFloat x 1.5", "callStr x t", "callInt x 3"}, true},
        {"newparam {}", {"call x", "callFloat x 1.5", "callStr x t", "callInt x 3"}, true},
    };
    for (const auto& c : cases) {
        rec.errors.clear();
        CallLog().clear();
        const auto hub = Hub(std::string("entries { cmds \"x\" targets \"door\" ") + c.newParam + " }");
        EXPECT_EQ(rec.ErrorCount(), c.reported ? 1 : 0) << c.newParam;
        hub->call("caller", nullptr, "x");
        hub->callFloat("caller", nullptr, "x", 1.5f);
        hub->callStr("caller", nullptr, "x", "t");
        hub->callInt("caller", nullptr, "x", 3);
        std::vector<std::string> expected;
        for (const std::string& r : c.received) {
            // The position is inserted after the slot name: "callInt x 5" is split at index 7 and
            // becomes "door callInt cfg.qlm|2,20 x 5".
            const std::size_t blank = r.find(' ');
            expected.push_back("door " + r.substr(0, blank) + " cfg.qlm|2,20" + r.substr(blank));
        }
        EXPECT_EQ(CallLog(), expected) << c.newParam;
    }
}

TEST_F(DispatchTest, ValueCallsNeedExactlyOneRoute) {
    const auto hub =
        Hub("entries { cmds \"both\" targets \"door\" \"lamp\" }\n"
            "        { cmds \"one\" targets \"door\" }\n"
            "        { cmds \"conv\" targets \"lamp\" newparam 1 }");
    ASSERT_EQ(rec.ErrorCount(), 0);
    // Two routes cannot produce one answer, so the call gives 0, reports multi_cmd and reaches
    // neither target; the log checked below has no line for "both".
    EXPECT_EQ(hub->intCall("caller", nullptr, "both"), 0);
    EXPECT_EQ(Codes(), std::vector<std::string>{"mod/core/mod_core_dispatch.multi_cmd"});
    EXPECT_EQ(rec.errors[0].msg.FormatText(),
              "hub: Since this command has a return value, only one target is allowed for evaluating this command "
              "\"both\" received from \"caller\".");
    EXPECT_EQ(hub->intCall("caller", nullptr, "one"), 7);
    EXPECT_EQ(hub->strCall("caller", nullptr, "one"), "seven");
    EXPECT_EQ(hub->intCall("caller", nullptr, "conv"), 7) << "the converter is reported and skipped";
    EXPECT_EQ(rec.LastCode(), "mod/core/mod_core_dispatch.multi_conv");
    const std::vector<std::string> expected = {"door intCall cfg.qlm|3,22 one", "door strCall cfg.qlm|3,22 one",
                                               "lamp intCall cfg.qlm|4,23 conv"};
    EXPECT_EQ(CallLog(), expected);

    rec.errors.clear();
    EXPECT_EQ(hub->intCall("caller", nullptr, "none"), 0);
    EXPECT_EQ(hub->vec3fCall("caller", nullptr, "none"), (v3d_FrmVec3f{0, 0, 0}));
    EXPECT_EQ(hub->quatfCall("caller", nullptr, "none").w, 0.0f) << "the zero quaternion, not the identity";
    EXPECT_EQ(Codes(), std::vector<std::string>(3, "mod/core/mod_core_dispatch.unknown_cmd"));
}

TEST_F(DispatchTest, UnknownCommandsGoToTheDefaultTargetUnderTheirOwnName) {
    // Both passes expect the same log, because ignore_unknown changes the reports and not the
    // routing. The flag is one character either way, so "targets" stays at column 64.
    for (const bool ignore : {false, true}) {
        rec.errors.clear();
        CallLog().clear();
        const auto hub = Hub(std::string("default_target \"logger\" ignore_unknown ") + (ignore ? "1" : "0") + " " +
                             "entries { cmds \"open\" targets \"door\" }");
        hub->call("caller", nullptr, "mystery");
        hub->callInt("caller", nullptr, "riddle", 4);
        EXPECT_EQ(hub->intCall("caller", nullptr, "enigma"), 7);
        hub->call("caller", nullptr, "open");
        const std::vector<std::string> expected = {
            "logger call cfg.qlm|2,1 mystery",
            "logger callInt cfg.qlm|2,1 riddle 4",
            "logger intCall cfg.qlm|2,1 enigma",
            "door call cfg.qlm|2,64 open",
        };
        EXPECT_EQ(CallLog(), expected) << ignore;
        if (ignore) {
            EXPECT_EQ(rec.ErrorCount(), 0);
        } else {
            ASSERT_EQ(rec.ErrorCount(), 3);
            EXPECT_EQ(rec.errors[0].msg.FormatText(),
                      "hub: Cannot dispatch command \"mystery\" received from \"caller\". ");
        }
    }
    EXPECT_TRUE(Hub("entries { cmds \"open\" targets \"door\" }")->GetEntries().GetCount() == 1)
        << "without a default target there is no default route";
}

TEST_F(DispatchTest, TargetsAreLookedUpUntilFoundAndAgainAfterTheyDie) {
    // The four names give three destinations because door appears twice, but its two entries still
    // cause two calls. Building the hub reports nothing: the lookup waits for the first call,
    // which finds no ghost and refuses the hub itself.
    const auto hub = Hub("entries { cmds \"ring\" targets \"ghost\" \"hub\" \"door\" \"door\" }");
    EXPECT_EQ(hub->GetDests().GetCount(), 3) << "one destination per name";
    hub->call("caller", nullptr, "ring");
    const std::vector<std::string> codes = {"frm/actor/frm_admin.name_not_found",
                                            "mod/core/mod_core_dispatch.target_self"};
    EXPECT_EQ(Codes(), codes);
    EXPECT_EQ(rec.errors[1].msg.FormatText(), "cfg.qlm|2,23: Target is dispatch actor itself. ");
    EXPECT_EQ(CallLog(), std::vector<std::string>(2, "door call cfg.qlm|2,23 ring"));

    rec.errors.clear();
    CallLog().clear();
    AddProbe("ghost");
    hub->call("caller", nullptr, "ring");
    EXPECT_EQ(CallLog().front(), "ghost call cfg.qlm|2,23 ring");
    EXPECT_EQ(Codes(), std::vector<std::string>{"mod/core/mod_core_dispatch.target_self"}) << "again at each call";

    rec.errors.clear();
    CallLog().clear();
    // AddProbe put ghost at the back, and removing it there ends its life. The hub must notice
    // this instead of calling the old object, so the errors are again one for ghost and one for
    // the hub itself.
    probes.pop_back();
    hub->call("caller", nullptr, "ring");
    EXPECT_EQ(rec.ErrorCount(), 2) << "the dead ghost is looked up again";
    EXPECT_EQ(CallLog().size(), 2u);
}

TEST_F(DispatchTest, EntriesNamingOneTargetShareItsDestination) {
    const auto hub =
        Hub("entries { cmds \"a\" targets \"door\" }\n"
            "        { cmds \"b\" \"a\" targets \"lamp\" \"door\" }");
    // Entries are counted per command and target: 1 for the first block and 2 commands times 2
    // targets for the second, 5 in all. The range of "a" gathers door from the first block and
    // lamp and door from the second, hence 3.
    EXPECT_EQ(hub->GetDests().GetCount(), 2);
    EXPECT_EQ(hub->GetEntries().GetCount(), 5);
    ASSERT_EQ(hub->GetItems().GetCount(), 2);
    EXPECT_EQ(hub->GetItems()[0].cmd, "a");
    EXPECT_EQ(hub->GetItems()[0].end - hub->GetItems()[0].first, 3);
}

TEST_F(DispatchTest, HasCmdAnswersFromKindsAlone) {
    const auto hub = Hub("kinds \"open\" \"close\" entries { cmds \"start\" targets \"door\" }");
    // kinds and entries are independent: open and close are announced without a route, while start
    // is routed and still not announced.
    EXPECT_TRUE(hub->HasCmd("open"));
    EXPECT_TRUE(hub->HasCmd("close"));
    EXPECT_FALSE(hub->HasCmd("start"));
    EXPECT_FALSE(hub->HasCmd(""));
}

TEST_F(DispatchTest, LogReportsEveryReceivedCall) {
    const auto hub = Hub("log 1 entries { cmds \"open\" targets \"door\" }");
    Probe* lamp = probes[1].Get();
    hub->call("caller", lamp, "open");
    hub->intCall("caller", nullptr, "open");
    ASSERT_EQ(rec.infos.size(), 2u);
    EXPECT_EQ(rec.infos[0].msg.m_Code, "src/mod/core/mod_core_dispatch.log");
    EXPECT_EQ(rec.infos[0].msg.FormatText(), "hub: Dispatching command \"open\" received from \"lamp\".");
    EXPECT_EQ(rec.infos[1].msg.GetArg(2), "");
}

TEST_F(DispatchTest, All27SlotsPassWithTheirValues) {
    const auto hub = Hub("entries { cmds \"c\" targets \"door\" }");
    // The same calls made straight to a door of another scope give the log and the answers expected.
    const v3d_CUtilPtr<v3d_CFrmAdmin> other = NewScope("other");
    // The reference door needs a scope of its own because the name is already taken in the test's
    // scope; with the same name its log lines can equal those of the routed door.
    const v3d_FrmActorPtr reference = Make("test.probe", "name \"door\"", "door", other.Get());
    const v3d_CUtilQlmChunkPtr chunk = QlmChunk_New();
    const auto callAll = [&](v3d_CFrmActor& a, const v3d_CUtilStr& info) {
        v3d_CFrmActor* s = probes[1].Get();
        // A braced initializer list is evaluated from left to right, so these 13 value calls enter
        // the log in a fixed order; the 14 calls after it complete the 27 slots.
        std::vector<std::string> answers = {
            Text(a.intCall(info, s, "c")),         Text(a.floatCall(info, s, "c")),
            Text(a.strCall(info, s, "c")),         Text(a.chunkCall(info, s, "c").Get()),
            Text(a.vec3fCall(info, s, "c")),       Text(a.mat3x3fCall(info, s, "c")),
            Text(a.quatfCall(info, s, "c")),       Text(a.translquatfCall(info, s, "c")),
            Text(a.vec4fCall(info, s, "c")),       Text(a.mat4x4fCall(info, s, "c")),
            Text(a.actorCall(info, s, "c").Get()), Text(a.actorCallAdmin(info, s, "c", scope.Get()).Get()),
            Text(a.objCall(info, s, "c").Get()),
        };
        a.call(info, s, "c");
        a.callInt(info, s, "c", -3);
        a.callIntInt(info, s, "c", 4, 5);
        a.callFloat(info, s, "c", 0.25f);
        a.callStr(info, s, "c", "text");
        a.callChunk(info, s, "c", chunk.Get());
        a.callVec3f(info, s, "c", {1, 2, 3});
        a.callMat3x3f(info, s, "c", v3d_FrmMat3x3f::Identity());
        a.callQuatf(info, s, "c", {1, 2, 3, 4});
        a.callTranslquatf(info, s, "c", {{1, 2, 3}, {4, 5, 6, 7}});
        a.callVec4f(info, s, "c", {4, 3, 2, 1});
        a.callMat4x4f(info, s, "c", v3d_FrmMat4x4f::Identity());
        a.callActor(info, s, "c", s);
        a.callObj(info, s, "c", scope.Get());
        return answers;
    };
    // The reference is given the position 2,20 as info, since that is what the hub puts in place
    // of "caller"; both logs can then be compared line by line.
    const std::vector<std::string> expectedAnswers = callAll(*reference, "cfg.qlm|2,20");
    const std::vector<std::string> expectedLog = CallLog();
    ASSERT_EQ(expectedLog.size(), 27u);
    CallLog().clear();
    EXPECT_EQ(callAll(*hub, "caller"), expectedAnswers);
    EXPECT_EQ(CallLog(), expectedLog);
    EXPECT_EQ(rec.ErrorCount(), 0) << "callChunk is routed like every other slot";
}

// Counts what it receives and nothing else, so that only the routing can allocate.
class Quiet : public v3d_CFrmActor {
public:
    int intCall(const v3d_CUtilStr&, v3d_CFrmActor*, v3d_CFrmCmd) override { return ++received; }
    void call(const v3d_CUtilStr&, v3d_CFrmActor*, v3d_CFrmCmd) override { ++received; }
    void callInt(const v3d_CUtilStr&, v3d_CFrmActor*, v3d_CFrmCmd, int) override { ++received; }
    void callStr(const v3d_CUtilStr&, v3d_CFrmActor*, v3d_CFrmCmd, const v3d_CUtilStr&) override { ++received; }

    // Registration record that Register ties to the name; it lives inside the actor it stands for.
    v3d_CFrmAdminEntry entry;
    int received = 0;
};

TEST_F(DispatchTest, RoutingToKnownTargetsAllocatesNothing) {
    if (!platform::CanCountHeapAllocations()) GTEST_SKIP() << "heap blocks are not counted in this build";
    v3d_CUtilPtr<Quiet> quiet = new Quiet;
    scope->Register("test", quiet->entry, "quiet", quiet.Get());
    const auto hub =
        Hub("default_target \"quiet\" ignore_unknown 1\n"
            "entries { cmds \"go\" targets \"quiet\" \"quiet\" }\n"
            "        { cmds \"set\" targets \"quiet\" newparam \"on\" }\n"
            "        { cmds \"ask\" targets \"quiet\" }");
    // Both strings are built before counting starts, so that the loop measures the routing; a
    // literal passed as const v3d_CUtilStr& would build a temporary at each call.
    const v3d_CUtilStr info = "caller";
    const v3d_CUtilStr text = "text";
    hub->call(info, nullptr, "go");  // finds the target
    const long long before = platform::HeapAllocationCount();
    for (int i = 0; i < 100; ++i) {
        hub->call(info, nullptr, "go");
        hub->callInt(info, nullptr, "go", i);
        hub->call(info, nullptr, "set");
        hub->callStr(info, nullptr, "elsewhere", text);
        hub->intCall(info, nullptr, "ask");
    }
    EXPECT_EQ(platform::HeapAllocationCount() - before, 0);
    // One pass of the loop delivers 2 + 2 + 1 + 1 + 1 = 7 calls, as "go" names quiet twice; the
    // call before the loop adds 2, which makes 702.
    EXPECT_EQ(quiet->received, 2 + 100 * 7);
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(DispatchTest, DumpListsEveryCommandWithItsRoutes) {
    const auto hub =
        Hub("default_target \"logger\"\n"
            "entries { cmds \"b\" \"a\" targets \"door\" \"lamp\" newcmd \"z\" newparam \"q\\\"x\" }\n"
            "        { cmds \"a\" targets \"timer\" newparam 1.5 }\n"
            "        { cmds \"c\" targets \"door\" }");
    v3d_FrmLines lines;
    hub->DumpInfo(lines);
    // Commands are listed in sorted order, not in configured order. A route shows its target, the
    // command sent and the new value; "timer" gets "a" because its block has no newcmd, and a
    // route without newparam ends in a blank.
    const v3d_FrmLines expected = {
        "a",
        "-> \"door\" \"z\" \"q\\\"x\"",
        "-> \"lamp\" \"z\" \"q\\\"x\"",
        "-> \"timer\" \"a\" 1.5",
        "b",
        "-> \"door\" \"z\" \"q\\\"x\"",
        "-> \"lamp\" \"z\" \"q\\\"x\"",
        "c",
        "-> \"door\" \"c\" ",
    };
    EXPECT_EQ(lines, expected);
}

// Gives the stored hub several destinations, a default route, kinds, a converter and a renamed
// command, so that losing one of them shows after loading.
constexpr const char* kStoredHub =
    "default_target \"logger\" kinds \"open\" log 0\n"
    "entries { cmds \"open\" targets \"door\" \"lamp\" newparam 3 }\n"
    "        { cmds \"shut\" targets \"timer\" newcmd \"stop\" }";

TEST_F(DispatchTest, StoredHubRoutesAsBefore) {
    const auto hub = Hub(kStoredHub);
    std::vector<v3d_FrmActorPtr> stored(probes.begin(), probes.end());
    stored.push_back(hub);
    std::vector<v3d_FrmActorPtr> loaded = RoundTrip(stored);
    ASSERT_EQ(rec.ErrorCount(), 0);
    auto* hub2 = dynamic_cast<v3d_CModCoreDispatch*>(loaded.back().Get());
    ASSERT_NE(hub2, nullptr);
    EXPECT_EQ(loadedScope->FindActor("hub"), hub2);
    EXPECT_EQ(hub2->GetDests().GetCount(), hub->GetDests().GetCount());
    EXPECT_TRUE(hub2->HasCmd("open"));

    // The deduced return type drops the reference, so the lambda returns a copy of the log and the
    // clear in the second run leaves before intact. Two lines from open, one from shut and one
    // through the default route make four.
    const auto run = [](v3d_CFrmActor& a) {
        CallLog().clear();
        a.call("caller", nullptr, "open");
        a.call("caller", nullptr, "shut");
        a.callStr("caller", nullptr, "other", "x");
        return CallLog();
    };
    const std::vector<std::string> before = run(*hub);
    ASSERT_EQ(before.size(), 4u);
    probes.clear();
    EXPECT_EQ(run(*hub2), before) << "the loaded probes take the same calls";
}

// Writes what a dispatch actor stores, with tables of the test's choosing.
class ForgedHub : public v3d_CFrmActor {
public:
    // The order of the fields has to match what v3d_CModCoreDispatch reads, since the tests store
    // this actor under that type's name. A change to that layout must be repeated here, or the
    // tests would stumble over shifted data instead of the forged value.
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override {
        SerializeBase(ctx, info);
        v3d_CompSer(ctx, GetName(), m_scope, m_entry);
        if (badCount != 0) {
            // In place of the destination table: a count and nothing behind it.
            v3d_CompSerWriteInt(ctx, GetName(), badCount);
            return;
        }
        v3d_CompSer(ctx, GetName(), dests, entries, items, defaultFirst, defaultEnd, kinds, ignoreUnknown, log);
    }

    v3d_CUtilPtr<v3d_CFrmAdmin> m_scope;
    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilArray<v3d_CModCoreDispatch::Dest> dests;
    v3d_CUtilArray<v3d_CModCoreDispatch::Entry> entries;
    v3d_CUtilArray<v3d_CModCoreDispatch::Item> items;
    int defaultFirst = 0;
    int defaultEnd = 0;
    v3d_CUtilSet<v3d_CUtilStr> kinds;
    bool ignoreUnknown = false;
    bool log = false;
    // 0 switches the forged count off and lets the tables be written; a count of 0 itself can
    // therefore not be forged.
    int badCount = 0;
};

TEST_F(DispatchTest, StoredCountsBeyondTheStreamAreRefused) {
    // -1 is negative, 40 looks ordinary and is wrong only because nothing follows it, and 1 << 30
    // already exceeds a 32-bit int when doubled: 2 * 1073741824 = 2147483648.
    for (const int count : {-1, 40, 1 << 30, 0x7fffffff}) {
        v3d_CUtilPtr<ForgedHub> forged = new ForgedHub;
        forged->SetCompType("mod_core.dispatch", v3d_CompBuildKey);
        forged->SetEnv(env.Get());
        forged->badCount = count;
        Write([&](v3d_CCompSerCtx& ctx) {
            v3d_FrmActorPtr actor = forged;
            v3d_FrmSerActor(ctx, "store", actor);
        });
        std::string code;
        try {
            Read([&](v3d_CCompSerCtx& ctx) {
                v3d_FrmActorPtr loaded;
                v3d_FrmSerActor(ctx, "load", loaded);
            });
        } catch (const v3d_CUtilMsg& msg) {
            code = msg.m_Code.View();
        }
        EXPECT_EQ(code, "comp/state/comp_ser.read_count") << count;
    }
}

TEST_F(DispatchTest, StoredIndexesOutsideTheirTablesAreRefused) {
    // Each row has one destination, one entry and the command "a", so 0 is the one valid
    // destination index and ranges must lie within 0..1. An empty range at the end, 1..1, is
    // accepted. Commands must rise strictly: a second "a" is refused, and so is "B", whose
    // character code 66 lies below the 97 of "a".
    const struct {
        int dest;
        int first, end;
        int defaultFirst, defaultEnd;
        const char* second;  // a second command, with an empty range
        const char* code;    // "" when the state loads
    } cases[] = {
        {0, 0, 1, 0, 0, nullptr, ""},
        {0, 0, 1, 1, 1, "b", ""},
        {1, 0, 1, 0, 0, nullptr, "mod/core/mod_core_dispatch.read_bad_index"},
        {-1, 0, 1, 0, 0, nullptr, "mod/core/mod_core_dispatch.read_bad_index"},
        {0, 0, 2, 0, 0, nullptr, "mod/core/mod_core_dispatch.read_bad_range"},
        {0, 1, 0, 0, 0, nullptr, "mod/core/mod_core_dispatch.read_bad_range"},
        {0, -1, 1, 0, 0, nullptr, "mod/core/mod_core_dispatch.read_bad_range"},
        {0, 0, 1, 0, 2, nullptr, "mod/core/mod_core_dispatch.read_bad_range"},
        {0, 0, 1, -5, 0, nullptr, "mod/core/mod_core_dispatch.read_bad_range"},
        {0, 0, 1, 0, 0, "a", "mod/core/mod_core_dispatch.read_bad_order"},
        {0, 0, 1, 0, 0, "B", "mod/core/mod_core_dispatch.read_bad_order"},
    };
    for (const auto& c : cases) {
        v3d_CUtilPtr<ForgedHub> forged = new ForgedHub;
        forged->SetCompType("mod_core.dispatch", v3d_CompBuildKey);
        forged->SetEnv(env.Get());
        forged->SetName("forged");
        forged->dests.PushBack({"door", probes[0].Get()});
        forged->entries.PushBack({c.dest, "via", "go", nullptr});
        forged->items.PushBack({"a", c.first, c.end});
        if (c.second != nullptr) forged->items.PushBack({c.second, 1, 1});
        forged->defaultFirst = c.defaultFirst;
        forged->defaultEnd = c.defaultEnd;
        Write([&](v3d_CCompSerCtx& ctx) {
            v3d_FrmActorPtr door = probes[0];
            v3d_FrmActorPtr actor = forged;
            v3d_FrmSerActor(ctx, "store", door);
            v3d_FrmSerActor(ctx, "store", actor);
        });
        std::string code;
        // Both are declared outside the try block and outlive the read. A destination does not
        // keep its target alive, so the restored door has to be held here for the call further
        // down.
        v3d_FrmActorPtr door, loaded;
        try {
            Read([&](v3d_CCompSerCtx& ctx) {
                v3d_FrmSerActor(ctx, "load", door);
                v3d_FrmSerActor(ctx, "load", loaded);
            });
        } catch (const v3d_CUtilMsg& msg) {
            code = msg.m_Code.View();
        }
        EXPECT_EQ(code, c.code) << c.dest << " " << c.first << ".." << c.end;
        if (!code.empty()) continue;
        CallLog().clear();
        loaded->call("caller", nullptr, "a");
        EXPECT_EQ(CallLog(), std::vector<std::string>{"door call via go"}) << "the forged layout is the real one";
    }
}

TEST_F(DispatchTest, DamagedStateEndsInAMessageNeverACrash) {
    const auto hub = Hub(kStoredHub);
    // The scope goes in first, then the probes, then the hub; the reader below repeats this
    // sequence and expects one actor more than there are probes.
    Write([&](v3d_CCompSerCtx& ctx) {
        v3d_CompSerSubAdmin(ctx, "store", scope, true);
        for (v3d_FrmActorPtr actor : probes) v3d_FrmSerActor(ctx, "store", actor);
        v3d_FrmActorPtr actor = hub;
        v3d_FrmSerActor(ctx, "store", actor);
    });
    const std::span<const std::uint8_t> data = stream->GetData();
    const std::vector<std::uint8_t> image(data.begin(), data.end());
    // Nothing is caught here: a message thrown while reading leaves the lambda and is left to the
    // mutation runner.
    const MutationReader read = [&](std::span<const std::uint8_t> bytes) {
        v3d_CUtilPtr<v3d_CUtilMemStream> damaged = new v3d_CUtilMemStream(nullptr, "damaged", "damaged");
        damaged->Write(static_cast<int>(bytes.size()), bytes.data());
        damaged->SetPos(0);
        // Declared before loaded and so destroyed after it: the references to the actors go first,
        // then the one to their scope.
        v3d_CUtilPtr<v3d_CFrmAdmin> held;
        std::vector<v3d_FrmActorPtr> loaded(probes.size() + 1);
        ReadFrom(damaged.Get(), [&](v3d_CCompSerCtx& ctx) {
            v3d_CompSerSubAdmin(ctx, "load", held, true);
            for (v3d_FrmActorPtr& actor : loaded) v3d_FrmSerActor(ctx, "load", actor);
        });
        // Whatever loaded must route without harm.
        for (const v3d_FrmActorPtr& actor : loaded) {
            if (!actor) continue;
            // The three calls take different ways through the hub: a command with two routes, a
            // value call with one route, and the default route.
            actor->call("caller", nullptr, "open");
            actor->intCall("caller", nullptr, "shut");
            actor->callStr("caller", nullptr, "other", "x");
        }
    };
    const MutationReport truncations = RunTruncations(image, read);
    EXPECT_TRUE(truncations.failures.empty()) << truncations.Summary();
    const MutationReport report = RunMutations(image, 141, 1500, read);
    EXPECT_TRUE(report.failures.empty()) << report.Summary();
    // Some mutations have to be refused. With no throw at all, the empty failure list could merely
    // mean that the damage reached none of the checks.
    EXPECT_GT(report.thrown, 0);
}

}  // namespace
