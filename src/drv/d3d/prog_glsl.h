/// The shader program of the Direct3D driver: a program description (drv/d3d/prog_desc.h) compiled
/// for the device of a program environment as GLSL, with the constant registers its variant names
/// filled from what each draw hands over (drv/d3d/prog_draw.h).
///
/// Building tries the variants in order and keeps the first whose versions the device offers (as
/// `TestCap` answers "d3d.vertprog.MxN" and "d3d.pixprog.MxN", so the effects level lowers them) and
/// whose parts compile. Each part's text is compiled behind a prelude of its own: a define for
/// every register it tracks (`V3D_PARAMS`, `V3D_WORLDVIEWPROJ`, ...), the predefines, and helpers
/// that multiply by a tracked matrix (`v3d_Mul`) or by a bone (`v3d_MulBone`); docs/shader_programs.md
/// lists them. A part that does not compile is reported with the compiler's text; a program without
/// a variant that builds is reported and not made.
///
/// Ownership: the program holds the program context (and through it the device) and its shaders.
/// Device calls go through the guarded call of the context's trace. Main thread only.
#pragma once

#include <bitset>
#include <string>

#include "drv/d3d/dx_com.h"
#include "drv/d3d/prog.h"
#include "drv/d3d/prog_ctx.h"
#include "drv/d3d/prog_desc.h"
#include "drv/d3d/prog_draw.h"

/// The registers of one program part as the tracked values fill them: their values and which of them
/// a value went to.
struct v3d_CDrvD3dProgConsts {
    v3d_CUtilVec4<float> values[kDrvD3dVertexConstCount];
    std::bitset<kDrvD3dVertexConstCount> set;
};

/// Fills the registers the layout names with what the draw hands over, as far as the part's
/// register file (vertex or pixel) reaches. Fixed values first, so a tracked value placed over one
/// wins.
void v3d_DrvD3dTrackConsts(const v3d_CDrvD3dProgLayout& layout, bool vertex, const v3d_CDrvD3dProgDraw& draw,
                           v3d_CDrvD3dProgConsts& out);

class v3d_CDrvD3dGlslProg final : public v3d_CDrvD3dProg {
public:
    /// The program of the first variant that builds; null, reported, when none does.
    static v3d_CUtilPtr<v3d_CDrvD3dGlslProg> Build(v3d_CDrvD3dProgEnv* env, const v3d_CUtilStr& name,
                                                   const v3d_CDrvD3dProgDesc& desc);
    /// The text a part of the variant is compiled from.
    static std::string Source(const v3d_CDrvD3dProgVariant& variant, bool vertex);
    ~v3d_CDrvD3dGlslProg() override;

    bool HasVertexProg() const override { return bool(m_vs); }
    bool HasPixelProg() const { return bool(m_ps); }
    int GetVertexFlag() const override { return m_vertexFlag; }
    void SetBonePalette(std::span<const v3d_CUtilMat4x4<float>> matrices) override;
    /// Fills the registers of both parts; `Begin` sends them.
    void SetDrawInputs(const v3d_CDrvD3dProgDraw& draw) override;
    void Begin() override;
    void End() override;

    /// The variant built, counted from 0.
    int GetVariant() const { return m_variant; }

private:
    v3d_CDrvD3dGlslProg() = default;

    v3d_CUtilPtr<v3d_CDrvD3dProgCtx> m_ctx;
    v3d_CDrvDxCom<platform::gpu::IDirect3DVertexShader9> m_vs;
    v3d_CDrvDxCom<platform::gpu::IDirect3DPixelShader9> m_ps;
    v3d_CDrvD3dProgLayout m_vsLayout;
    v3d_CDrvD3dProgLayout m_psLayout;
    int m_vertexFlag = 1;
    int m_variant = -1;
    v3d_CDrvD3dProgConsts m_vsConsts;
    v3d_CDrvD3dProgConsts m_psConsts;
};
