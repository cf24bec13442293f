/*
 * Keeps a position while text is read, and turns it into text and back. A reader calls Reset for a
 * new file and then Advance for each character. GetText and Parse are opposite conversions, and
 * Format expands the position into a template. The free function at the end chains Parse and
 * Format to rewrite the head of a message.
 */
#include "util/stream/code_loc.h"

#include <cstdint>
#include <string_view>

#include "util/base/number_text.h"
#include "util/base/str_buf.h"

namespace {

constexpr int kByteOrderMark = 0xFEFF;

}  // namespace

void v3d_CUtilCodeLoc::Reset(const v3d_CUtilStr& newPath) {
    path = newPath;
    line = 1;
    column = 1;
}

void v3d_CUtilCodeLoc::Advance(int codePoint) noexcept {
    if (codePoint == '\n') {
        ++line;
        column = 1;
    } else if ((codePoint == '\t' || codePoint >= 32) && codePoint != kByteOrderMark) {
        ++column;
    }
}

v3d_CUtilStr v3d_CUtilCodeLoc::GetText() const {
    if (line == 0 && column == 0) return path;
    v3d_CUtilStrBuf text(path);
    text.AppendChar('|');
    text.AppendInt(line);
    if (column != 0) {
        text.AppendChar(',');
        text.AppendInt(column);
    }
    return v3d_CUtilStr(text);
}

bool v3d_CUtilCodeLoc::Parse(const v3d_CUtilStr& text) {
    const int bar = text.FindChar('|');
    if (bar < 0) {
        *this = v3d_CUtilCodeLoc(text, 0, 0);
        return true;
    }
    // For "data/a.cdr|7,2" bar is 10 and comma is 12, so the line is the 1 character at 11 and the
    // column is what follows 12.
    const int comma = text.FindChar(',', bar + 1);
    const int lineEnd = comma < 0 ? text.GetLength() : comma;
    int newLine = 0;
    int newColumn = 0;
    if (!v3d_UtilStrToInt(newLine, text.GetSub(bar + 1, lineEnd - bar - 1))) return false;
    if (comma >= 0 && !v3d_UtilStrToInt(newColumn, text.GetSubFrom(comma + 1))) return false;
    *this = v3d_CUtilCodeLoc(text.GetLeft(bar), newLine, newColumn);
    return true;
}

v3d_CUtilStr v3d_CUtilCodeLoc::Format(const v3d_CUtilStr& tmpl) const {
    const std::string_view in = tmpl.View();
    v3d_CUtilStrBuf out;
    // Moves i only on a match. Each placeholder includes its closing bracket, so "[path]" cannot
    // match the start of "[path.backslash]" and the order of the tests is free.
    const auto take = [&](std::size_t& i, std::string_view placeholder) {
        if (in.substr(i, placeholder.size()) != placeholder) return false;
        i += placeholder.size();
        return true;
    };
    for (std::size_t i = 0; i < in.size();) {
        if (in[i] != '[') {
            out.AppendChar(in[i++]);
        } else if (take(i, "[path]")) {
            out.Append(path);
        } else if (take(i, "[path.backslash]")) {
            for (char c : path) out.AppendChar(c == '/' ? '\\' : c);
        } else if (take(i, "[line]")) {
            out.AppendInt(line);
        } else if (take(i, "[line.zerobased]")) {
            // Widened first, so that even the smallest int can be decremented; a line of 0 gives
            // -1.
            out.AppendInt64(std::int64_t{line} - 1);
        } else if (take(i, "[col]")) {
            out.AppendInt(column);
        } else if (take(i, "[col.zerobased]")) {
            out.AppendInt64(std::int64_t{column} - 1);
        } else {
            out.AppendChar(in[i++]);
        }
    }
    return v3d_CUtilStr(out);
}

v3d_CUtilStr v3d_UtilCodeLocRewriteMsg(const v3d_CUtilStr& text, const v3d_CUtilStr& tmpl) {
    if (tmpl.IsEmpty()) return text;
    const int sep = text.FindStr(": ");
    if (sep < 0) return text;
    v3d_CUtilCodeLoc loc;
    if (!loc.Parse(text.GetLeft(sep))) return text;
    // The rest is taken from sep itself, which keeps the ": " in the result.
    return loc.Format(tmpl) + text.GetSubFrom(sep);
}
