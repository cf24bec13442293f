/// Writing the text file (src/game/gui/text_file.h, docs/gui_formats.md): one record per language in
/// the order given, each index sorted by text id, each text stored once with its terminator.
///
/// Two texts of one id in a language, or a text holding a zero byte, throw `std::invalid_argument`.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct TextFileLanguage {
    std::string code;
    std::string name;
    /// (text id, UTF-8 text), in any order.
    std::vector<std::pair<std::int32_t, std::string>> texts;
};

std::vector<std::uint8_t> TextFile_Write(const std::vector<TextFileLanguage>& languages);
