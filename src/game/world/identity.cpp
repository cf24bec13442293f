#include "game/world/identity.h"

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "game/base/number_parse.h"

namespace {

/// Hashes texts and strings alike, so that a look-up by a view makes no string.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};

/// The name table: rows in order, and an index from text to row that finds the first equal row.
struct NameTable {
    std::vector<v3d_CUtilStr> rows;
    std::unordered_map<std::string, int, TextHash, std::equal_to<>> index;
};

NameTable& Names() {
    static NameTable table;
    return table;
}

}  // namespace

Identity Identity::FromName(std::string_view text) {
    if (text.empty()) return -1;
    int number = 0;
    if (ParseWholeInt(text, number)) return number;
    NameTable& names = Names();
    if (const auto found = names.index.find(text); found != names.index.end()) return found->second;
    const int row = static_cast<int>(names.rows.size());
    names.rows.emplace_back(text);
    names.index.emplace(std::string(text), row);
    return row;
}

const char* Identity::GetName(Identity id) {
    if (id.IsNull()) return "";
    const NameTable& names = Names();
    if (id.Get() < static_cast<int>(names.rows.size())) return names.rows[id.Get()].GetChars();
    static char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", id.Get());
    return buffer;
}

v3d_CUtilStr Identity::ToStr(Identity id) {
    if (id.IsNull()) return {};
    const NameTable& names = Names();
    if (id.Get() < static_cast<int>(names.rows.size())) return names.rows[id.Get()];
    return v3d_CUtilStr(std::to_string(id.Get()));
}

int Identity::GetWordCount() noexcept {
    return static_cast<int>(Names().rows.size());
}

std::string_view Identity::GetWord(Identity id) noexcept {
    const NameTable& names = Names();
    if (id.IsNull() || id.Get() >= static_cast<int>(names.rows.size())) return {};
    return names.rows[static_cast<std::size_t>(id.Get())].View();
}
