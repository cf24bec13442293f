#include "game/world/identity.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "game/base/number_parse.h"

namespace {

/// The words' texts, one after another in blocks that never move: their views stay valid, and a walk
/// over many words in row order (as a save makes) reads memory in order.
class WordStore {
public:
    std::string_view Add(std::string_view text) {
        if (static_cast<std::size_t>(m_end - m_next) < text.size()) {
            const std::size_t size = std::max(kBlock, text.size());
            m_blocks.push_back(std::make_unique<char[]>(size));
            m_next = m_blocks.back().get();
            m_end = m_next + size;
        }
        char* const at = m_next;
        if (!text.empty()) std::memcpy(at, text.data(), text.size());
        m_next += text.size();
        return {at, text.size()};
    }

private:
    static constexpr std::size_t kBlock = 64 * 1024;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    char* m_next = nullptr;
    char* m_end = nullptr;
};

/// The name table: rows in order (as strings to share, and as views of the stored texts), and an
/// index from text to row.
struct NameTable {
    std::vector<v3d_CUtilStr> rows;
    std::vector<std::string_view> words;
    WordStore store;
    std::unordered_map<std::string_view, int> index;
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
    names.words.push_back(names.store.Add(text));
    names.index.emplace(names.words.back(), row);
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
    if (id.IsNull() || id.Get() >= static_cast<int>(names.words.size())) return {};
    return names.words[static_cast<std::size_t>(id.Get())];
}
