/// Walking interface texts by code point. Texts are UTF-8 byte ranges; nothing here allocates.
///
/// A byte that cannot stand where it stands gives the invalid code point -1 and is passed over alone,
/// as the engine's decoder does (util/base/unicode.h); a sequence cut off by the end of the text gives
/// -1 for its first byte too.
#pragma once

#include <cstddef>
#include <string_view>

namespace gui {

/// The code point at pos, which moves behind it; pos must be below the text's size.
int Utf8Next(std::string_view text, std::size_t& pos) noexcept;

/// The first count code points of the text (all of it when it has fewer), never ending inside one;
/// a count below 1 gives the empty text.
std::string_view Utf8Prefix(std::string_view text, int count) noexcept;

}  // namespace gui
