/// Animated textures: numbered frame files named by one run of "#" in the texture name, which the frame
/// number replaces, padded with zeros to the run's length ("fire##.dds" gives "fire00.dds",
/// "fire01.dds", ...). Frames are loaded in order until the first missing one, at most as many as the
/// run's digits can number; a name without "#" has none.
///
/// A name without a run, or with a second one, is reported once by the definition, and its frames are
/// still looked for with the first run replaced and the rest kept. The phase 0 to 1 picks the frame
/// (floor(frames x phase), held at both ends). Frames are loaded when the graphics object is made and
/// not again; it owns their driver textures. A missing first frame, and each frame the driver cannot
/// read, is told in an information line (tex_load.h). Main thread only.
#pragma once

#include "eng/interf/gfx_env.h"
#include "eng/interf/tex.h"
#include "frm/eng/render/tex_load.h"
#include "util/base/msg.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/cont/array.h"

inline constexpr v3d_UtilMsgDef v3d_EngFrmMsgIllegalAnimName{"frm/output/frm_tex_std.tex_animation_not_found",
                                                             "[0:]Illegal texture animation name \"[1]\"."};

class v3d_CEngFrmTexAnimDef final : public v3d_CEngTexDef {
public:
    v3d_CEngFrmTexAnimDef(const v3d_CEngFrmTexLoadEnv& load, const v3d_CUtilStr& name, const v3d_CUtilStr& info,
                          int props);

    bool IsUnique() override { return false; }
    void CreateGfx(v3d_CUtilPtr<v3d_CEngTexGfx>& out, v3d_CEngGfxEnv* gfxEnv) override;
    void GetExtent(int& width, int& height, int& depth) override { width = height = depth = 0; }
    float GetLength() override { return 0; }
    v3d_CCompObj* GetAux() override { return nullptr; }
    int GetProps() const noexcept { return m_props; }

private:
    v3d_CEngFrmTexLoadEnv m_load;
    v3d_CUtilStr m_info;
    v3d_CEngFrmNameRun m_run;
    int m_props;
};

class v3d_CEngFrmTexAnimGfx final : public v3d_CEngTexGfx {
public:
    v3d_CEngFrmTexAnimGfx(const v3d_CEngFrmTexLoadEnv& load, v3d_CEngGfxEnv* gfxEnv, const v3d_CEngFrmNameRun& run,
                          const v3d_CUtilStr& info);
    ~v3d_CEngFrmTexAnimGfx() override;

    bool IsUnique() override { return false; }
    /// The extent of frame 0.
    void GetExtent(int& width, int& height, int& depth) override;
    float GetLength() override { return 0; }
    int GetFrameCount() override { return m_frames.GetCount(); }
    int GetTexId(float phase) override;
    void Goto(float) override {}
    void PlayFrom(float) override {}

private:
    v3d_CUtilPtr<v3d_CEngGfxEnv> m_gfxEnv;
    v3d_CUtilArray<int> m_frames;
};
