/*
 * Checks what the program learns about its machine against independent sources: the kernel's own
 * answers for system, node name and program file, and fixed listings for the processor parser. The
 * test of the state folder changes the environment of the whole process and puts it back at its
 * end.
 */
#include "platform/machine.h"

#include <sys/utsname.h>
#include <cstdlib>
#include <filesystem>

TEST(MachineTest, ModulePathIsThisTestProgram) {
    const std::string path = platform::ModulePath();
    EXPECT_EQ(std::filesystem::path(path).filename(), "platform_tests");
    // Compares the files themselves, so a different spelling of the path does not matter.
    EXPECT_TRUE(std::filesystem::equivalent(path, "/proc/self/exe"));
}

TEST(MachineTest, OsDescriptionComesFromTheKernel) {
    utsname names{};
    ASSERT_EQ(uname(&names), 0);
    const auto os = platform::DescribeOs();
    EXPECT_EQ(os.name, names.sysname);
    EXPECT_EQ(os.machine, names.machine);
    const std::string numbers =
        std::to_string(os.major) + "." + std::to_string(os.minor) + "." + std::to_string(os.patch);
    // Only the start is compared, since a release often goes on after its numbers, as in
    // 6.1.0-generic.
    EXPECT_TRUE(os.release.starts_with(numbers)) << os.release << " vs " << numbers;
}

TEST(MachineTest, CpuListingGivesTheFirstProcessor) {
    const char* x86 =
        "processor\t: 0\n"
        "vendor_id\t: GenuineIntel\n"
        "cpu family\t: 6\n"
        "model\t\t: 85\n"
        "model name\t:   Intel(R) Xeon(R) CPU @ 2.20GHz  \n"
        "stepping\t: 7\n"
        "cpu MHz\t\t: 2199.998\n"
        "\n"
        "processor\t: 1\n"
        "vendor_id\t: OtherVendor\n"
        "model name\t: Second\n";
    // The second processor has another vendor and name, so a parser that read past the first block
    // would be caught.
    const auto cpu = platform::ParseCpuListing(x86, "x86_64");
    EXPECT_EQ(cpu.name, "  Intel(R) Xeon(R) CPU @ 2.20GHz");  // leading blanks are the caller's to strip
    EXPECT_EQ(cpu.vendor, "GenuineIntel");
    EXPECT_EQ(cpu.identifier, "x86_64 Family 6 Model 85 Stepping 7");
    // 2199.998 is rounded, not cut to 2199.
    EXPECT_EQ(cpu.megahertz, 2200);

    const char* arm =
        "processor\t: 0\n"
        "BogoMIPS\t: 50.00\n"
        "CPU implementer\t: 0x41\n"
        "CPU architecture: 8\n"
        "CPU variant\t: 0x3\n"
        "CPU part\t: 0xd0c\n"
        "CPU revision\t: 1\n";
    // This listing has no model name and no clock, so the name stays empty and the speed 0;
    // BogoMIPS is not taken for it. The implementer serves as vendor.
    const auto armCpu = platform::ParseCpuListing(arm, "aarch64");
    EXPECT_EQ(armCpu.name, "");
    EXPECT_EQ(armCpu.vendor, "0x41");
    EXPECT_EQ(armCpu.identifier, "aarch64 Architecture 8 Variant 0x3 Part 0xd0c Revision 1");
    EXPECT_EQ(armCpu.megahertz, 0);

    const auto empty = platform::ParseCpuListing("", "");
    EXPECT_EQ(empty.name, "");
    EXPECT_EQ(empty.identifier, "");
}

TEST(MachineTest, ThisMachineDescribesItsProcessor) {
    const auto cpu = platform::DescribeCpu();
    ASSERT_TRUE(cpu.has_value());
    EXPECT_TRUE(cpu->identifier.starts_with(platform::DescribeOs().machine)) << cpu->identifier;
}

TEST(MachineTest, MachineNameIsTheKernelsNodeName) {
    utsname names{};
    ASSERT_EQ(uname(&names), 0);
    EXPECT_EQ(platform::MachineName(), names.nodename);
}

TEST(MachineTest, UserStateDirPrefersItsVariableOverHome) {
    const char* oldState = std::getenv("XDG_STATE_HOME");
    const char* oldHome = std::getenv("HOME");
    // The values are copied before the loop overwrites the variables.
    const std::string savedState = oldState != nullptr ? oldState : "";
    const std::string savedHome = oldHome != nullptr ? oldHome : "";
    const struct {
        const char* state;
        const char* home;
        const char* expected;
    } cases[] = {
        {"/srv/state/", "/home/ann", "/srv/state"},
        {"", "/home/ann", "/home/ann/.local/state"},
        {nullptr, "/home/ann", "/home/ann/.local/state"},
        {nullptr, nullptr, ""},
    };
    // A slash at the end is dropped, an empty variable counts as not set, and with neither
    // variable the answer is empty.
    for (const auto& c : cases) {
        if (c.state != nullptr) {
            setenv("XDG_STATE_HOME", c.state, 1);
        } else {
            unsetenv("XDG_STATE_HOME");
        }
        if (c.home != nullptr) {
            setenv("HOME", c.home, 1);
        } else {
            unsetenv("HOME");
        }
        EXPECT_EQ(platform::UserStateDir(), c.expected) << (c.state ? c.state : "(none)");
    }
    if (oldState != nullptr) {
        setenv("XDG_STATE_HOME", savedState.c_str(), 1);
    } else {
        unsetenv("XDG_STATE_HOME");
    }
    // No else is needed: the last case has already unset HOME.
    if (oldHome != nullptr) setenv("HOME", savedHome.c_str(), 1);
}
