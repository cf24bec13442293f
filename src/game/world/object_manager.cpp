/*
 * Keeps data objects in a map ordered by id and in lists by kind, and runs updates, dumps, saves
 * and loads over them. The map only watches its objects, so an entry can outlast its object,
 * whereas the kind lists hold plain pointers that Unregister or UnregisterKinds must take out
 * before the object is destroyed. WalkObjects carries the passes over the map and compares
 * m_changes to learn whether its node is still good, so code that inserts or erases a map entry
 * must raise that counter. Objects are stepped only after Start has set the running flag.
 */
#include "game/world/object_manager.h"

#include <algorithm>
#include <set>
#include <string>

#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "game/base/globals.h"
#include "game/base/singletons.h"
#include "game/world/save_game.h"

namespace world {

namespace {

constexpr v3d_UtilMsgDef kIdTwice{"ObjectManager::Register", "[0:] ID already existed in the map. ID = \"[1]\"."};
constexpr v3d_UtilMsgDef kIdMissing{"ObjectManager::Unregister", "[0:] ID did not exist in the map. ID = \"[1]\"."};
// Both reporting lookups share one key; the texts (with or without the requester) tell them apart.
constexpr v3d_UtilMsgDef kNotFound{"ObjectManager::GetObjectReportError", "[0:] Object not found. ID =\"[1]\"."};
constexpr v3d_UtilMsgDef kNotFoundFor{"ObjectManager::GetObjectReportError",
                                      "[0:] Object not found. ID =\"[1]\". Requested by ID \"[2]\"."};

constexpr const char* kObjects = "objects";
constexpr const char* kId = "id";
/// The frame time of the update that "start" performs at once.
constexpr float kStartFrameTime = 0.01f;
/// The line between the objects of a dump.
constexpr std::size_t kRuleLength = 80;

}  // namespace

bool ObjectKindSet::Contains(const DataObjectBase* object) const noexcept {
    return std::any_of(m_members.begin(), m_members.end(), [&](const Member& m) { return m.object == object; });
}

ObjectManager* ObjectManager::Get() {
    return base::GameSingleton<ObjectManager>::Get();
}

ObjectManager* ObjectManager::Find() noexcept {
    return base::GameSingleton<ObjectManager>::Find();
}

void ObjectManager::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    m_scope = scope;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name().Finish();
    cfg.Register(m_entry);
    SetActorState(v3d_FrmActorState::Active);
}

void ObjectManager::DumpInfo(v3d_FrmLines& lines) {
    const v3d_CUtilStr rule(std::string(kRuleLength, '-'));
    lines.PushBack("Object registered to the manager:");
    WalkObjects([&](Identity id, DataObjectBase& object) {
        lines.PushBack(rule);
        lines.PushBack(v3d_CUtilStr("ID: ") + Identity::ToStr(id));
        object.DumpInfo(lines);
    });
    lines.PushBack(rule);
    lines.PushBack(m_running ? "Manager status: Running" : "Manager status: Stopped");
}

void ObjectManager::Action(float frameTime) {
    Update(frameTime);
}

