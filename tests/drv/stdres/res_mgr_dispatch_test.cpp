/*
 * Tests the resource manager that hands a request to the child registered under the longest
 * matching name prefix. Most tests build it from settings text over fake children, whose shared
 * log shows which child was asked and what was left of the name. Others insert children directly
 * and compare against a plain scan, or put two real file managers below it. Reports are read from
 * the fixture's recorder, so tests clear the log and the reports before the step they judge.
 */
#include "drv/stdres/res_mgr_dispatch.h"

#include <random>

#include "drv/stdres/res_fixture.h"
#include "drv/stdres/res_mgr_file.h"

namespace {

class ResMgrDispatchTest : public ResMgrTest {
protected:
    /// A dispatcher over one fake per prefix, each fake's id being its prefix in angle brackets.
    v3d_CUtilPtr<v3d_CDrvStdResResMgrDispatch> OverFakes(std::initializer_list<const char*> prefixes,
                                                         std::string_view extra = "") {
        // The extra text goes in front of the entries, so it can carry settings of the dispatcher
        // itself, such as "enable_log 1".
        std::string text = std::string(extra) + " entries";
        for (const char* prefix : prefixes) {
            // The prefix "a/" becomes { prefix "a/" type "test.fake" param { id "<a/>" } }, so a
            // logged line such as "<a/> get c" names both the chosen child and the rest of the
            // name.
            text += std::string(" { prefix \"") + prefix + "\" type \"test.fake\" param { id \"<" + prefix + ">\" } }";
        }
        return Make<v3d_CDrvStdResResMgrDispatch>("drv_stdres.resmgr_dispatch", text);
    }
};

}  // namespace

// A prefix has to match in full, its slash included: "a/b" does not start with "a/b/" and goes to
// "a/" as "b", while "a/b/" goes to the deeper child with an empty rest. With an empty prefix
// registered, the names that match nothing else arrive there whole.
TEST_F(ResMgrDispatchTest, RoutesByTheLongestPrefixAndPassesTheRest) {
    const struct {
        const char* name;
        const char* withoutEmpty;  // what reaches a fake, or "" when the name finds no child
        const char* withEmpty;
    } cases[] = {
        {"a/b/c", "<a/b/> get c", "<a/b/> get c"},
        {"a/c", "<a/> get c", "<a/> get c"},
        {"a/b/", "<a/b/> get", "<a/b/> get"},
        {"a/b", "<a/> get b", "<a/> get b"},
        {"a/", "<a/> get", "<a/> get"},
        {"b", "", "<> get b"},
        {"A/x", "", "<> get A/x"},
        {"a", "", "<> get a"},
        {"", "", "<> get"},
        {"a/bb/x", "<a/> get bb/x", "<a/> get bb/x"},
        {"a/b/c/d", "<a/b/> get c/d", "<a/b/> get c/d"},
        {"a0", "", "<> get a0"},
    };
    // The two dispatchers list their prefixes in different orders, longest first here and shortest
    // first below, so the expected child cannot depend on the order of registration.
    const auto without = OverFakes({"a/b/", "a/"});
    const auto with = OverFakes({"a/", "", "a/b/"});
    ASSERT_EQ(rec.ErrorCount(), 0);
    for (const auto& c : cases) {
        // The log is static and shared by the fakes of both dispatchers, so it is emptied before
        // each request.
        FakeResMgr::log.clear();
        ClearReports();
        const Answer got = Get(*without, c.name);
        EXPECT_TRUE(got.final) << c.name;
        // An empty expectation means that no child may be asked at all and that the dispatcher
        // reports the failure itself, though the request still counts as final.
        if (*c.withoutEmpty == '\0') {
            EXPECT_TRUE(FakeResMgr::log.empty()) << c.name;
            EXPECT_EQ(ErrorCodes(), std::vector<std::string>{"drv/imp/stdres/drv_stdres_dispatch.prefix_not_found"});
            EXPECT_EQ(rec.errors.at(0).msg.FormatText(),
                      "asker: No child resource manager found for \"" + std::string(c.name) + "\". ");
        } else {
            EXPECT_EQ(FakeResMgr::log, std::vector<std::string>{c.withoutEmpty}) << c.name;
        }
        FakeResMgr::log.clear();
        Get(*with, c.name);
        EXPECT_EQ(FakeResMgr::log, std::vector<std::string>{c.withEmpty}) << c.name;
    }
}

