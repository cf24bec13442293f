// What a screen of text costs the renderer. 2,000 glyphs in 20 lines of body text and a title in a
// second font go through the fonts, the interface renderer's painter and the paint-quad batches to a
// driver that draws nothing and counts its paints, one frame per iteration. Each font's glyphs lie on
// its one page, so the screen has two textures; the benchmark fails when a texture costs more than 2
// paints or a frame after the warm-up allocates.
#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "eng/interf/access_gfx.h"
#include "eng/interf/eng_res.h"
#include "eng/interf/gfx_env.h"
#include "eng/interf/shader.h"
#include "eng/interf/tex.h"
#include "font_file_writer.h"
#include "frm/eng/render/extra_passes.h"
#include "frm/eng/render/null_gfx.h"
#include "game/gui/font.h"
#include "game/gui/gui_ports.h"
#include "game/gui/gui_render.h"
#include "game/render/gui_gfx.h"
#include "game/render/paint_quad.h"
#include "paint_support.h"
#include "support/alloc_count.h"

namespace {

using bench::PageTex;
using bench::TexViewCtx;

using bench::AllocationCounter;
using bench::Allocations;

constexpr int kLines = 20;
constexpr int kGlyphsPerLine = 100;

/// The renderer's painter, with page textures of its own: texture n for the n-th font loaded.
class PagePainter final : public gui::Painter {
public:
    explicit PagePainter(gui::Painter& display) : m_display(display) {}
    int GetDisplayWidth() override { return m_display.GetDisplayWidth(); }
    int GetDisplayHeight() override { return m_display.GetDisplayHeight(); }
    v3d_CUtilPtr<v3d_CEngTex> LoadTexture(const v3d_CUtilStr&) override { return new PageTex(++m_loaded); }
    void DrawClippedRect(v3d_CEngTex* texture, const gui::PixelRect& rect, const gui::TexRect& uv,
                         std::uint32_t argb) override {
        m_display.DrawClippedRect(texture, rect, uv, argb);
    }

private:
    gui::Painter& m_display;
    int m_loaded = 0;
};

/// A font of the printable ASCII range on one page.
v3d_CUtilPtr<gui::Font> MakeFont(int pixelSize) {
    gui::FontFileData d;
    d.faceName = "bench";
    d.pixelSize = pixelSize;
    d.pageCount = 1;
    for (int c = 32; c < 127; ++c) {
        gui::FontGlyph g;
        g.codePoint = c;
        g.advance = pixelSize / 2;
        g.width = pixelSize / 2;
        g.height = pixelSize;
        g.page = 0;
        g.u0 = static_cast<float>((c - 32) % 16) / 16.0f;
        g.v0 = static_cast<float>((c - 32) / 16) / 8.0f;
        g.u1 = g.u0 + 1.0f / 32.0f;
        g.v1 = g.v0 + 1.0f / 8.0f;
        d.glyphs.push_back(g);
    }
    v3d_CUtilPtr<gui::Font> font = new gui::Font;
    font->Parse(FontFile_Write(d), false);
    return font;
}

void DrawPasses() {
    v3d_CUtilArray<v3d_CEngRenderPass>& passes = EngUtil_ExtraPasses();
    for (const v3d_CEngRenderPass& pass : passes) pass.shaderJob->Perform(pass, nullptr);
    passes.SetCount(0);
}

void TextScreen2000Glyphs(benchmark::State& state) {
    v3d_CUtilPtr<NullGfx> gfx = new NullGfx;
    gfx->screenWidth = 1280;
    gfx->screenHeight = 720;
    v3d_CUtilPtr<v3d_CEngGfxEnv> env = new v3d_CEngGfxEnv;
    env->gfxEng = gfx;
    render::GuiGfx_Set(env.Get());
    v3d_CUtilPtr<gui::GUIRender> render = new gui::GUIRender;
    v3d_CUtilPtr<TexViewCtx> viewCtx = new TexViewCtx;
    render->callObj("bench", nullptr, "set_viewctxobj", viewCtx.Get());
    PagePainter painter(gui::GUIRender_GetPainter());
    base::GamePort<gui::Painter>::Set(&painter);
    const v3d_CUtilPtr<gui::Font> body = MakeFont(18);
    const v3d_CUtilPtr<gui::Font> title = MakeFont(34);

    std::string line;
    for (int i = 0; i < kGlyphsPerLine; ++i) line += static_cast<char>('a' + i % 26);
    const auto frame = [&] {
        title->DrawText(20, 10, "Velmora", 0xFFFFFFFFu);
        for (int l = 0; l < kLines; ++l) body->DrawText(10, 40 + 20.0f * static_cast<float>(l), line, 0xFFE0E0E0u);
        DrawPasses();
    };
    for (int warm = 0; warm < 3; ++warm) frame();

    gfx->paints = 0;
    std::int64_t frames = 0;
    {
        AllocationCounter count(state, Allocations::Forbidden);
        for (auto _ : state) {
            frame();
            ++frames;
        }
    }
    const double paintsPerFrame = frames > 0 ? static_cast<double>(gfx->paints) / static_cast<double>(frames) : 0;
    // Two textures, one run each.
    if (paintsPerFrame > 2 * 2) state.SkipWithError("more than 2 paints per texture");
    state.counters["paints_per_frame"] = paintsPerFrame;
    state.counters["glyphs"] = kLines * kGlyphsPerLine + 7;
    state.SetItemsProcessed(state.iterations() * (kLines * kGlyphsPerLine + 7));

    base::GamePort<gui::Painter>::Set(nullptr);
    gui::ResetGuiRender();
    render::PaintQuadBatch_ResetAll();
}
BENCHMARK(TextScreen2000Glyphs)->Unit(benchmark::kMicrosecond);

}  // namespace
