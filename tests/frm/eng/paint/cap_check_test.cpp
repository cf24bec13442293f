/*
 * Runs small capability expressions against a recording device and a hand-filled environment and
 * checks the answer, the reports and the questions the device was asked. CapFixture ties these
 * together: the environment points at the device, Check passes in the recorder's handler, and
 * Reports flattens what arrived there into strings that compare whole. A test sets up device or
 * environment first, then calls Check, then looks at the outcome. Reports and device calls pile up
 * within a fixture, so tables that check them row by row build a new one each time.
 */
#include "frm/eng/paint/cap_check.h"

#include <gtest/gtest.h>

#include <string>

#include "drv/support/gfx_recorder.h"
#include "eng/interf/gfx_env.h"
#include "support/mutation.h"
#include "util/stream/msg_recorder.h"

namespace {

struct CapFixture {
    CapFixture() {
        // The members declared further down already hold their objects here, because default
        // member initializers run before the constructor body.
        env->gfxEng = gfx;
        env->gfxModePattern = "*hw*";
        env->SetFeature("glow", true);
        // Set to false rather than left out: a feature the environment has not been told of draws
        // an unknown_feature report, while this one just answers false.
        env->SetFeature("fog", false);
    }

    bool Check(std::string_view expr, const char* info = "cfg.qlm|3,1") {
        return EngUtil_CapCheck(rec.Handler(), info, env.Get(), expr);
    }

    /// The key and arguments of every report so far, as "key: arg0 | arg1 | ...".
    std::vector<std::string> Reports() const {
        std::vector<std::string> out;
        for (const MsgRecorder::Entry& e : rec.errors) {
            std::string line = std::string(e.msg.m_Code.View()) + ":";
            for (int i = 0; i < e.msg.GetArgCount(); ++i) line += (i == 0 ? " " : " | ") + std::string(e.msg.GetArg(i));
            out.push_back(line);
        }
        return out;
    }

