/*
 * Ties an object's lifetime to the object manager and gives the per-frame and save hooks defaults
 * that do nothing.
 */
#include "game/world/data_object.h"

#include <string>

#include "game/world/object_manager.h"
#include "util/quilm/extract.h"

namespace world {

DataObjectBase::~DataObjectBase() {
    if (ObjectManager* manager = ObjectManager::Find()) manager->Unregister(this);
}

void DataObjectBase::InitDataObject(v3d_CFrmAdmin* scope, v3d_CUtilQlmExtract& fields) {
    int id = -1;
    fields.Require("id", id);
    RegisterDataObject(scope, id, "DataObjectBase");
}

void DataObjectBase::RegisterDataObject(v3d_CFrmAdmin* scope, Identity id, const v3d_CUtilStr& info) {
    m_identity = id;
    // The manager is handed only the object, so the id must already be stored for `GetIdentity` to
    // answer correctly.
    ObjectManager::Get()->Register(this);
    if (scope != nullptr) scope->Register(info, m_entry, v3d_CUtilStr(std::to_string(id.Get())), this);
}

bool DataObjectBase::Update(float) {
    return true;
}

void DataObjectBase::Save(SaveGame&) {}

void DataObjectBase::Load(SaveGame&) {}

}  // namespace world
