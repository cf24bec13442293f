/*
 * Evaluates condition strings against a small criteria map and checks both the truth value and the
 * reports raised on the way. The fixture fills the map by hand, with negative values that make a
 * criterion fail in a particular way. Eval() runs an expression, and Reports() then turns the
 * recorded messages into short strings and empties the recorder, so the two are called in turn.
 * Further tests cover the quiet mode, a null map, very deep nesting and randomly damaged
 * expressions.
 */
#include "game/action/condition.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/action/crit_map.h"
#include "support/mutation.h"
#include "util/stream/msg_recorder.h"

namespace {

class ConditionTest : public ::testing::Test {
protected:
    // The negative values are failure marks: a look-up that yields -3 is reported as a missing
    // entry, -2 as a syntax error in the entry and -9 as an unknown error. The names "[k 1]" and
    // "[x y]" are stored with their brackets, which belong to the name and allow a blank inside
    // it.
    ConditionTest() : criteria(new zt_CUtilCritMap(nullptr, rec.Handler())) {
        const struct {
            const char* collection;
            const char* key;
            int value;
        } values[] = {
            {"a", "one", 1},      {"a", "zero", 0},    {"a", "five", 5},  {"a", "missing", -3},
            {"a", "nocolon", -2}, {"a", "broken", -9}, {"a", "[k 1]", 1}, {"[x y]", "z", 1},
        };
        for (const auto& v : values) criteria->SetManual(v.collection, v.key, v.value);
    }

    /// The reports since the last call, as "kind@argument": the position for syntax errors, the name
    /// for failed look-ups.
    std::vector<std::string> Reports() {
        std::vector<std::string> out;
        for (const auto& e : rec.errors) {
            const std::string code(e.msg.m_Code.View());
            // Takes the part after the last dot, so "eng/util/eng_util_capcheck.syntax_info"
            // becomes "syntax_info". Without a dot rfind() gives npos, npos + 1 wraps to 0 and the
            // whole code is kept.
            const std::string kind = code.substr(code.rfind('.') + 1);
            out.push_back(kind + "@" + std::string(e.msg.GetArg(2).View()));
        }
        rec.errors.clear();
        return out;
    }

    // Goes through a view of the whole string, so its length is kept even when a mutated
    // expression holds a zero byte.
    bool Eval(const std::string& expr, bool quiet = false, const char* info = "anim") {
        return action::EvaluateCondition(v3d_CUtilStr(std::string_view(expr)), criteria.Get(), rec.Handler(), info,
                                         quiet);
    }

