#include "comp/core/comp_table.h"

#include <string>

#include "comp/test_module.h"
#include "util/stream/msg_recorder.h"

namespace {

v3d_CUtilPtr<v3d_CCompFactory> MakeFactory(v3d_CCompModuleEnv* env = nullptr) {
    return TestModuleEntry(v3d_CompBuildTag)->CreateFactory(nullptr, "", env, 0);
}

std::vector<std::string> Codes(const MsgRecorder& rec) {
    std::vector<std::string> codes;
    for (const auto& e : rec.errors) codes.emplace_back(e.msg.m_Code.View());
    return codes;
}

}  // namespace

TEST(CompTableTest, EntryFunctionAnswersTheOneEntryOnlyForTheExactBuildTag) {
    v3d_CCompModuleEntry* entry = TestModuleEntry(v3d_CompBuildTag);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(TestModuleEntry("cvsds5o_h82m9b_fwin32vc7x1release"), entry);
    for (const char* tag : {"cvsds5o_h82m9b_fwin32vc7x1releasex", "cvsds5o_h82m9b_fwin32vc7x1releas", "",
                            "cvsds5o_h82m9b", "CVSDS5O_H82M9B_FWIN32VC7X1RELEASE", static_cast<const char*>(nullptr)})
        EXPECT_EQ(TestModuleEntry(tag), nullptr) << (tag != nullptr ? tag : "null");
    EXPECT_EQ(entry->GetModuleName(), "test");
    EXPECT_EQ(entry->GetBuildId(), "vorak3d_v4x10x1a_t93x4u_c93x4a_lumbrix_win32_vc7x1_release_fwin32vc7x1release");
    EXPECT_EQ(std::strlen(v3d_CompBuildTag), 33u);
}

TEST(CompTableTest, NamesMatchExactlyAndTheFirstRowWins) {
    Lives::Reset();
    const v3d_CUtilPtr<v3d_CCompFactory> factory = MakeFactory();
    MsgRecorder rec;
    const v3d_CUtilPtr<v3d_CCompObj> plain = factory->Create(rec.Handler(), "i", "plain", v3d_CompBuildKey);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(v3d_CompGetTypeName(plain.Get()), "(anonymous namespace)::TestPlain");
    EXPECT_EQ(plain->GetRefCount(), 1);
    EXPECT_EQ(v3d_CompGetTypeName(factory->Create(rec.Handler(), "i", "a.b", v3d_CompBuildKey).Get()),
              "(anonymous namespace)::TestOther");
    EXPECT_EQ(rec.ErrorCount(), 0);

    for (const char* name : {"Plain", "plai", "plainx", ""}) {
        MsgRecorder miss;
        EXPECT_EQ(factory->Create(miss.Handler(), "cfg|1", name, v3d_CompBuildKey), nullptr) << name;
        EXPECT_EQ(Codes(miss), std::vector<std::string>{"comp/core/comp_obj.factory.unknown_type"}) << name;
        EXPECT_EQ(miss.errors[0].msg.FormatText(), "cfg|1: Unknown class type \"" + std::string(name) + "\".");
    }
    const v3d_CUtilStr withZero(std::string_view("plain\0x", 7));
    EXPECT_EQ(factory->Create(rec.Handler(), "i", withZero, v3d_CompBuildKey), nullptr);
    EXPECT_EQ(Lives::made, 2);
}

TEST(CompTableTest, WrongBuildKeyReportsTheVersionAndThenTheUnknownType) {
    const v3d_CUtilPtr<v3d_CCompFactory> factory = MakeFactory();
    for (const char* key : {"", "cvsds5o_h82m9c", "cvsds5o_h82m9b "}) {
        MsgRecorder rec;
        EXPECT_EQ(factory->Create(rec.Handler(), "i", "plain", key), nullptr);
        EXPECT_EQ(Codes(rec), (std::vector<std::string>{"comp/core/comp_obj.version_error",
                                                        "comp/core/comp_obj.factory.unknown_type"}))
            << key;
        EXPECT_EQ(rec.errors[0].msg.GetArg(2), key);
        EXPECT_EQ(rec.errors[0].msg.GetArg(3), "cvsds5o_h82m9b");
        EXPECT_EQ(rec.errors[1].msg.GetArg(1), "plain");
    }
    // Without a handler the first report is thrown, and nothing is created.
    Lives::Reset();
    try {
        factory->Create(nullptr, "i", "plain", "old");
        FAIL();
    } catch (const v3d_CUtilMsg& msg) {
        EXPECT_EQ(msg.m_Code, "comp/core/comp_obj.version_error");
    }
    EXPECT_EQ(Lives::made, 0);
}

TEST(CompTableTest, ComponentsThatTakeTheModuleEnvironmentGetTheFactorysOne) {
    const v3d_CUtilPtr<v3d_CCompModuleEnv> env = new v3d_CCompModuleEnv;
    const v3d_CUtilPtr<v3d_CCompFactory> factory = MakeFactory(env.Get());
    EXPECT_EQ(env->GetRefCount(), 2);
    const v3d_CUtilPtr<v3d_CCompObj> made = factory->Create(nullptr, "", "with_env", v3d_CompBuildKey);
    EXPECT_EQ(v3d_CompCast<TestWithEnv>(made)->env, env.Get());
    EXPECT_EQ(v3d_CompCast<TestWithEnv>(MakeFactory()->Create(nullptr, "", "with_env", v3d_CompBuildKey))->env,
              nullptr);
}

TEST(CompTableTest, InstanceRowsAnswerTheOneInstanceWithAReferenceEach) {
    const v3d_CUtilPtr<v3d_CCompFactory> factory = MakeFactory();
    TestInstance* instance = TestInstance::Get();
    const int held = instance->GetRefCount();
    MsgRecorder rec;
    const v3d_CUtilPtr<v3d_CCompObj> first = factory->Create(rec.Handler(), "i", "instance", v3d_CompBuildKey);
    const v3d_CUtilPtr<v3d_CCompObj> second = MakeFactory()->Create(rec.Handler(), "i", "instance", v3d_CompBuildKey);
    EXPECT_EQ(first.Get(), instance);
    EXPECT_EQ(second.Get(), instance);
    EXPECT_EQ(instance->GetRefCount(), held + 2);
    // The build key is checked before the instance is asked for.
    EXPECT_EQ(factory->Create(rec.Handler(), "i", "instance", "old"), nullptr);
    EXPECT_EQ(instance->GetRefCount(), held + 2);
    EXPECT_EQ(rec.ErrorCount(), 2);
}
