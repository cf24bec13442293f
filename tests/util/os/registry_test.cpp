#include "util/os/registry.h"

TEST(RegistryTest, EveryReadAnswersNotFoundAndLeavesItsResults) {
    v3d_UtilRegKey key{7};
    v3d_UtilRegValue value{4, {std::byte{1}}};
    v3d_CUtilStr text("kept");
    v3d_CUtilStr className("kept too");
    std::uint32_t number = 99;
    const char* cpuKey = "Hardware\\Description\\System\\CentralProcessor\\0";
    EXPECT_EQ(v3d_UtilRegOpenKey(kUtilRegLocalMachine, cpuKey, key), kUtilRegNotFound);
    EXPECT_EQ(v3d_UtilRegQueryValue(kUtilRegLocalMachine, "Identifier", value), kUtilRegNotFound);
    EXPECT_EQ(v3d_UtilRegReadStr(kUtilRegLocalMachine, "ProcessorNameString", text), kUtilRegNotFound);
    EXPECT_EQ(v3d_UtilRegReadDword(kUtilRegCurrentUser, "~MHZ", number), kUtilRegNotFound);
    EXPECT_EQ(v3d_UtilRegEnumKey(kUtilRegLocalMachine, 0, text, className), kUtilRegNotFound);
    EXPECT_EQ(key.id, 7);
    EXPECT_EQ(value.type, 4u);
    EXPECT_EQ(value.data.size(), 1u);
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(className, "kept too");
    EXPECT_EQ(number, 99u);
}
