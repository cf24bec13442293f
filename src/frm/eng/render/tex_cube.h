/// Cube textures: six face files named by one run of "?" in the texture name, which each face's word
/// replaces (the texture factory's "ext_cube_negx", "ext_cube_posx", ... "ext_cube_posz", in that
/// order, face 0 being negative x).
///
/// The graphics object loads the faces in order into one cube texture, made with the first face's size
/// and the definition's option flags, and loads them all again when any face file changes. A missing
/// face ends the load with an information line (tex_load.h), as nothing else may report it; a face that
/// cannot be decoded is reported and ends it; the faces loaded
/// so far stay, and without the first there is no texture (id 0). A name without a run, or with a
/// second one, is reported at each load, and the faces are looked for with the first run replaced. The
/// object owns its driver texture. Main thread only.
#pragma once

#include "eng/interf/gfx_env.h"
#include "eng/interf/tex.h"
#include "frm/eng/render/tex_load.h"
#include "util/base/msg.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/cont/notify.h"

inline constexpr v3d_UtilMsgDef v3d_EngFrmMsgIllegalCubeName{"frm/output/frm_tex_std.tex_cube_not_found",
                                                             "[0:]Illegal cubemap name \"[1]\"."};
inline constexpr v3d_UtilMsgDef v3d_EngFrmMsgCubeFaceNotFound{"frm/output/frm_tex_std.tex_cubeface_not_found",
                                                              "[0:]Cubemap face \"[1]\" not found."};

/// The words that name a cube's faces, negative x first.
struct v3d_CEngFrmCubeTexEnv {
    v3d_CUtilStr faces[6];
};

class v3d_CEngFrmTexCubeDef final : public v3d_CEngTexDef {
public:
    /// props are `v3d_EngFrmTexOption` bits of the cube texture made.
    v3d_CEngFrmTexCubeDef(const v3d_CEngFrmTexLoadEnv& load, const v3d_CEngFrmCubeTexEnv& cube,
                          const v3d_CUtilStr& name, const v3d_CUtilStr& info, int props);

    bool IsUnique() override { return false; }
    void CreateGfx(v3d_CUtilPtr<v3d_CEngTexGfx>& out, v3d_CEngGfxEnv* gfxEnv) override;
    void GetExtent(int& width, int& height, int& depth) override { width = height = depth = 0; }
    float GetLength() override { return 0; }
    v3d_CCompObj* GetAux() override { return nullptr; }
    int GetProps() const noexcept { return m_props; }

private:
    v3d_CEngFrmTexLoadEnv m_load;
    v3d_CEngFrmCubeTexEnv m_cube;
    v3d_CUtilStr m_name;
    v3d_CUtilStr m_info;
    int m_props;
};

class v3d_CEngFrmTexCubeGfx final : public v3d_CEngTexGfx {
public:
    v3d_CEngFrmTexCubeGfx(const v3d_CEngFrmTexLoadEnv& load, const v3d_CEngFrmCubeTexEnv& cube, v3d_CEngGfxEnv* gfxEnv,
                          const v3d_CUtilStr& name, const v3d_CUtilStr& info, int props);
    ~v3d_CEngFrmTexCubeGfx() override;

    bool IsUnique() override { return false; }
    void GetExtent(int& width, int& height, int& depth) override;
    float GetLength() override { return 0; }
    int GetFrameCount() override { return 1; }
    int GetTexId(float) override { return m_texId; }
    void Goto(float) override {}
    void PlayFrom(float) override {}

private:
    void Load();
    void DestroyTex();

    v3d_CUtilNotifyObj<v3d_CEngFrmTexCubeGfx> m_changed[6];
    v3d_CEngFrmTexLoadEnv m_load;
    v3d_CEngFrmCubeTexEnv m_cube;
    v3d_CUtilPtr<v3d_CEngGfxEnv> m_gfxEnv;
    v3d_CUtilStr m_name;
    v3d_CUtilStr m_info;
    int m_props;
    int m_texId = 0;
};
