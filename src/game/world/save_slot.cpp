/*
 * Builds the file name of a save entry from its kind and number, and screens names that come from
 * elsewhere.
 */
#include "game/world/save_slot.h"

#include <cstdio>

namespace world {

v3d_CUtilStr SaveFileName(SaveKind kind, int number) {
    switch (kind) {
        case SaveKind::Slot: {
            char name[32];
            // The width is a minimum: 7 gives "velmora_07.sav" and 300 gives "velmora_300.sav".
            std::snprintf(name, sizeof name, "velmora_%02d.sav", number);
            return name;
        }
        case SaveKind::Restart: return "restart.sav";
        case SaveKind::Checkpoint: return "checkpoint.sav";
        case SaveKind::Options: return "options.cfg";
        case SaveKind::Dummy: break;
    }
    return "dummy.sav";
}

const v3d_CUtilStr& SaveSlot::GetFileName() {
    // An empty name counts as unset; a kept one does not follow later changes of kind or number.
    if (m_fileName.IsEmpty()) m_fileName = SaveFileName(kind, number);
    return m_fileName;
}

bool IsPlainSaveFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find_first_of("/\\:") == std::string_view::npos;
}

}  // namespace world
