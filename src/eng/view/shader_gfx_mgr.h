/// The shader graphics manager: a stage of a client image's pipeline that keeps, for one view context,
/// the per-device object (`v3d_CEngShaderGfx`) of every shader by shader id.
///
/// Filled by a replay of the image's store and then fed every command through the image's last
/// fan-out; only `Reset`, `CreateShader` and `DestroyShader` do anything. An object is made once, on
/// the create command, from the image's shader definition of that id with the view context's graphics
/// environment, and kept until the destroy command, a reset or the manager's end: definitions are not
/// watched. A missing definition, or one that makes nothing, leaves the slot null. Holds counted
/// references to the handler, the definition manager and the objects; the graphics access belongs to
/// the view context that owns the manager. A destroy with a negative id throws the table's range
/// error. Main thread only.
#pragma once

#include "eng/emp/def_mgr.h"
#include "eng/interf/access_gfx.h"
#include "eng/interf/emp_base.h"
#include "eng/interf/shader.h"
#include "util/base/msg_handler.h"
#include "util/cont/ptr_array.h"

class v3d_CEngEmpShaderGfxMgr final : public v3d_CEngEmpBase {
public:
    v3d_CEngEmpShaderGfxMgr(v3d_CUtilMsgHandler* handler, v3d_CEngAccessGfxBase* access,
                            v3d_CEngEmpShaderDefMgr* shaderDefs)
        : m_handler(handler), m_access(access), m_shaderDefs(shaderDefs) {}

    /// Null outside the table and for an empty slot.
    v3d_CEngShaderGfx* GetAt(int id) const { return m_objects.IsValidIdx(id) ? m_objects.GetAt(id) : nullptr; }
    v3d_CEngAccessGfxBase* GetAccess() const noexcept { return m_access; }

    void Reset() override { m_objects.Reset(); }
    void CreateShader(int id, const v3d_CUtilStr& context, const v3d_CUtilStr& name,
                      v3d_CEngShaderDef* object) override;
    void DestroyShader(int id) override { m_objects.SetAtGrow(id, nullptr); }

private:
    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_handler;
    v3d_CEngAccessGfxBase* m_access;
    v3d_CUtilPtr<v3d_CEngEmpShaderDefMgr> m_shaderDefs;
    v3d_CUtilPtrArrayBase<v3d_CEngShaderGfx> m_objects;
};
