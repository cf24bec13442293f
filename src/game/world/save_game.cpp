#include "game/world/save_game.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "game/base/number_parse.h"

namespace world {

namespace {

const v3d_CUtilQlmField* Field(const v3d_CUtilQlmChunk* chunk, std::string_view name) noexcept {
    return chunk != nullptr ? chunk->FindField(name) : nullptr;
}

bool BySaved(const std::pair<int, int>& entry, int saved) noexcept {
    return entry.first < saved;
}

template <class T>
bool ReadAt(const v3d_CUtilArray<T>* values, int i, T& out) noexcept {
    if (values == nullptr || !values->IsValidIdx(i)) return false;
    out = values->GetData()[i];
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// The words of a save

int SaveIdNames::Write(Identity id) {
    const int value = id.Get();
    if (value < 0 || value >= Identity::GetWordCount()) return value;
    const auto at = static_cast<std::size_t>(value);
    if (at >= m_noted.size()) m_noted.resize(static_cast<std::size_t>(Identity::GetWordCount()), false);
    if (!m_noted[at]) {
        m_noted[at] = true;
        ++m_written;
    }
    return value;
}

Identity SaveIdNames::Load(int saved) const noexcept {
    if (m_loaded.empty()) return saved;
    if (!m_direct.empty()) {
        if (saved < 0 || static_cast<std::size_t>(saved) >= m_direct.size()) return saved;
        const int mapped = m_direct[static_cast<std::size_t>(saved)];
        return mapped != kUnmapped ? Identity(mapped) : Identity(saved);
    }
    const auto found = std::lower_bound(m_loaded.begin(), m_loaded.end(), saved, BySaved);
    return found != m_loaded.end() && found->first == saved ? Identity(found->second) : Identity(saved);
}

void SaveIdNames::WriteField(v3d_CUtilQlmChunk& chunk, std::string_view name) const {
    if (m_written == 0) return;
    v3d_CUtilQlmField* field = QlmChunk_GetOrAddField(&chunk, name);
    QlmField_Clear(field);
    field->m_Ints.SetCount(m_written);
    int* ints = field->m_Ints.GetData();
    std::string words;
    words.reserve(static_cast<std::size_t>(m_written) * 16);
    // Ascending by walking the marks, which costs less than sorting what was written.
    for (int at = 0, id = 0; at < m_written; ++id)
        if (m_noted[static_cast<std::size_t>(id)]) ints[at++] = id;
    // Mostly no word holds a backslash or a newline, and runs of ids are stretches of the name table
    // that it hands out as one text; only when a word holds one is the text written with escapes.
    bool plain = true;
    for (int i = 0; plain && i < m_written;) {
        int run = 1;
        while (i + run < m_written && ints[i + run] == ints[i + run - 1] + 1) ++run;
        const std::string_view lines = Identity::GetWordLines(ints[i], run);
        plain = run > 0;
        words.append(lines);
        i += run;
    }
    if (!plain) {
        words.clear();
        for (int i = 0; i < m_written; ++i) {
            for (const char c : Identity::GetWord(ints[i])) {
                if (c == '\\' || c == '\n') words += '\\';
                words += c == '\n' ? 'n' : c;
            }
            words += '\n';
        }
    }
    field->m_Strs.PushBack(v3d_CUtilStr(words));
}

namespace {

/// The words of the table's one string in order, unescaped into the buffer; false when the string is
/// not a sequence of words each ended by a newline, or an escape is not one of the two.
bool SplitWords(std::string_view text, std::size_t expected, std::string& buffer,
                std::vector<std::string_view>& words) {
    // No escape makes a zero byte, so a word holds one only when the text does.
    if ((!text.empty() && text.back() != '\n') || text.find('\0') != std::string_view::npos) return false;
    words.clear();
    words.reserve(expected);
    // Mostly no word holds an escape, and the words are the text's own pieces.
    if (text.find('\\') == std::string_view::npos) {
        for (std::size_t begin = 0, end; (end = text.find('\n', begin)) != std::string_view::npos; begin = end + 1)
            words.push_back(text.substr(begin, end - begin));
        return true;
    }
    buffer.clear();
    buffer.reserve(text.size());
    std::vector<std::size_t> ends;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') {
            ends.push_back(buffer.size());
        } else if (c != '\\') {
            buffer += c;
        } else if (++i < text.size() && (text[i] == '\\' || text[i] == 'n')) {
            buffer += text[i] == 'n' ? '\n' : '\\';
        } else {
            return false;
        }
    }
    std::size_t begin = 0;
    for (const std::size_t end : ends) {
        words.emplace_back(buffer.data() + begin, end - begin);
        begin = end;
    }
    return true;
}

/// The table as this run's own saves mostly hold it, read in one pass that keeps nothing: ints
/// ascending, no escape, and every word already this run's identity of its saved int. True when the
/// table is sound and of that kind, so that nothing needs mapping; false when the full reading must
/// decide (it may still be sound).
bool IsThisRunsTable(std::string_view text, const int* ints, int count) {
    if (text.find('\\') != std::string_view::npos || text.find('\0') != std::string_view::npos) return false;
    const int known = Identity::GetWordCount();
    std::size_t begin = 0;
    int previous = -1;
    for (int i = 0; i < count;) {
        // A run of ints that a stretch of the name table holds is compared as one text.
        int run = 1;
        while (i + run < count && ints[i + run] == ints[i + run - 1] + 1) ++run;
        if (ints[i] > previous) {
            const std::string_view lines = Identity::GetWordLines(ints[i], run);
            if (run > 0 && text.substr(begin, lines.size()) == lines) {
                previous = ints[i + run - 1];
                begin += lines.size();
                i += run;
                continue;
            }
        }
        const std::size_t end = text.find('\n', begin);
        if (end == std::string_view::npos) return false;
        const std::string_view word = text.substr(begin, end - begin);
        const int saved = ints[i];
        // A word of this run's table is never empty nor a number: the table interns neither.
        if (saved <= previous || saved >= known || word != Identity::GetWord(saved)) return false;
        previous = saved;
        begin = end + 1;
        ++i;
    }
    return begin == text.size();
}

}  // namespace

bool SaveIdNames::ReadField(const v3d_CUtilQlmChunk& chunk, std::string_view name) {
    m_loaded.clear();
    m_direct.clear();
    const v3d_CUtilQlmField* field = chunk.FindField(name);
    if (field == nullptr) return true;
    const int count = field->m_Ints.GetCount();
    if (field->m_Strs.GetCount() != 1 || field->m_Floats.GetCount() != 0 || field->m_Chunks.GetCount() != 0)
        return false;
    if (IsThisRunsTable(field->m_Strs.GetData()[0].View(), field->m_Ints.GetData(), count)) return true;
    std::string buffer;
    std::vector<std::string_view> words;
    if (!SplitWords(field->m_Strs.GetData()[0].View(), std::size_t(count), buffer, words) ||
        words.size() != std::size_t(count))
        return false;
    const int* ints = field->m_Ints.GetData();
    // Saved int and the row of its word, ascending by the saved int.
    std::vector<std::pair<int, int>> loaded;
    loaded.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const std::string_view word = words[static_cast<std::size_t>(i)];
        int number = 0;
        if (ints[i] < 0 || word.empty() || base::ParseWholeInt(word, number)) return false;
        loaded.emplace_back(ints[i], i);
    }
    if (!std::is_sorted(loaded.begin(), loaded.end())) std::sort(loaded.begin(), loaded.end());
    if (std::adjacent_find(loaded.begin(), loaded.end(),
                           [](const auto& a, const auto& b) { return a.first == b.first; }) != loaded.end())
        return false;
    // Words are interned only once the whole table has been found sound. A word that this run holds
    // under the saved int already needs no search; when all do, nothing needs mapping at all.
    const int known = Identity::GetWordCount();
    bool same = true;
    for (auto& [saved, row] : loaded) {
        const std::string_view word = words[static_cast<std::size_t>(row)];
        if (saved < known && word == Identity::GetWord(saved)) {
            row = saved;
            continue;
        }
        row = Identity::FromName(word).Get();
        same = same && row == saved;
    }
    if (same) return true;
    // The saving run numbered its words from 0, so a table by the saved int is mostly small.
    const std::size_t span = static_cast<std::size_t>(loaded.back().first) + 1;
    if (span <= 4 * loaded.size() + kDirectSlack) {
        m_direct.assign(span, kUnmapped);
        for (const auto& [saved, id] : loaded) m_direct[static_cast<std::size_t>(saved)] = id;
    }
    m_loaded = std::move(loaded);
    return true;
}

