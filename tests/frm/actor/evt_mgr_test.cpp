/*
 * Tests the event manager, which delivers delayed commands as frame time advances, and the signals
 * that are armed at it and fire on demand. Receivers write each delivery with the current step
 * number into one global list, which the tests compare as text. The rules checked are that at most
 * one event fires per step, that its due time must have been passed and not just reached, and that
 * the last inserted goes first among equals. A random run is held against a simple model, and the
 * storage tests check that a restored manager goes on as the original does.
 */
#include "frm/actor/evt_mgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "comp/state/ser_ctx_read.h"
#include "comp/state/ser_ctx_write.h"
#include "comp/state/ser_helpers.h"
#include "frm/actor/actor_ser.h"
#include "frm/actor/frm_fixture.h"
#include "util/stream/mem_stream.h"

namespace {

// Everything delivered, in order, as "<step> <receiver> <command> <info> <sender>".
std::vector<std::string> delivered;
// Steps raises this before each Advance, so the first step is 1. A signal fired outside of a step
// is logged with the number last reached, or 0 before the first.
int step = 0;

class Receiver : public v3d_CFrmActor {
public:
    void call(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) override {
        // A null sender has an empty name, which is why many expected entries end in a blank.
        delivered.push_back(std::to_string(step) + " " + std::string(GetName().View()) + " " + cmd.GetChars() + " " +
                            std::string(info.View()) + " " + std::string(v3d_FrmGetActorName(sender).View()));
        // Runs after the entry is written, so the list stays in order of arrival even when the
        // callback sets off another delivery.
        if (onCall) onCall();
    }
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override { SerializeBase(ctx, info); }

    std::function<void()> onCall;
};

constexpr v3d_CompTableEntry kEvtActors[] = {v3d_CompEntry<Receiver>("receiver")};

v3d_CCompModuleEntry* EvtModule(const char* buildTag) {
    static v3d_CCompTableModule module("evttest", kEvtActors);
    return module.Admit(buildTag);
}

class EvtMgrTest : public FrmTest {
protected:
    EvtMgrTest() {
        // The list and the step are globals shared by the tests of this program, so each test has
        // to start them afresh.
        delivered.clear();
        step = 0;
        env->GetFactoryDisp()->Admit(rec.Handler(), "shell", "evttest", EvtModule, nullptr);
        mgr = new v3d_CFrmEvtMgr;
        mgr->SetEnv(env.Get());
        mgr->SetName("events");
    }

    v3d_CUtilPtr<Receiver> Make(const char* name) {
        v3d_CUtilPtr<Receiver> actor = new Receiver;
        // Receivers come from new and not from the factory; they need this type name, module
        // "evttest" and entry "receiver", to be stored and built again.
        actor->SetCompType("evttest.receiver", v3d_CompBuildKey);
        actor->SetEnv(env.Get());
        actor->SetName(name);
        return actor;
    }
    // The step number runs on from one call to the next within a test.
    void Steps(std::initializer_list<float> frameTimes) {
        for (const float t : frameTimes) {
            ++step;
            mgr->Advance(t);
        }
    }
    // A null actor lists everything; otherwise the listing keeps what is aimed at that actor.
    std::vector<std::string> Dump(const v3d_CFrmActor* actor = nullptr) const {
        v3d_FrmLines lines;
        mgr->Dump(lines, actor);
        std::vector<std::string> texts;
        for (const v3d_CUtilStr& line : lines) texts.emplace_back(line.View());
        return texts;
    }
    std::vector<std::string> Traces() const {
        std::vector<std::string> texts;
        // Traces arrive as infos and are kept apart from the errors, so a test can expect traces
        // and no errors at once.
        for (const auto& e : rec.infos) texts.emplace_back(e.msg.FormatText().View());
        return texts;
    }

