/*
 * Tests the resource manager that serves files below a reference directory. The name check is
 * tried first on its own as a plain function, then through managers built from settings text over
 * a temporary tree. Several tests set two managers side by side that differ in one setting, which
 * shows what that setting changes. A request's result is judged by the stream, the final flag and
 * the reports left in the recorder.
 */
#include "drv/stdres/res_mgr_file.h"

#include "drv/stdres/res_fixture.h"
#include "util/os/file_system.h"

namespace {

class ResMgrFileTest : public ResMgrTest {
protected:
    // The base class has already made the temporary tree. The secret file lies next to the
    // reference directory, so a name that escapes finds something real.
    ResMgrFileTest() {
        tree.WriteFile("ref/data/a.cdr", "alpha");
        tree.WriteFile("ref/Models/Hero.MDL", "hero");
        tree.WriteFile("secret.txt", "outside");
    }

    // The extra settings follow ref_dir, so each test adds only what it is about.
    v3d_CUtilPtr<v3d_CDrvStdResResMgrFile> File(std::string_view extra = "") {
        return Make<v3d_CDrvStdResResMgrFile>("drv_stdres.resmgr_file",
                                              std::string("ref_dir \"[appdir]ref\" ") + std::string(extra));
    }
};

}  // namespace

// The check follows the depth as it reads: "a/../x" goes 1, 0, 1 and passes, while "a/../../x"
// reaches -1 and is refused. Empty and "." parts add no depth, so "a//../../x" is refused as well.
// Back at depth 0 a slash or a drive letter counts as absolute again, as in "a/../c:x", whereas
// "a/c:x" passes. "..x" is refused at the top but is no step up below a directory, or "a/..x/../b"
// would fail.
TEST(ResMgrFileNameTest, RefusesNamesThatLeaveTheReferenceDirectory) {
    using Fault = v3d_DrvStdResNameFault;
    const struct {
        const char* name;
        Fault fault;
    } cases[] = {
        {"../x", Fault::GoesBack},
        {"..x", Fault::GoesBack},
        {"..", Fault::GoesBack},
        {"a/../x", Fault::None},
        {"a/b/../../c", Fault::None},
        {"a/../../x", Fault::GoesBack},
        {"a\\..\\..\\x", Fault::GoesBack},
        {"a/..\\../x", Fault::GoesBack},
        {"./../x", Fault::GoesBack},
        {"a//../../x", Fault::GoesBack},
        {"a/./../..", Fault::GoesBack},
        {"a/..x/../b", Fault::None},
        {"c:file", Fault::IsAbsolute},
        {"Z:", Fault::IsAbsolute},
        {"/x", Fault::IsAbsolute},
        {"\\x", Fault::IsAbsolute},
        {"/", Fault::IsAbsolute},
        {"1:x", Fault::None},
        {"c", Fault::None},
        {"a/c:x", Fault::None},
        {"a/../\\x", Fault::IsAbsolute},
        {"a/../c:x", Fault::IsAbsolute},
        {"", Fault::None},
    };
    for (const auto& c : cases) EXPECT_EQ(v3d_DrvStdResCheckName(c.name), c.fault) << c.name;
}

TEST_F(ResMgrFileTest, ServesFilesBelowTheReferenceDirectoryUnderThePrefixedName) {
    // Not const, because the manager is released below before its stream is read.
    v3d_CUtilPtr<v3d_CDrvStdResResMgrFile> mgr = File("name_prefix \"res:\" file_cache_size 2");
    EXPECT_EQ(mgr->GetRefDir(), v3d_CUtilStr(tree.Path("ref")));
    const Answer got = Get(*mgr, "data/a.cdr");
    mgr = nullptr;  // streams keep no reference to their manager
    EXPECT_TRUE(got.final);
    EXPECT_EQ(got.Name(), "res:data/a.cdr");
    EXPECT_EQ(got.Text(), "alpha");
    EXPECT_TRUE(rec.errors.empty() && rec.infos.empty());
}

TEST_F(ResMgrFileTest, RefusedNamesTouchNoFileUnlessAnyNameIsAllowed) {
    // Makes the directory "a" exist, since a system that resolves each part of a path in turn
    // could not step through it otherwise.
    tree.WriteFile("ref/a/keep", "");
    const struct {
        const char* name;
        const char* code;
    } cases[] = {
        {"../secret.txt", "drv_imp/stdres/drv_stdres_file.name_goes_back"},
        {"a/../../secret.txt", "drv_imp/stdres/drv_stdres_file.name_goes_back"},
        {"a\\..\\..\\secret.txt", "drv_imp/stdres/drv_stdres_file.name_goes_back"},
        {"a//../../secret.txt", "drv_imp/stdres/drv_stdres_file.name_goes_back"},
    };
    const v3d_CUtilPtr<v3d_CDrvStdResResMgrFile> checked = File();
    // The same directory without the name check: each refused name must open the outside file
    // here, which proves that the refusal came from the check and not from a missing file.
    const v3d_CUtilPtr<v3d_CDrvStdResResMgrFile> open = File("allow_any_filename 1");
    for (const auto& c : cases) {
        ClearReports();
        const Answer refused = Get(*checked, c.name, true);
        EXPECT_EQ(refused.Name(), "<none>") << c.name;
        EXPECT_TRUE(refused.final) << c.name;
        EXPECT_EQ(ErrorCodes(), std::vector<std::string>{c.code}) << c.name;
        EXPECT_EQ(rec.errors.at(0).msg.GetArg(0), "asker");
        EXPECT_EQ(rec.errors.at(0).msg.GetArg(1), c.name);
        ClearReports();
        EXPECT_EQ(Get(*open, c.name, true).Text(), "outside") << "the check is what keeps " << c.name << " in";
        EXPECT_TRUE(rec.errors.empty()) << c.name;
    }

    ClearReports();
    // This request does not ask for an error on a missing file, yet the refusal is reported all
    // the same.
    Get(*checked, "../x");
    EXPECT_EQ(rec.errors.at(0).msg.FormatText(), "asker: Resource name \"../x\" goes back.");
    ClearReports();
    const std::string absolute = tree.Path("secret.txt");
    EXPECT_EQ(Get(*checked, absolute).Name(), "<none>");
    EXPECT_EQ(ErrorCodes(), std::vector<std::string>{"drv_imp/stdres/drv_stdres_file.name_is_abs"});
    EXPECT_EQ(rec.errors.at(0).msg.FormatText(), "asker: Resource name \"" + absolute + "\" is an absolute path.");
    EXPECT_EQ(Get(*open, absolute).Text(), "outside");
    ClearReports();
    EXPECT_EQ(Get(*checked, "a/../data/a.cdr").Text(), "alpha") << "climbing back down stays inside";
    EXPECT_TRUE(rec.errors.empty());
}

