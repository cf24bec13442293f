/*
 * Stores an identity as the plain int from Get() and restores it by assigning that int, so the
 * writing and reading functions must change together.
 */
#include "game/story/saved_identity.h"

#include "game/world/save_game.h"

void WriteSavedIdentity(SaveGame& save, std::string_view name, Identity id) {
    save.SetInt(name, id.Get());
}

void AppendSavedIdentity(v3d_CUtilQlmField& field, Identity id) {
    field.m_Ints.PushBack(id.Get());
}

bool ReadSavedIdentity(const SaveGame& save, std::string_view name, Identity& out, int i) {
    // Goes through a local int so that a failed read leaves the caller's identity alone.
    int value = 0;
    if (!save.ReadInt(name, value, i)) return false;
    out = value;
    return true;
}

int CountSavedIdentities(const v3d_CUtilQlmField* field) noexcept {
    return field != nullptr ? field->m_Ints.GetCount() : 0;
}

bool ReadSavedIdentityAt(const v3d_CUtilQlmField* field, int i, Identity& out) noexcept {
    if (field == nullptr || !field->m_Ints.IsValidIdx(i)) return false;
    out = field->m_Ints.GetData()[i];
    return true;
}
