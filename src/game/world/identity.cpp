#include "game/world/identity.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "game/base/number_parse.h"
#include "game/base/singletons.h"

namespace world {

namespace {

/// The words' texts, each followed by a newline, one after another in blocks that never move: their
/// views stay valid, and a stretch of rows that lies in one block is one text.
class WordStore {
public:
    /// The stored text (without its newline); `fresh` tells whether it begins a block.
    std::string_view Add(std::string_view text, bool& fresh) {
        fresh = static_cast<std::size_t>(m_end - m_next) < text.size() + 1;
        if (fresh) {
            const std::size_t size = std::max(kBlock, text.size() + 1);
            m_blocks.push_back(std::make_unique<char[]>(size));
            m_next = m_blocks.back().get();
            m_end = m_next + size;
        }
        char* const at = m_next;
        if (!text.empty()) std::memcpy(at, text.data(), text.size());
        at[text.size()] = '\n';
        m_next += text.size() + 1;
        return {at, text.size()};
    }

private:
    static constexpr std::size_t kBlock = 64 * 1024;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    char* m_next = nullptr;
    char* m_end = nullptr;
};

/// The name table: rows in order (as strings to share, and as views of the stored texts), an index
/// from text to row, and for each row the first row of the stretch up to it whose words hold no
/// newline or backslash and lie in one block (one past the row when its own word holds one).
struct NameTable {
    std::vector<v3d_CUtilStr> rows;
    std::vector<std::string_view> words;
    std::vector<int> stretchStart;
    WordStore store;
    std::unordered_map<std::string_view, int> index;
    /// The text of the last number asked for by name that has no row.
    std::array<char, 16> numberText{};
};

NameTable& Names() {
    // Released only at the end of the process: an identity keeps its number for the run, and a reset
    // would give the numbers handed out to other names.
    return base::GameValue<NameTable, base::GameRelease::Process>();
}

}  // namespace

Identity Identity::FromName(std::string_view text) {
    if (text.empty()) return -1;
    int number = 0;
    if (base::ParseWholeInt(text, number)) return number;
    NameTable& names = Names();
    if (const auto found = names.index.find(text); found != names.index.end()) return found->second;
    const int row = static_cast<int>(names.rows.size());
    names.rows.emplace_back(text);
    bool fresh = false;
    names.words.push_back(names.store.Add(text, fresh));
    const bool plain = text.find_first_of("\\\n") == std::string_view::npos;
    const bool joins = plain && !fresh && row > 0 && names.stretchStart.back() < row;
    names.stretchStart.push_back(!plain ? row + 1 : joins ? names.stretchStart.back() : row);
    names.index.emplace(names.words.back(), row);
    return row;
}

const char* Identity::GetName(Identity id) {
    if (id.IsNull()) return "";
    const NameTable& names = Names();
    if (id.Get() < static_cast<int>(names.rows.size())) return names.rows[id.Get()].GetChars();
    std::array<char, 16>& text = Names().numberText;
    std::snprintf(text.data(), text.size(), "%d", id.Get());
    return text.data();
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
    if (id.IsNull() || id.Get() >= static_cast<int>(names.words.size())) return {};
    return names.words[static_cast<std::size_t>(id.Get())];
}

std::string_view Identity::GetWordLines(Identity first, int& count) noexcept {
    const NameTable& names = Names();
    const int rows = static_cast<int>(names.words.size());
    const int from = first.Get();
    if (first.IsNull() || from >= rows || count <= 0) {
        count = 0;
        return {};
    }
    // The starts grow with the row: the rows whose stretch reaches back to the first are the ones
    // right behind it.
    const auto begin = names.stretchStart.begin() + from;
    const auto end = begin + std::min(count, rows - from);
    count = static_cast<int>(std::upper_bound(begin, end, from) - begin);
    if (count == 0) return {};
    const std::string_view last = names.words[static_cast<std::size_t>(from + count - 1)];
    const char* const text = names.words[static_cast<std::size_t>(from)].data();
    return {text, static_cast<std::size_t>(last.data() + last.size() + 1 - text)};
}

}  // namespace world
