/*
 * Evaluates a condition while parsing it, in one recursive-descent pass without a syntax tree.
 * `EvaluateCondition` makes a `ConditionParser` for a single call; its methods nest by precedence,
 * from `OrExpr` over `AndExpr` and `Unary` down to `Criterion`, which scans a name, fetches its
 * value from the criteria map and compares it. They share one read position that only moves
 * forward, so each must consume its own part of the text for the next to go on. `Evaluate` reports
 * text left over at the end as a syntax error.
 */
#include "game/action/condition.h"

#include <string_view>

#include "game/action/crit_map.h"
#include "util/base/msg.h"
#include "util/base/number_text.h"

namespace action {

namespace {

constexpr v3d_UtilMsgDef kUnknownIdentity{"vorak_ext/util/util_zantor.unknown_conditionidentity",
                                          "[0:]Unknown condition identity \"[2]\" in \"[1]\"."};
constexpr v3d_UtilMsgDef kEntrySyntax{"vorak_ext/util/util_zantor.condition_entry_syntaxerror",
                                      "[0:]Most likely, a : is missing. Required format is <collection>:<entry>. "
                                      "Your format was \"[2]\"."};
constexpr v3d_UtilMsgDef kEntryMissing{"vorak_ext/util/util_zantor.condition_entry_missing",
                                       "[0:]No entry \"[2]\" found in collection."};
constexpr v3d_UtilMsgDef kNoMap{"vorak_ext/util/util_zantor.uninitialized_criteriamap",
                                "[0:]The criteria map is not initialized. Is 0x00."};
constexpr v3d_UtilMsgDef kUnknownError{"vorak_ext/util/util_zantor.unknown_condcheck_error", "[0:]Unknown error!!"};
// The keys of the capability expressions' syntax errors, which configuration tools already know,
// with this grammar's own wording.
constexpr v3d_UtilMsgDef kSyntaxInfo{"eng/util/eng_util_capcheck.syntax_info",
                                     "[0:]Syntax error in conditional expression \"[1]\" at character [2]."};
constexpr v3d_UtilMsgDef kSyntaxNoInfo{"eng/util/eng_util_capcheck.syntax_noinfo",
                                       "Syntax error in conditional expression \"[1]\" at character [2]."};

// Each "!" and "(" is one level of recursion: far deeper than any real expression, far shallower
// than the stack.
constexpr int kMaxDepth = 256;

enum class Compare { Less, Greater, Equal, NotEqual, LessEqual, GreaterEqual };

bool IsBlank(char c) noexcept {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// '!' and '(' end a name too: in "a!b" the operand is "a", and the '!' at position 1 is left for
// `Evaluate` to report.
bool EndsOperand(char c) noexcept {
    return c == '|' || c == '&' || c == '!' || c == '(' || c == ')';
}

bool IsCompareChar(char c) noexcept {
    return c == '<' || c == '>' || c == '=';
}

// Keeps references to the expression and the info, and a view of the expression's characters, so
// both strings must outlive the parser. One object evaluates its text once: nothing rewinds the
// position.
class ConditionParser {
public:
    ConditionParser(const v3d_CUtilStr& expr, const zt_CUtilCritMap* criteria, v3d_CUtilMsgHandler* handler,
                    const v3d_CUtilStr& info, bool quiet)
        : m_expr(expr), m_text(expr.View()), m_criteria(criteria), m_handler(handler), m_info(info), m_quiet(quiet) {}

    bool Evaluate() {
        const bool value = OrExpr();
        SkipBlanks();
        if (!m_abandoned && Peek() != 0) ReportSyntax(m_pos);
        // An abandoned text is false whatever was computed, because a '!' around the part given up
        // would have turned its false into true.
        return !m_abandoned && value;
    }

private:
    char Peek() const noexcept { return m_pos < static_cast<int>(m_text.size()) ? m_text[m_pos] : char(0); }
    bool AtEnd() const noexcept { return m_pos >= static_cast<int>(m_text.size()); }

    void SkipBlanks() noexcept {
        while (!AtEnd() && IsBlank(Peek())) ++m_pos;
    }

    // Blanks stay skipped even when the character does not match, so a report made after a failed
    // `Eat` points at the next character that is not blank.
    bool Eat(char c) noexcept {
        SkipBlanks();
        if (AtEnd() || Peek() != c) return false;
        ++m_pos;
        return true;
    }

    bool OrExpr() {
        bool value = AndExpr();
        while (!m_abandoned && Eat('|')) {
            // Read into a variable first: `value || AndExpr()` would skip the call once the value
            // is true, and the operand's text would stay unread.
            const bool right = AndExpr();
            value = value || right;
        }
        return value;
    }

    // Binds tighter than '|' because `OrExpr` calls it for each side: in "a | b & c" the right
    // side of '|' is all of "b & c".
    bool AndExpr() {
        bool value = Unary();
        while (!m_abandoned && Eat('&')) {
            const bool right = Unary();
            value = value && right;
        }
        return value;
    }

    bool Unary() {
        // A refused `Descend` has already taken back its count, so this return must bypass the
        // decrement below.
        if (!Descend()) return false;
        const bool value = Eat('!') ? !Unary() : Primary();
        --m_depth;
        return value;
    }

    bool Primary() {
        if (!Eat('(')) return Criterion();
        const bool value = OrExpr();
        if (!m_abandoned && !Eat(')')) ReportSyntax(m_pos);
        return value;
    }

    // Past the nesting limit the rest of the text is given up with one report.
    bool Descend() {
        if (m_abandoned) return false;
        // The innermost operand takes a level of its own: 255 nested "(" or "!" still pass, while
        // the content of a 256th would be level 257 and is refused.
        if (++m_depth <= kMaxDepth) return true;
        --m_depth;
        ReportSyntax(m_pos);
        m_abandoned = true;
        return false;
    }

    bool Criterion() {
        SkipBlanks();
        const std::string_view name = ScanName();
        const int value = Value(name);
        // Any negative value counts as a failed look-up, a stored one too, so the comparison below
        // sees only values from 0 up.
        if (value < 0) {
            ReportLookup(value, name);
            return false;
        }
        SkipBlanks();
        if (AtEnd() || EndsOperand(Peek())) return value > 0;
        Compare op = Compare::Equal;
        if (!ScanOperator(op)) return false;
        float number = 0;
        int pos = m_pos;
        // An unreadable number is left unread: the rest of the text is then one syntax error.
        if (!v3d_UtilParseFloatAt(number, static_cast<int>(m_text.size()), m_text.data(), pos)) return false;
        m_pos = pos;
        // The int is rounded to a float here. Above 16777216 neighbouring ints fall together, so a
        // value of 16777217 satisfies "=16777216".
        return Holds(static_cast<float>(value), op, number);
    }

    // Counts bracket depth but not bracket kind, so a '}' also closes a '['; an unclosed '[' takes
    // the rest of the text. A '(' is counted only inside another bracket, since at depth 0 it ends
    // the name first. Comparison characters do not end a name: "a:speed>2" is one name with the
    // key "speed>2".
    std::string_view ScanName() noexcept {
        const int start = m_pos;
        int open = 0;
        for (; !AtEnd(); ++m_pos) {
            const char c = Peek();
            if (open == 0 && (IsBlank(c) || EndsOperand(c))) break;
            if (c == '[' || c == '{' || c == '(') ++open;
            if ((c == ']' || c == '}' || c == ')') && open > 0) --open;
        }
        return m_text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(m_pos - start));
    }

    int Value(std::string_view name) const {
        // 0 and not a negative value, so nothing is reported without a map. A plain operand is
        // then false, while "!x" and "x =0" are true.
        if (m_criteria == nullptr) return 0;
        // The first colon splits, inside brackets too: "a:b:c" is key "b:c" in collection "a".
        // Brackets stay part of the names, and a name without a colon is a collection with an
        // empty key.
        const std::size_t colon = name.find(':');
        if (colon == std::string_view::npos) return m_criteria->LookupValue(v3d_CUtilStr(name), {});
        return m_criteria->LookupValue(v3d_CUtilStr(name.substr(0, colon)), v3d_CUtilStr(name.substr(colon + 1)));
    }

    // One of the operators at the position, which moves behind it; false, reported, for anything else.
    bool ScanOperator(Compare& op) {
        const char first = Peek();
        if (!IsCompareChar(first)) {
            ReportSyntax(m_pos);
            return false;
        }
        ++m_pos;
        const char second = Peek();
        if (AtEnd() || !IsCompareChar(second)) {
            op = first == '<' ? Compare::Less : first == '>' ? Compare::Greater : Compare::Equal;
            return true;
        }
        ++m_pos;
        // The position is already behind both characters, so the pair starts two back. A pair with
        // no meaning here, such as "==", is reported at its second character.
        const std::string_view pair = m_text.substr(static_cast<std::size_t>(m_pos - 2), 2);
        if (pair == "<>")
            op = Compare::NotEqual;
        else if (pair == "<=" || pair == "=<")
            op = Compare::LessEqual;
        else if (pair == ">=" || pair == "=>")
            op = Compare::GreaterEqual;
        else {
            ReportSyntax(m_pos - 1);
            return false;
        }
        return true;
    }

    static bool Holds(float value, Compare op, float number) noexcept {
        switch (op) {
            case Compare::Less: return value < number;
            case Compare::Greater: return value > number;
            case Compare::Equal: return value == number;
            case Compare::NotEqual: return value != number;
            case Compare::LessEqual: return value <= number;
            case Compare::GreaterEqual: return value >= number;
        }
        return false;
    }

    // The map itself answers -1 for an unknown collection. Other negative numbers come out of a
    // collection, such as the -99 stored for a missing "value", which is reported as
    // `kUnknownError`.
    void ReportLookup(int value, std::string_view name) const {
        if (m_quiet) return;
        const v3d_UtilMsgDef& def = value == -1   ? kUnknownIdentity
                                    : value == -2 ? kEntrySyntax
                                    : value == -3 ? kEntryMissing
                                    : value == -4 ? kNoMap
                                                  : kUnknownError;
        v3d_UtilMsgError(m_handler, def, m_info, m_expr, name);
    }

    void ReportSyntax(int at) const {
        // Both texts get the same arguments, so the expression and the position keep their
        // numbers; the one for an empty info merely leaves out argument 0.
        v3d_UtilMsgError(m_handler, m_info.IsEmpty() ? kSyntaxNoInfo : kSyntaxInfo, m_info, m_expr, at);
    }

    const v3d_CUtilStr& m_expr;
    std::string_view m_text;
    const zt_CUtilCritMap* m_criteria;
    v3d_CUtilMsgHandler* m_handler;
    const v3d_CUtilStr& m_info;
    bool m_quiet;
    int m_pos = 0;
    int m_depth = 0;
    bool m_abandoned = false;
};

}  // namespace

bool EvaluateCondition(const v3d_CUtilStr& expression, const zt_CUtilCritMap* criteria, v3d_CUtilMsgHandler* handler,
                       const v3d_CUtilStr& info, bool quiet) {
    // A text of blanks is not empty: it reaches the parser, which looks up an empty name, and
    // without a map the result is false.
    if (expression.IsEmpty()) return true;
    return ConditionParser(expression, criteria, handler, info, quiet).Evaluate();
}

}  // namespace action
