// What text costs the interface. A font of the large file form holds 3,192 glyph records; measuring
// a text finds each code point's records by bisection over the records sorted by code point, where
// a linear scan of the same table, as the file lists it, reads about half the records per character.
// Both benchmarks measure the same 2,000-character text of code points spread over the whole table
// and check that they agree; measuring allocates nothing.
//
// A menu screen of 204 widgets with 2,000 glyphs, painted through the widget tree, the interface
// renderer and the paint-quad batches to a driver that counts its paints, one frame per iteration: a
// framed panel, a title and eight columns of 24 text buttons in sizers, which lay out and place their
// children again every frame, one button focused. Runs of one texture break only where the paint
// order changes texture (the focused button's highlight between two texts), so the benchmark fails
// when a texture costs more than 2 paints, or when a frame after the warm-up allocates.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "eng/interf/gfx_env.h"
#include "font_file_writer.h"
#include "frm/eng/render/extra_passes.h"
#include "frm/eng/render/null_gfx.h"
#include "game/gui/button.h"
#include "game/gui/font.h"
#include "game/gui/frame.h"
#include "game/gui/gui_ports.h"
#include "game/gui/gui_render.h"
#include "game/gui/gui_tex.h"
#include "game/gui/window.h"
#include "game/render/gui_gfx.h"
#include "game/render/paint_quad.h"
#include "paint_support.h"
#include "support/alloc_count.h"
#include "util/base/unicode.h"