    v3d_CUtilPtr<v3d_CFrmEvtMgr> mgr;
};

TEST_F(EvtMgrTest, EventsFireOnePerStepOnceTheirDueTimeHasPassed) {
    const v3d_CUtilPtr<Receiver> a = Make("a");
    mgr->InsertEvent(2, a.Get(), "i", nullptr, "two");
    mgr->InsertEvent(1, a.Get(), "i", nullptr, "one");
    mgr->InsertEvent(3, a.Get(), "i", nullptr, "three");
    // Elapsed 0.5, 1.0, ... : "one" is due at 1.0 and passes it only in step 3.
    Steps({0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f});
    // Likewise "two" waits for 2.5 in step 5 and "three" for 3.5 in step 7.
    EXPECT_EQ(delivered, (std::vector<std::string>{"3 a one i ", "5 a two i ", "7 a three i "}));
}

TEST_F(EvtMgrTest, DueEventsQueueUpOnePerFrameAndAPausedFrameFiresOnlyOverdueOnes) {
    const v3d_CUtilPtr<Receiver> a = Make("a");
    mgr->InsertEvent(0.1f, a.Get(), "i", nullptr, "exact");
    // The first frame brings the event to exactly 0, the second adds no time, and the third
    // carries it past.
    Steps({0.1f, 0, 0.25f});
    EXPECT_EQ(delivered, std::vector<std::string>{"3 a exact i "}) << "reaching 0 exactly is not due yet";

    delivered.clear();
    mgr->InsertEvent(0, a.Get(), "i", nullptr, "x");
    mgr->InsertEvent(0.5f, a.Get(), "i", nullptr, "y");
    mgr->InsertEvent(0.25f, a.Get(), "i", nullptr, "z");
    Steps({1, 0, 0, 0});
    // The single long frame makes all three overdue at once; they leave one per step by due time,
    // 0, 0.25 and 0.5, and the last step finds nothing.
    EXPECT_EQ(delivered, (std::vector<std::string>{"4 a x i ", "5 a z i ", "6 a y i "}));

    // While "late" is overdue, a new event without delay fires after it.
    delivered.clear();
    mgr->InsertEvent(0.25f, a.Get(), "i", nullptr, "late");
    mgr->InsertEvent(0.25f, a.Get(), "i", nullptr, "later");
    Steps({0.5f});
    mgr->InsertEvent(0, a.Get(), "i", nullptr, "now");
    Steps({0, 0, 0.25f});
    // "later" was inserted last and goes first in step 8. In step 9 "late" is still overdue and
    // fires although no time passes. In step 10 "now" stands at exactly 0 and has to wait for the
    // quarter second of step 11.
    EXPECT_EQ(delivered, (std::vector<std::string>{"8 a later i ", "9 a late i ", "11 a now i "}));
}

// Against a model that keeps absolute due times: at each step the soonest event (the last inserted
// among equals) fires when its due time lies before the elapsed time. Quarter seconds keep the float
// sums exact.
TEST_F(EvtMgrTest, RandomScheduleMatchesAModelOfAbsoluteDueTimes) {
    const v3d_CUtilPtr<Receiver> a = Make("a");
    struct Due {
        double at;
        int order;
        std::string cmd;
    };
    // A fixed seed gives the same schedule in each run, so a mismatch can be repeated.
    std::mt19937 random(7);
    std::vector<Due> model;
    std::vector<std::string> expected;
    double elapsed = 0;
    int inserted = 0;
    // Counts in the global step itself, because the receiver takes its log number from there.
    for (step = 1; step <= 400; ++step) {
        for (int n = static_cast<int>(random() % 3); n > 0; --n) {
            // Delays run from -0.5 to 2.5 in quarter steps; the model counts a negative one as no
            // delay.
            const double delay = static_cast<int>(random() % 13) * 0.25 - 0.5;
            const std::string cmd = "e" + std::to_string(++inserted);
            mgr->InsertEvent(static_cast<float>(delay), a.Get(), "i", nullptr, cmd.c_str());
            model.push_back({elapsed + std::max(delay, 0.0), inserted, cmd});
        }
        const double frame = static_cast<int>(random() % 4) * 0.25;
        elapsed += frame;
        mgr->Advance(static_cast<float>(frame));
        const auto next = std::min_element(model.begin(), model.end(), [](const Due& x, const Due& y) {
            // The higher insertion number counts as smaller, which makes min_element pick the last
            // inserted among equal due times.
            return x.at != y.at ? x.at < y.at : x.order > y.order;
        });
        // The strict comparison keeps an event back whose due time has just been reached.
        if (next != model.end() && next->at < elapsed) {
            expected.push_back(std::to_string(step) + " a " + next->cmd + " i ");
            model.erase(next);
        }
    }
    // Guards against a run in which hardly anything fires and two nearly empty lists agree.
    EXPECT_GT(expected.size(), 100u);
    EXPECT_EQ(delivered, expected);
}

TEST_F(EvtMgrTest, DeadTargetsAreDroppedAndDeadSendersArriveAsNull) {
    v3d_CUtilPtr<Receiver> gone = Make("gone");
    v3d_CUtilPtr<Receiver> a = Make("a");
    v3d_CUtilPtr<Receiver> sender = Make("s");
    mgr->InsertEvent(0, gone.Get(), "i", sender.Get(), "lost");
    mgr->InsertEvent(0, a.Get(), "i", sender.Get(), "kept");
    mgr->InsertEvent(0, a.Get(), "i", sender.Get(), "orphan");
    mgr->InsertEvent(-1, nullptr, "i", nullptr, "nowhere");
    // Four insertions leave three events: the one without a target is not kept.
    EXPECT_EQ(mgr->GetEvents().GetCount(), 3);
    gone.Reset();
    Steps({1});
    // The sender dies between the two deliveries. "orphan" went out in step 1 and still names "s";
    // "kept" follows in step 2 with a null sender. The event for the dead target uses up no step
    // before them.
    sender.Reset();
    Steps({1, 1, 1});
    EXPECT_EQ(delivered, (std::vector<std::string>{"1 a orphan i s", "2 a kept i "}))
        << "the first step fires the last inserted of equal due times";
    EXPECT_TRUE(mgr->GetEvents().IsEmpty());
    EXPECT_EQ(rec.ErrorCount() + static_cast<int>(rec.infos.size()), 0) << "no trace without the flag";
}

TEST_F(EvtMgrTest, AReceiverMayInsertResetOrDropTheManagerWhileItIsCalled) {
    const v3d_CUtilPtr<Receiver> a = Make("a");
    const v3d_CUtilPtr<Receiver> b = Make("b");
    // An event inserted during a delivery waits for a later step, even without delay: "echo"
    // arrives in step 2.
    a->onCall = [&] { mgr->InsertEvent(0, b.Get(), "again", a.Get(), "echo"); };
    mgr->InsertEvent(0, a.Get(), "i", nullptr, "first");
    Steps({1, 1});
    b->onCall = [&] { mgr.Reset(); };
    mgr->InsertEvent(0, b.Get(), "i", nullptr, "last");
    // The callback empties the fixture's pointer while Advance is still running, so the call goes
    // through a raw pointer. That pointer must not be used after Advance returns.
    v3d_CFrmEvtMgr* raw = mgr.Get();
    ++step;
    raw->Advance(1);
    EXPECT_EQ(delivered, (std::vector<std::string>{"1 a first i ", "2 b echo again a", "3 b last i "}));
}

TEST_F(EvtMgrTest, TraceReportsInsertionsFiringsReArmingsAndResets) {
    mgr->SetTrace(true);
    const v3d_CUtilPtr<Receiver> a = Make("a");
    mgr->InsertEvent(-1.5f, a.Get(), "i", nullptr, "go");
    // The insertion is traced even though an event without a target is not kept, and a negative
    // delay, as above, is traced as given.
    mgr->InsertEvent(0.25f, nullptr, "i", nullptr, "void");
    Steps({1});
    v3d_CFrmEvtSig sig;
    mgr->RegisterSig(sig, a.Get(), "i", nullptr, "ring");
    // Registering an armed signal again first releases the old arming, which gives the
    // "Unregistering" line for "ring"; only "ring2" is left to fire.
    mgr->RegisterSig(sig, a.Get(), "i", nullptr, "ring2");
    sig.Fire();
    mgr->Reset();
    EXPECT_EQ(Traces(), (std::vector<std::string>{
                            "events: Inserting event \"go\" for \"a\" delayed by -1.5 seconds.",
                            "events: Inserting event \"void\" for \"\" delayed by 0.25 seconds.",
                            "events: Fireing event \"go\" to \"a\".",
                            "events: Unregistering signal \"ring\" for \"a\".",
                            "events: Fireing signal \"ring2\" to \"a\".",
                            "events: Reseting all events and signals.",
                        }));
    EXPECT_EQ(rec.infos[0].msg.m_Code, "frm/actor/frm_evtmgr.insert_event");
    EXPECT_EQ(rec.infos[3].msg.m_Code, "frm/actor/frm_evtmgr.insert_event");
    EXPECT_EQ(rec.infos[4].msg.m_Code, "frm/actor/frm_evtmgr.fire_sig");
    EXPECT_EQ(rec.ErrorCount(), 0);
    // The signal fires outside of Steps, so its entry still carries step 1.
    EXPECT_EQ(delivered, (std::vector<std::string>{"1 a go i ", "1 a ring2 i "}));
}

TEST_F(EvtMgrTest, ASignalFiresOncePerArming) {
    const v3d_CUtilPtr<Receiver> a = Make("a");
    v3d_CFrmEvtSig sig;
    // Firing a signal that was not armed does nothing, and so does the second of the two calls
    // below, because the first one used up the arming.
    sig.Fire();
    mgr->RegisterSig(sig, a.Get(), "i", nullptr, "ring");
    EXPECT_EQ(sig.GetMgr(), mgr.Get());
    sig.Fire();
    sig.Fire();
    EXPECT_EQ(delivered, std::vector<std::string>{"0 a ring i "});

    mgr->RegisterSig(sig, a.Get(), "i", nullptr, "ring");
    // Set stores new values and ends the arming, so the following Fire delivers neither "ring" nor
    // "quiet".
    sig.Set(a.Get(), "i", nullptr, "quiet");
    sig.Fire();
    EXPECT_FALSE(sig.IsArmed());
    EXPECT_EQ(sig.GetCmd(), "quiet");

    // Re-arming from inside its own delivery, with its own values, works like any other arming.
    a->onCall = [&] { mgr->RegisterSig(sig, sig.GetTarget(), sig.GetInfo(), sig.GetSender(), sig.GetCmd()); };
    mgr->RegisterSig(sig, a.Get(), "i", nullptr, "loop");
    sig.Fire();
    EXPECT_TRUE(sig.IsArmed());
    // The callback would arm the signal again at each further delivery, so it is removed before
    // the remaining checks.
    a->onCall = nullptr;

    v3d_CFrmEvtSig other;
    mgr->RegisterSig(other, a.Get(), "i", nullptr, "other");
    mgr->Reset();
    EXPECT_FALSE(sig.IsArmed());
    EXPECT_FALSE(other.IsArmed());
    // The two deliveries are "ring" and "loop"; Reset disarmed both signals without delivering
    // them.
    EXPECT_EQ(delivered.size(), 2u);

    // Either side may die first.
    mgr->RegisterSig(sig, a.Get(), "i", nullptr, "ring");
    {
        v3d_CFrmEvtSig brief;
        mgr->RegisterSig(brief, a.Get(), "i", nullptr, "brief");
    }
    // The inner signal was still armed when its block ended and has left the manager by itself;
    // the one counted is the outer signal.
    EXPECT_EQ(mgr->GetSigCount(), 1);
    mgr.Reset();
    EXPECT_FALSE(sig.IsArmed());
    // The manager is gone; its end has disarmed the signal, so this reaches nobody.
    sig.Fire();
    EXPECT_EQ(delivered.size(), 2u);
}

TEST_F(EvtMgrTest, DumpListsEventsSoonestFirstWithDueTimesAndTheArmedSignals) {
    const v3d_CUtilPtr<Receiver> a = Make("a");
    const v3d_CUtilPtr<Receiver> b = Make("b");
    mgr->InsertEvent(1.5f, a.Get(), "i", nullptr, "late");
    mgr->InsertEvent(0.5f, b.Get(), "i", nullptr, "soon");
    v3d_CFrmEvtSig armed;
    v3d_CFrmEvtSig idle;
    mgr->RegisterSig(armed, a.Get(), "i", nullptr, "ring");
    // Set gives the signal its values without arming it, so it is missing from the listings below.
    idle.Set(b.Get(), "i", nullptr, "idle");
    // The type name is asked for at run time, so the expected text does not rest on how it is
    // spelled.
    const std::string type(v3d_CompGetTypeName(a.Get()).View());
    EXPECT_EQ(Dump(), (std::vector<std::string>{"Number of active messages: 2", "0.5 soon -> b", "1.5 late -> a",
                                                "Number of active signals: 1", "ring -> " + type + " \"a\""}));
    EXPECT_EQ(Dump(b.Get()), (std::vector<std::string>{"Number of active messages: 1", "0.5 soon -> b",
                                                       "Number of active signals: 0"}));
    EXPECT_EQ(Dump(a.Get()), (std::vector<std::string>{"Number of active messages: 1", "1.5 late -> a",
                                                       "Number of active signals: 1", "ring -> " + type + " \"a\""}));
}

class EvtMgrSerTest : public EvtMgrTest {
protected:
    // The receivers are stored strong, then the manager, then the signals.
    void Body(v3d_CCompSerCtx& ctx, std::vector<v3d_FrmActorPtr>& actors, v3d_CUtilPtr<v3d_CFrmEvtMgr>& held,
              v3d_CFrmEvtSig& armed, v3d_CFrmEvtSig& idle) {
        // The environment is not stored itself: both sides announce the object they already have,
        // before anything that refers to it is handled.
        v3d_CompSerKnownObj(ctx, "state", env.Get());
        // The same code writes and reads. When writing, the count is the true size and the resize
        // changes nothing; when reading, the count is replaced from the stream and the resize
        // makes room for that many null pointers.
        int count = static_cast<int>(actors.size());
        v3d_CompSerCount(ctx, "state", count);
        actors.resize(static_cast<std::size_t>(count));
        for (v3d_FrmActorPtr& actor : actors) v3d_FrmSerActor(ctx, "state", actor);
        // Events and signals refer to receivers, and signals also to their manager, so this order
        // has each of them in place before it is referred to.
        v3d_CompSer(ctx, "state", held, armed, idle);
    }

