/// The two standard begin objects of a render: one starts the main part of a render in the main target,
/// the other in a texture; both clear what they start in.
///
/// Each borrows its driver, which outlives it; a begin object outlives the render it is given to. With
/// no driver, `Begin` does nothing.
#pragma once

#include "drv/interf/gfx_eng.h"
#include "eng/interf/render_ctx.h"
#include "util/math/vec.h"

/// Selects the main target (adapted to the window's client size) and clears it.
class v3d_CEngUtilStdRenderBeginMain final : public v3d_CEngRenderBegin {
public:
    v3d_CEngUtilStdRenderBeginMain(v3d_CDrvGfxEng* gfx, int target, const v3d_CUtilVec4<float>& colour, float depth,
                                   int stencil) noexcept
        : m_gfx(gfx), m_target(target), m_colour(colour), m_depth(depth), m_stencil(stencil) {}

    void Begin() override;

private:
    v3d_CDrvGfxEng* m_gfx;
    int m_target;
    v3d_CUtilVec4<float> m_colour;
    float m_depth;
    int m_stencil;
};

/// Starts rendering into one texture of the given size and clears it.
class v3d_CEngUtilStdRenderBeginSingleTex final : public v3d_CEngRenderBegin {
public:
    v3d_CEngUtilStdRenderBeginSingleTex(v3d_CDrvGfxEng* gfx, int width, int height, const v3d_CDrvGfxTexTarget& tex,
                                        const v3d_CUtilVec4<float>& colour, float depth, int stencil) noexcept
        : m_gfx(gfx),
          m_width(width),
          m_height(height),
          m_tex(tex),
          m_colour(colour),
          m_depth(depth),
          m_stencil(stencil) {}

    void Begin() override;

private:
    v3d_CDrvGfxEng* m_gfx;
    int m_width;
    int m_height;
    v3d_CDrvGfxTexTarget m_tex;
    v3d_CUtilVec4<float> m_colour;
    float m_depth;
    int m_stencil;
};