TEST_F(ResMgrFileTest, FindsNamesInAnyLetterCaseAndWithEitherSlashUnlessStrict) {
    const v3d_CUtilPtr<v3d_CDrvStdResResMgrFile> blind = File("name_prefix \"res:\"");
    const v3d_CUtilPtr<v3d_CDrvStdResResMgrFile> strict = File("strict_filename 1");
    // None of the four spellings equals "Models/Hero.MDL" in letter case, so the strict manager
    // has to miss each one.
    for (const char* name : {"models/hero.mdl", "MODELS\\HERO.MDL", "Models/hero.MDL", "models\\Hero.mdl"}) {
        const Answer got = Get(*blind, name, true);
        EXPECT_EQ(got.Text(), "hero") << name;
        EXPECT_EQ(got.Name(), std::string("res:") + name) << "the name stays as the caller wrote it";
        // Drops whatever the first manager reported, so that the count below belongs to the strict
        // one alone.
        ClearReports();
        EXPECT_EQ(Get(*strict, name, false).Name(), "<none>") << name;
        EXPECT_EQ(rec.ErrorCount(), 1) << "a case mismatch is an error even for a silent miss: " << name;
        ClearReports();
    }
    EXPECT_EQ(Get(*strict, "Models/Hero.MDL").Text(), "hero");
    EXPECT_EQ(Get(*strict, "Models\\Hero.MDL").Text(), "hero") << "either slash also when strict";
    EXPECT_EQ(Get(*strict, "Data/a.cdr").Name(), "<none>");
    // The loop ended with cleared reports and the two hits above added none, so the single error
    // comes from "Data".
    EXPECT_EQ(rec.ErrorCount(), 1);
}

TEST_F(ResMgrFileTest, AMissingFileIsAnErrorOnlyWhenTheCallerSaysSo) {
    const v3d_CUtilPtr<v3d_CDrvStdResResMgrFile> mgr = File();
    const Answer quiet = Get(*mgr, "data/none.cdr", false);
    EXPECT_EQ(quiet.Name(), "<none>");
    EXPECT_TRUE(quiet.final);
    EXPECT_TRUE(rec.errors.empty() && rec.infos.empty());
    EXPECT_EQ(Get(*mgr, "data/none.cdr", true).Name(), "<none>");
    EXPECT_EQ(ErrorCodes(), std::vector<std::string>{"util/stream/util_file.os"});
    EXPECT_EQ(Get(*mgr, "", false).Name(), "<none>") << "an empty name is a miss like any other";
    // Still the one error from the request before; the empty name added nothing.
    EXPECT_EQ(rec.ErrorCount(), 1);
}

TEST_F(ResMgrFileTest, LogsEveryRequestWhenAsked) {
    const v3d_CUtilPtr<v3d_CDrvStdResResMgrFile> mgr = File("enable_log 1");
    Get(*mgr, "data/a.cdr");
    // A miss is logged too, although the caller did not ask for an error.
    Get(*mgr, "data/b.cdr");
    const std::string dir = tree.Path("ref/data/");
    EXPECT_EQ(InfoTexts(), (std::vector<std::string>{
                               "asker: Resource file \"" + dir + "a.cdr\" opened, 5 bytes. ",
                               "asker: Resource file \"" + dir + "b.cdr\" not found. ",
                           }));
}

TEST_F(ResMgrFileTest, TheReferenceDirectoryIsExpandedAndMadeAbsoluteAtSetUp) {
    // Without a ref_dir setting the manager uses the current directory.
    EXPECT_EQ(Make<v3d_CDrvStdResResMgrFile>("drv_stdres.resmgr_file", "")->GetRefDir(), v3d_UtilGetCurrentDir());
    EXPECT_EQ(
        Make<v3d_CDrvStdResResMgrFile>("drv_stdres.resmgr_file", "ref_dir \"[appdir]ref/./data/..\"")->GetRefDir(),
        v3d_CUtilStr(tree.Path("ref")));
    EXPECT_TRUE(rec.errors.empty());
    // The misspelled field name is reported instead of being ignored.
    Make<v3d_CDrvStdResResMgrFile>("drv_stdres.resmgr_file", "refdir \"x\"");
    EXPECT_EQ(ErrorCodes(), std::vector<std::string>{"util/quilm/util_qlm_extract.field_unknown"});
}