    v3d_CUtilPtr<v3d_CUtilMemStream> stream = new v3d_CUtilMemStream(nullptr, "state", "state");
};

TEST_F(EvtMgrSerTest, PendingEventsAndArmedSignalsAreRestoredAndGoOnIdentically) {
    const v3d_CUtilPtr<Receiver> a = Make("a");
    const v3d_CUtilPtr<Receiver> b = Make("b");
    mgr->SetTrace(true);
    mgr->InsertEvent(0.75f, a.Get(), "ia", b.Get(), "three");
    mgr->InsertEvent(0.25f, b.Get(), "ib", a.Get(), "one");
    // Has the same delay as "one" but was inserted later, so it is the one that fires in the first
    // step.
    mgr->InsertEvent(0.25f, a.Get(), "ic", nullptr, "zero");
    mgr->InsertEvent(0.5f, b.Get(), "id", nullptr, "two");
    Steps({0.5f});  // "zero" fires; "one" is overdue by 0.25
    v3d_CFrmEvtSig armed;
    v3d_CFrmEvtSig idle;
    mgr->RegisterSig(armed, b.Get(), "is", a.Get(), "ring");
    idle.Set(a.Get(), "ii", nullptr, "idle");
    // Taken before storing, to be compared with the listing of the restored manager.
    const std::vector<std::string> dumped = Dump();

    std::vector<v3d_FrmActorPtr> actors = {a, b};
    {
        v3d_CCompSerCtxWrite ctx(rec.Handler(), "store", 1, stream.Get());
        Body(ctx, actors, mgr, armed, idle);
        ctx.CheckDone();
    }
    ASSERT_EQ(rec.ErrorCount(), 0);

    std::vector<v3d_FrmActorPtr> actors2;
    v3d_CUtilPtr<v3d_CFrmEvtMgr> mgr2;
    v3d_CFrmEvtSig armed2;
    v3d_CFrmEvtSig idle2;
    {
        // Writing has left the position at the end of the data, so it goes back to the start
        // before reading.
        stream->SetPos(0);
        v3d_CCompSerCtxRead ctx(rec.Handler(), "load", 1, stream.Get(), &env->GetStrPool(), env->GetFactoryDisp());
        Body(ctx, actors2, mgr2, armed2, idle2);
    }
    ASSERT_EQ(rec.ErrorCount(), 0);
    ASSERT_TRUE(mgr2);
    ASSERT_EQ(actors2.size(), 2u);
    EXPECT_NE(actors2[0], actors[0]);
    EXPECT_EQ(mgr2->GetEnv(), env.Get());
    EXPECT_EQ(mgr2->GetName(), "events");
    EXPECT_TRUE(mgr2->GetTrace());
    EXPECT_EQ(armed2.GetMgr(), mgr2.Get());
    EXPECT_FALSE(idle2.IsArmed());
    // The command "idle" is not carried over: idle2 keeps the empty command it was created with.
    EXPECT_EQ(idle2.GetCmd(), "") << "a disarmed signal reads back as it was";
    // Dump and Steps work on the fixture's manager, so the copy takes its place for the comparison
    // and the first run; a second swap brings the original back.
    std::swap(mgr, mgr2);
    EXPECT_EQ(Dump(), dumped);

    // The original and the copy, stepped alike, deliver alike.
    const auto run = [&](v3d_CFrmEvtSig& sig) {
        delivered.clear();
        // At this point "one" is overdue, "two" stands at exactly 0 and "three" has 0.25 left. So
        // "one" fires in step 2 without any time passing, "two" in step 3 and "three" in step 5,
        // while steps 4 and 6 deliver nothing.
        Steps({0, 0.25f, 0, 0.5f, 0.5f});
        sig.Fire();
        return delivered;
    };
    const std::vector<std::string> restored = run(armed2);
    std::swap(mgr, mgr2);
    // Takes back the five steps of the first run so that both runs are logged as steps 2 to 6; the
    // number has to follow the list of frame times in the lambda.
    step -= 5;
    const std::vector<std::string> original = run(armed);
    EXPECT_EQ(original, (std::vector<std::string>{"2 b one ib a", "3 b two id ", "5 a three ia b", "6 b ring is a"}));
    EXPECT_EQ(restored, original);
}

TEST_F(EvtMgrSerTest, AStoredEventCountThatCannotBeTrueThrows) {
    const v3d_CUtilPtr<Receiver> a = Make("a");
    mgr->InsertEvent(1, a.Get(), "i", nullptr, "x");
    {
        v3d_CCompSerCtxWrite ctx(rec.Handler(), "store", 1, stream.Get());
        v3d_CompSerKnownObj(ctx, "state", env.Get());
        v3d_CompSer(ctx, "state", mgr);
    }
    // Known environment id, sub-object marker, id and tag, environment reference, the name "events"
    // (marker, id, text and zero), the trace flag: the count follows at byte 27.
    for (const std::uint32_t count : {0xffffffffu, 1000u, 0x7fffffffu}) {
        // The count is stored with its highest byte first. Read as a signed number, the three
        // values are -1, a count far beyond the single event stored, and the largest positive one.
        const std::uint8_t bytes[] = {static_cast<std::uint8_t>(count >> 24), static_cast<std::uint8_t>(count >> 16),
                                      static_cast<std::uint8_t>(count >> 8), static_cast<std::uint8_t>(count)};
        // Each round overwrites the same four bytes of the one stored state, then rewinds to read
        // it from the start.
        stream->SetPos(27);
        stream->Write(4, bytes);
        stream->SetPos(0);
        v3d_CCompSerCtxRead ctx(rec.Handler(), "load", 1, stream.Get(), &env->GetStrPool(), env->GetFactoryDisp());
        // Each reader starts without known objects, so the environment is announced again, in the
        // same place as when writing.
        v3d_CompSerKnownObj(ctx, "state", env.Get());
        v3d_CUtilPtr<v3d_CFrmEvtMgr> read;
        try {
            v3d_CompSer(ctx, "state", read);
            // Reached when the read did not throw. Catching the message by hand, rather than just
            // expecting a throw, lets the test check its code too.
            ADD_FAILURE() << count;
        } catch (const v3d_CUtilMsg& msg) {
            EXPECT_EQ(msg.m_Code, "comp/state/comp_ser.read_count") << count;
        }
    }
}

}  // namespace
