#include "game/world/save_game.h"

#include <cstdio>

namespace {

const v3d_CUtilQlmField* Field(const v3d_CUtilQlmChunk* chunk, std::string_view name) noexcept {
    return chunk != nullptr ? chunk->FindField(name) : nullptr;
}

template <class T>
bool ReadAt(const v3d_CUtilArray<T>* values, int i, T& out) noexcept {
    if (values == nullptr || !values->IsValidIdx(i)) return false;
    out = values->GetData()[i];
    return true;
}

}  // namespace

SaveGame::SaveGame(int version) : m_chunk(QlmChunk_New()), m_version(version) {}

SaveGame::SaveGame(v3d_CUtilQlmChunkPtr chunk, int version)
    : m_chunk(chunk ? std::move(chunk) : QlmChunk_New()), m_version(version) {}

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
