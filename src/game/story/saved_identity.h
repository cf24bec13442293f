/// How the story writes the identities it saves (journal and log entries, script positions) and
/// reads them back: one place, so that every record of the story uses the same form.
#pragma once

#include <string_view>

#include "game/world/identity.h"

class SaveGame;
class v3d_CUtilQlmField;

/// The field cleared and given the identity.
void WriteSavedIdentity(SaveGame& save, std::string_view name, Identity id);
/// Appends the identity to the field's values.
void AppendSavedIdentity(v3d_CUtilQlmField& field, Identity id);
/// Value i of the field as an identity; false, and out unchanged, when absent.
bool ReadSavedIdentity(const SaveGame& save, std::string_view name, Identity& out, int i = 0);
/// The number of identities the field holds (0 for null).
int CountSavedIdentities(const v3d_CUtilQlmField* field) noexcept;
/// Identity i of the field; false, and out unchanged, when absent.
bool ReadSavedIdentityAt(const v3d_CUtilQlmField* field, int i, Identity& out) noexcept;
