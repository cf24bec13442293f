/*
 * Turns the "start_script" command, given as a number or as text, into a fresh main context on the
 * script object with that identity. Set-up finds the object manager once, and both command
 * handlers end in `StartScript`, which uses it to look up the target.
 */
#include "game/story/script_executor.h"

#include "comp/core/comp_obj.h"
#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "game/story/script_object.h"
#include "game/world/object_manager.h"

namespace story {

void ScriptExecutor::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    v3d_CUtilStr managerName;
    cfg.Name().Require("objectmanager", managerName, v3d_CUtilStr());
    // Kept for the two calls below, so that the lookup and the cast both get the information
    // belonging to the "objectmanager" field.
    const v3d_CUtilStr managerInfo = cfg.GetLastInfo();
    cfg.Finish();
    cfg.Register(m_entry);
    v3d_CFrmActor* found = v3d_FrmFindActorReq(scope, managerInfo, managerName);
    m_objectManager = v3d_CompObjCast<world::ObjectManager>(GetMsgHandler(), managerInfo, found);
    m_scope = scope;
}

// Goes straight to the object's runner, so the "runflag" and the update phase play no part. No
// command runs here: the new context takes its first step when the runner is next processed. A
// main context that is already running is replaced and loses its position and variables.
void ScriptExecutor::StartScript(world::Identity id) {
    world::ObjectManager* manager = m_objectManager.Get();
    if (manager == nullptr) return;
    if (auto* object = dynamic_cast<ScriptObject*>(manager->GetObjectReportError(id)))
        object->GetRunner().Start(object->GetIdentity(), world::ObjectManager::Find());
}

void ScriptExecutor::callInt(V3D_FRM_SLOT_PARAMS(, int param)) {
    // The table is tried first and the base handles what it does not know, so a new command needs
    // only a new row.
    static constexpr v3d_FrmCmdRow<ScriptExecutor, int> kRows[] = {
        {"start_script", [](ScriptExecutor& self, v3d_FrmCaller, int id) { self.StartScript(id); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callInt(info, sender, cmd, param);
}

void ScriptExecutor::callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) {
    static constexpr v3d_FrmCmdRow<ScriptExecutor, const v3d_CUtilStr&> kRows[] = {
        {"start_script", [](ScriptExecutor& self, v3d_FrmCaller,
                            const v3d_CUtilStr& text) { self.StartScript(world::Identity::FromName(text.View())); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callStr(info, sender, cmd, param);
}

}  // namespace story