// ---------------------------------------------------------------------------------------------------
// SaveGame

SaveGame::SaveGame(int version) : m_chunk(QlmChunk_New()), m_version(version), m_names(new SaveIdNames) {}

SaveGame::SaveGame(v3d_CUtilQlmChunkPtr chunk, int version)
    : m_chunk(chunk ? std::move(chunk) : QlmChunk_New()), m_version(version), m_names(new SaveIdNames) {}

SaveGame::SaveGame(v3d_CUtilQlmChunkPtr chunk, int version, v3d_CUtilPtr<SaveIdNames> names)
    : m_chunk(chunk ? std::move(chunk) : QlmChunk_New()), m_version(version), m_names(std::move(names)) {}

v3d_CUtilPtr<SaveGame> SaveGame::NewPart() const {
    return new SaveGame(QlmChunk_New(), m_version, m_names);
}

v3d_CUtilPtr<SaveGame> SaveGame::PartOver(v3d_CUtilQlmChunkPtr chunk) const {
    return new SaveGame(std::move(chunk), m_version, m_names);
}

void SaveGame::SetId(std::string_view name, Identity id) {
    SetInt(name, WriteId(id));
}

void SaveGame::AppendId(std::string_view name, Identity id) {
    GetOrAddField(name)->m_Ints.PushBack(WriteId(id));
}

