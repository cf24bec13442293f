#include "frm/actor/actor.h"

TEST(FrmActorTest, StartsDeactiveWithoutOwner) {
    v3d_CFrmActor actor;
    EXPECT_EQ(actor.GetActorState(), v3d_FrmActorState::Deactive);
}

TEST(FrmActorTest, CommandNamesCompareByteForByte) {
    const v3d_CUtilStr shared("open");
    const v3d_CFrmCmd cmd(shared);
    EXPECT_TRUE(cmd == "open");
    EXPECT_TRUE("open" == cmd);
    EXPECT_TRUE(cmd == shared);
    EXPECT_FALSE(cmd == "Open");
    EXPECT_FALSE(cmd == "ope");
    EXPECT_TRUE(v3d_CFrmCmd(nullptr) == "");
}