    // Declared before the criteria because members are built in this order and the map's
    // constructor is given the recorder's handler.
    MsgRecorder rec;
    v3d_CUtilPtr<zt_CUtilCritMap> criteria;
};

TEST_F(ConditionTest, ExpressionsGiveTheirValuesAndReportAtTheirCharacters) {
    const std::string S = "syntax_info@";
    // Positions count from 0: in "a:five = 5" the blank after the operator is refused, and the
    // report names character 9, where the 5 stands. A missing ")" is reported at the end of the
    // text, 6 for "(a:one", and the value still counts. Terms after a true one are still looked
    // up, so "a:one | nosuch:x | other" gives two reports. An empty expression is true, but one of
    // blanks is a criterion with an empty name and false.
    const struct {
        const char* expr;
        bool value;
        std::vector<std::string> reports;
    } cases[] = {
        {"", true, {}},
        {"a:one", true, {}},
        {"a:zero", false, {}},
        {"a:unset", false, {}},
        {" \t!a:zero\r\n", true, {}},
        {"!!a:one", true, {}},
        {"a:one & a:zero", false, {}},
        {"a:one|a:zero", true, {}},
        {"a:zero | a:one & a:zero", false, {}},
        {"(a:zero | a:one) & a:five", true, {}},
        {"!(a:one & !a:zero) | a:zero", false, {}},
        {"a:five >4", true, {}},
        {"a:five <5", false, {}},
        {"a:five =5", true, {}},
        {"a:five <>5", false, {}},
        {"a:five <=5 & a:five =<5", true, {}},
        {"a:five >=6", false, {}},
        {"a:five =>5 & a:five >4.5 & a:five =5.0e0 & a:five >-1 & a:five <+6", true, {}},
        {"a:five >1e1", false, {}},
        // "<", ">" and "=" do not end a name: this looks up the entry "five>4".
        {"a:five>4", false, {}},
        {"a:five = 5", false, {S + "9"}},
        {"a:five ==5", false, {S + "8", S + "9"}},
        {"a:five ><5 | a:one", false, {S + "8", S + "9"}},
        {"a:five x", false, {S + "7", S + "7"}},
        {"a:five <inf", false, {S + "8"}},
        {"a:five <nan", false, {S + "8"}},
        {"a:five <0x10", false, {S + "8"}},
        {"(a:one", true, {S + "6"}},
        {"a:one)", true, {S + "5"}},
        {"a:[k 1]", true, {}},
        {"[x y]:z & a:one", true, {}},
        {"nosuch:x", false, {"unknown_conditionidentity@nosuch:x"}},
        {"!nosuch:x", true, {"unknown_conditionidentity@nosuch:x"}},
        {"a:one | nosuch:x | other", true, {"unknown_conditionidentity@nosuch:x", "unknown_conditionidentity@other"}},
        {"a:missing", false, {"condition_entry_missing@a:missing"}},
        {"a:nocolon >0", false, {"condition_entry_syntaxerror@a:nocolon", S + "10"}},
        {"a:broken", false, {"unknown_condcheck_error@a:broken"}},
        {"   ", false, {"unknown_conditionidentity@"}},
        {"a:one && a:one", false, {"unknown_conditionidentity@"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Eval(c.expr), c.value) << c.expr;
        // Has to run for each case, as it also empties the recorder for the next one; comparing
        // the whole list checks number and order.
        EXPECT_EQ(Reports(), c.reports) << c.expr;
    }
}

// An unknown or missing criterion is still false in quiet mode, just without a report. With an
// empty info text the syntax report changes its code from "syntax_info" to "syntax_noinfo".
TEST_F(ConditionTest, QuietHidesLookupsButNotSyntax) {
    EXPECT_FALSE(Eval("nosuch:x | a:missing", true));
    EXPECT_TRUE(Reports().empty());
    EXPECT_TRUE(Eval("(a:one", true));
    EXPECT_EQ(Reports(), std::vector<std::string>{"syntax_info@6"});
    EXPECT_TRUE(Eval("a:one )(", false, ""));
    EXPECT_EQ(Reports(), (std::vector<std::string>{"syntax_noinfo@6"}));
    EXPECT_EQ(Eval("a:five =5", true), true);
}

// With a null map even an unknown name is plainly 0 and unreported, so "a:one <1" compares 0 with
// 1 and is true.
TEST_F(ConditionTest, WithoutCriteriaEveryCriterionIsZero) {
    const struct {
        const char* expr;
        bool value;
    } cases[] = {{"a:one", false}, {"!a:one", true}, {"nosuch:x", false}, {"a:one <1", true}, {"a:one =0", true}};
    for (const auto& c : cases)
        EXPECT_EQ(action::EvaluateCondition(c.expr, nullptr, rec.Handler(), "anim", false), c.value) << c.expr;
    EXPECT_TRUE(Reports().empty());
}

TEST_F(ConditionTest, DeepNestingIsOneErrorAndFalse) {
    // Both expressions would be true if they were worked out: the first is a true criterion in
    // brackets, and 100001 negations, an odd number, turn 0 into 1. A result of false therefore
    // shows that the evaluation was given up, and the single error that the unclosed brackets were
    // not reported one by one.
    for (const std::string& expr : {std::string(100000, '(') + "a:one", std::string(100001, '!') + "a:zero"}) {
        EXPECT_FALSE(Eval(expr)) << expr.substr(0, 3);
        ASSERT_EQ(rec.ErrorCount(), 1) << expr.substr(0, 3);
        EXPECT_EQ(rec.LastCode(), "eng/util/eng_util_capcheck.syntax_info");
        rec.errors.clear();
    }
    // 200 levels are within the limit and must work without a report.
    EXPECT_TRUE(Eval(std::string(200, '(') + "a:one" + std::string(200, ')')));
    EXPECT_TRUE(Reports().empty());
}

TEST_F(ConditionTest, DamagedExpressionsAreSurvived) {
    const std::string expr = "!(a:[k 1] | [x y]:z) & a:five >=4.5 | (nosuch:x & a:five <>5) | a:one =<1e3";
    const std::vector<std::uint8_t> image(expr.begin(), expr.end());
    // The value does not matter here, as a damaged expression may well be valid; clearing the
    // reports in each run keeps the recorder from growing.
    const MutationReport report = RunMutations(image, 11, 3000, [&](std::span<const std::uint8_t> bytes) {
        Eval(std::string(bytes.begin(), bytes.end()));
        rec.errors.clear();
    });
    EXPECT_TRUE(report.failures.empty()) << report.Summary();
}

}  // namespace
