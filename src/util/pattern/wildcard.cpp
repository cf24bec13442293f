#include "util/pattern/wildcard.h"

#include <charconv>
#include <cstring>

#include "util/base/msg.h"

namespace {

constexpr v3d_UtilMsgDef kSyntax{
    "util/pattern/util_wildcard.syntax",
    "[0:]Syntax error in wildcard expression \"[1]\" at character position [2] after \"[3]\"."};

// Reads one code point. A byte that does not begin a well-formed sequence stands for itself, so that
// any byte string can be matched.
char32_t NextCodePoint(std::string_view s, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(s[i]);
    int extra = 0;
    char32_t cp = lead;
    if (lead >= 0xF0 && lead < 0xF8) {
        extra = 3;
        cp = lead & 0x07u;
    } else if (lead >= 0xE0) {
        extra = lead < 0xF0 ? 2 : 0;
        cp = lead & 0x0Fu;
    } else if (lead >= 0xC0) {
        extra = 1;
        cp = lead & 0x1Fu;
    }
    if (extra == 0 || i + static_cast<std::size_t>(extra) >= s.size()) {
        ++i;
        return lead;
    }
    for (int k = 1; k <= extra; ++k) {
        const auto next = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
        if ((next & 0xC0u) != 0x80u) {
            ++i;
            return lead;
        }
        cp = (cp << 6) | (next & 0x3Fu);
    }
    i += static_cast<std::size_t>(extra) + 1;
    return cp;
}

bool EndsGlob(char c) {
    return c == '!' || c == '&' || c == '(' || c == ')' || c == '|';
}

// A recursive-descent reader of the pattern that evaluates as it reads. Every term and factor is
// read and evaluated, so the whole pattern's syntax is always tested.
class Matcher {
public:
    Matcher(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, std::string_view pattern, std::string_view text)
        : m_handler(handler), m_info(info), m_pattern(pattern), m_text(text) {}

    bool Run() {
        const bool result = Expression();
        if (!m_failed && m_pos < m_pattern.size()) Fail(m_pos);
        return result && !m_failed;
    }

private:
    bool AtEnd() const { return m_failed || m_pos >= m_pattern.size(); }
    char Peek() const { return m_pattern[m_pos]; }

    bool Expression() {
        bool result = Term();
        while (!AtEnd() && Peek() == '|') {
            ++m_pos;
            result = Term() || result;
        }
        return result;
    }

    bool Term() {
        bool result = Factor();
        while (!AtEnd() && Peek() == '&') {
            ++m_pos;
            result = Factor() && result;
        }
        return result;
    }

    bool Factor() {
        bool invert = false;
        while (!AtEnd() && Peek() == '!') {
            ++m_pos;
            invert = !invert;
        }
        bool result;
        if (!AtEnd() && Peek() == '(') {
            ++m_pos;
            result = Expression();
            if (!AtEnd() && Peek() == ')') {
                ++m_pos;
            } else if (!m_failed) {
                Report(m_pos);  // reading goes on as if the ")" were there
            }
        } else {
            result = Glob();
        }
        return result != invert;
    }

    // Checks the glob's syntax up to its end, then matches it against the whole text.
    bool Glob() {
        const std::size_t begin = m_pos;
        while (!AtEnd() && !EndsGlob(Peek())) {
            const char c = Peek();
            if (c == ']') return Fail(m_pos);
            if (c == '\\') {
                if (m_pos + 1 >= m_pattern.size()) return Fail(m_pos);
                ++m_pos;
                NextCodePoint(m_pattern, m_pos);
            } else if (c == '[') {
                if (!ScanSet()) return false;
            } else {
                NextCodePoint(m_pattern, m_pos);
            }
        }
        if (m_failed) return false;
        return MatchGlob(m_pattern.substr(begin, m_pos - begin));
    }

    // Moves over a set whose "[" is at the current position, testing its syntax.
    bool ScanSet() {
        ++m_pos;
        if (m_pos < m_pattern.size() && Peek() == '^') ++m_pos;
        while (true) {
            if (m_pos >= m_pattern.size()) return Fail(m_pos);
            if (Peek() == ']') {
                ++m_pos;
                return true;
            }
            if (!ScanSetBound()) return false;
            if (m_pos < m_pattern.size() && Peek() == '-') {
                ++m_pos;
                if (m_pos >= m_pattern.size() || Peek() == ']') return Fail(m_pos);
                if (!ScanSetBound()) return false;
            }
        }
    }

