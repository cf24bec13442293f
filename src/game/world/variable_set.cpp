/*
 * Moves the variable tables into a SaveGame and back. Save writes bools as ids under one of two
 * lists, ints as flat pairs, and floats and strings as one record each; Load empties the tables
 * and fills them from whichever form of each list the save holds. Ids pass through AppendId or
 * WriteId on the way out and LoadId on the way in, so these calls have to be kept matched. Bools
 * and ints from the newer lists are appended first and sorted afterwards, while values from
 * records go in through operator[].
 */
#include "game/world/variable_set.h"

#include <cmath>

#include "game/world/save_game.h"

namespace world {

namespace {

constexpr const char* kTrue = "true";
constexpr const char* kFalse = "false";
constexpr const char* kIdInt = "idint";
constexpr const char* kFloats = "floats";
constexpr const char* kStrings = "strings";
constexpr const char* kOldBools = "bools";
constexpr const char* kOldInts = "ints";
constexpr const char* kName = "name";
constexpr const char* kValue = "value";

/// A new chunk with "name" and then "value", appended to the list field.
v3d_CUtilQlmChunk* AddRecord(SaveGame& save, const char* list, const v3d_CUtilStr& name) {
    v3d_CUtilQlmChunkPtr record = QlmChunk_New();
    QlmChunk_GetOrAddField(record.Get(), kName)->m_Strs.PushBack(name);
    // Taken before the move, which empties `record`; the list then owns the chunk and keeps the
    // pointer valid.
    v3d_CUtilQlmChunk* raw = record.Get();
    save.GetOrAddField(list)->m_Chunks.PushBack(std::move(record));
    return raw;
}

/// The records of a list field; none when the field is missing.
const v3d_CUtilQlmChunkArray* Records(const SaveGame& save, const char* list) {
    const v3d_CUtilQlmField* field = save.FindField(list);
    return field != nullptr ? &field->m_Chunks : nullptr;
}

/// The older "name"/"value" int records, through operator[]; a record without both is skipped.
template <class V>
void LoadOldList(const SaveGame& save, const v3d_CUtilQlmChunkArray& records, IdFlatMap<V>& table) {
    for (const v3d_CUtilQlmChunkPtr& record : records) {
        int id = 0;
        int value = 0;
        if (!QlmReadInt(record.Get(), kName, id) || !QlmReadInt(record.Get(), kValue, value)) continue;
        // A repeated id takes the last value, and for bools any value but 0 becomes true, so 5
        // loads as true.
        table[save.LoadId(id)] = static_cast<V>(value);
    }
}

void AppendBools(const SaveGame& save, const char* list, bool value, IdFlatMap<bool>& bools) {
    const v3d_CUtilQlmField* field = save.FindField(list);
    if (field == nullptr) return;
    for (int id : field->m_Ints) bools.Append(save.LoadId(id), value);
}

}  // namespace

bool VariableSet::GetString(const v3d_CUtilStr& name, v3d_CUtilStr& out) const {
    const v3d_CUtilStr* found = strings.FindValue(name);
    if (found != nullptr) out = *found;
    return found != nullptr;
}

void VariableSet::Clear() noexcept {
    floats.Clear();
    bools.Clear();
    ints.Clear();
    strings.Clear();
}

void VariableSet::Save(SaveGame& save, v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info) const {
    for (const auto& [id, value] : bools) save.AppendId(value ? kTrue : kFalse, id);
    if (!ints.IsEmpty()) {
        v3d_CUtilQlmField* field = save.GetOrAddField(kIdInt);
        // Two places per variable on top of what the field holds: three ints need six more.
        field->m_Ints.SetCapacity(field->m_Ints.GetCount() + 2 * static_cast<int>(ints.GetCount()));
        for (const auto& [id, value] : ints) {
            // Load pairs the values by position, so nothing may come between these two.
            field->m_Ints.PushBack(save.WriteId(id));
            field->m_Ints.PushBack(value);
        }
    }
    for (const auto& [name, value] : floats) {
        // The file cannot hold what is not finite: such a value is saved as 0, and the save goes on.
        float saved = value;
        if (!std::isfinite(saved)) {
            v3d_UtilMsgInfo(handler, kFloatNotFinite, info, name);
            saved = 0.0f;
        }
        QlmChunk_GetOrAddField(AddRecord(save, kFloats, name), kValue)->m_Floats.PushBack(saved);
    }
    for (const auto& [name, value] : strings)
        QlmChunk_GetOrAddField(AddRecord(save, kStrings, name), kValue)->m_Strs.PushBack(value);
}

void VariableSet::Load(const SaveGame& save) {
    Clear();
    // The presence of the older list decides, even an empty one; the newer lists are then not
    // looked at.
    if (const v3d_CUtilQlmChunkArray* old = Records(save, kOldBools)) {
        LoadOldList(save, *old, bools);
    } else {
        AppendBools(save, kTrue, true, bools);
        AppendBools(save, kFalse, false, bools);
        // Ids of true bools come first, then those of false ones: 3, 9 and then 5 is out of order
        // and has to be sorted.
        if (!bools.IsSorted()) bools.Sort();
    }
    if (const v3d_CUtilQlmChunkArray* old = Records(save, kOldInts)) {
        LoadOldList(save, *old, ints);
    } else if (const v3d_CUtilQlmField* pairs = save.FindField(kIdInt)) {
        const int count = pairs->m_Ints.GetCount();
        // An odd count rounds down: seven ints are three pairs, and the loop below stops before
        // the seventh.
        ints.Reserve(static_cast<std::size_t>(count / 2));
        for (int i = 0; i + 1 < count; i += 2)
            ints.Append(save.LoadId(pairs->m_Ints.GetData()[i]), pairs->m_Ints.GetData()[i + 1]);
        ints.Sort();
    }
    if (const v3d_CUtilQlmChunkArray* records = Records(save, kFloats)) {
        for (const v3d_CUtilQlmChunkPtr& record : *records) {
            v3d_CUtilStr name;
            float value = 0.0f;
            // Both parts are read before the table is touched, so an incomplete record adds no
            // entry; of two with the same name the later one counts.
            if (QlmReadStr(record.Get(), kName, name) && QlmReadFloat(record.Get(), kValue, value))
                floats[name] = value;
        }
    }
    if (const v3d_CUtilQlmChunkArray* records = Records(save, kStrings)) {
        for (const v3d_CUtilQlmChunkPtr& record : *records) {
            v3d_CUtilStr name;
            v3d_CUtilStr value;
            if (QlmReadStr(record.Get(), kName, name) && QlmReadStr(record.Get(), kValue, value)) strings[name] = value;
        }
    }
}

}  // namespace world
