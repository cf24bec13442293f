/*
 * Tests a registry that ties 3D positions to the actors answering for them, and a watch that turns
 * a changing current position, or a list of position ids, into enter and leave commands. Test
 * actors write what they hear to one shared log, and the tests compare that log line by line, so
 * the order of calls is checked as well as their content. A watch tells its own target first and
 * then notifies the registry's actors of its kind. The later tests write both objects to a stream,
 * read them back, and load altered copies of that stream.
 */
#include "mod/engbase/resp_registry.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "mod/engbase/engbase_fixture.h"
#include "support/byte_stream.h"
#include "support/mutation.h"

namespace {

// The log is one static shared by all the tests in the process, so it has to be emptied before
// each test and again between the steps of a test.
std::vector<std::string>& Heard() {
    static std::vector<std::string> heard;
    return heard;
}

std::string Name(const v3d_CUtilStr& s) {
    return s.GetChars();
}

/// Answers `HasCmd` for its kinds and logs what it is told, as "name cmd info sender" or, for a
/// position, "name cmd position".
class Responder : public v3d_CFrmActor {
public:
    // `kinds` only decides the answer to this question. `call` logs whatever command arrives, so a
    // line in the log shows that the caller did its own filtering.
    bool HasCmd(v3d_CFrmCmd cmd) override { return kinds.count(cmd.GetChars()) != 0; }
    void call(V3D_FRM_SLOT_PARAMS()) override {
        Heard().push_back(Name(GetName()) + " " + cmd.GetChars() + " " + Name(info) + " " +
                          Name(v3d_FrmGetActorName(sender)));
        // Runs after logging, because the hook may drop the last reference to another responder or
        // to the registry. The line for this call is then already in the log.
        if (onCall) onCall();
    }
    void callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* param)) override {
        // A null parameter or one that is not a position is logged as "?", so it shows up as a
        // mismatch instead of crashing the test.
        auto* pos = dynamic_cast<v3d_CEngPos*>(param);
        Heard().push_back(Name(GetName()) + " " + cmd.GetChars() + " " + (pos != nullptr ? Name(pos->GetName()) : "?") +
                          " " + Name(info) + " " + Name(v3d_FrmGetActorName(sender)));
    }

    std::set<std::string> kinds;
    std::function<void()> onCall;
};

class RespTest : public EngBaseTest {
protected:
    RespTest() {
        // `registry` and `sender` are built by their member initializers before this body runs.
        // The registry still needs its state here, before a test adds entries.
        Heard().clear();
        registry->SetState(state.Get());
    }

    // Also used to initialize `sender`, so it may only rely on `env` from the base class and not
    // on what the constructor body sets up.
    v3d_CUtilPtr<Responder> Make(const char* name, std::set<std::string> kinds) {
        v3d_CUtilPtr<Responder> r = new Responder;
        r->SetEnv(env.Get());
        r->SetName(name);
        r->kinds = std::move(kinds);
        return r;
    }
    v3d_CUtilPtr<v3d_CEngPos> NewPos(const char* name) {
        v3d_CUtilPtr<v3d_CEngPos> p = state->NewPos("t", name);
        return p;
    }
    // "reg" is the source text that would start an error message, and errors go to the recorder,
    // where a test can count them.
    void Add(v3d_CEngPos* p, v3d_CFrmActor* a) { registry->AddEntry(rec.Handler(), "reg", p, a); }

    v3d_CUtilPtr<v3d_CModEngUtilResp> registry{new v3d_CModEngUtilResp};
    // It answers to no kind and only serves as the origin of commands, which is why "watcher" ends
    // the expected lines. A null sender leaves that place blank.
    v3d_CUtilPtr<Responder> sender = Make("watcher", {});
};

