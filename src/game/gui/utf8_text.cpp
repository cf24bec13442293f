/*
 * Steps through UTF-8 text with a fresh decoder for each code point; a prefix is cut where the
 * requested number of steps ends.
 */
#include "game/gui/utf8_text.h"

#include "util/base/unicode.h"

namespace gui {

int Utf8Next(std::string_view text, std::size_t& pos) noexcept {
    v3d_CUtilUtf8Decoder decoder;
    const std::size_t start = pos;
    while (pos < text.size()) {
        switch (decoder.Feed(static_cast<unsigned char>(text[pos]))) {
            case v3d_CUtilUtf8Decoder::Step::Pending: ++pos; break;
            case v3d_CUtilUtf8Decoder::Step::Done: ++pos; return decoder.GetCodePoint();
            case v3d_CUtilUtf8Decoder::Step::Invalid: ++pos; return -1;
            // Goes back to just behind the first byte, so the bytes after it are decoded again on
            // their own.
            case v3d_CUtilUtf8Decoder::Step::Broken: pos = start + 1; return -1;
        }
    }
    // The text ended inside a sequence. Moving on by one byte keeps callers' loops advancing.
    pos = start + 1;
    return -1;
}

std::string_view Utf8Prefix(std::string_view text, int count) noexcept {
    std::size_t pos = 0;
    for (int n = 0; n < count && pos < text.size(); ++n) Utf8Next(text, pos);
    return text.substr(0, pos);
}

}  // namespace gui
