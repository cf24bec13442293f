/// The external child ("mod_engobj_zantor.extern"): loads one child actor, typically a whole location,
/// from a resource file of its own, steps it every frame and replaces it at run time.
///
///     type "mod_engobj_zantor.extern"
///     param { name "location" res "levels/yard.qlm" deleg_name "location_del"
///             notify_target "levelmanager" notify_cmd_pre "unloading" notify_cmd_post "loaded" }
///
/// It is the core module's extern (mod/core/extern.h): the same configuration, resource, commands,
/// delegate (`zt_ExternDel`, "extern_del"), watching, stored state and failures. What a location
/// adds: a reload, once the old child is released, drops what that location leaves process-wide (the
/// environment's shared strings, the `ChildReloadHooks` of game/base/hooks.h: spare spatial nodes,
/// camera, and the location's model block, which models made from it keep alive for as long as they
/// hold it); "delete_immediately" deletes the child before the command returns, also when the child
/// itself sends it from its step, which holds the child for its length. Tear-down and activation are
/// the extern's own and reach no child: a location ends by being unloaded.
#pragma once

#include "mod/core/extern.h"

using zt_ExternDel = v3d_CModCoreExternDel;

class zt_Extern final : public v3d_CModCoreExtern {
public:
    void DoneActor() override;
    void SetActive(bool active) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;

private:
    void OnChildUnloaded() override;
};