// Compares 200 random dispatchers with 30 lookups each, 6000 in all, against the simple rule of
// trying every prefix.
TEST_F(ResMgrDispatchTest, FindsTheSameChildAsALongestPrefixScan) {
    // Short names over a three-letter alphabet make prefixes of each other, near misses and shared
    // starts common; the expected child comes from trying every registered prefix.
    std::mt19937 rng(41);
    // The length is drawn first and may be 0, so the empty prefix and the empty name both occur.
    // The fixed seed makes each run draw from the same generator sequence.
    const auto word = [&](int maxLength) {
        std::string w(std::uniform_int_distribution<int>(0, maxLength)(rng), 'a');
        for (char& c : w) c = "ab/"[std::uniform_int_distribution<int>(0, 2)(rng)];
        return w;
    };
    for (int round = 0; round < 200; ++round) {
        v3d_CDrvStdResResMgrDispatch dispatch;
        // Set up without settings, so the children come from the Insert calls below.
        dispatch.Init(rec.Handler(), "none", nullptr, nullptr, nullptr, nullptr, nullptr);
        std::map<std::string, v3d_CUtilPtr<v3d_CDrvResMgr>> children;
        const int count = std::uniform_int_distribution<int>(0, 8)(rng);
        for (int i = 0; i < count; ++i) {
            const std::string prefix = word(4);
            // A repeated prefix is skipped to keep the map and the dispatcher holding the same
            // children; replacing a child has its own test.
            if (children.count(prefix) != 0) continue;
            children[prefix] = new FakeResMgr;
            dispatch.Insert("insert", v3d_CUtilStr(prefix), children[prefix].Get());
        }
        for (int probe = 0; probe < 30; ++probe) {
            // Names may have 6 letters against at most 4 in a prefix, which leaves room for a rest
            // behind even the longest prefix.
            const std::string name = word(6);
            const v3d_CDrvResMgr* expected = nullptr;
            std::size_t expectedLength = 0;
            for (const auto& [prefix, child] : children) {
                // The null check lets the empty prefix win when nothing else matches, since its
                // length 0 is not greater than the starting length 0.
                if (name.starts_with(prefix) && (expected == nullptr || prefix.size() > expectedLength)) {
                    expected = child.Get();
                    expectedLength = prefix.size();
                }
            }
            // No prefix here is longer than 4, so 99 shows up as a wrong length if a successful
            // lookup leaves the value unset.
            std::size_t length = 99;
            EXPECT_EQ(dispatch.FindChild("find", name, length), expected) << "\"" << name << "\" round " << round;
            if (expected != nullptr) {
                EXPECT_EQ(length, expectedLength) << name;
            }
        }
    }
}

TEST_F(ResMgrDispatchTest, OverTwoFileManagersFindsFilesInAnyCaseAndRefusesEscapes) {
    tree.WriteFile("common/Textures/Stone.DDS", "common stone");
    tree.WriteFile("common/config/main.cdr", "main");
    tree.WriteFile("level/stone.dds", "level stone");
    // Lies beside both reference directories, so a name that climbed out of one of them would
    // reach a real file.
    tree.WriteFile("secret.txt", "outside");
    const auto dispatch = Make<v3d_CDrvStdResResMgrDispatch>(
        "drv_stdres.resmgr_dispatch",
        "entries { prefix \"\" type \"drv_stdres.resmgr_file\" param { ref_dir \"[appdir]common\" } }\n"
        "        { prefix \"level/\" type \"drv_stdres.resmgr_file\"\n"
        "          param { ref_dir \"[appdir]level\" name_prefix \"lvl:\" } }");
    ASSERT_EQ(rec.ErrorCount(), 0);
    ASSERT_EQ(dispatch->GetChildCount(), 2);

    const Answer common = Get(*dispatch, "textures/stone.dds", true);
    EXPECT_EQ(common.Text(), "common stone");
    EXPECT_EQ(common.Name(), "textures/stone.dds");
    const Answer level = Get(*dispatch, "level/STONE.dds", true);
    EXPECT_EQ(level.Text(), "level stone");
    EXPECT_EQ(level.Name(), "lvl:STONE.dds") << "the child sees only the rest of the name";
    // The capital letter misses the "level/" prefix, so the name goes whole to the empty prefix,
    // whose directory holds no such file.
    EXPECT_EQ(Get(*dispatch, "Level/stone.dds").Name(), "<none>") << "prefixes compare case-sensitively";
    EXPECT_EQ(Get(*dispatch, "CONFIG\\Main.cdr", true).Text(), "main");
    EXPECT_EQ(rec.ErrorCount(), 0);

    // The check has to work on what the child receives. Taken whole, "level/a/../../secret.txt"
    // steps through depths 1, 2, 1, 0 and stays inside, but without its prefix it steps through 1,
    // 0, -1 and leaves the directory.
    for (const char* escape : {"../secret.txt", "x/../../secret.txt", "level/a/../../secret.txt",
                               "level/a\\..\\..\\common/config/main.cdr"}) {
        ClearReports();
        EXPECT_EQ(Get(*dispatch, escape, true).Name(), "<none>") << escape;
        EXPECT_EQ(ErrorCodes(), std::vector<std::string>{"drv_imp/stdres/drv_stdres_file.name_goes_back"}) << escape;
    }
}

