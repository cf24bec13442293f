/*
 * Makes driver textures from image files or from identifiers, and reports their extents. A static
 * definition only keeps names and the loading environment; the graphics object it creates opens
 * the file in Load, first from its constructor and later when m_changed is told. Texture id 0
 * means no texture, and the extent queries and destructors test the id before they call the
 * driver.
 */
#include "frm/eng/render/tex_static.h"

#include "drv/interf/gfx_eng.h"
#include "frm/eng/render/tex_create.h"

v3d_CEngFrmTexStaticDef::v3d_CEngFrmTexStaticDef(const v3d_CEngFrmTexLoadEnv& load, const v3d_CUtilStr& name,
                                                 const v3d_CUtilStr& info, int props)
    : m_load(load), m_name(name), m_info(info), m_props(props) {}

void v3d_CEngFrmTexStaticDef::CreateGfx(v3d_CUtilPtr<v3d_CEngTexGfx>& out, v3d_CEngGfxEnv* gfxEnv) {
    out = gfxEnv != nullptr ? new v3d_CEngFrmTexStaticGfx(m_load, gfxEnv, m_name, m_info) : nullptr;
}

void v3d_CEngFrmTexStaticDef::GetExtent(int& width, int& height, int& depth) {
    width = height = depth = 0;
    // The image is decoded on each call and nothing is kept, so every query costs a full load. The
    // null observer means that later changes of the file are not followed from here.
    const v3d_CUtilPtr<v3d_CUtilStream> stream =
        m_load.Open(nullptr, m_info, m_name, true, v3d_DrvResGenerosity::WantFinal);
    // A missing file is no image: the loader is not asked, so it reports nothing.
    if (stream == nullptr) return;
    const v3d_CUtilPtr<v3d_CUtilBitmap> bitmap = m_load.Decode(m_info, stream.Get());
    if (bitmap == nullptr || bitmap->IsEmpty()) return;
    width = bitmap->GetWidth();
    height = bitmap->GetHeight();
    depth = 1;
}

v3d_CEngFrmTexStaticGfx::v3d_CEngFrmTexStaticGfx(const v3d_CEngFrmTexLoadEnv& load, v3d_CEngGfxEnv* gfxEnv,
                                                 const v3d_CUtilStr& name, const v3d_CUtilStr& info)
    : m_load(load), m_gfxEnv(gfxEnv), m_name(name), m_info(info) {
    // The observer needs its target before Load, which hands it to Open.
    m_changed.Set(this, &v3d_CEngFrmTexStaticGfx::Load);
    Load();
}

v3d_CEngFrmTexStaticGfx::~v3d_CEngFrmTexStaticGfx() {
    DestroyTex();
}

void v3d_CEngFrmTexStaticGfx::DestroyTex() {
    if (m_texId != 0 && m_gfxEnv->gfxEng != nullptr) m_gfxEnv->gfxEng->DestroyTex(m_texId);
    m_texId = 0;
}

void v3d_CEngFrmTexStaticGfx::Load() {
    // The old texture goes first, so a reload that finds no usable file ends with id 0 and not
    // with the former image.
    DestroyTex();
    const v3d_CUtilPtr<v3d_CUtilStream> stream =
        m_load.Open(&m_changed, m_info, m_name, true, v3d_DrvResGenerosity::AllowMissing);
    if (stream != nullptr) m_texId = EngFrm_CreateTexFromStream(m_gfxEnv.Get(), stream.Get());
    if (m_texId == 0 && m_gfxEnv->gfxEng != nullptr) m_load.ReportNotLoaded(m_info, m_name, v3d_EngFrmDriverTexFormats);
}

void v3d_CEngFrmTexStaticGfx::GetExtent(int& width, int& height, int& depth) {
    width = height = depth = 0;
    if (m_texId != 0 && m_gfxEnv->gfxEng != nullptr) m_gfxEnv->gfxEng->GetTexExtent(m_texId, width, height, depth);
}

void v3d_CFrmTexIdentDef::CreateGfx(v3d_CUtilPtr<v3d_CEngTexGfx>& out, v3d_CEngGfxEnv* gfxEnv) {
    out = gfxEnv != nullptr && gfxEnv->gfxEng != nullptr ? new v3d_CEngFrmTexRawGfx(gfxEnv->gfxEng.Get(), m_ident)
                                                         : nullptr;
}

v3d_CEngFrmTexRawGfx::v3d_CEngFrmTexRawGfx(v3d_CDrvGfxEng* gfx, const v3d_CUtilStr& identifier) : m_gfx(gfx) {
    m_texId = m_gfx->CreateTexRaw(identifier);
}

v3d_CEngFrmTexRawGfx::~v3d_CEngFrmTexRawGfx() {
    // Only positive ids count as textures here; 0 and negative ids are not handed back to the
    // driver.
    if (m_texId > 0) m_gfx->DestroyTex(m_texId);
}

void v3d_CEngFrmTexRawGfx::GetExtent(int& width, int& height, int& depth) {
    width = height = depth = 0;
    if (m_texId > 0) m_gfx->GetTexExtent(m_texId, width, height, depth);
}
