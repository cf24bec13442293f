/*
 * A dispatcher splits a type name at its first dot, picks the factory registered under the prefix
 * and hands it the rest. Each test starts with a new dispatcher that has admitted the test module
 * as "test", then creates or registers through it and compares the recorded errors by code, order
 * and text. Object lifetimes are checked through reference counts and static counters, which
 * outlast a single test and so are reset before they are read.
 */
#include "comp/util/factory_disp.h"

#include <string>

#include "comp/test_module.h"
#include "util/stream/msg_recorder.h"

namespace {

// Keeps the order and any duplicates, so a comparison also proves which report came first. Infos
// are left out.
std::vector<std::string> Codes(const MsgRecorder& rec) {
    std::vector<std::string> codes;
    for (const auto& e : rec.errors) codes.emplace_back(e.msg.m_Code.View());
    return codes;
}

// Accepts any type name and any key, so a refusal in a test that uses it could only come from the
// dispatcher.
class CountedFactory : public v3d_CCompFactory {
public:
    ~CountedFactory() override { ++destroyed; }
    v3d_CUtilPtr<v3d_CCompObj> Create(v3d_CUtilMsgHandler*, const v3d_CUtilStr&, const v3d_CUtilStr& typeName,
                                      const v3d_CUtilStr&) override {
        asked = typeName;
        return new TestPlain;
    }
    // Static, so that it can be read after the factory is gone.
    static inline int destroyed = 0;
    v3d_CUtilStr asked;
};

class DispTest : public ::testing::Test {
protected:
    void SetUp() override {
        disp = new v3d_CCompFactoryDisp;
        disp->Admit(rec.Handler(), "shell", "test", TestModuleEntry, nullptr);
        // A fatal failure here keeps the test body from running against a dispatcher without its
        // module.
        ASSERT_EQ(rec.ErrorCount(), 0);
    }

    MsgRecorder rec;
    v3d_CUtilPtr<v3d_CCompFactoryDisp> disp;
};

}  // namespace

TEST_F(DispTest, RoutesByTheFirstDotAndReportsEachFailure) {
    const std::string typeNotFound = "comp/util/comp_factorydisp.type_not_found";
    const std::string unknownType = "comp/core/comp_obj.factory.unknown_type";
    // With "test.a.b" the prefix is "test" and the module looks up "a.b", a row of its table.
    // ".plain" does have a dot, so its empty prefix is searched and not found, while "plain" fails
    // earlier. Prefixes are case-sensitive. An empty type gives null without a report. When the
    // module refuses, its own reports come first and the dispatcher adds type_not_found.
    const struct {
        const char* type;
        const char* key;
        bool created;
        std::vector<std::string> codes;
    } cases[] = {
        {"test.plain", v3d_CompBuildKey, true, {}},
        {"test.a.b", v3d_CompBuildKey, true, {}},
        {"", v3d_CompBuildKey, false, {}},
        {"plain", v3d_CompBuildKey, false, {"comp/util/comp_factorydisp.no_dot"}},
        {".plain", v3d_CompBuildKey, false, {"comp/util/comp_factorydisp.factory_not_found"}},
        {"Test.plain", v3d_CompBuildKey, false, {"comp/util/comp_factorydisp.factory_not_found"}},
        {"test.", v3d_CompBuildKey, false, {unknownType, typeNotFound}},
        {"test.a", v3d_CompBuildKey, false, {unknownType, typeNotFound}},
        {"test.plain", "other", false, {"comp/core/comp_obj.version_error", unknownType, typeNotFound}},
    };
    for (const auto& c : cases) {
        // A new recorder for each row keeps the codes of one case out of the next.
        MsgRecorder r;
        const v3d_CUtilPtr<v3d_CCompObj> made = disp->Create(r.Handler(), "cfg|2,5", c.type, c.key);
        EXPECT_EQ(made != nullptr, c.created) << c.type;
        EXPECT_EQ(Codes(r), c.codes) << c.type;
        for (const auto& e : r.errors) EXPECT_EQ(e.msg.GetArg(0), "cfg|2,5") << c.type;
    }
}

TEST_F(DispTest, ReportsNameTheWholeTypeAndTheModuleSeesTheRest) {
    MsgRecorder r;
    disp->Create(r.Handler(), "cfg|1", "test.x.y", v3d_CompBuildKey);
    ASSERT_EQ(r.ErrorCount(), 2);
    // The module was handed only "x.y" and can name no more; the dispatcher's report below
    // restores the full name.
    EXPECT_EQ(r.errors[0].msg.FormatText(), "cfg|1: Unknown class type \"x.y\".");
    EXPECT_EQ(r.errors[1].msg.FormatText(), "cfg|1: Component type \"test.x.y\" not found.");

    MsgRecorder r2;
    disp->Create(r2.Handler(), "cfg|1", "nomod.x", v3d_CompBuildKey);
    disp->Create(r2.Handler(), "cfg|1", "nodot", v3d_CompBuildKey);
    // Both names fail before any module is asked, so each gives one report, not two.
    ASSERT_EQ(r2.ErrorCount(), 2);
    EXPECT_EQ(r2.errors[0].msg.FormatText(), "cfg|1: Component factory prefix of \"nomod.x\" not found.");
    EXPECT_EQ(r2.errors[1].msg.FormatText(), "cfg|1: Component type \"nodot\" has no factory prefix.");
}

