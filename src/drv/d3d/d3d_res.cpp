// The ids of programs and video textures: creation and destruction.
#include "drv/d3d/gfx_eng.h"
#include "drv/d3d/tex_formats.h"
#include "drv/d3d/tex_video.h"
#include "util/quilm/tree.h"

namespace {

// Creations share one key with those of textures and batches (d3d_tex.cpp); the texts tell them apart.
constexpr v3d_UtilMsgDef kProgCreated{"eng/frm/eng_frm_texutil.create", "[0:]Direct3D: Created program ID=[1] '[2]'"};
constexpr v3d_UtilMsgDef kProgDestroyed{"drv/imp/direct3d/drv_direct3d_core.destroyprog",
                                        "[0:]Direct3D: Destroying program ID=[1]"};
constexpr v3d_UtilMsgDef kVideoCreated{"eng/frm/eng_frm_texutil.create",
                                       "[0:]Direct3D: Created video texture ID=[1] '[2]'"};

}  // namespace

int v3d_CDrvD3dGfxEng::CreateProg(const v3d_CUtilStr& name, v3d_CUtilQlmChunk* desc, v3d_CUtilNotifyStore* changes) {
    const int id = StoreProg(new v3d_CDrvD3dProgObj(m_progs.env.Get(), m_infoText, name, desc, changes));
    if (v3d_DrvGfxHas(m_flags, v3d_DrvGfxFlag::ReportInfo)) {
        v3d_UtilMsgInfo(m_handler, kProgCreated, "", id, v3d_UtilQlmGetInfo(desc));
    }
    return id;
}

void v3d_CDrvD3dGfxEng::DestroyProg(int id) {
    if (id < 1 || FindProg(id) == nullptr) return;
    if (v3d_DrvGfxHas(m_flags, v3d_DrvGfxFlag::ReportInfo)) v3d_UtilMsgInfo(m_handler, kProgDestroyed, "", id);
    if (m_progs.current == FindProg(id)) {
        // The device must not go on drawing with the program's parts.
        if (v3d_CDrvD3dProg* prog = v3d_CDrvD3dProgObj::GetProg(m_progs.current.Get())) prog->End();
        m_progs.current.Reset();
    }
    m_progs.ids.Free(id);
    m_progs.table.SetAt(id, nullptr);
}

int v3d_CDrvD3dGfxEng::CreateVideoTex(const v3d_CUtilStr& name, v3d_CDrvVideo* video) {
    if (m_textures.env == nullptr) return 0;
    const v3d_CDrvD3dTexFormats formats = ChooseTexFormats(v3d_DrvGfxTexProp::Comp3);
    const int id = StoreTex(new v3d_CDrvD3dVideoTex(m_textures.env.Get(), name, formats, video));
    if (v3d_DrvGfxHas(m_flags, v3d_DrvGfxFlag::ReportInfo)) v3d_UtilMsgInfo(m_handler, kVideoCreated, "", id, name);
    return id;
}