TEST_F(RespTest, NotifyCallsTheRespondersOfTheKindInTheOrderOfRegistration) {
    const v3d_CUtilPtr<Responder> a = Make("a", {"touch"});
    const v3d_CUtilPtr<Responder> b = Make("b", {"touch", "hit"});
    const v3d_CUtilPtr<Responder> c = Make("c", {"hit"});
    const v3d_CUtilPtr<v3d_CEngPos> other = NewPos("other");
    Add(pos.Get(), b.Get());
    Add(other.Get(), a.Get());
    Add(pos.Get(), a.Get());
    Add(pos.Get(), c.Get());
    Add(pos.Get(), b.Get());  // a second registration is an entry of its own
    // A missing position or a missing actor makes no entry and reports no error, so the seven
    // calls leave five entries.
    Add(nullptr, a.Get());
    Add(pos.Get(), nullptr);
    EXPECT_EQ(registry->GetEntryCount(), 5);

    // "touch" is the kind put to `HasCmd`, while "begin" is the command delivered. The entries at
    // `pos` are b, a, c, b, and c is passed over because it only knows "hit".
    registry->Notify(pos.Get(), "touch", "in", sender.Get(), "begin");
    EXPECT_EQ(Heard(), (std::vector<std::string>{"b begin in watcher", "a begin in watcher", "b begin in watcher"}));
    Heard().clear();
    registry->Notify(pos.Get(), "hit", "in", nullptr, "bang");
    EXPECT_EQ(Heard(), (std::vector<std::string>{"b bang in ", "c bang in ", "b bang in "}));
    Heard().clear();
    // An empty kind, an empty command, a null position and a kind that nobody answers to are each
    // silent.
    registry->Notify(pos.Get(), "", "in", sender.Get(), "begin");
    registry->Notify(pos.Get(), "touch", "in", sender.Get(), "");
    registry->Notify(nullptr, "touch", "in", sender.Get(), "begin");
    registry->Notify(pos.Get(), "none", "in", sender.Get(), "begin");
    EXPECT_TRUE(Heard().empty());

    // The lookup by id ignores kinds and keeps duplicates, so b is counted twice among the four.
    const auto actors = registry->GetActors(pos->GetId());
    ASSERT_EQ(actors.GetCount(), 4);
    EXPECT_EQ(actors[0].Get(), b.Get());
    EXPECT_EQ(actors[1].Get(), a.Get());
    EXPECT_EQ(actors[2].Get(), c.Get());
    EXPECT_EQ(registry->GetEntries(other->GetId()).GetCount(), 1);
    EXPECT_EQ(registry->GetEntries(0).GetCount(), 0);
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(RespTest, EntriesLiveAsLongAsBothTheirPositionAndTheirActor) {
    v3d_CUtilPtr<Responder> a = Make("a", {"k"});
    const v3d_CUtilPtr<Responder> b = Make("b", {"k"});
    v3d_CUtilPtr<v3d_CEngPos> other = NewPos("other");
    Add(pos.Get(), a.Get());
    Add(pos.Get(), b.Get());
    Add(other.Get(), b.Get());
    // This drops the last reference to the actor. Its entry goes with it, which takes the count
    // from three to two and shows that the registry does not keep actors alive.
    a = nullptr;
    EXPECT_EQ(registry->GetEntryCount(), 2);
    registry->Notify(pos.Get(), "k", "i", nullptr, "go");
    EXPECT_EQ(Heard(), (std::vector<std::string>{"b go i "}));
    // Positions are not kept alive by their entries either. Only the pair of `pos` and b is left.
    other = nullptr;
    EXPECT_EQ(registry->GetEntryCount(), 1);
    // The registry goes first: entries are released, the actor does not notice.
    registry = nullptr;
    // Called directly, as the registry is gone. The actor must still work after its entry was
    // released.
    b->call("i", nullptr, "still");
    EXPECT_EQ(Heard().back(), "b still i ");
}

TEST_F(RespTest, RespondersMayDestroyOtherRespondersAndTheRegistryWhileTheyAreCalled) {
    v3d_CUtilPtr<Responder> a = Make("a", {"k"});
    v3d_CUtilPtr<Responder> b = Make("b", {"k"});
    v3d_CUtilPtr<Responder> c = Make("c", {"k"});
    for (Responder* r : {a.Get(), b.Get(), c.Get()}) Add(pos.Get(), r);
    // a was registered first, so b dies before its turn. Notify has to step over the vanished
    // entry and still reach c.
    a->onCall = [&] { b = nullptr; };
    registry->Notify(pos.Get(), "k", "i", nullptr, "go");
    EXPECT_EQ(Heard(), (std::vector<std::string>{"a go i ", "c go i "}));
    EXPECT_EQ(registry->GetEntryCount(), 2);

    Heard().clear();
    // A raw pointer, so that the hook below drops the last reference while Notify is still
    // running. `held` must not be used after that call.
    v3d_CModEngUtilResp* held = registry.Get();
    a->onCall = [&] { registry = nullptr; };
    held->Notify(pos.Get(), "k", "i", nullptr, "go");
    EXPECT_EQ(Heard(), (std::vector<std::string>{"a go i "})) << "entries are released with the registry";
}

TEST_F(RespTest, APositionOfAnotherStateIsReportedAndNotRegistered) {
    const v3d_CUtilPtr<Responder> a = Make("a", {"k"});
    const v3d_CUtilPtr<v3d_CEngImpState> elsewhere = SharedEngFactories().MakeState(nullptr);
    const v3d_CUtilPtr<v3d_CEngPos> stranger = elsewhere->NewPos("t", "s");
    // The text passed here becomes the prefix of the reported message, which lets a user find the
    // faulty place in the configuration.
    registry->AddEntry(rec.Handler(), "level.cdr|3,4", stranger.Get(), a.Get());
    ASSERT_EQ(Codes(), std::vector<std::string>{"frm/eng/frm_resp.state_mismatch"});
    EXPECT_EQ(rec.errors[0].msg.FormatText(), "level.cdr|3,4: 3D state mismatch.");
    EXPECT_EQ(registry->GetEntryCount(), 0);
    // This registry was never given a state, so the position cannot match it. With no handler to
    // report to, the refusal arrives as an exception.
    const v3d_CUtilPtr<v3d_CModEngUtilResp> unbound = new v3d_CModEngUtilResp;
    EXPECT_THROW(unbound->AddEntry(nullptr, "x", pos.Get(), a.Get()), v3d_CUtilMsg);
}

TEST_F(RespTest, TheSingleFormEntersAndLeavesOnChangesOnly) {
    const v3d_CUtilPtr<Responder> target = Make("target", {});
    const v3d_CUtilPtr<Responder> floor = Make("floor", {"floor"});
    const v3d_CUtilPtr<v3d_CEngPos> q = NewPos("q");
    Add(pos.Get(), floor.Get());
    Add(q.Get(), floor.Get());
    v3d_CModEngUtilPosWatch watch;
    // The target has no kinds at all, yet it hears every change, because the watch calls it
    // directly. Only the registry's actors are chosen by the kind "floor".
    watch.Init(registry.Get(), sender.Get(), "on", "off", "cfg|1,2", target.Get(), "floor");
    watch.SetCurrent(pos.Get());
    // Setting the same position again sends nothing. Going from p to q sends the leave for p
    // before the enter for q, and the final clear finds nothing left to leave.
    watch.SetCurrent(pos.Get());
    watch.SetCurrent(q.Get());
    watch.SetCurrent(nullptr);
    watch.ClearCurrent();
    EXPECT_EQ(Heard(), (std::vector<std::string>{
                           "target on p cfg|1,2 watcher",
                           "floor on cfg|1,2 watcher",  //
                           "target off p cfg|1,2 watcher",
                           "floor off cfg|1,2 watcher",  //
                           "target on q cfg|1,2 watcher",
                           "floor on cfg|1,2 watcher",  //
                           "target off q cfg|1,2 watcher",
                           "floor off cfg|1,2 watcher",
                       }));
    Heard().clear();
    // q was left before, so it counts as new again: two lines for entering and two for leaving.
    watch.SetCurrent(q.Get());
    watch.ClearCurrent();
    EXPECT_EQ(Heard().size(), 4U);

    // Without a kind the target still hears; without an enter command only leaving is sent.
    Heard().clear();
    watch.Init(registry.Get(), sender.Get(), "", "off", "cfg", target.Get(), "");
    watch.SetCurrent(pos.Get());
    watch.ClearCurrent();
    EXPECT_EQ(Heard(), (std::vector<std::string>{"target off p cfg watcher"}));
    EXPECT_EQ(watch.GetCurrent(), nullptr);
}

TEST_F(RespTest, TheListFormFollowsTheIdsAndKeepsDeadPositions) {
    const v3d_CUtilPtr<Responder> target = Make("target", {});
    v3d_CUtilPtr<v3d_CEngPos> a = NewPos("a");
    const v3d_CUtilPtr<v3d_CEngPos> b = NewPos("b");
    const v3d_CUtilPtr<v3d_CEngPos> c = NewPos("c");
    v3d_CModEngUtilPosWatch watch;
    watch.Init(registry.Get(), sender.Get(), "in", "out", "w", target.Get(), "kind");
    const auto update = [&](std::vector<int> ids) {
        Heard().clear();
        watch.Update(ids);
        std::vector<std::string> said;
        // Cuts the verb and the position out of a line. "target " takes 7 characters, and the
        // search from 11 starts past the blank inside "out a" as well as "in a". This holds only
        // for a six-letter target name and one-letter position names.
        for (const std::string& line : Heard()) said.push_back(line.substr(7, line.find(' ', 11) - 7));
        return said;
    };
    const int ia = a->GetId(), ib = b->GetId(), ic = c->GetId();
    // The 0 and the repeated id cause no message. The next update has the same ids in another
    // order and is silent too.
    EXPECT_EQ(update({ia, 0, ib, ia}), (std::vector<std::string>{"in a", "in b"}));
    EXPECT_EQ(update({ib, ia}), std::vector<std::string>{});
    // Leaving is handled before entering. b is in both lists, so it stays without a message and
    // now stands ahead of c.
    EXPECT_EQ(update({ic, ib}), (std::vector<std::string>{"out a", "in c"}));
    EXPECT_EQ(watch.GetCount(), 2);
    EXPECT_EQ(update({}), (std::vector<std::string>{"out c", "out b"})) << "visited from the last";
    EXPECT_EQ(watch.GetCount(), 0);

    // A position that dies while watched stays in the list and never leaves; an unknown id is an
    // empty entry, which later unknown ids match.
    EXPECT_EQ(update({ia, ib, 999}), (std::vector<std::string>{"in a", "in b"}));
    EXPECT_EQ(watch.GetCount(), 3);
    // Drops the last reference while the watch still lists the position. The number in `ia`
    // outlives it.
    a = nullptr;
    // Only b can still leave. The two that remain are the slot of the dead a, which reads as null,
    // and the empty entry that 998 matches.
    EXPECT_EQ(update({998}), (std::vector<std::string>{"out b"}));
    EXPECT_EQ(watch.GetCount(), 2);
    EXPECT_EQ(watch.GetAt(0), nullptr);
    EXPECT_EQ(update({ic}), (std::vector<std::string>{"in c"}));
    Heard().clear();
    watch.Clear();
    // Clearing empties the dead slot without a message, so only c is heard.
    EXPECT_EQ(Heard(), (std::vector<std::string>{"target out c w watcher"}));
    EXPECT_EQ(watch.GetCount(), 0);

    v3d_CModEngUtilPosWatch lone;
    lone.Init(nullptr, nullptr, "in", "out", "w", target.Get(), "kind");
    Heard().clear();
    lone.Update(std::vector<int>{ib});
    EXPECT_TRUE(Heard().empty()) << "without a registry no position is found";
}

TEST_F(RespTest, RegistryAndWatchesReadBackWhatTheyWrote) {
    const v3d_CUtilPtr<Responder> a = Make("a", {"k"});
    const v3d_CUtilPtr<Responder> target = Make("target", {});
    const v3d_CUtilPtr<v3d_CEngPos> q = NewPos("q");
    Add(pos.Get(), a.Get());
    Add(q.Get(), a.Get());
    v3d_CModEngUtilPosWatch single, list;
    single.Init(registry.Get(), sender.Get(), "on", "off", "s", target.Get(), "k");
    single.SetCurrent(q.Get());
    list.Init(registry.Get(), sender.Get(), "in", "out", "l", target.Get(), "k");
    list.Update(std::vector<int>{pos->GetId(), q->GetId()});
    // The positions' owners come first, as the actors that hold them would in a saved game.
    v3d_CUtilPtr<v3d_CEngPos> held[2] = {pos, q};
    Write([&](v3d_CCompSerCtx& ctx) {
        // The actors themselves are not restored from the stream. They are made known in the same
        // order when writing and reading, so that references to them resolve to these live
        // objects.
        for (v3d_CFrmActor* actor : {a.Get(), target.Get(), sender.Get()}) v3d_CompSerKnownObj(ctx, "store", actor);
        for (auto& h : held) EngSer_PosPtr(ctx, "store", h);
        single.SerializeCurrent(ctx, "store");
        list.SerializeList(ctx, "store");
    });

    v3d_CModEngUtilPosWatch single2, list2;
    v3d_CUtilPtr<v3d_CEngPos> loaded[2];
    Read([&](v3d_CCompSerCtx& ctx) {
        for (v3d_CFrmActor* actor : {a.Get(), target.Get(), sender.Get()}) v3d_CompSerKnownObj(ctx, "load", actor);
        // Reading has to follow the order of writing step by step. `loaded` also owns the
        // positions, which the registry's entries would not keep alive.
        for (auto& h : loaded) EngSer_PosPtr(ctx, "load", h);
        single2.SerializeCurrent(ctx, "load");
        list2.SerializeList(ctx, "load");
    });
    ASSERT_EQ(rec.ErrorCount(), 0);
    ASSERT_NE(LoadedState(), nullptr);
    ASSERT_NE(single2.GetRegistry(), nullptr);
    EXPECT_EQ(single2.GetRegistry(), list2.GetRegistry()) << "one registry, read once";
    EXPECT_EQ(single2.GetRegistry()->GetState(), LoadedState());
    EXPECT_EQ(single2.GetRegistry()->GetEntryCount(), 2);
    ASSERT_NE(single2.GetCurrent(), nullptr);
    // `held` was written as p, then q, so index 1 is the q that `single` was watching.
    EXPECT_EQ(single2.GetCurrent(), loaded[1].Get());
    EXPECT_EQ(single2.GetCurrent()->GetName(), "q");
    EXPECT_EQ(single2.GetTarget(), target.Get());
    ASSERT_EQ(list2.GetCount(), 2);

    Heard().clear();
    // Emptying the list uses everything that was read back: target, sender, command, text, kind
    // and entries. q comes first because leaving runs from the last.
    list2.Update({});
    EXPECT_EQ(Heard(), (std::vector<std::string>{"target out q l watcher", "a out l watcher", "target out p l watcher",
                                                 "a out l watcher"}));

    const std::vector<std::uint8_t> image(stream->GetData().begin(), stream->GetData().end());
    // Each run loads the given bytes into fresh objects, then clears both watches so that the
    // leave messages pass through whatever was loaded.
    const MutationReport report = RunMutations(image, 5, 400, [&](std::span<const std::uint8_t> bytes) {
        v3d_CUtilPtr<ByteStream> in(new ByteStream(bytes, rec.Handler()));
        v3d_CModEngUtilPosWatch w1, w2;
        v3d_CUtilPtr<v3d_CEngPos> kept[2];
        ReadFrom(in.Get(), [&](v3d_CCompSerCtx& ctx) {
            for (v3d_CFrmActor* actor : {a.Get(), target.Get(), sender.Get()}) v3d_CompSerKnownObj(ctx, "load", actor);
            for (auto& h : kept) EngSer_PosPtr(ctx, "load", h);
            w1.SerializeCurrent(ctx, "load");
            w2.SerializeList(ctx, "load");
        });
        w1.ClearCurrent();
        w2.Clear();
    });
    EXPECT_TRUE(report.failures.empty()) << report.Summary();
}

TEST_F(RespTest, PairsReadForAnotherStateAreReportedOneByOneAndDropped) {
    // Pairs of this state written under the reference of another one, as a damaged save would have them.
    const v3d_CUtilPtr<Responder> a = Make("a", {"k"});
    const v3d_CUtilPtr<v3d_CEngPos> q = NewPos("q");
    Add(pos.Get(), a.Get());
    Add(q.Get(), a.Get());
    const v3d_CUtilPtr<EngTestStateOwner> otherOwner = new EngTestStateOwner;
    otherOwner->state = SharedEngFactories().MakeState(nullptr);
    otherOwner->state->SetOwnerEye(otherOwner.Get());
    // Switching the state after adding leaves the two entries in place, so the stream holds pairs
    // that do not belong to the state it names.
    registry->SetState(otherOwner->state.Get());
    v3d_CUtilPtr<v3d_CEngPos> held[2] = {pos, q};
    Write([&](v3d_CCompSerCtx& ctx) {
        v3d_CompSerKnownObj(ctx, "store", a.Get());
        for (auto& h : held) EngSer_PosPtr(ctx, "store", h);
        v3d_CompSerRespObj(ctx, "store", registry);
    });
    v3d_CUtilPtr<v3d_CEngPos> loaded[2];
    v3d_CUtilPtr<v3d_CModEngUtilResp> read;
    Read([&](v3d_CCompSerCtx& ctx) {
        v3d_CompSerKnownObj(ctx, "load", a.Get());
        for (auto& h : loaded) EngSer_PosPtr(ctx, "load", h);
        v3d_CompSerRespObj(ctx, "load", read);
    });
    ASSERT_TRUE(read);
    // The registry itself is still read. Each of its two pairs is checked alone, giving two
    // reports and no entries.
    EXPECT_EQ(read->GetEntryCount(), 0);
    EXPECT_EQ(Codes(), (std::vector<std::string>(2, "frm/eng/frm_resp.state_mismatch")));
}

TEST_F(RespTest, InstancePositionIdsComeFromTheQueryInterface) {
    const v3d_CUtilPtr<v3d_CEngInst> loose = state->NewInst("t", "loose");
    // The array starts with a 7 to show that ids are appended. Each instance id yields one result
    // in its own place, with 0 for the loose instance and for the unknown 12345.
    v3d_CUtilArray<int> ids{7};
    const int instIds[] = {inst->GetId(), loose->GetId(), 12345};
    v3d_ModEngUtilInstPosIds(ids, *state, instIds);
    EXPECT_EQ(std::vector<int>(ids.begin(), ids.end()), (std::vector<int>{7, pos->GetId(), 0, 0}));
}

}  // namespace