TEST_F(DispTest, RegisteringANameTwiceKeepsTheFirstFactory) {
    CountedFactory::destroyed = 0;
    const v3d_CUtilPtr<CountedFactory> second = new CountedFactory;
    disp->Register(rec.Handler(), "again", "test", second.Get());
    ASSERT_EQ(rec.ErrorCount(), 1);
    EXPECT_EQ(rec.errors[0].msg.FormatText(), "again: Actor factory name \"test\" already defined.");
    // The count is back to the test's own reference, so the dispatcher kept none to the factory it
    // turned down.
    EXPECT_EQ(second->GetRefCount(), 1);
    // CountedFactory would have made a TestPlain, so a TestOther proves that the first factory
    // still answers for "test".
    EXPECT_EQ(v3d_CompGetTypeName(disp->Create(nullptr, "", "test.other", v3d_CompBuildKey).Get()),
              "(anonymous namespace)::TestOther");

    disp->Register(rec.Handler(), "null", "n", nullptr);
    // The count is still the 1 from above: registering null is ignored without a report, and the
    // name stays free.
    EXPECT_EQ(rec.ErrorCount(), 1);
    EXPECT_EQ(disp->GetFactory("n"), nullptr);
}

TEST_F(DispTest, TheDispatcherPassesInfoKeyAndRestOnAndHoldsItsFactoriesUntilItDies) {
    CountedFactory::destroyed = 0;
    auto* counted = new CountedFactory;
    disp->Register(rec.Handler(), "", "c", counted);
    // The one reference is the dispatcher's, as counted is a raw pointer.
    EXPECT_EQ(counted->GetRefCount(), 1);
    // The odd key gets through because the dispatcher does not judge it; checking it is left to
    // the factory.
    EXPECT_NE(disp->Create(nullptr, "", "c.d.e", "any key"), nullptr);
    EXPECT_EQ(counted->asked, "d.e");
    // This drops the last reference to the dispatcher and with it the factory, so counted must not
    // be used from here on. That is why asked is read before.
    disp = nullptr;
    EXPECT_EQ(CountedFactory::destroyed, 1);
}

TEST_F(DispTest, AModuleOfAnotherVersionStaysUnregistered) {
    MsgRecorder r;
    disp->Admit(r.Handler(), "shell", "old", OldModuleEntry, nullptr);
    // OldModuleEntry returns null for this build's tag, so nothing is registered, and the creation
    // below finds no factory under "old".
    EXPECT_EQ(Codes(r), std::vector<std::string>{"comp/util/comp_moduleaccess.wrong_comp_version"});
    disp->Create(r.Handler(), "", "old.plain", v3d_CompBuildKey);
    EXPECT_EQ(r.LastCode(), "comp/util/comp_factorydisp.factory_not_found");
    EXPECT_EQ(r.ErrorCount(), 2);
}

TEST_F(DispTest, TypedCreationReleasesAComponentOfTheWrongClassAtOnce) {
    Lives::Reset();
    MsgRecorder r;
    // TestOther derives from TestPlain, so a plain object cannot be cast to it. The component is
    // made before the cast can be tried, hence one made and one destroyed.
    EXPECT_EQ(v3d_CompCreateTyped<TestOther>(r.Handler(), "cfg|9", disp.Get(), "test.plain", v3d_CompBuildKey),
              nullptr);
    EXPECT_EQ(Lives::made, 1);
    EXPECT_EQ(Lives::destroyed, 1);
    ASSERT_EQ(r.ErrorCount(), 1);
    EXPECT_EQ(r.errors[0].msg.FormatText(),
              "cfg|9: Class \"test.plain\" has runtime type \"(anonymous namespace)::TestPlain\" which cannot be "
              "casted to \"(anonymous namespace)::TestOther\".");

    // The opposite direction works: a TestOther is a TestPlain. The count of 1 below shows that
    // the helper leaves no reference behind.
    const v3d_CUtilPtr<TestPlain> typed =
        v3d_CompCreateTyped<TestPlain>(r.Handler(), "", disp.Get(), "test.other", v3d_CompBuildKey);
    EXPECT_EQ(v3d_CompGetTypeName(typed.Get()), "(anonymous namespace)::TestOther");
    EXPECT_EQ(typed->GetRefCount(), 1);

    // Without a handler a report would be thrown, so a plain null shows that a missing factory and
    // an empty type are not reported.
    EXPECT_EQ(v3d_CompCreateTyped<TestPlain>(nullptr, "", nullptr, "test.other", v3d_CompBuildKey), nullptr);
    EXPECT_EQ(v3d_CompCreate(nullptr, "", disp.Get(), "", v3d_CompBuildKey), nullptr);
    EXPECT_EQ(r.ErrorCount(), 1);

    // Without a handler the wrong class is thrown, and the component is released all the same.
    Lives::Reset();
    EXPECT_THROW(v3d_CompCreateTyped<TestOther>(nullptr, "", disp.Get(), "test.plain", v3d_CompBuildKey), v3d_CUtilMsg);
    EXPECT_EQ(Lives::destroyed, 1);
}
