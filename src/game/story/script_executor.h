/// `ScriptExecutor` ("mod_engobj_zantor.scriptexecutor"): starts script objects on request.
///
///     type "mod_engobj_zantor.scriptexecutor"
///     param { name "scripts"  objectmanager "objectmanager" }
///
/// `callStr` "start_script" with an id text, or `callInt` "start_script" with the id, restarts the
/// main context of that script object on its own script (the object manager reports an unknown id;
/// an object that is no script object is ignored). Every other command goes to the actor base.
#pragma once

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "game/world/identity.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"

namespace world {
class ObjectManager;
}  // namespace world

namespace story {

class ScriptExecutor final : public v3d_CFrmActor {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void callInt(V3D_FRM_SLOT_PARAMS(, int param)) override;
    void callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) override;

    void StartScript(world::Identity id);

private:
    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilEye<world::ObjectManager> m_objectManager;
    v3d_CUtilPtr<v3d_CFrmAdmin> m_scope;
};

}  // namespace story
