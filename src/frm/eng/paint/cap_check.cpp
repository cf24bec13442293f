/*
 * Evaluates a boolean capability expression in one pass over the text, answering while it reads.
 * Control descends through OrTerm, AndTerm, Unary, Primary and Atom, the tightest binding last,
 * and a parenthesis leads back up to OrTerm. All levels share one read position, so each must
 * leave it just behind what it consumed. Problems go to the message handler without ending the
 * evaluation; only nesting past the limit sets a flag that stops every level and makes the answer
 * false.
 */
#include "frm/eng/paint/cap_check.h"

#include "drv/interf/gfx_eng.h"
#include "eng/interf/gfx_env.h"
#include "util/base/msg.h"
#include "util/base/number_text.h"
#include "util/pattern/wildcard.h"

namespace {

constexpr v3d_UtilMsgDef kUnknownFeature{"eng/util/eng_util_renderutil.unknown_feature",
                                         "[0:]Unknown feature \"[2]\" in \"[1]\"."};
constexpr v3d_UtilMsgDef kUnknownCap{"eng/util/eng_util_renderutil.capcheck",
                                     "[0:]Unknown driver capability Exp \"[1]\"."};
constexpr v3d_UtilMsgDef kSyntaxInfo{"eng/util/eng_util_capcheck.syntax_info",
                                     "[0:]Syntax error in boolean expression \"[1]\" at character [2]."};
constexpr v3d_UtilMsgDef kSyntaxNoInfo{"eng/util/eng_util_capcheck.syntax_noinfo",
                                       "Syntax error in boolean expression \"[1]\" at character [2]."};

// Configuration text decides the nesting, and each level is a call: far deeper than any real
// expression, far shallower than the stack.
constexpr int kMaxDepth = 256;

// Zero must stay outside the range: Peek answers 0 at the end of the text, and SkipSeparators
// would never stop there if 0 were a separator.
bool IsSeparator(char c) noexcept {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 1 && byte <= 32;
}

class CapParser {
public:
    CapParser(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, const v3d_CEngGfxEnv* ctx, std::string_view expr)
        : m_handler(handler), m_info(info), m_ctx(ctx), m_expr(expr) {}

    bool Evaluate() {
        const bool value = OrTerm();
        SkipSeparators();
        // Leftover text is reported but the value stands: "depthtex)" gives a syntax error at
        // character 8 and still answers what "depthtex" gave.
        if (!m_abandoned && Peek() != 0) ReportSyntax();
        // A "!" around the abandoned part has turned its false into true, so the computed value
        // cannot be used.
        return m_abandoned ? false : value;
    }

private:
    char Peek() const noexcept { return m_pos < m_expr.size() ? m_expr[m_pos] : char(0); }

    void SkipSeparators() noexcept {
        while (IsSeparator(Peek())) ++m_pos;
    }

    bool Eat(char c) noexcept {
        if (Peek() != c) return false;
        ++m_pos;
        return true;
    }

    bool OrTerm() {
        bool value = AndTerm();
        for (;;) {
            SkipSeparators();
            if (m_abandoned || !Eat('|')) return value;
            // Read before combining: a short-circuit on value would skip the call and leave the
            // position in front of the right operand.
            const bool right = AndTerm();
            value = value || right;
        }
    }

    bool AndTerm() {
        bool value = Unary();
        for (;;) {
            SkipSeparators();
            if (m_abandoned || !Eat('&')) return value;
            SkipSeparators();
            const bool right = Unary();
            value = value && right;
        }
    }

    bool Unary() {
        if (!Descend()) return false;
        SkipSeparators();
        const bool value = Eat('!') ? !Unary() : Primary();
        --m_depth;
        return value;
    }

    bool Primary() {
        SkipSeparators();
        if (!Eat('(')) return Atom();
        const bool value = OrTerm();
        SkipSeparators();
        if (!m_abandoned && !Eat(')')) ReportSyntax();
        return value;
    }

    // One level deeper (every "!" and "(" passes here); past the limit the rest of the text is given up
    // with one report.
    bool Descend() {
        if (m_abandoned) return false;
        // The count is that of the Unary calls now open: 255 "!" before an atom reach 256 and
        // pass, one more makes 257 and gives up.
        if (++m_depth <= kMaxDepth) return true;
        --m_depth;
        ReportSyntax();
        m_abandoned = true;
        return false;
    }

    // Moves the position only on a match, so Atom can try one prefix after another from the same
    // place.
    bool Prefix(std::string_view prefix) noexcept {
        if (m_expr.substr(m_pos).starts_with(prefix)) {
            m_pos += prefix.size();
            return true;
        }
        return false;
    }