TEST_F(ResMgrDispatchTest, APrefixGivenTwiceKeepsTheLaterChild) {
    // The count of living fakes is static, so the test compares with its value beforehand: three
    // children are made and one is released, which leaves two more.
    const int aliveBefore = FakeResMgr::alive;
    const std::string text =
        "entries { prefix \"x/\" type \"test.fake\" param { id \"1\" } }\n"
        "        { prefix \"y/\" type \"test.fake\" param { id \"2\" } }\n"
        "        { prefix \"x/\" type \"test.fake\" param { id \"<x/>\" } }";
    const auto dispatch = Make<v3d_CDrvStdResResMgrDispatch>("drv_stdres.resmgr_dispatch", text);
    EXPECT_EQ(FakeResMgr::alive, aliveBefore + 2) << "the earlier child of x/ is released";
    EXPECT_EQ(ErrorCodes(), std::vector<std::string>{"drv_imp/stdres/drv_stdres_dispatch.insert_twice"});
    const std::size_t lastLine = text.rfind('\n') + 1;
    const std::string typeColumn = std::to_string(text.rfind("type") - lastLine + 1);
    EXPECT_EQ(rec.errors.at(0).msg.FormatText(), "cfg.qlm|3," + typeColumn + ": Prefix \"x/\" registered twice.")
        << "reported at the later entry's type";
    FakeResMgr::log.clear();
    Get(*dispatch, "x/1");
    EXPECT_EQ(FakeResMgr::log, std::vector<std::string>{"<x/> get 1"});
}

TEST_F(ResMgrDispatchTest, LeavesOutEntriesWhoseChildCannotBeMade) {
    const auto dispatch =
        Make<v3d_CDrvStdResResMgrDispatch>("drv_stdres.resmgr_dispatch",
                                           "entries { prefix \"a/\" type \"test.nothing\" param { } }\n"
                                           "        { prefix \"b/\" type \"test.fake\" param { id \"b\" } }\n"
                                           "        { prefix \"c/\" type \"test.fake\" }");
    // Only the entry with the unknown type is left out. The one without "param" is reported, yet
    // its child stays registered.
    EXPECT_EQ(dispatch->GetChildCount(), 2);
    const std::vector<std::string> codes = ErrorCodes();
    ASSERT_FALSE(codes.empty());
    // Only the first and the last report are checked, which leaves room for further ones in
    // between.
    EXPECT_EQ(codes.front(), "comp/core/comp_obj.factory.unknown_type");
    EXPECT_EQ(codes.back(), "util/quilm/util_qlm_extract.field_not_found") << "\"param\" is required";
    ClearReports();
    Get(*dispatch, "a/x");
    EXPECT_EQ(ErrorCodes(), std::vector<std::string>{"drv/imp/stdres/drv_stdres_dispatch.prefix_not_found"});
}

