#include "util/base/msg.h"

#include <limits>

#include "util/base/escape.h"
#include "util/base/number_text.h"
#include "util/base/str_buf.h"
#include "util/base/unicode.h"

namespace {

/// Writes an argument escaped as a literal with the given quotes. Bytes that are not UTF-8 (a file
/// name from the disk, say) are kept as their "\x" escapes rather than dropped, so that the message
/// still names exactly what it reports.
void PutArg(v3d_CUtilStrBuf& out, const v3d_CUtilStr& arg, int quote1, int quote2) {
    const char* p = arg.GetChars();
    const char* end = p + arg.GetLength();
    while (p < end) {
        const char* start = p;
        const int c = v3d_UtilUnicodeGetChar(p);
        if (p == start) {
            // A zero byte inside the argument.
            v3d_UtilEscapeChar(out, 0);
            ++p;
        } else if (!v3d_UtilIsValidUnicode(c)) {
            for (const char* b = start; b < p; ++b) v3d_UtilEscapeChar(out, static_cast<unsigned char>(*b));
        } else {
            v3d_UtilPutCharLit(out, c, true, quote1, quote2);
        }
    }
}

/// Expands one template; the template is read as code points and ends at an invalid sequence.
class Expansion {
public:
    Expansion(const v3d_CUtilMsg& msg, v3d_CUtilStrBuf& out)
        : m_msg(msg), m_out(out), m_cursor(msg.m_Text.GetChars()) {}

    void Run() {
        int c = Next();
        while (c > 0) {
            if (c == '#') {
                c = Next();
                if (c <= 0) return;
                PutPlain(c);
                c = Next();
            } else if (c == '[') {
                c = Placeholder();
            } else {
                PutPlain(c);
                c = Next();
            }
        }
    }

private:
    int Next() { return v3d_UtilUnicodeGetChar(m_cursor); }

    void PutPlain(int c) { v3d_UtilPutCharLit(m_out, c, true, 0, 0); }

    /// Reads what follows a "[" and answers the character to go on with: the one behind the "]", or
    /// the one that made the placeholder malformed, which is then read like any other.
    int Placeholder() {
        int c = Next();
        const bool raw = c == '#';
        if (raw) c = Next();
        std::int64_t n = 0;
        for (; c >= '0' && c <= '9'; c = Next())
            n = std::min<std::int64_t>(n * 10 + (c - '0'), std::numeric_limits<int>::max());
        const bool colon = c == ':';
        if (colon) c = Next();
        if (c != ']') return c;
        const v3d_CUtilStr arg = m_msg.GetArg(static_cast<int>(n));
        if (raw) {
            PutArg(m_out, arg, 0, 0);
        } else {
            PutArg(m_out, arg, '"', '\'');
        }
        if (colon && !arg.IsEmpty()) m_out.Append(": ");
        return Next();
    }

    const v3d_CUtilMsg& m_msg;
    v3d_CUtilStrBuf& m_out;
    const char* m_cursor;
};

}  // namespace

v3d_CUtilMsg::~v3d_CUtilMsg() = default;

void v3d_CUtilMsg::Reset() {
    m_Code = v3d_CUtilStr();
    m_Text = v3d_CUtilStr();
    m_Args.clear();
}

void v3d_CUtilMsg::AddArg(const char* text) {
    m_Args.emplace_back(text);
}

void v3d_CUtilMsg::AddArg(const v3d_CUtilStr& text) {
    m_Args.push_back(text);
}

void v3d_CUtilMsg::AddArg(std::string_view text) {
    m_Args.emplace_back(text);
}

void v3d_CUtilMsg::AddArg(int value) {
    m_Args.push_back(v3d_UtilIntToStr(value));
}

v3d_CUtilStr v3d_CUtilMsg::GetArg(int n) const {
    return n >= 0 && n < GetArgCount() ? m_Args[static_cast<std::size_t>(n)] : v3d_CUtilStr();
}

v3d_CUtilStr v3d_CUtilMsg::FormatText() const {
    v3d_CUtilStrBuf out;
    Expansion(*this, out).Run();
    return v3d_CUtilStr(out);
}

void v3d_UtilMsgThrow(const v3d_CUtilMsg& msg) {
    // Callers catch the base type only, so a derived message is thrown as its base part.
    throw v3d_CUtilMsg(msg);
}

void v3d_UtilMsgAbort() {
    v3d_UtilMsgThrow(v3d_CUtilMsgAbort());
}