bool SaveGame::ReadId(std::string_view name, Identity& out, int i) const noexcept {
    int saved = 0;
    if (!ReadInt(name, saved, i)) return false;
    out = LoadId(saved);
    return true;
}

void SaveGame::WriteNames() const {
    m_names->WriteField(*m_chunk, SaveFile::kIdNames);
}

bool SaveGame::ReadNames() {
    return m_names->ReadField(*m_chunk, SaveFile::kIdNames);
}

bool SaveGame::HasFields() const noexcept {
    for (const v3d_CUtilQlmFieldPtr& field : m_chunk->m_Fields)
        if (field) return true;
    return false;
}

v3d_CUtilQlmField* SaveGame::FindField(std::string_view name) const noexcept {
    return m_chunk->FindField(name);
}

v3d_CUtilQlmField* SaveGame::GetOrAddField(std::string_view name) {
    return QlmChunk_GetOrAddField(m_chunk.Get(), name);
}

void SaveGame::SetInt(std::string_view name, int value) {
    QlmField_SetInt(GetOrAddField(name), value);
}

void SaveGame::SetFloat(std::string_view name, float value) {
    QlmField_SetFloat(GetOrAddField(name), value);
}

void SaveGame::SetStr(std::string_view name, const v3d_CUtilStr& value) {
    v3d_CUtilQlmField* field = GetOrAddField(name);
    QlmField_Clear(field);
    field->m_Strs.PushBack(value);
}

bool SaveGame::ReadInt(std::string_view name, int& out, int i) const noexcept {
    return QlmReadInt(m_chunk.Get(), name, out, i);
}

bool SaveGame::ReadFloat(std::string_view name, float& out, int i) const noexcept {
    return QlmReadFloat(m_chunk.Get(), name, out, i);
}

bool SaveGame::ReadStr(std::string_view name, v3d_CUtilStr& out, int i) const noexcept {
    return QlmReadStr(m_chunk.Get(), name, out, i);
}

v3d_CUtilQlmChunk* SaveGame::ReadChunk(std::string_view name, int i) const noexcept {
    return QlmReadChunk(m_chunk.Get(), name, i);
}

SaveGame* AsSaveGame(v3d_CCompObj* object) noexcept {
    return v3d_CompCast<SaveGame>(object);
}

bool QlmReadInt(const v3d_CUtilQlmChunk* chunk, std::string_view name, int& out, int i) noexcept {
    const v3d_CUtilQlmField* field = Field(chunk, name);
    return ReadAt(field != nullptr ? &field->m_Ints : nullptr, i, out);
}

bool QlmReadFloat(const v3d_CUtilQlmChunk* chunk, std::string_view name, float& out, int i) noexcept {
    const v3d_CUtilQlmField* field = Field(chunk, name);
    return ReadAt(field != nullptr ? &field->m_Floats : nullptr, i, out);
}

bool QlmReadStr(const v3d_CUtilQlmChunk* chunk, std::string_view name, v3d_CUtilStr& out, int i) noexcept {
    const v3d_CUtilQlmField* field = Field(chunk, name);
    return ReadAt(field != nullptr ? &field->m_Strs : nullptr, i, out);
}

v3d_CUtilQlmChunk* QlmReadChunk(const v3d_CUtilQlmChunk* chunk, std::string_view name, int i) noexcept {
    const v3d_CUtilQlmField* field = Field(chunk, name);
    return field != nullptr ? field->m_Chunks.GetAt(i) : nullptr;
}

v3d_CUtilStr SaveFile::SlotFileName(int slot) {
    if (slot < kFirstSlot || slot > kLastSlot) return {};
    char name[32];
    std::snprintf(name, sizeof name, "velmora_%02d.sav", slot);
    return name;
}

}  // namespace world