TEST_F(ResMgrDispatchTest, PassesTheFrameOperationsToEveryChildInPrefixOrder) {
    // Given out of order on purpose: the calls below arrive sorted by prefix, with the empty one
    // first.
    const auto dispatch = OverFakes({"m/", "", "z/", "a/"});
    FakeResMgr::log.clear();
    dispatch->Step();
    dispatch->RefreshAll();
    dispatch->Done();
    // A refresh goes to the one child that the name selects, with the prefix removed. It still
    // reaches the children after Done, so Done does not release them.
    dispatch->Refresh("root", "z/tex.dds");
    dispatch->Refresh("root", "q");
    EXPECT_EQ(FakeResMgr::log, (std::vector<std::string>{
                                   "<> step", "<a/> step", "<m/> step", "<z/> step",          //
                                   "<> refresh_all", "<a/> refresh_all", "<m/> refresh_all",  //
                                   "<z/> refresh_all", "<> done", "<a/> done", "<m/> done",   //
                                   "<z/> done", "<z/> refresh tex.dds", "<> refresh q",       //
                               }));
}

TEST_F(ResMgrDispatchTest, PassesTheWatcherAndLogsWithTheGenerosityName) {
    const auto dispatch = OverFakes({"a/"}, "enable_log 1");
    std::size_t prefixLength = 0;
    // Looks up the child itself, so that the test can give it a text and later trigger a change
    // behind the dispatcher's back.
    auto* fake = dynamic_cast<FakeResMgr*>(dispatch->FindChild("", "a/", prefixLength));
    ASSERT_NE(fake, nullptr);
    fake->texts["here"] = "12345";
    CountingWatcher watcher;
    Get(*dispatch, "a/here", false, &watcher, v3d_DrvResGenerosity::AllowPartial);
    EXPECT_EQ(fake->lastWatcher, &watcher);
    // The fake attached the very pointer it was given, so the change reaches the watcher without
    // passing through the dispatcher.
    fake->Change("here");
    EXPECT_EQ(watcher.told, 1);
    Get(*dispatch, "a/gone", false, nullptr, v3d_DrvResGenerosity::WantFinal);
    // The value 7 has no name, and the log line then shows empty quotes instead of failing.
    Get(*dispatch, "a/gone", false, nullptr, static_cast<v3d_DrvResGenerosity>(7));
    EXPECT_EQ(InfoTexts(), (std::vector<std::string>{
                               "asker: Resource \"a/here\" with generosity 'AllowPartial' found having 5 bytes.",
                               "asker: Resource \"a/gone\" with generosity 'WantFinal' not found.",
                               "asker: Resource \"a/gone\" with generosity '' not found.",
                           }));
}

TEST_F(ResMgrDispatchTest, TheModuleKnowsItsTwoManagersOnly) {
    // Differs from the accepted tag below in its last character alone, so a match of the beginning
    // is not enough.
    EXPECT_EQ(v3d_DrvStdResEntry("cvsds5o_h82m9b_fwin32vc7x1releasX"), nullptr);
    ASSERT_NE(v3d_DrvStdResEntry("cvsds5o_h82m9b_fwin32vc7x1release"), nullptr);
    EXPECT_EQ(v3d_DrvStdResEntry("cvsds5o_h82m9b_fwin32vc7x1release")->GetModuleName(), "drv_stdres");
    EXPECT_NE(v3d_CompCreateTyped<v3d_CDrvStdResResMgrFile>(rec.Handler(), "t", disp.Get(), "drv_stdres.resmgr_file",
                                                            v3d_CompBuildKey),
              nullptr);
    EXPECT_NE(v3d_CompCreateTyped<v3d_CDrvStdResResMgrDispatch>(rec.Handler(), "t", disp.Get(),
                                                                "drv_stdres.resmgr_dispatch", v3d_CompBuildKey),
              nullptr);
    EXPECT_EQ(rec.ErrorCount(), 0);
    // Type names are compared with their letter case, so the capital F makes this an unknown type.
    EXPECT_EQ(disp->Create(rec.Handler(), "t", "drv_stdres.resmgr_File", v3d_CompBuildKey), nullptr);
    EXPECT_EQ(rec.errors.at(0).msg.FormatText(), "t: Unknown class type \"resmgr_File\".");
    ClearReports();
    // The type exists here, but the key differs from the build key, which is reported as a version
    // error and yields no object.
    EXPECT_EQ(disp->Create(rec.Handler(), "t", "drv_stdres.resmgr_file", "cvsds5o_h82m9x"), nullptr);
    EXPECT_EQ(ErrorCodes().front(), "comp/core/comp_obj.version_error");
}
