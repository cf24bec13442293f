/*
 * Shows that the environment's string pool hands out one buffer for equal texts, and that emptying
 * it, even twice in a row, leaves the texts already handed out intact.
 */
#include "frm/actor/env.h"

#include <gtest/gtest.h>

#include "util/base/ptr.h"

namespace {

TEST(FrmEnvTest, EmptyingTheStringPoolKeepsEveryTextHandedOut) {
    v3d_CUtilPtr<v3d_CFrmEnv> env = new v3d_CFrmEnv;
    const v3d_CUtilStr lamp = env->GetShared(v3d_CUtilStr("lamp"));
    const v3d_CUtilStr again = env->GetShared(v3d_CUtilStr("lamp"));
    EXPECT_TRUE(again.SharesBlockWith(lamp));
    EXPECT_TRUE(env->GetShared(v3d_CUtilStr()).IsEmpty());
    env->GetShared(v3d_CUtilStr("door"));
    // Only "lamp" and "door" count; the empty text took no place.
    EXPECT_EQ(env->GetStrPool().GetCount(), 2);

    env->ClearStrPool();
    EXPECT_EQ(env->GetStrPool().GetCount(), 0);
    EXPECT_EQ(lamp, "lamp");
    EXPECT_EQ(again, "lamp");

    // The next request pools the text anew, in the buffer it brings.
    const v3d_CUtilStr fresh("lamp");
    const v3d_CUtilStr pooled = env->GetShared(fresh);
    EXPECT_TRUE(pooled.SharesBlockWith(fresh));
    // The old buffer lives on in the texts handed out earlier, so equal texts may have two buffers
    // after clearing.
    EXPECT_FALSE(pooled.SharesBlockWith(lamp));
    EXPECT_TRUE(env->GetShared(v3d_CUtilStr("lamp")).SharesBlockWith(fresh));
    EXPECT_EQ(env->GetStrPool().GetCount(), 1);

    env->ClearStrPool();
    env->ClearStrPool();
    EXPECT_EQ(env->GetStrPool().GetCount(), 0);
}

}  // namespace