namespace {

using bench::AllocationCounter;
using bench::Allocations;

constexpr int kRecords = gui::FontFileData::kLargeCapacity;
constexpr int kFirstCodePoint = 0x4E00;
constexpr int kCharacters = 2000;

/// A full large font: one record per code point from U+4E00, listed in shuffled order as a
/// generator that packs pages by size would list them; advances 10 to 29.
const gui::FontFileData& LargeFont() {
    static const gui::FontFileData data = [] {
        gui::FontFileData d;
        d.faceName = "bench";
        d.pixelSize = 24;
        d.pageCount = 4;
        for (int i = 0; i < kRecords; ++i) {
            gui::FontGlyph g;
            g.codePoint = kFirstCodePoint + i;
            g.advance = 10 + i % 20;
            g.width = 20;
            g.height = 24;
            g.page = i % 4;
            d.glyphs.push_back(g);
        }
        std::shuffle(d.glyphs.begin(), d.glyphs.end(), std::mt19937(5));
        return d;
    }();
    return data;
}

const std::string& Text() {
    static const std::string text = [] {
        std::string t;
        std::mt19937 rng(9);
        char bytes[8];
        for (int i = 0; i < kCharacters; ++i) {
            t.append(bytes, static_cast<std::size_t>(v3d_UtilUtf8Encode(
                                bytes, kFirstCodePoint + static_cast<int>(rng() % static_cast<unsigned>(kRecords)))));
        }
        return t;
    }();
    return text;
}

/// The width by a scan of every record for every character, as the file lists them.
float LinearMeasure(const std::vector<gui::FontGlyph>& glyphs, const std::string& text) {
    float width = 0.0f;
    const char* cursor = text.c_str();
    for (int c = v3d_UtilUnicodeGetChar(cursor); c != 0; c = v3d_UtilUnicodeGetChar(cursor)) {
        for (const gui::FontGlyph& g : glyphs)
            if (g.codePoint == c) width += static_cast<float>(g.advance);
    }
    return width;
}

void GlyphLookupIndexed(benchmark::State& state) {
    v3d_CUtilPtr<gui::Font> font = new gui::Font;
    if (!font->Parse(FontFile_Write(LargeFont()), true)) return state.SkipWithError("the font was refused");
    const float expected = LinearMeasure(LargeFont().glyphs, Text());
    float width = 0.0f;
    {
        AllocationCounter count(state, Allocations::Forbidden);
        for (auto _ : state) {
            width = font->Measure(Text());
            benchmark::DoNotOptimize(width);
        }
    }
    if (width != expected) state.SkipWithError("the indexed look-up measured another width");
    state.counters["records"] = kRecords;
    state.SetItemsProcessed(state.iterations() * kCharacters);
}
BENCHMARK(GlyphLookupIndexed)->Unit(benchmark::kMicrosecond);

void GlyphLookupLinearScan(benchmark::State& state) {
    const std::vector<gui::FontGlyph>& glyphs = LargeFont().glyphs;
    for (auto _ : state) {
        float width = LinearMeasure(glyphs, Text());
        benchmark::DoNotOptimize(width);
    }
    state.counters["records"] = kRecords;
    state.SetItemsProcessed(state.iterations() * kCharacters);
}
BENCHMARK(GlyphLookupLinearScan)->Unit(benchmark::kMicrosecond);

/// The renderer's painter with a texture of its own for every name: the font's page and each shared
/// texture get distinct ids.
class NamedTexPainter final : public gui::Painter {
public:
    explicit NamedTexPainter(gui::Painter& display) : m_display(display) {}
    int GetDisplayWidth() override { return m_display.GetDisplayWidth(); }
    int GetDisplayHeight() override { return m_display.GetDisplayHeight(); }
    v3d_CUtilPtr<v3d_CEngTex> LoadTexture(const v3d_CUtilStr&) override { return new bench::PageTex(++m_loaded); }
    void DrawClippedRect(v3d_CEngTex* texture, const gui::PixelRect& rect, const gui::TexRect& uv,
                         std::uint32_t argb) override {
        m_display.DrawClippedRect(texture, rect, uv, argb);
    }

private:
    gui::Painter& m_display;
    int m_loaded = 0;
};

/// Lower-case letters on one page, 6 pixels apart.
v3d_CUtilPtr<gui::Font> MenuFont() {
    gui::FontFileData d;
    d.faceName = "menu";
    d.pixelSize = 12;
    d.pageCount = 1;
    for (int c = 'a'; c <= 'z'; ++c) {
        gui::FontGlyph g;
        g.codePoint = c;
        g.advance = 6;
        g.width = 5;
        g.height = 10;
        g.top = 8;
        g.page = 0;
        g.u0 = static_cast<float>(c - 'a') / 32.0f;
        g.u1 = g.u0 + 1.0f / 32.0f;
        g.v1 = 1.0f / 8.0f;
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

constexpr int kColumns = 8;
constexpr int kButtonsPerColumn = 24;
constexpr int kButtonGlyphs = 10;
constexpr int kTitleGlyphs = 80;

void MenuScreen204Widgets(benchmark::State& state) {
    v3d_CUtilPtr<NullGfx> gfx = new NullGfx;
    gfx->screenWidth = 1280;
    gfx->screenHeight = 720;
    v3d_CUtilPtr<v3d_CEngGfxEnv> env = new v3d_CEngGfxEnv;
    env->gfxEng = gfx;
    render::GuiGfx_Set(env.Get());
    v3d_CUtilPtr<gui::GUIRender> render = new gui::GUIRender;
    v3d_CUtilPtr<bench::TexViewCtx> viewCtx = new bench::TexViewCtx;
    render->callObj("bench", nullptr, "set_viewctxobj", viewCtx.Get());
    gui::GuiState().proj.aspect = 16.0f / 9.0f;
    NamedTexPainter painter(gui::GUIRender_GetPainter());
    base::GamePort<gui::Painter>::Set(&painter);
    gui::LoadSharedTextures();
    const v3d_CUtilPtr<gui::Font> font = MenuFont();

    int widgets = 0;
    int glyphs = 0;
    v3d_CUtilPtr<gui::Screen> screen = new gui::Screen;
    v3d_CUtilPtr<gui::Frame> panel = new gui::Frame;
    panel->SetStyle(1);
    panel->SetPos({40, 30});
    panel->SetSize({560, 420});
    v3d_CUtilPtr<gui::Label> title = new gui::Label({60, 40}, font.Get(), gui::Align::kLeft);
    title->SetText(std::string(kTitleGlyphs, 't'));
    v3d_CUtilPtr<gui::BoxSizer> row = new gui::BoxSizer(gui::BoxSizer::kHorizontal);
    row->SetPos({60, 70});
    screen->AddChild(panel.Get());
    screen->AddChild(title.Get());
    screen->AddChild(row.Get());
    widgets += 4;
    glyphs += kTitleGlyphs;
    gui::Widget* focused = nullptr;
    for (int c = 0; c < kColumns; ++c) {
        v3d_CUtilPtr<gui::BoxSizer> column = new gui::BoxSizer(gui::BoxSizer::kVertical);
        row->AddChild(column.Get());
        ++widgets;
        for (int b = 0; b < kButtonsPerColumn; ++b) {
            v3d_CUtilPtr<gui::LabelButton> button = new gui::LabelButton(font.Get(), {0, 0}, {200, 40});
            button->SetStyle(4);
            std::string text(kButtonGlyphs, static_cast<char>('a' + (c * kButtonsPerColumn + b) % 26));
            button->SetText(text);
            column->AddChild(button.Get());
            if (focused == nullptr) focused = button.Get();
            ++widgets;
            glyphs += kButtonGlyphs;
        }
    }
    screen->Open();
    gui::SetFocus(focused);

    const auto frame = [&] {
        screen->PaintScreen(0.016f);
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
    // The frame's nine textures, the highlight and the font's page.
    constexpr int kTextures = 9 + 1 + 1;
    if (paintsPerFrame > 2 * kTextures) state.SkipWithError("more than 2 paints per texture");
    state.counters["paints_per_frame"] = paintsPerFrame;
    state.counters["widgets"] = widgets;
    state.counters["glyphs"] = glyphs;
    state.SetItemsProcessed(state.iterations() * glyphs);

    gui::ResetFocus();
    screen.Reset();
    base::GamePort<gui::Painter>::Set(nullptr);
    gui::ReleaseSharedTextures();
    gui::ResetGuiRender();
    render::PaintQuadBatch_ResetAll();
}
BENCHMARK(MenuScreen204Widgets)->Unit(benchmark::kMicrosecond);

}  // namespace
