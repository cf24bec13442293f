#include "game/world/save_game.h"

#include <algorithm>
#include <cstdio>

#include "game/base/number_parse.h"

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
        m_written.push_back(value);
    }
    return value;
}

Identity SaveIdNames::Load(int saved) const noexcept {
    if (m_loaded.empty()) return saved;
    const auto found = std::lower_bound(m_loaded.begin(), m_loaded.end(), saved, BySaved);
    return found != m_loaded.end() && found->first == saved ? Identity(found->second) : Identity(saved);
}

void SaveIdNames::WriteField(v3d_CUtilQlmChunk& chunk, std::string_view name) const {
    if (m_written.empty()) return;
    std::vector<int> ids = m_written;
    std::sort(ids.begin(), ids.end());
    v3d_CUtilQlmField* field = QlmChunk_GetOrAddField(&chunk, name);
    QlmField_Clear(field);
    field->m_Ints.SetCapacity(static_cast<int>(ids.size()));
    field->m_Strs.SetCapacity(static_cast<int>(ids.size()));
    for (const int id : ids) field->m_Ints.PushBack(id);
    for (const int id : ids) field->m_Strs.PushBack(Identity::ToStr(id));
}

bool SaveIdNames::ReadField(const v3d_CUtilQlmChunk& chunk, std::string_view name) {
    m_loaded.clear();
    const v3d_CUtilQlmField* field = chunk.FindField(name);
    if (field == nullptr) return true;
    const int count = field->m_Ints.GetCount();
    if (count != field->m_Strs.GetCount() || field->m_Floats.GetCount() != 0 || field->m_Chunks.GetCount() != 0)
        return false;
    std::vector<std::pair<int, int>> loaded;
    loaded.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const int saved = field->m_Ints.GetData()[i];
        const std::string_view word = field->m_Strs.GetData()[i].View();
        int number = 0;
        if (saved < 0 || word.empty() || ParseWholeInt(word, number)) return false;
        loaded.emplace_back(saved, 0);
    }
    std::sort(loaded.begin(), loaded.end());
    if (std::adjacent_find(loaded.begin(), loaded.end(),
                           [](const auto& a, const auto& b) { return a.first == b.first; }) != loaded.end())
        return false;
    // Words are interned only once the whole table has been found sound.
    for (int i = 0; i < count; ++i) {
        const int saved = field->m_Ints.GetData()[i];
        const auto at = std::lower_bound(loaded.begin(), loaded.end(), saved, BySaved);
        at->second = Identity::FromName(field->m_Strs.GetData()[i].View()).Get();
    }
    m_loaded = std::move(loaded);
    return true;
}

int SaveIdNames::GetCount() const noexcept {
    return static_cast<int>(m_written.size() + m_loaded.size());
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
