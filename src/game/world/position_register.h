/// The position register ("mod_engobj_zantor.positionregister"): the one process-wide record of the
/// initial state of every positioned data object's engine position, and the position handles through
/// which saved games refer to registered positions.
///
///     type "mod_engobj_zantor.positionregister"
///     param { name "positionregister" }
///
/// Positioned objects record their position's local transformation, enable state and first parent
/// under their `Identity` as they set up, and forget it in `DoneActor`. A save writes, per registered
/// position that still exists, only what differs from that initial state; a load puts every saved
/// position back into its initial state plus the saved differences, and binds the handles of the file
/// to today's positions, so that the objects loading after it ("posid") find them. The register must
/// therefore load before the object manager.
///
/// Saved fields: "list" holds three ints per position (id, handle, flags); then one item for each
/// position with the flag, in the order of "list": `Changed::Transform` takes 7 floats of "pos",
/// `Changed::Enable` one int of "enable", `Changed::Parent` one int handle of "link", where 0 says that
/// the position was detached from its initial parent. Older saves keep one chunk per position in
/// "positions" ("id", "ptr", "posrot", "enable", "link"); both forms load.
///
/// Bad data: a damaged save never makes a load read past the values present; a record that lacks a
/// value its flags ask for is skipped, as is a handle that names no live position and a parent that
/// would close a cycle or belongs to another engine state. Nothing is reported. A "save" or "load"
/// whose object is not a `SaveGame` is ignored. Main thread only.
#pragma once

#include <cstdint>

#include "eng/interf/eng_pos.h"
#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "game/world/identity.h"
#include "util/base/eye.h"
#include "util/cont/map.h"

namespace world {

class SaveGame;

class PositionRegister final : public v3d_CFrmActor {
public:
    /// The bits of a record's flags.
    enum Changed : int { Transform = 2, Parent = 4, Enable = 8 };

    /// The initial state of one registered position.
    struct OrgPosEntry {
        v3d_CUtilEye<v3d_CEngPos> position;
        /// The position's serial, which outlives the position for the registered-parent index.
        std::int64_t serial = 0;
        v3d_EngTranslQuatf transform;
        bool enable = false;
        /// The first parent at registration; reads null once that parent is gone.
        v3d_CUtilEye<v3d_CEngPos> link;
    };

    /// The process's register, made on first use and kept for the rest of the run.
    static PositionRegister* Get();
    /// The register when one exists, else null; for tear-down, which must not make one.
    static PositionRegister* Find() noexcept;

    /// The handle of a position: non-zero, from the position alone, different for every position
    /// handle made in this process (up to 2^31 - 1 of them); 0 for null. The same in every writer of one
    /// save, and meaningful only inside it.
    static int HandleOf(const v3d_CEngPos* pos) noexcept;

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    /// A line of 80 "-", then per live entry "Pointer: <handle> Posid: <engine id>  State: <n> ID: <id>",
    /// where n numbers the engine states in the order they appear in the dump.
    void DumpInfo(v3d_FrmLines& lines) override;
    /// "save" and "load" with a `SaveGame`.
    void callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* param)) override;

    /// Records the position's current local transformation, enable state and first parent under the
    /// id, unless the id has an initial state already. A null position records nothing.
    void RegisterInitial(v3d_CEngPos* position, Identity id);
    void RemoveInitial(Identity id);
    /// Whether the position is the position of any initial-state entry.
    bool IsRegistered(const v3d_CEngPos* position) const;
    /// The position of the id's initial state, or null.
    v3d_CEngPos* GetInitial(Identity id) const;
    /// The position that a handle of the last loaded game stands for, or null.
    v3d_CEngPos* GetPosition(int handle) const;
    /// Binds the handle to the id's initial position, unless the handle is bound already or the id has
    /// no initial state.
    void BindHandle(int handle, Identity id);

    void Save(SaveGame& game) const;
    void Load(SaveGame& game);

    int GetInitialCount() const noexcept { return m_initial.GetCount(); }

private:
    struct LoadedPos;

    bool IsRegisteredSerial(std::int64_t serial) const;
    /// Read records are bound at once (`BindHandle`), so that later records may name them as parents.
    void ReadList(const SaveGame& game, v3d_CUtilArray<LoadedPos>& records);
    void ReadOldForm(const SaveGame& game, v3d_CUtilArray<LoadedPos>& records);
    /// The record's position back to its initial state plus the saved transformation and enable state.
    void RestoreState(const LoadedPos& record);
    /// Its first parent; false when that parent cannot be set yet, as it would close a cycle.
    bool RestoreParent(const LoadedPos& record);

    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilMap<int, v3d_CUtilEye<v3d_CEngPos>> m_positions;
    v3d_CUtilMap<Identity, OrgPosEntry> m_initial;
    /// How many initial-state entries record each position serial.
    v3d_CUtilMap<std::int64_t, int> m_registeredSerials;
};

}  // namespace world
