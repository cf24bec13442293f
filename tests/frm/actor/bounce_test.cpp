/*
 * Checks an actor that turns each call round and makes it on the caller's sender. The sender then
 * sees the bounce as its caller, and without a sender the answer is zero and nothing is reported.
 */
#include "frm/actor/bounce.h"

#include <gtest/gtest.h>

#include "frm_fixture.h"
#include "slot_table.h"

namespace {

class FrmBounceTest : public FrmTest {
protected:
    FrmBounceTest() { bounce.SetName("bounce"); }

    v3d_CFrmBounce bounce;
};

TEST_F(FrmBounceTest, WithoutSenderEverySlotAnswersZeroAndCallsNobody) {
    bounce.SetEnv(env.Get());
    for (const SlotCase& c : SlotCases()) EXPECT_EQ(c.invoke(bounce, "caller", nullptr), c.zero) << c.slot;
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(FrmBounceTest, TheSenderReportsWhatItDoesNotUnderstandAtTheBounce) {
    v3d_FrmActorPtr sender = NamedActor("sender");
    sender->SetEnv(env.Get());
    // The bounce passes its own name on as info, so the report reads "bounce" and not "caller".
    EXPECT_EQ(bounce.quatfCall("caller", sender.Get(), "spin").w, 0.0f);
    ASSERT_EQ(rec.ErrorCount(), 1);
    const v3d_CUtilMsg& msg = rec.errors[0].msg;
    EXPECT_EQ(msg.GetArg(0), "bounce");
    EXPECT_EQ(msg.GetArg(1), "sender");
    EXPECT_EQ(msg.GetArg(2), "quatf quatfCall( str info, actor sender, str cmd )");
    EXPECT_EQ(msg.GetArg(3), "spin");
}

// A sender that drops its last reference while it handles its own bounced call must live until the
// call returns.
class SelfReleasing : public v3d_CFrmActor {
public:
    void callStr(const v3d_CUtilStr&, v3d_CFrmActor*, v3d_CFrmCmd, const v3d_CUtilStr& text) override {
        self = nullptr;
        SetName(text);
    }
    v3d_FrmActorPtr self;
};

TEST_F(FrmBounceTest, SenderIsHeldForTheLengthOfTheCall) {
    auto* sender = new SelfReleasing;
    // The actor holds its only counted reference itself. Without one held by the bounce, SetName
    // would run on a deleted object.
    sender->self = sender;
    v3d_CUtilEye<v3d_CFrmActor> watch(sender);
    bounce.callStr("caller", sender, "name", "renamed");
    // The eye does not keep the actor alive, so null proves that it died once the call was over.
    EXPECT_EQ(watch.Get(), nullptr);
}

}  // namespace
