/// `VariableSet`: the four tables of story variables that the game state, every script context and
/// the preferences hold: bools and ints by `Identity`, floats and strings by name. A variable exists
/// when its table has an entry; reading a missing one gives the zero of its type.
///
/// Saved fields, appended to the chunk of the `SaveGame` in this order, each only when it has a value:
/// "true" and "false" (the ids of the bools of that value, in table order), "idint" (id, value, id,
/// value, ...), "floats" and "strings" (one chunk per variable with "name" and then "value"). Loading
/// empties the tables first and also reads the older lists "bools" and "ints" (chunks of "name" and
/// "value" ints), which then take the place of "true"/"false" and "idint". Loading never reads past
/// the values present: an unpaired last int of "idint" and a record without its "name" or "value"
/// are skipped. Lists are appended and sorted once, so look-ups after a load bisect. Ids are written and
/// read through the save's identity calls, so word-named variables keep their names across runs. A
/// float that is not finite is saved as 0 and reported as information naming the variable.
#pragma once

#include "game/world/flat_map.h"
#include "game/world/identity.h"
#include "util/base/msg.h"
#include "util/base/msg_handler.h"
#include "util/base/str.h"

namespace world {

class SaveGame;

class VariableSet {
public:
    StrFlatMap<float> floats;
    IdFlatMap<bool> bools;
    IdFlatMap<int> ints;
    StrFlatMap<v3d_CUtilStr> strings;

    void SetBool(Identity id, bool value) { bools[id] = value; }
    void SetInt(Identity id, int value) { ints[id] = value; }
    void SetString(const v3d_CUtilStr& name, const v3d_CUtilStr& value) { strings[name] = value; }
    /// out := false, then the value when present; answers whether present.
    bool GetBool(Identity id, bool& out) const { return bools.Get(id, out); }
    bool HasBool(Identity id) const { return bools.Contains(id); }
    void EraseBool(Identity id) { bools.Erase(id); }
    /// Copies the value into out when present, leaving out as it was otherwise.
    bool GetString(const v3d_CUtilStr& name, v3d_CUtilStr& out) const;
    /// Empties the four tables; their sorted flags stay.
    void Clear() noexcept;

    static constexpr v3d_UtilMsgDef kFloatNotFinite{"game/world/variableset.float_not_finite",
                                                    "[0:]The float variable \"[1]\" is not finite; it is saved as 0."};

    /// Reports go to the handler (none: not reported) with info as their place.
    void Save(SaveGame& save, v3d_CUtilMsgHandler* handler = nullptr, const v3d_CUtilStr& info = {}) const;
    void Load(const SaveGame& save);
};

}  // namespace world