    bool ScanSetBound() {
        if (Peek() == '\\') {
            if (m_pos + 1 >= m_pattern.size()) return Fail(m_pos);
            ++m_pos;
        }
        NextCodePoint(m_pattern, m_pos);
        return true;
    }

    bool MatchGlob(std::string_view glob) const {
        std::size_t g = 0;
        std::size_t t = 0;
        std::size_t starGlob = std::string_view::npos;
        std::size_t starText = 0;
        while (true) {
            if (g < glob.size() && glob[g] == '*') {
                starGlob = ++g;
                starText = t;
                continue;
            }
            if (g >= glob.size()) {
                if (t >= m_text.size()) return true;
            } else if (MatchItem(glob, g, t)) {
                continue;
            }
            if (starGlob == std::string_view::npos || starText >= m_text.size()) return false;
            NextCodePoint(m_text, starText);
            t = starText;
            g = starGlob;
        }
    }

    // Matches the item at g against the code point at t and steps over both on success.
    bool MatchItem(std::string_view glob, std::size_t& g, std::size_t& t) const {
        if (t >= m_text.size()) return false;
        std::size_t gi = g;
        std::size_t ti = t;
        const char32_t c = NextCodePoint(m_text, ti);
        bool ok;
        if (glob[gi] == '?') {
            ++gi;
            ok = true;
        } else if (glob[gi] == '[') {
            ok = MatchSet(glob, gi, c);
        } else {
            if (glob[gi] == '\\') ++gi;
            ok = NextCodePoint(glob, gi) == c;
        }
        if (!ok) return false;
        g = gi;
        t = ti;
        return true;
    }

    // The set's syntax was tested before matching began.
    static bool MatchSet(std::string_view glob, std::size_t& g, char32_t c) {
        ++g;
        bool negate = false;
        if (glob[g] == '^') {
            negate = true;
            ++g;
        }
        bool found = false;
        while (glob[g] != ']') {
            const char32_t low = SetBound(glob, g);
            char32_t high = low;
            if (glob[g] == '-') {
                ++g;
                high = SetBound(glob, g);
            }
            if (low <= c && c <= high) found = true;
        }
        ++g;
        return found != negate;
    }

    static char32_t SetBound(std::string_view glob, std::size_t& g) {
        if (glob[g] == '\\') ++g;
        return NextCodePoint(glob, g);
    }

    bool Fail(std::size_t at) {
        Report(at);
        m_failed = true;
        return false;
    }

    void Report(std::size_t at) const {
        const std::string_view before = m_pattern.substr(0, at);
        int codePoints = 0;
        for (std::size_t i = 0; i < before.size(); ++codePoints) NextCodePoint(before, i);
        char position[16];
        const auto end = std::to_chars(position, position + sizeof position, codePoints).ptr;
        v3d_UtilMsgError(m_handler, kSyntax, m_info, m_pattern, std::string_view(position, end), before);
    }

    v3d_CUtilMsgHandler* m_handler;
    const v3d_CUtilStr& m_info;
    std::string_view m_pattern;
    std::string_view m_text;
    std::size_t m_pos = 0;
    bool m_failed = false;
};

}  // namespace

bool v3d_UtilWildcardMatch(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, std::string_view pattern,
                           std::string_view text) {
    pattern = pattern.substr(0, pattern.find('\0'));
    return Matcher(handler, info, pattern, text).Run();
}

bool v3d_UtilWildcardMatch(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, const char* pattern,
                           int patternLength, const char* text, int textLength) {
    const auto view = [](const char* s, int length) {
        if (s == nullptr) return std::string_view();
        return length < 0 ? std::string_view(s) : std::string_view(s, static_cast<std::size_t>(length));
    };
    return v3d_UtilWildcardMatch(handler, info, view(pattern, patternLength), view(text, textLength));
}
