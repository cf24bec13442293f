/// The instance actor base: the position vocabulary acting on the position an engine instance is
/// placed at, and the instance vocabulary (kind, ilk and property values, model, shader, textures
/// and their playback, texture modes, animation modes and animation positions).
///
/// Which instance an actor is bound to is its own business: it answers `GetInst`. The "_at" commands
/// use the position base's selected slot. Commands without the instance (or the object they need) do
/// nothing; queries answer 0, 0.0, "" or null. Objects of the wrong class are reported and used as
/// null; naming and binding that a component does not support are reported as errors and the binding
/// stays. The vocabulary is listed once, in inst_base.cpp.
#pragma once

#include "eng/interf/eng_inst.h"
#include "mod/engbase/pos_base.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

class v3d_CModEngUtilInstBase : public v3d_CModEngUtilPosBase {
public:
    /// Binds to the instance of that name. By default an empty name does nothing and any other is
    /// reported as not supported.
    virtual void SelectInst(v3d_CFrmActor* requester, const v3d_CUtilStr& name);
    /// Binds to the given instance (or none). By default reported as not supported.
    virtual void SetInst(v3d_CFrmActor* requester, v3d_CEngInst* inst);
    /// The bound instance, counted, or null (the default).
    virtual v3d_CUtilPtr<v3d_CEngInst> GetInst(v3d_CFrmActor* requester);

    /// Places the instance at the position; nothing without an instance.
    void SetPos(v3d_CFrmActor* requester, v3d_CEngPos* pos) override;
    /// The instance's position; null without an instance.
    v3d_CUtilPtr<v3d_CEngPos> GetPos(v3d_CFrmActor* requester) override;

    // Every slot runs its row of the vocabulary, or hands the command on to the base.
    V3D_FRM_CALLS(V3D_FRM_DECLARE_OVERRIDE)

    /// "Inst=", property, ilk text and number, model, shader, one line per animation mode and
    /// position, then the position lines.
    void DumpInstInfo(v3d_FrmLines& lines);
};
