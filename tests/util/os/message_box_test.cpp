#include "util/os/message_box.h"

#include "platform/message_box.h"

namespace {

platform::MessageBoxRequest g_seen;
platform::MessageBoxAnswer g_answer = platform::MessageBoxAnswer::None;

platform::MessageBoxAnswer Record(const platform::MessageBoxRequest& request) {
    g_seen = request;
    return g_answer;
}

/// Puts a recording box in place for one test.
class BoxHook {
public:
    BoxHook() { platform::SetMessageBoxHook(Record); }
    ~BoxHook() { platform::SetMessageBoxHook(nullptr); }
};

}  // namespace

TEST(MessageBoxTest, FlagsChooseIconAndButtons) {
    BoxHook hook;
    using B = platform::MessageBoxButtons;
    using I = platform::MessageBoxIcon;
    const struct {
        int flags;
        I icon;
        B buttons;
    } cases[] = {
        {0x0, I::Information, B::Ok},    {0x1, I::Error, B::Ok},       {0x4, I::Information, B::OkCancel},
        {0x8, I::Information, B::YesNo}, {0x9, I::Error, B::YesNo},    {0xC, I::Information, B::YesNoCancel},
        {0xD, I::Error, B::YesNoCancel}, {0x2, I::Information, B::Ok},
    };
    for (const auto& c : cases) {
        v3d_UtilMessageBox("Caption", "Text", c.flags);
        EXPECT_EQ(g_seen.icon, c.icon) << c.flags;
        EXPECT_EQ(g_seen.buttons, c.buttons) << c.flags;
        EXPECT_EQ(g_seen.caption, "Caption");
        EXPECT_EQ(g_seen.text, "Text");
    }
}

TEST(MessageBoxTest, AnswersMapToTheirNumbers) {
    BoxHook hook;
    using A = platform::MessageBoxAnswer;
    const struct {
        A answer;
        int result;
    } cases[] = {{A::Ok, 2}, {A::Cancel, 4}, {A::Yes, 8}, {A::No, 16}, {A::None, 0}};
    for (const auto& c : cases) {
        g_answer = c.answer;
        EXPECT_EQ(v3d_UtilMessageBox("Question", "Save?", 0x9), c.result);
    }
}

TEST(MessageBoxTest, WithoutAWindowLayerTheTextGoesToStandardError) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(v3d_UtilMessageBox("Fatal Exception", "It broke.", kUtilMsgBoxIconError), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Fatal Exception: It broke.\n");
}
