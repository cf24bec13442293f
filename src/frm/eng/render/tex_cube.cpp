/*
 * Builds one cube texture out of six separately opened and decoded files. The definition only
 * stores what is needed and makes a new graphics object per request; that object does the work in
 * Load, which serves both as the first load and as the callback of its six watchers. Each Load
 * starts by destroying the old texture, so the id may change or become 0 whenever a file changes.
 */
#include "frm/eng/render/tex_cube.h"

#include "drv/interf/gfx_eng.h"
#include "frm/eng/render/tex_create.h"

v3d_CEngFrmTexCubeDef::v3d_CEngFrmTexCubeDef(const v3d_CEngFrmTexLoadEnv& load, const v3d_CEngFrmCubeTexEnv& cube,
                                             const v3d_CUtilStr& name, const v3d_CUtilStr& info, int props)
    : m_load(load), m_cube(cube), m_name(name), m_info(info), m_props(props) {}

void v3d_CEngFrmTexCubeDef::CreateGfx(v3d_CUtilPtr<v3d_CEngTexGfx>& out, v3d_CEngGfxEnv* gfxEnv) {
    out = gfxEnv != nullptr ? new v3d_CEngFrmTexCubeGfx(m_load, m_cube, gfxEnv, m_name, m_info, m_props) : nullptr;
}

v3d_CEngFrmTexCubeGfx::v3d_CEngFrmTexCubeGfx(const v3d_CEngFrmTexLoadEnv& load, const v3d_CEngFrmCubeTexEnv& cube,
                                             v3d_CEngGfxEnv* gfxEnv, const v3d_CUtilStr& name, const v3d_CUtilStr& info,
                                             int props)
    : m_load(load), m_cube(cube), m_gfxEnv(gfxEnv), m_name(name), m_info(info), m_props(props) {
    // The watchers need their target before Load hands them to the resource manager. All six call
    // the same method, so one changed face rebuilds the whole cube.
    for (auto& changed : m_changed) changed.Set(this, &v3d_CEngFrmTexCubeGfx::Load);
    Load();
}

v3d_CEngFrmTexCubeGfx::~v3d_CEngFrmTexCubeGfx() {
    DestroyTex();
}

void v3d_CEngFrmTexCubeGfx::DestroyTex() {
    if (m_texId != 0 && m_gfxEnv->gfxEng != nullptr) m_gfxEnv->gfxEng->DestroyTex(m_texId);
    // Load can return before it creates a new texture; without this reset the destroyed id would
    // still be given out.
    m_texId = 0;
}

void v3d_CEngFrmTexCubeGfx::Load() {
    DestroyTex();
    const v3d_CEngFrmNameRun run = v3d_CEngFrmNameRun::Split(m_name, '?');
    if (!run.legal) v3d_UtilMsgError(m_load.msgHandler.Get(), v3d_EngFrmMsgIllegalCubeName, m_info, m_name);
    for (int face = 0; face < 6; ++face) {
        const v3d_CUtilStr faceName = run.With(m_cube.faces[face].View());
        const v3d_CUtilPtr<v3d_CUtilStream> stream =
            m_load.Open(&m_changed[face], m_info, faceName, true, v3d_DrvResGenerosity::AllowMissing);
        if (stream == nullptr) return m_load.ReportNotLoaded(m_info, faceName, v3d_EngFrmCubeFaceFormats);
        const v3d_CUtilPtr<v3d_CUtilBitmap> bitmap = m_load.Decode(m_info, stream.Get());
        if (bitmap == nullptr || bitmap->IsEmpty()) {
            v3d_UtilMsgError(m_load.msgHandler.Get(), v3d_EngFrmMsgCubeFaceNotFound, m_info, faceName);
            return;
        }
        // The first face alone fixes the size and the image flags; later faces of another size are
        // scaled on upload. If creation gives 0, the loop still opens and decodes the other faces,
        // but their uploads do nothing.
        if (face == 0) {
            m_texId = EngFrm_CreateTex(m_gfxEnv.Get(), stream->GetName(), m_props, 0, EngFrm_ImageFlagsOf(*bitmap),
                                       bitmap->GetWidth(), bitmap->GetHeight(), 1);
        }
        EngFrm_UploadBitmap(m_gfxEnv.Get(), m_texId, face, bitmap.Get());
    }
}

void v3d_CEngFrmTexCubeGfx::GetExtent(int& width, int& height, int& depth) {
    width = height = depth = 0;
    if (m_texId != 0 && m_gfxEnv->gfxEng != nullptr) m_gfxEnv->gfxEng->GetTexExtent(m_texId, width, height, depth);
}
