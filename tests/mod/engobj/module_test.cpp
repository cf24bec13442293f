#include "mod/engobj/module.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(EngObjModuleTest, OnlyTheExactBuildTagAdmitsTheModule) {
    ASSERT_NE(v3d_ModEngObjEntry(v3d_CompBuildTag), nullptr);
    EXPECT_EQ(v3d_ModEngObjEntry(v3d_CompBuildTag)->GetModuleName(), "mod_engobj");
    EXPECT_EQ(v3d_ModEngObjEntry(v3d_CompBuildTag)->GetBuildId(), v3d_CompBuildId);
    EXPECT_EQ(v3d_ModEngObjEntry(v3d_CompBuildTag), v3d_ModEngObjEntry(v3d_CompBuildTag));
    const std::string tag = v3d_CompBuildTag;
    for (const std::string& other :
         {tag + "x", tag.substr(0, tag.size() - 1), std::string("Cvsds5o_h82m9b_fwin32vc7x1release")})
        EXPECT_EQ(v3d_ModEngObjEntry(other.c_str()), nullptr) << other;
    EXPECT_EQ(v3d_ModEngObjEntry(nullptr), nullptr);
}

}  // namespace
