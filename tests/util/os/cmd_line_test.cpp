/*
 * Tests the command line word list, from which options are taken out together with the word that
 * follows them. Extraction shortens the list, so later indexes shift and whatever is left at the
 * end are the plain arguments. Mistakes go to the message handler, here a recorder, and the call
 * still returns a usable value: the last one given, an empty string or zero.
 */
#include "util/os/cmd_line.h"

#include <string>
#include <vector>

#include "util/stream/msg_recorder.h"

namespace {

// recorder is declared before cmd because members are built in that order and cmd receives its
// handler.
struct Fixture {
    explicit Fixture(std::vector<const char*> words) : cmd(recorder.Handler(), words) {}
    std::vector<std::string> Words() const {
        std::vector<std::string> out;
        for (int i = 0; i < cmd.GetArgCount(); ++i) out.emplace_back(cmd.GetArg(i).View());
        return out;
    }
    MsgRecorder recorder;
    v3d_CUtilCmdLine cmd;
};

}  // namespace

TEST(CmdLineTest, ExtractingAnOptionTakesItAndItsValueOut) {
    Fixture f({"-w", "640", "-h", "480"});
    EXPECT_EQ(f.cmd.ExtractOption("-w"), "640");
    EXPECT_EQ(f.Words(), (std::vector<std::string>{"-h", "480"}));
    // An option that is absent gives an empty string and no report.
    EXPECT_EQ(f.cmd.ExtractOption("-w"), "");
    EXPECT_EQ(f.cmd.ExtractOptionInt("-h"), 480);
    EXPECT_EQ(f.cmd.GetArgCount(), 0);
    EXPECT_TRUE(f.recorder.errors.empty());
}

TEST(CmdLineTest, AnOptionGivenTwiceIsReportedAndTheLastValueWins) {
    Fixture f({"-w", "1", "x", "-w", "2"});
    // Both occurrences leave the list with their values, so only the plain word remains.
    EXPECT_EQ(f.cmd.ExtractOption("-w"), "2");
    EXPECT_EQ(f.Words(), (std::vector<std::string>{"x"}));
    ASSERT_EQ(f.recorder.errors.size(), 1u);
    EXPECT_EQ(f.recorder.errors[0].msg.m_Code, "util/os/util_cmdline.option_twice");
    EXPECT_EQ(f.recorder.errors[0].msg.m_Text, "Option \"[0]\" found twice.");
    EXPECT_EQ(f.recorder.errors[0].msg.GetArg(0), "-w");
}

TEST(CmdLineTest, OptionsAreFoundByPatternAndTheWalkGoesOnFromTheRemovedPlace) {
    // A value is never tested against the pattern: "--size=4" takes "-a" as its value.
    Fixture f({"--size", "3", "--size=4", "-a", "-b", "tail"});
    // The first match removes "--size" and "3". The walk goes on at the same place, finds
    // "--size=4" and removes it with "-a"; this second match causes the report, and its value
    // wins.
    EXPECT_EQ(f.cmd.ExtractOption("--size*"), "-a");
    ASSERT_EQ(f.recorder.errors.size(), 1u);
    EXPECT_EQ(f.Words(), (std::vector<std::string>{"-b", "tail"}));
    EXPECT_EQ(f.cmd.ExtractOption("tail"), "") << "an option at the end has an empty value";
    EXPECT_EQ(f.Words(), (std::vector<std::string>{"-b"}));
}

TEST(CmdLineTest, NumbersThatDoNotParseAreReportedAndGiveZero) {
    Fixture f({"12", "12x", "1.5", "-w", "7q", "-f", "2.5", "-g", "x"});
    EXPECT_EQ(f.cmd.GetArgInt(0), 12);
    // Trailing characters spoil the whole number: "12x" gives 0 and not 12.
    EXPECT_EQ(f.cmd.GetArgInt(1), 0);
    EXPECT_EQ(f.cmd.GetArgFloat(2), 1.5f);
    // A missing word gives zero silently, unlike a word that does not parse.
    EXPECT_EQ(f.cmd.GetArgInt(99), 0);
    EXPECT_EQ(f.cmd.GetArgFloat(-1), 0.0f);
    EXPECT_EQ(f.cmd.ExtractOptionInt("-w"), 0);
    EXPECT_EQ(f.cmd.ExtractOptionFloat("-f"), 2.5f);
    EXPECT_EQ(f.cmd.ExtractOptionFloat("-g"), 0.0f);
    EXPECT_EQ(f.cmd.ExtractOptionInt("-absent"), 0);
    // The options removed so far stood behind index 1, so it still names "12x".
    EXPECT_EQ(f.cmd.GetArgFloat(1), 0.0f);

    const struct {
        const char* text;
        const char* arg;
    } expected[] = {
        {"Syntax error in integer command line argument [0].", "1"},
        {"Syntax error in integer command line option \"[0]\".", "-w"},
        {"Syntax error in float command line option \"[0]\".", "-g"},
        {"Syntax error in float command line argument [0].", "1"},
    };
    ASSERT_EQ(f.recorder.errors.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        // Integer and float errors share one code; only the text tells them apart.
        EXPECT_EQ(f.recorder.errors[i].msg.m_Code, "util/os/util_cmdline.syntax_int") << i;
        EXPECT_EQ(f.recorder.errors[i].msg.m_Text, expected[i].text) << i;
        EXPECT_EQ(f.recorder.errors[i].msg.GetArg(0), expected[i].arg) << i;
    }
}

TEST(CmdLineTest, MissingWordsReadAsEmpty) {
    v3d_CUtilCmdLine cmd;
    cmd.AddArg(v3d_CUtilStr("only"));
    EXPECT_EQ(cmd.GetArg(0), "only");
    EXPECT_EQ(cmd.GetArg(1), "");
    EXPECT_EQ(cmd.GetArg(-1), "");
    // "only" is no number, so the call has something to report.
    EXPECT_THROW(cmd.GetArgInt(0), v3d_CUtilMsg) << "without a handler a report is thrown";
}
