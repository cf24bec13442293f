/*
 * Checks how the I/O module is admitted, what its component table lists and what the factory
 * dispatcher makes from it. The first test calls the entry function directly with good and bad
 * build tags. The others go through the fixture's dispatcher, asking for "mod_io." names and
 * reading failures back from the shared recorder.
 */
#include "mod/io/module.h"

#include <algorithm>
#include <string>
#include <vector>

#include "comp/core/module.h"
#include "mod/io/io_fixture.h"

namespace {

using ModuleTest = IoTest;

TEST_F(ModuleTest, OnlyTheExactBuildTagAdmitsTheModule) {
    ASSERT_NE(v3d_ModIoEntry(v3d_CompBuildTag), nullptr);
    EXPECT_EQ(v3d_ModIoEntry(v3d_CompBuildTag)->GetModuleName(), "mod_io");
    EXPECT_EQ(v3d_ModIoEntry(v3d_CompBuildTag)->GetBuildId(), v3d_CompBuildId);
    const std::string tag = v3d_CompBuildTag;
    // The first two are near misses, one character longer and one shorter than the real tag, so a
    // comparison by prefix in either direction would fail here.
    for (const std::string& other :
         {tag + "x", tag.substr(0, tag.size() - 1), std::string("Cvsds5o_h82m9b_fwin32vc7x1release")})
        EXPECT_EQ(v3d_ModIoEntry(other.c_str()), nullptr) << other;
    EXPECT_EQ(v3d_ModIoEntry(nullptr), nullptr);
}

TEST_F(ModuleTest, TheTableKeepsTheModulesOrderAndEachNameMakesAnActor) {
    // The module's fifteen names in their documented order; the table holds those whose classes exist.
    const std::vector<std::string> documented = {"neteng",        "ctx",         "gfxeng",       "input",
                                                 "inputcfg",      "soundeng",    "bitmapparser", "videoparser",
                                                 "waveparser",    "infocollect", "infopaint",    "infogeneral",
                                                 "infoframetime", "infomem",     "infomsg"};
    std::vector<std::string> names;
    for (const v3d_CompTableEntry& entry : v3d_ModIoComponents()) names.emplace_back(entry.name);
    std::vector<std::string> inDocumentedOrder;
    // Filters the documented list down to the names in the table. A table entry that is
    // undocumented, repeated or out of order makes the two lists differ.
    for (const std::string& name : documented) {
        if (std::find(names.begin(), names.end(), name) != names.end()) inDocumentedOrder.push_back(name);
    }
    EXPECT_EQ(names, inDocumentedOrder);
    for (const char* built : {"neteng", "ctx", "gfxeng", "input", "inputcfg", "soundeng", "infocollect", "infopaint",
                              "infogeneral", "infoframetime", "infomem", "infomsg"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), built), names.end()) << built;
    }
    for (const std::string& name : names) {
        // Making the object is enough here: the cast checks its class, and the test never calls
        // InitActor.
        const v3d_CUtilPtr<v3d_CCompObj> made =
            disp->Create(rec.Handler(), "t", v3d_CUtilStr(std::string_view("mod_io." + name)), v3d_CompBuildKey);
        EXPECT_NE(dynamic_cast<v3d_CFrmActor*>(made.Get()), nullptr) << name;
    }
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(ModuleTest, AnUnknownNameOrAnotherVersionIsReportedAndMakesNothing) {
    EXPECT_FALSE(disp->Create(rec.Handler(), "t", "mod_io.gfx", v3d_CompBuildKey));
    EXPECT_EQ(Codes().front(), "comp/core/comp_obj.factory.unknown_type");
    // Without this, front() below would still return the code of the first failure.
    rec.errors.clear();
    EXPECT_FALSE(disp->Create(rec.Handler(), "t", "mod_io.ctx", "cvsds5o_h82m9a"));
    EXPECT_EQ(Codes().front(), "comp/core/comp_obj.version_error");
}

}  // namespace
