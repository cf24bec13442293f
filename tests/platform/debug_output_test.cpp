/*
 * Checks that debug text reaches the hook installed at the time of the write, and that text
 * written without one is dropped and not kept for later.
 */
#include "platform/debug_output.h"

#include <string>

namespace {

std::string g_received;

void Collect(std::string_view text) {
    g_received += text;
}

}  // namespace

TEST(DebugOutputTest, LinesReachOnlyAnInstalledHook) {
    g_received.clear();
    platform::WriteDebugOutput("lost\n");
    platform::SetDebugOutputHook(Collect);
    platform::WriteDebugOutput("first\n");
    platform::WriteDebugOutput("second\n");
    platform::SetDebugOutputHook(nullptr);
    platform::WriteDebugOutput("lost again\n");
    EXPECT_EQ(g_received, "first\nsecond\n");
}
