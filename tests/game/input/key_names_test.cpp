/*
 * Checks how input names turn into the key names a player reads. A test installs a label source
 * that plays the keyboard layout, or none, builds the name table and reads names back through
 * Name(). The build takes over the labels as they are then, so another source shows up in the
 * names only after the next KeyNames_Build().
 */
#include "game/input/key_names.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/key_names.h"
#include "platform/key_table.h"

namespace {

/// A German layout on a few keys, as the window system would name them; the rest have no name.
std::string GermanLabel(int usage) {
    static const std::map<int, std::string> labels = {
        {4, "a"}, {28, "z"}, {29, "y"}, {47, "ü"}, {49, "#"}, {52, "ä"}, {53, "^"}, {45, "ß"}, {62, "F5"},
    };
    const auto found = labels.find(usage);
    return found != labels.end() ? found->second : std::string();
}

std::string RussianLabel(int usage) {
    return usage == 4 ? "ф" : usage == 47 ? "х" : "";
}

class KeyNamesTest : public ::testing::Test {
protected:
    // Source and table are process-wide, so both go back to the state without a display; otherwise
    // the next test would start with German or Russian names.
    ~KeyNamesTest() override {
        platform::SetKeyLabelSource(nullptr);
        input::KeyNames_Build();
    }
    static std::string Name(const char* input) { return std::string(input::KeyNames_GetDisplayName(input).View()); }
};

TEST_F(KeyNamesTest, WithoutADisplayTheKeysCarryTheirUsNamesWithCapitalLetters) {
    input::KeyNames_Build();
    const std::pair<const char*, const char*> cases[] = {
        {"a", "A"}, {"z", "Z"}, {"0", "0"},          {"9", "9"},   {"-", "-"},     {"=", "="},
        {",", ","}, {".", "."}, {";", ";"},          {"/", "/"},   {"`", "`"},     {"[", "["},
        {"]", "]"}, {"'", "'"}, {"Backslash", "\\"}, {"F1", "F1"}, {"F12", "F12"},
    };
    for (const auto& [input, name] : cases) EXPECT_EQ(Name(input), name) << input;
}

TEST_F(KeyNamesTest, EachInputIsNamedByTheKeyAtItsUsPlaceInTheUsersLayout) {
    platform::SetKeyLabelSource(GermanLabel);
    input::KeyNames_Build();
    // The input "y" means the key at the US y place, usage 28, which the German layout labels "z";
    // the capital gives "Z". Keys without a label, such as b and F1 here, show "[?]".
    const std::pair<const char*, const char*> cases[] = {
        {"a", "A"}, {"y", "Z"}, {"z", "Y"},   {"[", "Ü"},   {"Backslash", "#"}, {"'", "Ä"},
        {"`", "^"}, {"-", "ß"}, {"F5", "F5"}, {"b", "[?]"}, {"F1", "[?]"},
    };
    for (const auto& [input, name] : cases) EXPECT_EQ(Name(input), name) << input;
    platform::SetKeyLabelSource(RussianLabel);
    EXPECT_EQ(Name("a"), "A") << "the table stays until it is built again";
    input::KeyNames_Build();
    EXPECT_EQ(Name("a"), "Ф");
    EXPECT_EQ(Name("["), "Х");
}

TEST_F(KeyNamesTest, NamesOutsideTheTableComeBackAsTheyAre) {
    // Lookups are case-sensitive: "F1" is in the table, but "f1" is not.
    for (const char* input : {"Space", "A", "Keypad 1", "f1", "", "ctrl_action_1"}) EXPECT_EQ(Name(input), input);
}

TEST_F(KeyNamesTest, TheTableNamesTheKeysOfThePlatformsUsLayout) {
    ASSERT_EQ(input::KeyNames_Rows().size(), 59u);
    for (const input::KeyNameRow& row : input::KeyNames_Rows())
        EXPECT_EQ(platform::KeyCodesOfUsage(row.usage).virtualKey, row.virtualKey) << row.input;
}

TEST_F(KeyNamesTest, UpperCaseChangesLettersOnly) {
    // U+00FF has its capital outside Latin-1, and the division sign sits among lower-case letters
    // without being one. A lone lead byte or 0xFF is invalid UTF-8 and is copied through, while
    // the letters around it still change.
    const std::pair<const char*, const char*> cases[] = {
        {"é", "É"}, {"ÿ", "Ÿ"}, {"ł", "Ł"},   {"ž", "Ž"},       {"ω", "Ω"},           {"ё", "Ё"},
        {"ß", "ß"}, {"÷", "÷"}, {"1/", "1/"}, {"\xC3", "\xC3"}, {"a\xFFz", "A\xFFZ"}, {"€", "€"},
    };
    for (const auto& [text, upper] : cases) EXPECT_EQ(input::KeyNames_UpperCase(text), upper) << text;
}

}  // namespace
