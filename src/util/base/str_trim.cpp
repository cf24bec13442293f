#include "util/base/str_trim.h"

#include "util/base/char_class.h"
#include "util/base/unicode.h"

v3d_CUtilStr v3d_UtilStrTrimLeft(const v3d_CUtilStr& s) {
    int pos = 0;
    for (;;) {
        int next = pos;
        if (!v3d_UtilIsSpace(v3d_UtilUnicodeGetCharAt(s, next))) break;
        pos = next;
    }
    return s.GetSubFrom(pos);
}

v3d_CUtilStr v3d_UtilStrTrimRight(const v3d_CUtilStr& s) {
    // Read forwards: only there do the bytes of a character show where it begins.
    int keep = 0;
    int pos = 0;
    while (pos < s.GetLength()) {
        const int start = pos;
        const int c = v3d_UtilUnicodeGetCharAt(s, pos);
        if (pos == start) ++pos;  // a zero byte inside the text, kept like any other
        if (!v3d_UtilIsSpace(c)) keep = pos;
    }
    return s.GetLeft(keep);
}

v3d_CUtilStr v3d_UtilStrTrim(const v3d_CUtilStr& s) {
    return v3d_UtilStrTrimLeft(v3d_UtilStrTrimRight(s));
}
