/// The slot binders: set-up-time actors that wire one engine object into a numbered slot of the
/// positions or instances that another actor selects by name, then ask their owner to destroy them.
///
/// - "posmode": a mode into a mode slot of positions ("mode_slot", default 0; negative binds nothing);
/// - "posparent": a parent position into a parent slot of positions ("parent_slot", default 0);
/// - "instproxy": a proxy (parent) instance into instances;
/// - "instanimmode": a mode into an animation-mode slot of instances ("anim_slot");
/// - "instanimpos": a position into an animation-position slot of instances ("pos_slot");
/// - "insttexmode": a mode into the texture-mode slot of the named texture slot of each instance's
///   model ("tex_slot", "@n" for the n-th slot after the named ones).
///
/// Every look-up happens before the first target is touched; targets are handled in name order. A
/// slot already taken is reported ("slot_twice") and overwritten; a source that is missing clears the
/// slots. A binder has no name, answers no command of its own and keeps nothing; it destroys itself
/// in every case. What a handle refuses (a circle of parents) is reported and the binder goes on.
#pragma once

#include "frm/actor/actor.h"

/// The binders' common body: `InitActor` does the work, then sets the state to destroy.
class v3d_CModEngObjBinder : public v3d_CFrmActor {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) final;
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) final;

protected:
    virtual void Bind(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) = 0;
};

class v3d_CModEngObjPosMode final : public v3d_CModEngObjBinder {
    void Bind(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
};
class v3d_CModEngObjPosParent final : public v3d_CModEngObjBinder {
    void Bind(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
};
class v3d_CModEngObjInstProxy final : public v3d_CModEngObjBinder {
    void Bind(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
};
class v3d_CModEngObjInstAnimMode final : public v3d_CModEngObjBinder {
    void Bind(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
};
class v3d_CModEngObjInstAnimPos final : public v3d_CModEngObjBinder {
    void Bind(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
};
class v3d_CModEngObjInstTexMode final : public v3d_CModEngObjBinder {
    void Bind(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
};
