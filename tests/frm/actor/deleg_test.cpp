/*
 * Tests the delegate, which passes calls on to a target, and the bounce, which passes them back to
 * their sender. A table of slot cases drives each call slot with its own arguments and compares
 * the answer, as text, and the line the recorder wrote. The other tests cover a missing target,
 * the quiet and enabled flags, the split between target and local target, and lifetime: the
 * delegate watches its targets without owning them, yet holds one while a call runs.
 */
#include "frm/actor/deleg.h"

#include <gtest/gtest.h>

#include "frm/actor/bounce.h"
#include "frm_fixture.h"
#include "slot_table.h"

namespace {

class FrmDelegTest : public FrmTest {
protected:
    FrmDelegTest() {
        deleg->SetName("deleg");
        deleg->SetEnv(env.Get());
        target->SetEnv(env.Get());
        deleg->SetTarget(target.Get());
    }

    std::vector<std::string> NoTargetArgs(int n) const {
        // A missing error makes at() throw instead of reading past the end.
        const v3d_CUtilMsg& msg = rec.errors.at(n).msg;
        return {std::string(msg.m_Code.View()), Text(msg.GetArg(0)), Text(msg.GetArg(1)), Text(msg.GetArg(2))};
    }

    v3d_CUtilPtr<v3d_CFrmDeleg> deleg = new v3d_CFrmDeleg;
    v3d_CUtilPtr<SlotRecorder> target = new SlotRecorder;
    v3d_FrmActorPtr sender = NamedActor("sender");
};

// The delegate passes its own name on in place of the caller's info; the bounce calls the sender back
// with its own name; each answers what the recorder answered, so every value travels both ways.
TEST_F(FrmDelegTest, All27SlotsPassThroughADelegateAndABounceWithTheirValues) {
    v3d_CFrmBounce bounce;
    bounce.SetName("bounce");
    // Pins the size of the table, so that a case lost from it cannot pass unnoticed.
    ASSERT_EQ(SlotCases().size(), 27u);
    for (const SlotCase& c : SlotCases()) {
        target->calls.clear();
        EXPECT_EQ(c.invoke(*deleg, "caller", sender.Get()), c.answer) << c.slot;
        EXPECT_EQ(target->calls, std::vector<std::string>{Recorded(c, "deleg", "sender")}) << c.slot;

        target->calls.clear();
        // The recorder is given as the sender here, because that is whom the bounce calls; it
        // therefore also appears as the sender in its own record.
        EXPECT_EQ(c.invoke(bounce, "caller", target.Get()), c.answer) << c.slot;
        EXPECT_EQ(target->calls, std::vector<std::string>{Recorded(c, "bounce", "recorder")}) << c.slot;
    }
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(FrmDelegTest, EachBaseSlotReportsItsOwnSignatureAndAnswersZero) {
    v3d_FrmActorPtr bare = NamedActor("bare");
    bare->SetEnv(env.Get());
    for (const SlotCase& c : SlotCases()) {
        // Cleared for each slot so that the count of one below belongs to this slot alone.
        rec.errors.clear();
        EXPECT_EQ(c.invoke(*bare, "caller", sender.Get()), c.zero) << c.slot;
        ASSERT_EQ(rec.ErrorCount(), 1) << c.slot;
        const v3d_CUtilMsg& msg = rec.errors[0].msg;
        EXPECT_EQ(msg.m_Code, "frm/actor/frm_actor_.unknown_cmd");
        EXPECT_EQ(msg.GetArg(0), "caller");
        EXPECT_EQ(msg.GetArg(1), "bare");
        EXPECT_EQ(msg.GetArg(2), c.signature);
        EXPECT_EQ(msg.GetArg(3), "cmd");
    }
}

TEST_F(FrmDelegTest, UnknownCommandOfTheTargetNamesTheDelegateAsLocation) {
    v3d_FrmActorPtr bare = NamedActor("bare");
    bare->SetEnv(env.Get());
    deleg->SetTarget(bare.Get());
    deleg->callInt("caller", sender.Get(), "jump", 1);
    ASSERT_EQ(rec.ErrorCount(), 1);
    // The bare actor reports the info it was given, and the delegate has already put its own name
    // there in place of "caller".
    EXPECT_EQ(rec.errors[0].msg.GetArg(0), "deleg");
    EXPECT_EQ(rec.errors[0].msg.GetArg(1), "bare");
}

TEST_F(FrmDelegTest, WithoutTargetEverySlotReportsNoTargetUnlessQuiet) {
    deleg->SetTarget(nullptr);
    for (const SlotCase& c : SlotCases()) {
        rec.errors.clear();
        EXPECT_EQ(c.invoke(*deleg, "caller", sender.Get()), c.zero) << c.slot;
        ASSERT_EQ(rec.ErrorCount(), 1) << c.slot;
        EXPECT_EQ(NoTargetArgs(0),
                  (std::vector<std::string>{"frm/actor/frm_deleg.no_target", "deleg", "caller", "cmd"}));
    }
    deleg->SetQuietNoTarget(true);
    rec.errors.clear();
    // Quiet removes the report but not the result: each slot still answers its zero value.
    for (const SlotCase& c : SlotCases()) EXPECT_EQ(c.invoke(*deleg, "caller", sender.Get()), c.zero) << c.slot;
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(FrmDelegTest, NoTargetTextNamesTheCommandAndTheCaller) {
    deleg->SetTarget(nullptr);
    deleg->call("caller", nullptr, "open");
    ASSERT_EQ(rec.ErrorCount(), 1);
    EXPECT_EQ(v3d_CUtilStr(rec.errors[0].msg.FormatText()),
              "deleg: Actor has no delegation target to delegate command \"open\" received from \"caller\". ");
}

TEST_F(FrmDelegTest, WithoutHandlerNoTargetIsThrown) {
    v3d_CFrmDeleg lone;
    lone.SetName("lone");
    // The delegate has no environment and so no message handler; the message itself then becomes
    // the exception. With the quiet flag there is no message and nothing to throw.
    EXPECT_THROW(lone.call("caller", nullptr, "open"), v3d_CUtilMsg);
    lone.SetQuietNoTarget(true);
    EXPECT_NO_THROW(lone.call("caller", nullptr, "open"));
}

// Disabling silences every slot but the text and chunk queries, which still go on, or still report
// the missing target.
TEST_F(FrmDelegTest, DisabledDelegateForwardsOnlyTextAndChunkQueries) {
    deleg->SetEnabled(false);
    for (const bool withTarget : {true, false}) {
        deleg->SetTarget(withTarget ? target.Get() : nullptr);
        for (const SlotCase& c : SlotCases()) {
            // The slot name is turned into a string so that the texts are compared and not their
            // addresses.
            const bool passes = std::string(c.slot) == "strCall" || std::string(c.slot) == "chunkCall";
            target->calls.clear();
            rec.errors.clear();
            const std::string answer = c.invoke(*deleg, "caller", sender.Get());
            // For example, strCall with a target gives the recorder's answer, one call and no
            // error; without a target it gives zero, no call and one error. A slot such as intCall
            // gives zero, no call and no error both times.
            EXPECT_EQ(answer, passes && withTarget ? c.answer : c.zero) << c.slot;
            EXPECT_EQ(target->calls.size(), passes && withTarget ? 1u : 0u) << c.slot;
            EXPECT_EQ(rec.ErrorCount(), passes && !withTarget ? 1 : 0) << c.slot;
        }
    }
}

// A step, activation and the command test go to the target; inspection goes to the local target
// alone, whether enabled or not.
class Watched : public v3d_CFrmActor {
public:
    explicit Watched(const char* name) { SetName(name); }
    void Action(float t) override { events.push_back("action " + Text(t)); }
    void SetActive(bool on) override { events.push_back(on ? "active" : "inactive"); }
    bool HasCmd(v3d_CFrmCmd cmd) override { return cmd == "known"; }
    void DumpInfo(v3d_FrmLines& lines) override { lines.PushBack(GetName() + " dump"); }
    void GetChildNames(v3d_FrmLines& lines) override { lines.PushBack(GetName() + " child"); }
    v3d_CFrmActor* FindChild(const v3d_CUtilStr& name) override { return name == "kid" ? this : nullptr; }
    std::vector<std::string> events;
};

TEST_F(FrmDelegTest, StepsAndCommandTestsGoToTheTargetInspectionToTheLocalTarget) {
    v3d_CUtilPtr<Watched> main = new Watched("main");
    v3d_CUtilPtr<Watched> local = new Watched("local");
    deleg->SetTarget(main.Get());

    // The main actor would answer "kid" with itself, so a null result shows that it was not asked.
    EXPECT_EQ(deleg->FindChild("kid"), nullptr) << "no local target: the target is not asked";
    v3d_FrmLines lines;
    deleg->DumpInfo(lines);
    deleg->GetChildNames(lines);
    EXPECT_EQ(lines.GetCount(), 0);

    deleg->SetLocalTarget(local.Get());
    deleg->SetActive(true);
    deleg->Action(0.5f);
    EXPECT_TRUE(deleg->HasCmd("known"));
    EXPECT_FALSE(deleg->HasCmd("other"));
    EXPECT_EQ(main->events, std::vector<std::string>{"action 0.5"}) << "SetActive stays with the delegate";

    deleg->SetEnabled(false);
    deleg->Action(0.25f);
    // The main actor knows this command, but a disabled delegate answers false without passing the
    // question on.
    EXPECT_FALSE(deleg->HasCmd("known"));
    EXPECT_EQ(main->events.size(), 1u);
    EXPECT_EQ(deleg->FindChild("kid"), local.Get());
    deleg->DumpInfo(lines);
    deleg->GetChildNames(lines);
    ASSERT_EQ(lines.GetCount(), 2);
    EXPECT_EQ(lines[0], "local dump");
    EXPECT_EQ(lines[1], "local child");
    EXPECT_TRUE(local->events.empty());
}

TEST_F(FrmDelegTest, TargetsAreWatchedNotOwned) {
    // Taken after the constructor has set the target, so the comparison below covers the local
    // target; the reset further down covers both.
    const int before = target->GetRefCount();
    deleg->SetLocalTarget(target.Get());
    EXPECT_EQ(target->GetRefCount(), before);
    // This was the last counted pointer to the recorder. It is destroyed here, and the delegate
    // finds null for both targets instead of a stale address.
    target = nullptr;
    EXPECT_EQ(deleg->GetTarget(), nullptr);
    EXPECT_EQ(deleg->FindChild("x"), nullptr);
    EXPECT_EQ(deleg->intCall("caller", nullptr, "cmd"), 0);
    EXPECT_EQ(Codes(), std::vector<std::string>{"frm/actor/frm_deleg.no_target"});
}

// A target that lets go of itself while it handles a call must live until the call returns.
class SelfReleasing : public v3d_CFrmActor {
public:
    void call(const v3d_CUtilStr&, v3d_CFrmActor*, v3d_CFrmCmd) override {
        // Gives up the last counted reference in the middle of the call; the SetName that follows
        // writes to the object and needs it to be still alive.
        self = nullptr;
        SetName("still here");
    }
    v3d_FrmActorPtr self;
};

TEST_F(FrmDelegTest, TargetIsHeldForTheLengthOfTheCall) {
    auto* dying = new SelfReleasing;
    // The actor owns itself and has no other owner. The raw pointer must not be used once the call
    // below has returned; the watching pointer turns null by then and can still be asked.
    dying->self = dying;
    v3d_CUtilEye<v3d_CFrmActor> watch(dying);
    deleg->SetTarget(dying);
    deleg->call("caller", nullptr, "cmd");
    EXPECT_EQ(watch.Get(), nullptr) << "released once the call has returned";
    EXPECT_EQ(rec.ErrorCount(), 0);
}

}  // namespace