    MsgRecorder rec;
    v3d_CUtilPtr<GfxRecorder> gfx = new GfxRecorder;
    v3d_CUtilPtr<v3d_CEngGfxEnv> env = new v3d_CEngGfxEnv;
};

const char* const kSyntax = "eng/util/eng_util_capcheck.syntax_info";

TEST(CapCheckTest, AtomsAskTheDeviceAndTheEnvironment) {
    // Numbers follow the C prefixes: 0x10 is 16 and 010 is 8, so 7 samplers fail the latter. Text
    // that is no whole number, as in "4x" or after a bare colon, makes the atom false without a
    // report. The stencilbits rows rely on the recorder's own default, since only the sampler
    // count is set per row.
    const struct {
        const char* expr;
        int samplers;
        bool expected;
    } cases[] = {
        {"tmucount:4", 8, true},          {"tmucount:4", 2, false},       {"samplerct:4", 4, true},
        {"samplerct:5", 4, false},        {"tmucount:0x10", 16, true},    {"tmucount:0x10", 15, false},
        {"tmucount:010", 8, true},        {"tmucount:010", 7, false},     {"tmucount:-1", 0, true},
        {"tmucount:4x", 8, false},        {"tmucount:", 8, false},        {"stencilbits:8", 0, true},
        {"stencilbits:9", 0, false},      {"feature:glow", 0, true},      {"feature:fog", 0, false},
        {"feature:  glow", 0, true},      {"gfxmode:d3d_hw_32", 0, true}, {"gfxmode:d3d_sw", 0, false},
        {"!cap:foo|tmucount:0", 0, true}, {"depthtex", 0, false},
    };
    // The row "!cap:foo|tmucount:0" also shows how far the negation reaches: applied to the whole
    // expression it would give !(false|true), which is false.
    for (const auto& c : cases) {
        CapFixture f;
        f.gfx->samplerCount = c.samplers;
        EXPECT_EQ(f.Check(c.expr), c.expected) << c.expr;
        EXPECT_TRUE(f.rec.errors.empty()) << c.expr;
    }
}

TEST(CapCheckTest, DepthTexturesNeedBothCapabilityBits) {
    CapFixture f;
    // One bit alone must fail; a test for any overlap between the flags and the pair would answer
    // true here.
    f.gfx->capFlags = v3d_DrvGfxCap::DepthTexA;
    EXPECT_FALSE(f.Check("depthtex"));
    f.gfx->capFlags = v3d_DrvGfxCap::DepthTexA | v3d_DrvGfxCap::DepthTexB;
    EXPECT_TRUE(f.Check("depthtex"));
}

TEST(CapCheckTest, OperatorsBindAsInCAndBothSidesAreAlwaysEvaluated) {
    // The first row tells precedence from plain left-to-right reading: with only a set, a|(b&c) is
    // true but (a|b)&c is false. Each expression names exactly three capabilities, which the call
    // count below depends on.
    const struct {
        const char* expr;
        bool (*expected)(bool a, bool b, bool c);
    } cases[] = {
        {"cap:a|cap:b&cap:c", [](bool a, bool b, bool c) { return a || (b && c); }},
        {"!cap:a&cap:b|cap:c", [](bool a, bool b, bool c) { return (!a && b) || c; }},
        {"!(cap:a|cap:b)&cap:c", [](bool a, bool b, bool c) { return !(a || b) && c; }},
        {" ( cap:a & ! ! cap:b ) | ! cap:c ", [](bool a, bool b, bool c) { return (a && b) || !c; }},
        {"cap:a&cap:b&cap:c", [](bool a, bool b, bool c) { return a && b && c; }},
    };
    for (const auto& c : cases) {
        for (int bits = 0; bits < 8; ++bits) {
            CapFixture f;
            // Each bit of the counter switches one capability, so 5 means a and c are present and
            // b is missing; 0 to 7 covers the full truth table.
            const bool a = bits & 1, b = bits & 2, cc = bits & 4;
            if (a) f.gfx->caps.push_back("a");
            if (b) f.gfx->caps.push_back("b");
            if (cc) f.gfx->caps.push_back("c");
            EXPECT_EQ(f.Check(c.expr), c.expected(a, b, cc)) << c.expr << " with " << bits;
            // No short-circuit: the device hears about every atom, whatever the first ones answered.
            EXPECT_EQ(f.gfx->CallsStartingWith("TestCap(").size(), 3u) << c.expr;
            EXPECT_TRUE(f.rec.errors.empty()) << c.expr;
        }
    }
}

TEST(CapCheckTest, TextsRunToTheNextOperatorUnlessABracketIsOpen) {
    CapFixture f;
    // The names include their brackets, because the device is asked for the text exactly as
    // written. Braces protect their content just as square brackets do.
    f.gfx->caps = {"[vs(1.1)]", "ps{2}x"};
    EXPECT_TRUE(f.Check("cap:[vs(1.1)]"));
    EXPECT_TRUE(f.Check("cap:ps{2}x&cap:[vs(1.1)]"));
    EXPECT_TRUE(f.rec.errors.empty());
    // Forget the calls made so far, so that the list compared below holds just the next question.
    f.gfx->calls.clear();

    // Outside a bracket the parenthesis ends the text: the device is asked for "vs", and the
    // leftover "(" is reported at its zero-based offset 6.
    EXPECT_FALSE(f.Check("cap:vs(1.1)"));
    EXPECT_EQ(f.gfx->CallsStartingWith("TestCap("), std::vector<std::string>{"TestCap(\"vs\")"});
    EXPECT_EQ(f.Reports(), std::vector<std::string>{std::string(kSyntax) + ": cfg.qlm|3,1 | cap:vs(1.1) | 6"});
}

TEST(CapCheckTest, ProblemsAreReportedAtTheirPositionAndEvaluationGoesOn) {
    // Offsets count from 0. In "tmucount: 4" the number ends at the blank, so the atom has an
    // empty count and is false, and the stray 4 at offset 10 is the error. A missing ")" is
    // reported at the end of the text, 11 for "(tmucount:1". An unknown word gives two reports,
    // the second at its own start.
    const struct {
        const char* expr;
        bool expected;
        std::vector<std::string> reports;
    } cases[] = {
        {"tmucount: 4", false, {std::string(kSyntax) + ": cfg.qlm|3,1 | tmucount: 4 | 10"}},
        {"(tmucount:1", true, {std::string(kSyntax) + ": cfg.qlm|3,1 | (tmucount:1 | 11"}},
        {"foo",
         false,
         {"eng/util/eng_util_renderutil.capcheck: cfg.qlm|3,1 | foo",
          std::string(kSyntax) + ": cfg.qlm|3,1 | foo | 0"}},
        {"feature:bloom|tmucount:1",
         true,
         {"eng/util/eng_util_renderutil.unknown_feature: cfg.qlm|3,1 | feature:bloom|tmucount:1 | bloom"}},
        {"tmucount:1 tmucount:1", true, {std::string(kSyntax) + ": cfg.qlm|3,1 | tmucount:1 tmucount:1 | 11"}},
        {"tmucount:1)", true, {std::string(kSyntax) + ": cfg.qlm|3,1 | tmucount:1) | 10"}},
    };
    for (const auto& c : cases) {
        CapFixture f;
        EXPECT_EQ(f.Check(c.expr), c.expected) << c.expr;
        EXPECT_EQ(f.Reports(), c.reports) << c.expr;
    }
}

TEST(CapCheckTest, EmptyExpressionIsTrueWithoutReadingAndEmptyInfoChangesTheKey) {
    CapFixture f;
    // Null handler and null environment are acceptable here because an empty expression needs
    // neither.
    EXPECT_TRUE(EngUtil_CapCheck(nullptr, {}, nullptr, ""));
    EXPECT_TRUE(f.gfx->calls.empty());

    EXPECT_TRUE(f.Check("tmucount:1 x", ""));  // the value read before the error stands
    ASSERT_EQ(f.rec.errors.size(), 1u);
    EXPECT_EQ(f.rec.errors[0].msg.m_Code, "eng/util/eng_util_capcheck.syntax_noinfo");
    EXPECT_EQ(f.rec.errors[0].msg.FormatText(), "Syntax error in boolean expression \"tmucount:1 x\" at character 11.");
}

TEST(CapCheckTest, WithoutADeviceEveryDeviceTestIsFalse) {
    CapFixture f;
    f.env->gfxEng = nullptr;
    for (const char* expr : {"tmucount:0", "stencilbits:0", "cap:x", "depthtex", "!tmucount:0&!depthtex"}) {
        // The first character is enough to know the answer for these five: in the last one both
        // negated atoms turn false into true. "tmucount:0" would hold for a device with no
        // samplers at all, so its false answer comes from the missing device.
        const bool negated = expr[0] == '!';
        EXPECT_EQ(f.Check(expr), negated) << expr;
    }
    EXPECT_TRUE(f.Check("feature:glow"));
    EXPECT_TRUE(f.rec.errors.empty());
}

TEST(CapCheckTest, ANullHandlerThrowsTheFirstReport) {
    v3d_CUtilPtr<v3d_CEngGfxEnv> env = new v3d_CEngGfxEnv;
    EXPECT_THROW(EngUtil_CapCheck(nullptr, "cfg", env.Get(), "feature:nothing"), v3d_CUtilMsg);
}

TEST(CapCheckTest, DeepNestingIsGivenUpWithOneReport) {
    // 100000 is even, so a fully evaluated chain of "!" would give back the true of tmucount:0, as
    // would the parentheses. The expected false therefore shows that evaluation stopped, and the
    // 200 levels below must still work.
    for (const std::string& expr : {std::string(100000, '(') + "tmucount:0", std::string(100000, '!') + "tmucount:0"}) {
        CapFixture f;
        EXPECT_FALSE(f.Check(expr));
        ASSERT_EQ(f.rec.errors.size(), 1u);
        EXPECT_EQ(f.rec.errors[0].msg.m_Code, kSyntax);
    }
    CapFixture f;
    EXPECT_TRUE(f.Check(std::string(200, '(') + "tmucount:0" + std::string(200, ')')));
    EXPECT_TRUE(f.rec.errors.empty());
}

TEST(CapCheckTest, DamagedExpressionsAreSurvived) {
    const std::string expr =
        "!(cap:[vs(1.1)] | feature: glow) & tmucount:0x4 | gfxmode:*hw* & stencilbits:8 | depthtex";
    CapFixture f;
    const std::vector<std::uint8_t> image(expr.begin(), expr.end());
    // The answer is ignored, since a damaged expression may rightly be true or false; only the
    // failures collected by the run count.
    const MutationReport report = RunMutations(image, 7, 3000, [&](std::span<const std::uint8_t> bytes) {
        const std::string text(bytes.begin(), bytes.end());
        f.Check(text);
    });
    EXPECT_TRUE(report.failures.empty()) << report.Summary();
}

}  // namespace
