/*
 * Checks the helper functions that call an actor and hand back an object or actor as a counted
 * pointer. A provider actor answers known commands and notes the sender, info and scope it was
 * given, so a test can compare both ends of a call. The checked object call also tests the class
 * of the answer: a wrong class is reported, while a null target or a null answer passes silently.
 * Commands the provider does not know go on to its base class, which reports them.
 */
#include "frm/actor/call_helpers.h"

#include "frm/actor/admin.h"

#include "frm/actor/frm_fixture.h"
#include "frm/actor/info_collect.h"

namespace {

class TestMode : public v3d_CCompObj {};
class TestBox : public v3d_CCompObj {};
// Derives from TestMode and so passes a check for it, while TestBox shares only the component base
// and fails.
class TestSubMode : public TestMode {};

// Answers an object per command, and itself to "self" through the actor slots.
class Provider : public v3d_CFrmActor {
public:
    // Sender and info are noted before the command is looked at, so they are kept even for one
    // that is unknown.
    v3d_FrmObjPtr objCall(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) override {
        lastSender = sender;
        lastInfo = info;
        if (cmd == "get_box") return new TestBox;
        if (cmd == "get_submode") return new TestSubMode;
        // Hands out the same stored object each time, so a test can compare addresses, unlike the
        // box and the submode, which are made anew.
        if (cmd == "get_infocollectobj") return collect.Get();
        if (cmd == "get_none") return nullptr;
        return v3d_CFrmActor::objCall(info, sender, cmd);
    }
    v3d_FrmActorPtr actorCall(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) override {
        // Returns a counted pointer to itself, so the provider has to live on the heap under a
        // counted reference, as it does in the fixture.
        if (cmd == "self") return this;
        return v3d_CFrmActor::actorCall(info, sender, cmd);
    }
    v3d_FrmActorPtr actorCallAdmin(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd,
                                   v3d_CFrmAdmin* adm) override {
        // Only the address is kept, for comparison with the scope the test passed.
        lastAdmin = adm;
        return actorCall(info, sender, cmd);
    }

    v3d_CUtilPtr<v3d_CFrmInfoCollect> collect = new v3d_CFrmInfoCollect;
    v3d_CFrmActor* lastSender = nullptr;
    v3d_CUtilStr lastInfo;
    v3d_CFrmAdmin* lastAdmin = nullptr;
};

class FrmCallTest : public FrmTest {
protected:
    FrmCallTest() {
        provider->SetEnv(env.Get());
        provider->SetName("provider");
    }
    v3d_CUtilPtr<Provider> provider = new Provider;
};

TEST_F(FrmCallTest, CheckedObjectCallAcceptsTheClassAndItsDerivedClasses) {
    v3d_CUtilPtr<TestMode> mode =
        FrmActorUtil_CallObj<TestMode>(rec.Handler(), "cfg", provider.Get(), provider.Get(), "get_submode");
    ASSERT_TRUE(mode);
    EXPECT_NE(dynamic_cast<TestSubMode*>(mode.Get()), nullptr);
    EXPECT_EQ(provider->lastSender, provider.Get());
    EXPECT_EQ(provider->lastInfo, "cfg");

    v3d_CUtilPtr<v3d_CFrmInfoCollect> collect =
        FrmActorUtil_CallObj<v3d_CFrmInfoCollect>(rec.Handler(), "cfg", provider.Get(), nullptr, "get_infocollectobj");
    EXPECT_EQ(collect.Get(), provider->collect.Get());
    // The text is appended through the returned pointer and read through the provider's, which
    // proves that no copy was made.
    collect->m_Text.Append("fps 60");
    EXPECT_EQ(provider->collect->m_Text.View(), "fps 60");
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(FrmCallTest, CheckedObjectCallReportsAnotherClassAndReleasesIt) {
    EXPECT_FALSE(FrmActorUtil_CallObj<TestMode>(rec.Handler(), "cfg|2,3", provider.Get(), nullptr, "get_box"));
    ASSERT_EQ(Codes(), std::vector<std::string>{"frm/actor/frm_actor_util.call_obj_assert_type"});
    // The text is put together from the info, the target's name, the command and the wanted class;
    // the "|2,3" in the info comes through unchanged.
    EXPECT_EQ(
        rec.errors[0].msg.FormatText(),
        "cfg|2,3: Call to \"provider\": Cannot cast result of \"get_box\" to \"(anonymous namespace)::TestMode\"");
    // Without a handler the report is thrown.
    EXPECT_THROW(FrmActorUtil_CallObj<TestMode>(nullptr, "cfg", provider.Get(), nullptr, "get_box"), v3d_CUtilMsg);
}

TEST_F(FrmCallTest, NullTargetOrNullAnswerIsSilent) {
    EXPECT_FALSE(FrmActorUtil_CallObj<TestMode>(rec.Handler(), "cfg", nullptr, nullptr, "get_box"));
    // Here the target exists and answers null. That counts as no answer, not as a wrong class, so
    // no report follows.
    EXPECT_FALSE(FrmActorUtil_CallObj<TestMode>(rec.Handler(), "cfg", provider.Get(), nullptr, "get_none"));
    EXPECT_FALSE(v3d_FrmCallActor(rec.Handler(), "cfg", nullptr, nullptr, "self"));
    EXPECT_FALSE(v3d_FrmCallObj(rec.Handler(), "cfg", nullptr, nullptr, "get_box"));
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(FrmCallTest, ActorCallsAnswerCountedAndPassTheScope) {
    v3d_CFrmAdmin scope;
    v3d_FrmActorPtr self = v3d_FrmCallActor(rec.Handler(), "cfg", provider.Get(), nullptr, "self");
    EXPECT_EQ(self.Get(), provider.Get());
    // One reference is the fixture's and the other is self. The answer of the call above is
    // counted, and no further reference is left behind.
    EXPECT_EQ(provider->GetRefCount(), 2);
    EXPECT_EQ(v3d_FrmCallActorAdmin(rec.Handler(), "cfg", provider.Get(), nullptr, "self", &scope).Get(),
              provider.Get());
    EXPECT_EQ(provider->lastAdmin, &scope);
    // An unknown command still reports through the target's own road.
    EXPECT_FALSE(v3d_FrmCallActor(rec.Handler(), "cfg", provider.Get(), nullptr, "other"));
    EXPECT_EQ(Codes(), std::vector<std::string>{"frm/actor/frm_actor_.unknown_cmd"});
}

}  // namespace
