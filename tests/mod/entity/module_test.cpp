#include "mod/entity/module.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "mod/entity/entity_fixture.h"

namespace {

TEST(EntityModuleTest, OnlyTheExactBuildTagAdmitsTheModule) {
    ASSERT_NE(v3d_ModEntityEntry(v3d_CompBuildTag), nullptr);
    EXPECT_EQ(v3d_ModEntityEntry(v3d_CompBuildTag)->GetModuleName(), "mod_entity");
    EXPECT_EQ(v3d_ModEntityEntry(v3d_CompBuildTag)->GetBuildId(), v3d_CompBuildId);
    EXPECT_EQ(v3d_ModEntityEntry(v3d_CompBuildTag), v3d_ModEntityEntry(v3d_CompBuildTag));
    const std::string tag = v3d_CompBuildTag;
    for (const std::string& other :
         {tag + "x", tag.substr(0, tag.size() - 1), std::string("Cvsds5o_h82m9b_fwin32vc7x1release")})
        EXPECT_EQ(v3d_ModEntityEntry(other.c_str()), nullptr) << other;
    EXPECT_EQ(v3d_ModEntityEntry(nullptr), nullptr);
}

using EntityFactoryTest = EntityTest;

// The module's documented names, in its documented order.
const std::vector<std::string> kDocumented = {
    "followtransf", "search",       "transfstore", "mark",         "detectmotion", "storevel", "storelook",
    "oninformvel",  "oninformlook", "motioninput", "motionclient", "motionserver", "walkgoto", "walkphys"};

TEST_F(EntityFactoryTest, EveryNameOfTheTableCreatesItsActorAndOthersAreReported) {
    std::vector<std::string> names;
    for (const v3d_CompTableEntry& entry : v3d_ModEntityComponents()) names.emplace_back(entry.name);
    std::vector<std::string> documented;
    std::copy_if(kDocumented.begin(), kDocumented.end(), std::back_inserter(documented),
                 [&](const std::string& n) { return std::find(names.begin(), names.end(), n) != names.end(); });
    EXPECT_EQ(names, documented) << "only documented names, in the documented order";

    for (const std::string& name : names) {
        const v3d_FrmActorPtr actor = Make(("mod_entity." + name).c_str(), "", name.c_str());
        ASSERT_TRUE(actor) << name;
        EXPECT_EQ(actor->GetTypeName(), "mod_entity." + name);
    }

    for (const char* unknown : {"MotionInput", "storeve", "storevel ", ""}) {
        rec.errors.clear();
        EXPECT_FALSE(Make((std::string("mod_entity.") + unknown).c_str(), "", "x")) << unknown;
        ASSERT_FALSE(rec.errors.empty()) << unknown;
        EXPECT_EQ(rec.errors.front().msg.m_Code, "comp/core/comp_obj.factory.unknown_type") << unknown;
    }

    rec.errors.clear();
    EXPECT_FALSE(disp->Create(rec.Handler(), "t", "mod_entity.mark", "cvsds5o_h82m9a"));
    const std::vector<std::string> codes = Codes();
    ASSERT_GE(codes.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(codes.begin(), codes.begin() + 2),
              (std::vector<std::string>{"comp/core/comp_obj.version_error", "comp/core/comp_obj.factory.unknown_type"}))
        << "the module's two reports come first";
}

}  // namespace