void ObjectManager::call(V3D_FRM_SLOT_PARAMS()) {
    static constexpr v3d_FrmCmdRow<ObjectManager> kRows[] = {
        {"start", [](ObjectManager& self, v3d_FrmCaller) { self.Start(); }},
        {"stop", [](ObjectManager& self, v3d_FrmCaller) { self.Stop(); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

void ObjectManager::callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* param)) {
    static constexpr v3d_FrmCmdRow<ObjectManager, SaveGame*> kRows[] = {
        {"save", [](ObjectManager& self, v3d_FrmCaller, SaveGame* save) { self.SaveAll(*save); }},
        {"load", [](ObjectManager& self, v3d_FrmCaller, SaveGame* save) { self.LoadAll(*save); }},
    };
    // The command is looked up before the parameter is examined, so an unknown command still
    // reaches the base class with whatever object it carries, while "save" or "load" with a wrong
    // object ends here.
    const auto* row = v3d_FrmFindCmd(kRows, cmd);
    if (row == nullptr) return v3d_CFrmActor::callObj(info, sender, cmd, param);
    // Anything but a saved game carries nothing to save into or load from.
    if (SaveGame* save = AsSaveGame(param)) row->run(*this, {info, sender}, save);
}

void ObjectManager::Register(DataObjectBase* object) {
    bool present = false;
    ObjectMap::Node* node = m_objects.FindOrInsert(object->GetIdentity(), &present);
    // An entry whose object has died counts as free. If the object under id 7 is gone, a new
    // object with id 7 takes over the existing node without a report.
    if (present && node->value.Get() != nullptr) {
        Report(object, kIdTwice, GetName(), Identity::ToStr(object->GetIdentity()));
        return;
    }
    node->value = object;
    // Filling a dead entry leaves the count alone: the node stays where it is, so a walk standing
    // on it can still step to its successor.
    if (!present) ++m_changes;
}

void ObjectManager::Unregister(DataObjectBase* object) {
    const Identity id = object->GetIdentity();
    ObjectMap::Node* node = m_objects.Find(id);
    if (node == nullptr) {
        // An object with a null id may leave without ever having had an entry, so that case is
        // silent.
        if (!id.IsNull()) Report(object, kIdMissing, GetName(), Identity::ToStr(id));
    } else if (node->value.Get() == object || node->value.Get() == nullptr) {
        m_objects.EraseNode(node);
        ++m_changes;
    }
    // Runs whatever happened to the map. A duplicate that Register refused may still have been
    // added to kinds, and its plain pointer must not stay behind in them.
    UnregisterKinds(object);
}

void ObjectManager::RegisterKind(const v3d_CUtilStr& kind, DataObjectBase* object) {
    ObjectKindSet& set = m_kinds[kind];
    // One counter serves all kinds, so a list may have gaps, such as 1 and 3 in one kind and 2 in
    // another, but it always ascends. The binary search in NextOfKind depends on that order.
    if (!set.Contains(object)) set.m_members.push_back({m_nextSerial++, object});
}

void ObjectManager::UnregisterKinds(DataObjectBase* object) {
    for (auto& node : m_kinds) {
        // erase_if keeps the remaining members in order, so the serials stay sorted.
        std::erase_if(node.value.m_members, [&](const ObjectKindSet::Member& m) { return m.object == object; });
    }
}

DataObjectBase* ObjectManager::GetObject(Identity id) const {
    // An id without an entry and an entry whose object has died both come out as null.
    const v3d_CUtilEye<DataObjectBase>* found = m_objects.FindValue(id);
    return found != nullptr ? found->Get() : nullptr;
}

DataObjectBase* ObjectManager::GetObjectReportError(Identity id) {
    DataObjectBase* object = GetObject(id);
    if (object == nullptr) Report(nullptr, kNotFound, GetName(), Identity::ToStr(id));
    return object;
}

DataObjectBase* ObjectManager::GetObjectReportError(Identity id, Identity requester) {
    DataObjectBase* object = GetObject(id);
    if (object == nullptr) {
        const v3d_CUtilStr idText = Identity::ToStr(id);
        Report(nullptr, kNotFoundFor, GetName(), idText, Identity::ToStr(requester));
    }
    return object;
}

const ObjectKindSet& ObjectManager::GetObjectsOfKind(const v3d_CUtilStr& kind) const {
    // Static, because the caller receives a reference that has to outlive this call.
    static const ObjectKindSet kEmpty;
    const ObjectKindSet* set = m_kinds.FindValue(kind);
    return set != nullptr ? *set : kEmpty;
}

void ObjectManager::Start() {
    // The flag is set first, since Update returns at once while the manager is stopped. During a
    // pause the manager still becomes running, but this immediate step is skipped.
    m_running = true;
    Update(kStartFrameTime);
}

void ObjectManager::SaveAll(SaveGame& save) {
    WalkObjects([&](Identity id, DataObjectBase& object) {
        const v3d_CUtilPtr<SaveGame> own = save.NewPart();
        object.Save(*own);
        // Tested before the id is written, so that only the object's own fields count. An object
        // with nothing to say leaves no chunk, and LoadAll later hands it an empty part.
        if (!own->HasFields()) return;
        own->SetId(kId, id);
        save.GetOrAddField(kObjects)->m_Chunks.PushBack(own->GetChunkPtr());
    });
}

// Works in two passes. The first gives each saved chunk to the object registered under its id; the
// second calls Load with an empty part on every live object not reached before, so that it can
// return to its defaults. With objects 1, 2 and 3 and chunks for 1 and 3, object 2 gets the empty
// part. Chunks without a readable id or a live object are skipped.
void ObjectManager::LoadAll(SaveGame& save) {
    std::set<Identity> loaded;
    const v3d_CUtilQlmField* objects = save.GetOrAddField(kObjects);
    // The field's chunks are held while objects load, which may change the saved game's tree.
    const v3d_CUtilQlmChunkArray entries = objects->m_Chunks;
    for (const v3d_CUtilQlmChunkPtr& entry : entries) {
        if (!entry) continue;
        const v3d_CUtilPtr<SaveGame> own = save.PartOver(entry);
        Identity id = kNoIdentity;
        if (!own->ReadId(kId, id)) continue;
        DataObjectBase* object = GetObject(id);
        if (object == nullptr) continue;
        // Noted by id and not by pointer, because Load may destroy the object.
        loaded.insert(id);
        const v3d_CFrmActorHold hold(object);
        object->Load(*own);
    }
    WalkObjects([&](Identity id, DataObjectBase& object) {
        if (loaded.contains(id)) return;
        const v3d_CUtilPtr<SaveGame> empty = save.NewPart();
        object.Load(*empty);
    });
}

DataObjectBase* ObjectManager::NextOfKind(const v3d_CUtilStr& kind, std::uint64_t& serial) const {
    const ObjectKindSet* set = m_kinds.FindValue(kind);
    if (set == nullptr) return nullptr;
    // Finds the first member whose serial is greater than the given one. With serials 2, 5 and 9,
    // serial 5 leads to 9, even if member 5 has been removed meanwhile. A walk starts from 0,
    // which lies below the first serial handed out, 1.
    const auto next = std::upper_bound(set->m_members.begin(), set->m_members.end(), serial,
                                       [](std::uint64_t s, const ObjectKindSet::Member& m) { return s < m.serial; });
    if (next == set->m_members.end()) return nullptr;
    serial = next->serial;
    return next->object;
}

void ObjectManager::Update(float frameTime) {
    // Checked once before the walk, so a stop or a pause raised by an object during its update
    // takes effect from the next update; the remaining objects are still stepped.
    if (!m_running || base::Globals().pause.Any()) return;
    WalkObjects([frameTime](Identity, DataObjectBase& object) { object.Update(frameTime); });
}

template <class Fn>
void ObjectManager::WalkObjects(Fn&& fn) {
    // The next entry is found by id once the call has returned: the call may register, unregister or
    // destroy any object, the current one included.
    // While the map stays as it was, the node is still there and its successor is the next entry.
    for (ObjectMap::Node* node = m_objects.GetFirst(); node != nullptr;) {
        // Id and counter are copied before the call, because the node may be gone afterwards. With
        // ids 1, 4 and 9, if the call for 4 erases its own entry, the counters differ and
        // UpperBound(4) gives 9. An id added above the current one is still visited in this walk,
        // one added below is not.
        const Identity id = node->key;
        const std::uint64_t changes = m_changes;
        if (DataObjectBase* object = node->value.Get()) {
            const v3d_CFrmActorHold hold(object);
            fn(id, *object);
        }
        node = changes == m_changes ? node->GetNext() : m_objects.UpperBound(id);
    }
}

template <class... A>
void ObjectManager::Report(const v3d_CFrmActor* fallback, const v3d_UtilMsgDef& def, const A&... args) const {
    // The fallback speaks only when the manager has no message handler and the object does have
    // one; in every other case the manager reports.
    if (GetMsgHandler() == nullptr && fallback != nullptr && fallback->GetMsgHandler() != nullptr)
        return fallback->ReportError(def, args...);
    ReportError(def, args...);
}

}  // namespace world
