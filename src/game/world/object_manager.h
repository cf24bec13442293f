/// `ObjectManager`: the one registry of the game's data objects, by `Identity` and by kind name. It
/// steps every registered object once a frame, in ascending id order, while it runs and no pause flag
/// holds the game, and it carries the save and load of all data objects as the field "objects".
///
///     type "mod_engobj_zantor.objectmanager"
///     param { name "objectmanager" }
///
/// Commands: "start" (running; one update at once with 0.01 s) and "stop"; `callObj` "save" and
/// "load" with a `SaveGame` (any other object is ignored).
///
/// There is one manager per process (`Get`, made on first use; the factory answers the same one).
/// Objects register from their set-up and unregister when they die; an entry is only ever removed by
/// the object it holds, so a refused duplicate cannot take the first object's place with it. Objects
/// may register, unregister and die inside `Update`, `Save` and `Load`: after a call that changed the
/// map, a walk finds its next entry by id. Kind sets keep the order of registration; a kind never registered is an
/// empty set. Reports go to the manager's environment, or the object's while the manager has none.
#pragma once

#include <cstdint>
#include <vector>

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "game/world/data_object.h"
#include "game/world/identity.h"
#include "util/base/eye.h"
#include "util/base/str.h"
#include "util/cont/map.h"

namespace world {

class SaveGame;

/// The objects registered under one kind name, each once, in the order they were added.
class ObjectKindSet {
public:
    int GetCount() const noexcept { return static_cast<int>(m_members.size()); }
    bool IsEmpty() const noexcept { return m_members.empty(); }
    bool Contains(const DataObjectBase* object) const noexcept;

private:
    friend class ObjectManager;

    struct Member {
        std::uint64_t serial;
        DataObjectBase* object;
    };

    std::vector<Member> m_members;  // ascending serials
};

class ObjectManager final : public v3d_CFrmActor {
public:
    /// The live manager, made on first use.
    static ObjectManager* Get();
    /// The live manager or null; never makes one.
    static ObjectManager* Find() noexcept;

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    /// "Object registered to the manager:", per object a rule, "ID: <id>" and its own dump, then a rule
    /// and "Manager status: Running" or "Stopped".
    void DumpInfo(v3d_FrmLines& lines) override;
    void Action(float frameTime) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* param)) override;

    /// Adds the object under its id (any int); a present id is reported and keeps its object.
    void Register(DataObjectBase* object);
    /// Removes the entry under the object's id when it holds this object (a missing entry of a
    /// non-negative id is reported), then takes the object out of every kind set.
    void Unregister(DataObjectBase* object);
    void RegisterKind(const v3d_CUtilStr& kind, DataObjectBase* object);
    /// Takes the object out of every kind set; empty sets stay.
    void UnregisterKinds(DataObjectBase* object);

    DataObjectBase* GetObject(Identity id) const;
    /// As `GetObject`, reporting when nothing is registered under the id.
    DataObjectBase* GetObjectReportError(Identity id);
    DataObjectBase* GetObjectReportError(Identity id, Identity requester);
    /// The kind's set; an empty one for a kind never registered.
    const ObjectKindSet& GetObjectsOfKind(const v3d_CUtilStr& kind) const;
    /// Calls fn(DataObjectBase&) for each member of the kind in registration order; fn may change the
    /// sets: members added during the walk are visited, members removed before their turn are not.
    template <class Fn>
    void ForEachOfKind(const v3d_CUtilStr& kind, Fn&& fn);

    bool IsRunning() const noexcept { return m_running; }
    /// Registered objects, also those whose entries have died.
    int GetEntryCount() const noexcept { return m_objects.GetCount(); }

    /// The steps of the commands, for code.
    void Start();
    void Stop() noexcept { m_running = false; }
    void SaveAll(SaveGame& save);
    void LoadAll(SaveGame& save);

private:
    using ObjectMap = v3d_CUtilMap<Identity, v3d_CUtilEye<DataObjectBase>>;

    /// The member after serial, or null.
    DataObjectBase* NextOfKind(const v3d_CUtilStr& kind, std::uint64_t& serial) const;
    void Update(float frameTime);
    /// Calls fn(id, object) for each live entry in ascending id order, the object held for the call.
    template <class Fn>
    void WalkObjects(Fn&& fn);
    template <class... A>
    void Report(const v3d_CFrmActor* fallback, const v3d_UtilMsgDef& def, const A&... args) const;

    v3d_CUtilPtr<v3d_CFrmAdmin> m_scope;
    v3d_CFrmAdminEntry m_entry;
    ObjectMap m_objects;
    v3d_CUtilMap<v3d_CUtilStr, ObjectKindSet> m_kinds;
    std::uint64_t m_nextSerial = 1;
    /// Counts the entries added to and removed from the map, so that a walk sees whether its node lives.
    std::uint64_t m_changes = 0;
    bool m_running = false;
};

template <class Fn>
void ObjectManager::ForEachOfKind(const v3d_CUtilStr& kind, Fn&& fn) {
    std::uint64_t serial = 0;
    while (DataObjectBase* object = NextOfKind(kind, serial)) {
        const v3d_CFrmActorHold hold(object);
        fn(*object);
    }
}

}  // namespace world