    bool Atom() {
        if (Prefix("feature:")) return Feature();
        if (Prefix("tmucount:") || Prefix("samplerct:")) return AtLeast(&v3d_CDrvGfxEng::GetSamplerCount);
        if (Prefix("stencilbits:")) return AtLeast(&v3d_CDrvGfxEng::GetStencilBits);
        if (Prefix("cap:")) {
            // Read before the device is looked up, so the position passes the text even when there
            // is no device.
            const std::string_view text = ScanText();
            v3d_CDrvGfxEng* gfx = Gfx();
            return gfx != nullptr && gfx->TestCap(text);
        }
        if (Prefix("depthtex")) {
            v3d_CDrvGfxEng* gfx = Gfx();
            constexpr v3d_DrvGfxCap kBoth = v3d_DrvGfxCap::DepthTexA | v3d_DrvGfxCap::DepthTexB;
            return gfx != nullptr && (gfx->GetCapFlags() & kBoth) == kBoth;
        }
        if (Prefix("gfxmode:")) {
            const std::string_view text = ScanText();
            const std::string_view pattern = m_ctx != nullptr ? m_ctx->gfxModePattern.View() : std::string_view();
            return v3d_UtilWildcardMatch(m_handler, m_info, pattern, text);
        }
        // The position stays at the unknown word, so a syntax report follows: "foo" alone gives
        // this error and then one at character 0.
        v3d_UtilMsgError(m_handler, kUnknownCap, m_info, ExprText());
        return false;
    }

    bool Feature() {
        SkipSeparators();
        const std::string_view name = ScanText();
        bool found = false;
        // found tells a feature stored as off from an unknown name. Without an environment it
        // stays false, so the name is reported as unknown.
        const bool value = m_ctx != nullptr && m_ctx->GetFeature(name, found);
        if (!found) v3d_UtilMsgError(m_handler, kUnknownFeature, m_info, ExprText(), name);
        return value;
    }

    bool AtLeast(int (v3d_CDrvGfxEng::*count)()) {
        int n = 0;
        int pos = static_cast<int>(m_pos);
        const bool read = v3d_UtilParseIntAt(n, static_cast<int>(m_expr.size()), m_expr.data(), pos);
        m_pos = static_cast<std::size_t>(pos);
        v3d_CDrvGfxEng* gfx = Gfx();
        return read && gfx != nullptr && (gfx->*count)() >= n;
    }

    // A name or text: up to an operator, a parenthesis or a separator, unless a bracket is open.
    std::string_view ScanText() noexcept {
        const std::size_t start = m_pos;
        int open = 0;
        for (char c = Peek(); c != 0; c = Peek()) {
            if (open == 0 && (c == '!' || c == '&' || c == '(' || c == ')' || c == '|' || IsSeparator(c))) break;
            // A text is opened up only by "[" or "{", since "(" at depth zero has already ended
            // it. In "cap:x[1|2]&depthtex" the text is "x[1|2]". The kinds of bracket are not
            // matched against each other, and an unclosed one runs to the end.
            if (c == '(' || c == '[' || c == '{') ++open;
            if ((c == ')' || c == ']' || c == '}') && open > 0) --open;
            ++m_pos;
        }
        return m_expr.substr(start, m_pos - start);
    }

    v3d_CDrvGfxEng* Gfx() const noexcept { return m_ctx != nullptr ? m_ctx->gfxEng.Get() : nullptr; }

    v3d_CUtilStr ExprText() const { return v3d_CUtilStr(m_expr); }

    void ReportSyntax() {
        const int at = static_cast<int>(m_pos);
        if (m_info.IsEmpty())
            v3d_UtilMsgError(m_handler, kSyntaxNoInfo, m_info, ExprText(), at);
        else
            v3d_UtilMsgError(m_handler, kSyntaxInfo, m_info, ExprText(), at);
    }

    v3d_CUtilMsgHandler* m_handler;
    const v3d_CUtilStr& m_info;
    const v3d_CEngGfxEnv* m_ctx;
    std::string_view m_expr;
    std::size_t m_pos = 0;
    int m_depth = 0;
    bool m_abandoned = false;
};

}  // namespace

bool EngUtil_CapCheck(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, const v3d_CEngGfxEnv* ctx,
                      std::string_view expression) {
    // Without this, Atom would report an unknown capability. Text of blanks alone is not empty and
    // does get that report.
    if (expression.empty()) return true;
    return CapParser(handler, info, ctx, expression).Evaluate();
}
