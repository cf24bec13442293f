/// `VariableInit` ("mod_engobj_zantor.variableinit"): gives game variables their first values without
/// overwriting values that exist, then asks its owner to release it.
///
///     type "mod_engobj_zantor.variableinit"
///     param { id 100101 100102 type "bool" variable_value 1 }
///
/// "id" (required): the variables' ids; "type": "bool" (the default) or "int"; "variable_value": the
/// value, required for "bool", 0 when missing for "int". Another type sets nothing, and its
/// "variable_value" is reported as unread. Placed again after a load, it keeps the loaded values.
#pragma once

#include "frm/actor/actor.h"

namespace world {

class VariableInit final : public v3d_CFrmActor {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
};

}  // namespace world
