/*
 * An entry function is asked for its module, and the module for a factory; the tests follow that
 * path to success and to each way it can end in null: tag refused, no factory given, no entry
 * function. The last test covers the placeholders for directories in a text.
 */
#include "comp/util/module_access.h"

#include "comp/test_module.h"
#include "util/stream/msg_recorder.h"

TEST(ModuleAccessTest, AnAdmittedModuleYieldsANewFactoryEachTime) {
    MsgRecorder rec;
    // The module is a static inside TestModuleEntry, so both calls give the same address; only the
    // factories below are new each time.
    EXPECT_EQ(v3d_CompGetModuleEntry(rec.Handler(), "i", "test", TestModuleEntry), TestModuleEntry(v3d_CompBuildTag));
    const auto a = v3d_CompCreateModuleFactory(rec.Handler(), "i", "test", TestModuleEntry, nullptr);
    const auto b = v3d_CompModuleAccess(rec.Handler(), "i", "test", TestModuleEntry, nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST(ModuleAccessTest, AModuleOfAnotherVersionIsReportedOnceAndGivesNoFactory) {
    MsgRecorder rec;
    EXPECT_EQ(v3d_CompCreateModuleFactory(rec.Handler(), "shell", "old", OldModuleEntry, nullptr), nullptr);
    ASSERT_EQ(rec.ErrorCount(), 1);
    EXPECT_EQ(rec.LastCode(), "comp/util/comp_moduleaccess.wrong_comp_version");
    // The version is spelled out as a literal, so this text must change whenever that string does.
    EXPECT_EQ(rec.errors[0].msg.FormatText(),
              "shell: Entry function of module \"old\" does not support code version "
              "\"cvsds5o_h82m9b_fwin32vc7x1release\".");
}

TEST(ModuleAccessTest, AModuleWithoutFactoryIsReported) {
    MsgRecorder rec;
    // Unlike the case above, the tag is accepted here and CreateFactory returns null, which has a
    // report of its own.
    EXPECT_EQ(v3d_CompCreateModuleFactory(rec.Handler(), "shell", "empty", NoFactoryModuleEntry, nullptr), nullptr);
    ASSERT_EQ(rec.ErrorCount(), 1);
    EXPECT_EQ(rec.errors[0].msg.FormatText(), "shell: Module \"empty\" provides no object factory.");
}

TEST(ModuleAccessTest, NoEntryFunctionGivesNullWithoutAReport) {
    EXPECT_EQ(v3d_CompGetModuleEntry(nullptr, "i", "x", nullptr), nullptr);
    EXPECT_EQ(v3d_CompCreateModuleFactory(nullptr, "i", "x", nullptr, nullptr), nullptr);
}

TEST(ModuleAccessTest, ExpandsEachPlaceholderEverywhereInItsOwnCase) {
    v3d_CCompModuleEnv env;
    env.m_HomeDir = "/home/u/";
    env.m_AppDir = "/opt/app/";
    // No directory is set for [dllbasedir], so it becomes empty text. Another case or a missing
    // bracket leaves the text as it is.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"[homedir]a;[homedir]b", "/home/u/a;/home/u/b"},
        {"[appdir]cfg/[dllbasedir]x", "/opt/app/cfg/x"},
        {"[HomeDir]a[homedir", "[HomeDir]a[homedir"},
        {"", ""},
        {"plain", "plain"},
    };
    for (const auto& c : cases) EXPECT_EQ(v3d_CompExpandDirs(&env, c.text), c.expected) << c.text;

    // A directory that itself reads like a later placeholder is replaced by it: the order is fixed.
    env.m_HomeDir = "[appdir]";
    EXPECT_EQ(v3d_CompExpandDirs(&env, "[homedir]"), "/opt/app/");
    env.m_AppDir = "[appdir]";
    // Inserted text is not searched again for the same placeholder, so this ends.
    EXPECT_EQ(v3d_CompExpandDirs(&env, "[appdir][appdir]"), "[appdir][appdir]");

    // Without an environment the placeholders are removed, not kept.
    EXPECT_EQ(v3d_CompExpandDirs(nullptr, "a[homedir]b[appdir]c[dllbasedir]d"), "abcd");
}
