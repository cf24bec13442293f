/*
 * Checks ShowMessageBox with and without its two hooks. The hook functions below append to the
 * shared g_calls, so that one vector shows both that they ran and in which order.
 */
#include "platform/message_box.h"

#include <string>
#include <vector>

namespace {

using platform::MessageBoxAnswer;
using platform::MessageBoxRequest;

std::vector<std::string> g_calls;

MessageBoxAnswer AnswerYes(const MessageBoxRequest& request) {
    g_calls.push_back("box " + std::string(request.caption) + "|" + std::string(request.text));
    return MessageBoxAnswer::Yes;
}

void Pump() {
    g_calls.push_back("pump");
}

}  // namespace

TEST(MessageBoxTest, WithoutAHookTheQuestionGoesToStandardErrorUnanswered) {
    testing::internal::CaptureStderr();
    const auto answer = platform::ShowMessageBox(
        {"Fatal Exception", "disk full", platform::MessageBoxIcon::Error, platform::MessageBoxButtons::YesNo});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Fatal Exception: disk full\n");
    EXPECT_EQ(answer, MessageBoxAnswer::None);
}

TEST(MessageBoxTest, HooksPumpFirstThenAnswerAndCanBeRemoved) {
    g_calls.clear();
    platform::SetMessagePumpHook(Pump);
    platform::SetMessageBoxHook(AnswerYes);
    // Only caption and text are given; the other members of the request take their defaults.
    EXPECT_EQ(platform::ShowMessageBox({"Title", "Question?"}), MessageBoxAnswer::Yes);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"pump", "box Title|Question?"}));
    // The hooks are process-wide and would outlast this test, so null takes them out again. The
    // same call then falls back to standard error, and g_calls stays at the two earlier entries.
    platform::SetMessagePumpHook(nullptr);
    platform::SetMessageBoxHook(nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(platform::ShowMessageBox({"Title", "again"}), MessageBoxAnswer::None);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Title: again\n");
    EXPECT_EQ(g_calls.size(), 2u);
}
