/// `DataObjectBase`: the base of every game object with a lasting identity in the world (characters,
/// items, script objects, conversations, sounds, lights, camera interfaces, ...).
///
/// A data object is an actor whose configuration gives it an `Identity` "id". Its concrete class's
/// `InitActor` builds the field extractor over its chunk, calls `InitDataObject` first, which reads
/// "id", registers the object with the object manager and registers it in its scope under the decimal
/// text of the id, and then reads its own fields:
///
///     void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override {
///         v3d_CFrmConfig cfg(*this, scope, param);
///         InitDataObject(scope, cfg);
///         cfg.Get("radius", m_radius, 1.0f).Finish();
///     }
///
/// While the manager runs and no pause holds the game, it calls `Update` once a frame in ascending id
/// order; it passes "save" and "load" on to `Save` and `Load`. `Load` is also called with an empty
/// chunk when a save holds nothing for the object: it then returns to the state an empty save
/// describes. The destructor unregisters the object from a manager that still lives.
#pragma once

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "game/world/identity.h"

class v3d_CUtilQlmExtract;

namespace world {

class SaveGame;

class DataObjectBase : public v3d_CFrmActor {
public:
    ~DataObjectBase() override;

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override = 0;

    /// Reads the required int "id" (-1 when missing), registers with the manager and in the scope.
    virtual void InitDataObject(v3d_CFrmAdmin* scope, v3d_CUtilQlmExtract& fields);
    /// One frame of the game world; the result is not used. The base does nothing.
    virtual bool Update(float frameTime);
    /// Writes the object's fields; writing none leaves the object out of the save. The base writes none.
    virtual void Save(SaveGame& save);
    /// Reads what `Save` wrote, or an empty chunk. The base reads nothing.
    virtual void Load(SaveGame& save);

    Identity GetIdentity() const noexcept { return m_identity; }

protected:
    /// For objects made by code: the id without reading a chunk, registered as `InitDataObject` does.
    void RegisterDataObject(v3d_CFrmAdmin* scope, Identity id, const v3d_CUtilStr& info);

private:
    v3d_CFrmAdminEntry m_entry;
    Identity m_identity;
};

}  // namespace world
