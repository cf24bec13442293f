#include "platform/key_names.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/event_inject.h"
#include "platform/window.h"

namespace {

using namespace platform;

// The names of the keys at a few US places, before and after the display starts: the headless
// display knows only the US layout, so both give the same names.
TEST(KeyNamesTest, KeysAreNamedByTheLayoutAndUsNamesStandInWithoutOne) {
    const std::pair<int, const char*> cases[] = {
        {4, "A"}, {29, "Z"}, {39, "0"}, {45, "-"}, {49, "\\"}, {53, "`"}, {58, "F1"}, {69, "F12"}, {0, ""}, {-3, ""},
        {100000, ""},
    };
    for (const auto& [usage, name] : cases) EXPECT_EQ(KeyLabel(usage), name) << usage << " without a display";
    inject::UseHeadlessVideo();
    std::string error;
    ASSERT_TRUE(StartVideo(error)) << error;
    for (const auto& [usage, name] : cases) EXPECT_EQ(KeyLabel(usage), name) << usage << " with the display";
}

TEST(KeyNamesTest, ATestSourceAnswersInPlaceOfTheWindowSystem) {
    SetKeyLabelSource([](int usage) { return usage == 4 ? std::string("Q") : std::string(); });
    EXPECT_EQ(KeyLabel(4), "Q");
    EXPECT_EQ(KeyLabel(5), "");
    SetKeyLabelSource(nullptr);
    EXPECT_EQ(KeyLabel(5), "B");
}

}  // namespace
