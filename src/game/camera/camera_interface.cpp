/*
 * Ties a camera actor to the object manager and to saved games: the interface registers itself
 * under one kind, and saving and loading run through the position base first and then the camera,
 * if there is one.
 */
#include "game/camera/camera_interface.h"

#include "frm/actor/config.h"
#include "game/camera/camera_control.h"
#include "game/world/object_manager.h"

namespace camera {

namespace {

constexpr const char* kKind = "camerainterface";

}  // namespace

CameraInterface::~CameraInterface() {
    // Uses `Find` and a null test, so that destruction also works without a manager.
    if (world::ObjectManager* objects = world::ObjectManager::Find()) objects->UnregisterKinds(this);
}

void CameraInterface::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    InitDataObject(scope, cfg);
    cfg.Finish();
    world::ObjectManager::Get()->RegisterKind(v3d_CUtilStr(kKind), this);
}

void CameraInterface::Save(world::SaveGame& save) {
    world::PositionBase::Save(save);
    if (CameraBase* camera = GetCamera()) camera->Save(save);
}

void CameraInterface::Load(world::SaveGame& save) {
    world::PositionBase::Load(save);
    if (CameraBase* camera = GetCamera()) camera->Load(save);
}

CameraBase* CameraInterface::GetCamera() const {
    return dynamic_cast<CameraBase*>(GetPosActor());
}

}  // namespace camera
