/// The texture graphics manager: a stage of a client image's pipeline that keeps, for one view
/// context, the graphics object (`v3d_CEngTexGfx`) of every texture by texture id, and the driver
/// texture "<white>" that samplers without a texture bind.
///
/// Filled by a replay of the image's store, then fed every command through the image's last fan-out:
/// create, destroy and reset make and drop the objects (made from the image's texture definition of
/// the id with the view context's graphics environment; a missing definition leaves the slot null),
/// and the two texture playing commands reach the object of their id. "<white>" is made with the
/// manager, at the smallest size the driver allows, every byte 0x7F, and destroyed on the driver with
/// it. Holds counted references to the environment, the definition manager and the objects. A
/// destroy or playing command for an id beyond the table throws the table's range error: a manager
/// hears only of textures that its replay or a create told it of. Main thread only.
#pragma once

#include "eng/emp/def_mgr.h"
#include "eng/interf/emp_base.h"
#include "eng/interf/gfx_env.h"
#include "eng/interf/tex.h"
#include "util/cont/ptr_array.h"

class v3d_CEngEmpTexGfxMgr final : public v3d_CEngEmpBase {
public:
    /// Makes "<white>" when the environment has a driver.
    v3d_CEngEmpTexGfxMgr(v3d_CEngGfxEnv* gfxEnv, v3d_CEngEmpTexDefMgr* texDefs);
    /// Destroys "<white>" on the driver, then releases the objects.
    ~v3d_CEngEmpTexGfxMgr() override;

    /// Null outside the table and for an empty slot.
    v3d_CEngTexGfx* GetAt(int id) const { return m_objects.IsValidIdx(id) ? m_objects.GetAt(id) : nullptr; }
    /// The driver texture id of "<white>"; 0 without one.
    int GetWhiteTex() const noexcept { return m_whiteTex; }
    int GetCount() const noexcept { return m_objects.GetCount(); }

    void Reset() override { m_objects.Reset(); }
    void CreateTex(int id, const v3d_CUtilStr& context, const v3d_CUtilStr& name, v3d_CEngTexDef* object) override;
    void DestroyTex(int id) override { m_objects.SetAt(id, nullptr); }
    void TexGoto(int id, float pos) override;
    void TexPlayFrom(int id, float pos) override;

private:
    void MakeWhite();

    v3d_CUtilPtr<v3d_CEngGfxEnv> m_gfxEnv;
    v3d_CUtilPtr<v3d_CEngEmpTexDefMgr> m_texDefs;
    int m_whiteTex = 0;
    v3d_CUtilPtrArrayBase<v3d_CEngTexGfx> m_objects;
};
