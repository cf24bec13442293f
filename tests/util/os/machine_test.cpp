/*
 * Checks the program's own path and the text lines describing processor and system. The formatters
 * take a description as data, so exact output can be tested with made-up values; the real machine
 * is only checked loosely.
 */
#include "util/os/machine.h"

#include "platform/machine.h"

TEST(MachineTest, AppDirIsTheProgramsDirectoryWithASlash) {
    const v3d_CUtilStr module = v3d_UtilGetModulePath();
    const v3d_CUtilStr dir = v3d_UtilGetAppDir();
    // Ties the test to the name of its executable.
    EXPECT_TRUE(module.View().ends_with("/util_tests")) << module.GetChars();
    EXPECT_EQ(dir.GetLastChar(), '/');
    // "util_tests" has 10 characters; the slash stays with the directory.
    EXPECT_EQ(dir.GetLength() + 10, module.GetLength());
    EXPECT_TRUE(module.View().starts_with(dir.View()));
}

TEST(MachineTest, CpuLineStripsLeadingBlanksAndFillsGaps) {
    platform::CpuDescription cpu{"  Fast Chip 3000", "x86_64 Family 6 Model 85 Stepping 7", "GenuineIntel", 2200};
    EXPECT_EQ(v3d_UtilFormatCpuInfo(cpu),
              "Fast Chip 3000 (x86_64 Family 6 Model 85 Stepping 7 GenuineIntel ~2200 Mhz)");
    cpu.name = "Fast Chip";
    EXPECT_EQ(v3d_UtilFormatCpuInfo(cpu), "Fast Chip (x86_64 Family 6 Model 85 Stepping 7 GenuineIntel ~2200 Mhz)");
    EXPECT_EQ(v3d_UtilFormatCpuInfo(platform::CpuDescription{}),
              "<Unknown Cpu> (<Unkown cpu id> <Unkown cpu vendor id> ~0 Mhz)");
    // No description gives an empty line, whereas an empty description above gives placeholders.
    EXPECT_EQ(v3d_UtilFormatCpuInfo(std::nullopt), "");
    EXPECT_FALSE(v3d_UtilGetCpuInfo().IsEmpty());
}

TEST(MachineTest, OsLineCarriesTheReleaseNumbers) {
    platform::OsDescription os;
    os.name = "Linux";
    os.release = "6.1.26-amd64";
    os.version = "#1 SMP Debian";
    os.machine = "x86_64";
    os.major = 6;
    os.minor = 1;
    os.patch = 26;
    // The patch number appears twice, in decimal and hexadecimal: 26 is 0x1a.
    EXPECT_EQ(v3d_UtilFormatOsInfo(os), "POSIX: 0=Linux, 6.1, build 26=0x1a, '#1 SMP Debian x86_64'");
    // With version and machine both empty, no blank is left between the quotes.
    EXPECT_EQ(v3d_UtilFormatOsInfo(platform::OsDescription{}), "POSIX: 0=<Unknown>, 0.0, build 0=0x0, ''");
    EXPECT_TRUE(v3d_UtilGetOsInfo().View().starts_with("POSIX: 0=" + platform::DescribeOs().name + ", "));
}
