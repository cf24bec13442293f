// The option screen's six windows drawn through the interface renderer at 4:3, 16:9 and 16:10 with the
// sample's fonts and texts: every quad on the screen, no two controls of a window on top of each other,
// and a picture of each for the eye (written as PNG files into the working directory).
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "eng/interf/shader.h"
#include "frm/eng/res/res_files.h"
#include "front_end_fixture.h"
#include "game/frontend/option_screen.h"
#include "game/gui/font_mgr.h"
#include "game/gui/gui_ports.h"
#include "game/input/cmd_converter.h"
#include "game/prefs/preference.h"
#include "mod/quilm/module.h"
#include "staged_interface.h"
#include "support/png_file.h"

namespace {

namespace fs = std::filesystem;
namespace Code = frontend::FrontEndRequestCode;

// Builds the path with "common" below the stage, so names are given with forward slashes as the
// resources name them, for example "data/gui/fonts.cdr".
fs::path Stage(const std::string& name) {
    return fs::path(VORAK_SAMPLE_STAGE) / "common" / name;
}

// Reads in binary so that no byte is translated. A file that cannot be opened gives an empty
// vector and no error, which is why PageOf checks the size before it decodes anything.
std::vector<std::uint8_t> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

/// A font page of the stage: uncompressed 32-bit DDS, whose alpha is the glyphs' coverage.
struct Page {
    // A width of 0 marks a page that has not been loaded; PageOf and Picture both test for it.
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> alpha;
};

/// The fonts' painter for a display of the size: hands out every texture by name and keeps the glyphs.
class PicturePainter final : public gui::Painter {
public:
    // One recorded glyph: the page is kept by name, the rectangle is in display pixels and the
    // texture coordinates are fractions of the page.
    struct Glyph {
        std::string page;
        gui::PixelRect rect;
        gui::TexRect uv;
        std::uint32_t argb;
    };
    // The size comes from the two fields below, which UseDisplay sets before it makes the font
    // manager.
    int GetDisplayWidth() override { return width; }
    int GetDisplayHeight() override { return height; }
    // The texture carries its name and no pixels. The page file is read later, by PageOf, and only
    // for glyphs that Picture draws.
    v3d_CUtilPtr<v3d_CEngTex> LoadTexture(const v3d_CUtilStr& name) override {
        return new PageTex(std::string(name.View()));
    }
    void DrawClippedRect(v3d_CEngTex* texture, const gui::PixelRect& rect, const gui::TexRect& uv,
                         std::uint32_t argb) override {
        glyphs.push_back({texture != nullptr ? std::string(texture->GetName().View()) : "", rect, uv, argb});
    }
    // Loads a page at its first use and keeps it in the map, whose references stay valid while
    // other pages are added. A page whose file is missing keeps width 0.
    const Page& PageOf(const std::string& name) {
        Page& page = pages[name];
        if (page.width != 0) return page;
        const std::vector<std::uint8_t> bytes = ReadAll(Stage(name));
        // A DDS file begins with a 4-byte magic and a 124-byte header, so the pixels start at byte
        // 128.
        if (bytes.size() < 128) return page;
        // Puts a little-endian 32-bit number together byte by byte, which depends neither on
        // alignment nor on the host's byte order.
        const auto u32 = [&](std::size_t at) {
            return static_cast<int>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24);
        };
        // The DDS header stores the height before the width.
        page.height = u32(12);
        page.width = u32(16);
        const std::size_t count = static_cast<std::size_t>(page.width) * static_cast<std::size_t>(page.height);
        if (bytes.size() < 128 + count * 4) return page;
        page.alpha.resize(count);
        // Takes the fourth byte of each pixel: for pixel 2 that is byte 128 + 8 + 3 = 139.
        for (std::size_t i = 0; i < count; ++i) page.alpha[i] = bytes[128 + i * 4 + 3];
        return page;
    }

    int width = 640;
    int height = 480;
    // Grows with each drawn glyph and is not emptied here; the test clears it between the frame
    // that settles the layout and the frame it checks.
    std::vector<Glyph> glyphs;
    std::map<std::string, Page> pages;
};

/// One quad as the driver drew it, in screen fractions.
struct Quad {
    // Two opposite corners, in the order the driver got them. They may be reversed, so readers
    // take the minimum and maximum.
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::uint32_t argb = 0;
};

// Takes the passes the last frame queued, replays them through their shader jobs and collects the
// quads from the draw calls the recorder sees. It also empties the queue, so calling it and
// dropping the result discards a frame.
std::vector<Quad> DrawnQuads(GfxRecorder& gfx) {
    std::vector<Quad> quads;
    v3d_CUtilArray<v3d_CEngRenderPass> list = EngUtil_ExtraPasses();
    EngUtil_ExtraPasses().Clear();
    // The sort must be stable: passes with equal keys keep the order they were queued in, which
    // decides what lies on top in the picture.
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
    gfx.onPaint = [&](const v3d_CDrvGfxDrawRec* rec, int) {
        // Stream 0 holds three floats for each vertex and stream 1 one 32-bit colour.
        const auto* pos = static_cast<const float*>(rec->streams[0].data);
        const auto* col = static_cast<const std::uint32_t*>(rec->streams[1].data);
        // Four vertices make a quad: a range with first 8 and count 12 gives three quads, starting
        // at vertices 8, 12 and 16.
        for (int q = 0; q < rec->vertexRange.count / 4; ++q) {
            const int v = rec->vertexRange.first + 4 * q;
            // Vertex v + 2 is the corner opposite v. For v = 8 the corners are read from floats
            // 24, 25 and 30, 31. The first vertex's colour stands for the whole quad.
            quads.push_back({pos[3 * v], pos[3 * v + 1], pos[3 * (v + 2)], pos[3 * (v + 2) + 1], col[v]});
        }
    };
    for (const v3d_CEngRenderPass& pass : list) pass.shaderJob->Perform(pass, nullptr);
    // The callback refers to the local vector, so it must not outlive this call.
    gfx.onPaint = nullptr;
    return quads;
}

// Mixes a colour over one pixel and leaves the pixel's own alpha alone. Half-transparent red,
// 0x80FF0000, at full coverage over black gives 255 * 128 / 255 = 128 in the red byte. There is no
// range check: the caller clips x and y first.
void Blend(std::vector<std::uint8_t>& rgba, int w, int x, int y, std::uint32_t argb, float coverage) {
    std::uint8_t* p =
        &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4];
    const float a = static_cast<float>(argb >> 24) / 255.0f * coverage;
    for (int c = 0; c < 3; ++c) {
        // The shift is 16, 8 and 0 for c = 0, 1 and 2, which turns the ARGB word into bytes in
        // RGBA order.
        const float src = static_cast<float>((argb >> (16 - 8 * c)) & 0xFF);
        p[c] = static_cast<std::uint8_t>(std::lround(src * a + static_cast<float>(p[c]) * (1.0f - a)));
    }
}

// Puts the sample's fonts, texts and configuration into in-memory resources and makes the actors
// the option screen reads. The fonts are left to UseDisplay, because they depend on the display's
// height.
class OptionPicturesTest : public FrontEndTest {
protected:
    // The working directory is remembered before the body changes it, so that the destructor can
    // put it back.
    OptionPicturesTest() : m_saved(fs::current_path()) {
        disp->Admit(rec.Handler(), "shell", "mod_qlm", v3d_ModQlmEntry, nullptr);
        // Stage files are read after this change, so a relative stage path would be resolved
        // against the test's own directory.
        fs::current_path(dir.Root());
        env->SetResMgr(resources.Get());
        for (const char* name :
             {"data/gui/fonts.cdr", "data/config/client/gui/textdatabase.cdr", "data/text/texts.dat"})
            resources->files[name] = ReadAll(Stage(name));
        for (const auto& entry : fs::directory_iterator(Stage("art/gui/font")))
            if (entry.path().extension() == ".dat")
                resources->files["art/gui/font/" + entry.path().filename().string()] = ReadAll(entry.path());
        // The port keeps the address of a member, so the destructor has to clear it before the
        // painter goes.
        base::GamePort<gui::Painter>::Set(&painter);
        const std::vector<std::uint8_t>& config = resources->files["data/config/client/gui/textdatabase.cdr"];
        textDatabase = Make("mod_engobj_zantor.textdatabase", std::string(config.begin(), config.end()), "textdb");
        gui::SwitchLanguage("en");
        gfxConfig = Make("mod_qlm.data", "name \"gfxconfig\"", "gfxconfig");
        gfxConfig->callChunk("test", nullptr, "set_root", Chunk("gfx { width 1 }").Get());
        prefsActor =
            Make("mod_engobj_zantor.preference", "name \"preference\" extconfig_actor \"gfxconfig\"", "preference");
        // The last number of a mode is its highest antialiasing level. Without modes the video
        // window would have no resolution to show.
        const v3d_CDrvGfxEnumEntry modes[] = {{"a", 1024, 768, 32, 0, 2}, {"a", 1280, 720, 32, 0, 4}};
        prefs::Preference::GetInstance()->SetDisplayModes(modes);
        base::Globals().prefs.controller = 1;
    }
    // Releases the actors in the reverse of the order they were made in, the front end first. The
    // ports are cleared afterwards, while the painter they refer to still exists.
    ~OptionPicturesTest() override {
        frontEnd = nullptr;
        frontEndActor = nullptr;
        fonts = nullptr;
        prefsActor = nullptr;
        gfxConfig = nullptr;
        textDatabase = nullptr;
        gui::TextDatabase::Reset();
        gui::ReleaseSharedTextures();
        base::GamePort<gui::Painter>::Set(nullptr);
        base::GamePort<base::TextPort>::Set(nullptr);
        fs::current_path(m_saved);
    }

    /// The display of the size: the fonts for its height, the interface's aspect ratio.
    void UseDisplay(int width, int height) {
        // The painter's size has to be set before the font manager is made. The old manager is
        // released first, so that two actors named "fontmgr" never exist together.
        painter.width = width;
        painter.height = height;
        fonts = nullptr;
        fonts = Make("mod_engobj_zantor.fontmgr", "name \"fontmgr\" config \"data/gui/fonts.cdr\"", "fontmgr");
        // The three displays give 1.333, 1.778 and 1.6.
        gui::GuiState().proj.aspect = static_cast<float>(width) / static_cast<float>(height);
    }

    /// The frame's quads and glyphs over black.
    std::vector<std::uint8_t> Picture(const std::vector<Quad>& quads) {
        const int w = painter.width;
        const int h = painter.height;
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w * h * 4), 0);
        // Makes the black background opaque; Blend does not touch this byte later.
        for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
        for (const Quad& q : quads) {
            // Edges are rounded to whole pixels and clamped, so the fill loops below need no check
            // of their own. At width 1280, 0.25 becomes column 320.
            const int x0 = std::clamp(static_cast<int>(std::lround(q.x0 * static_cast<float>(w))), 0, w);
            const int x1 = std::clamp(static_cast<int>(std::lround(q.x1 * static_cast<float>(w))), 0, w);
            const int y0 = std::clamp(static_cast<int>(std::lround(q.y0 * static_cast<float>(h))), 0, h);
            const int y1 = std::clamp(static_cast<int>(std::lround(q.y1 * static_cast<float>(h))), 0, h);
            // Untextured here: each quad shows its colour at a quarter of its alpha, so layers stay apart.
            const std::uint32_t faint = (q.argb & 0x00FFFFFFu) | ((q.argb >> 26) << 24);
            // Corners may be reversed, hence the minimum and maximum. The upper edge is left out,
            // so two quads that share an edge do not both paint that column or row.
            for (int y = std::min(y0, y1); y < std::max(y0, y1); ++y)
                for (int x = std::min(x0, x1); x < std::max(x0, x1); ++x) Blend(rgba, w, x, y, faint, 1.0f);
        }
        for (const PicturePainter::Glyph& g : painter.glyphs) {
            const Page& page = painter.PageOf(g.page);
            // Glyphs without a loaded page or without an area are skipped, which also keeps the
            // divisions by width and height below valid.
            if (page.width == 0 || g.rect.width <= 0 || g.rect.height <= 0) continue;
            for (int y = static_cast<int>(g.rect.y); y < static_cast<int>(g.rect.y + g.rect.height); ++y) {
                for (int x = static_cast<int>(g.rect.x); x < static_cast<int>(g.rect.x + g.rect.width); ++x) {
                    // Glyph rectangles are not clamped as the quads are, so pixels off the picture
                    // are dropped here before Blend indexes the buffer.
                    if (x < 0 || y < 0 || x >= w || y >= h) continue;
                    // Samples at the pixel's centre: for a glyph at x = 10 that is 20 wide, column
                    // 10 gives 0.5 / 20 = 0.025.
                    const float fu = (static_cast<float>(x) + 0.5f - g.rect.x) / g.rect.width;
                    const float fv = (static_cast<float>(y) + 0.5f - g.rect.y) / g.rect.height;
                    // Takes the nearest texel without filtering. The clamp keeps a coordinate of
                    // exactly 1 inside the page.
                    const int u = std::clamp(static_cast<int>((g.uv.u0 + (g.uv.u1 - g.uv.u0) * fu) * page.width), 0,
                                             page.width - 1);
                    const int v = std::clamp(static_cast<int>((g.uv.v0 + (g.uv.v1 - g.uv.v0) * fv) * page.height), 0,
                                             page.height - 1);
                    const float coverage =
                        page.alpha[static_cast<std::size_t>(v) * static_cast<std::size_t>(page.width) +
                                   static_cast<std::size_t>(u)] /
                        255.0f;
                    Blend(rgba, w, x, y, g.argb, coverage);
                }
            }
        }
        return rgba;
    }

    /// The controls of the window (not its sizers, spacers or pictures' parts), shown and with an area.
    static void Controls(gui::Widget& widget, std::vector<gui::Widget*>& out) {
        // A hidden window ends the descent, so its children are left out even if they are marked
        // visible themselves.
        if (!widget.IsVisible()) return;
        // A window counts as a container: its children are gathered and the window itself is not,
        // as it would overlap everything it holds.
        if (auto* window = dynamic_cast<gui::Window*>(&widget)) {
            for (const auto& child : window->GetChildren()) Controls(*child, out);
            return;
        }
        const gui::Vec2 size = widget.GetSize();
        if (widget.IsEnabled() && size.x > 0 && size.y > 0) out.push_back(&widget);
    }

    PicturePainter painter;
    v3d_CUtilPtr<ResFiles> resources{new ResFiles};
    v3d_FrmActorPtr textDatabase;
    v3d_FrmActorPtr fonts;
    v3d_FrmActorPtr gfxConfig;
    v3d_FrmActorPtr prefsActor;

private:
    fs::path m_saved;
};

// For each display the fonts and the front end are made anew, then each window is drawn twice and
// the second frame is checked and saved as a picture.
TEST_F(OptionPicturesTest, EveryWindowFitsTheScreenWithoutOverlapAtEachAspectRatio) {
    ASSERT_TRUE(fs::exists(Stage("data/gui/fonts.cdr"))) << "the sample has not been staged in " << VORAK_SAMPLE_STAGE;
    const struct {
        const char* name;
        int width, height;
    } displays[] = {{"4x3", 1024, 768}, {"16x9", 1280, 720}, {"16x10", 1280, 800}};
    const char* tabs[] = {"sound", "gameplay", "video", "keyboard", "mouse", "pad"};
    for (const auto& d : displays) {
        UseDisplay(d.width, d.height);
        gui::ReleaseSharedTextures();
        gui::LoadSharedTextures();
        // The old front end goes before a new one is made, so that its layout is built with the
        // fonts of this display.
        frontEnd = nullptr;
        frontEndActor = nullptr;
        MakeFrontEnd();
        Frame();
        Request(Code::kOpenOptions);
        auto& options = ScreenOf<frontend::OptionScreen>(frontend::ScreenId::kOptions);
        ASSERT_TRUE(frontEnd->IsOnStack(frontend::ScreenId::kOptions));
        for (int tab = 0; tab < frontend::OptionScreen::kWindowCount; ++tab) {
            const std::string where = std::string(tabs[tab]) + " at " + d.name;
            options.OnCommand(tabs[tab], 0);
            // The first frame after the tab change lets the window settle. Its passes and glyphs
            // are thrown away, so that the checks see the second frame alone.
            Frame();
            DrawnQuads(*guiGfx);
            painter.glyphs.clear();
            Frame();
            const std::vector<Quad> quads = DrawnQuads(*guiGfx);
            ASSERT_FALSE(quads.empty()) << where;
            ASSERT_FALSE(painter.glyphs.empty()) << where;
            // Nothing cut off: every quad and glyph lies on the display.
            for (const Quad& q : quads) {
                // The tolerance of 0.0001 is about an eighth of a pixel at 1280 and absorbs
                // rounding only.
                EXPECT_GE(std::min(q.x0, q.x1), -1e-4f) << where;
                EXPECT_LE(std::max(q.x0, q.x1), 1.0001f) << where;
                EXPECT_GE(std::min(q.y0, q.y1), -1e-4f) << where;
                EXPECT_LE(std::max(q.y0, q.y1), 1.0001f) << where;
            }
            for (const PicturePainter::Glyph& g : painter.glyphs) {
                // Glyphs are measured in pixels of the display, unlike the quads, so the tolerance
                // here is half a pixel.
                EXPECT_GE(g.rect.x, -0.5f) << where;
                EXPECT_LE(g.rect.x + g.rect.width, static_cast<float>(d.width) + 0.5f) << where;
                EXPECT_GE(g.rect.y, -0.5f) << where;
                EXPECT_LE(g.rect.y + g.rect.height, static_cast<float>(d.height) + 0.5f) << where;
            }
            // Nothing overlapping: no two controls of the tab row and the window share any area.
            std::vector<gui::Widget*> controls;
            Controls(options.GetWindow(tab), controls);
            for (int t = 0; t < frontend::OptionScreen::kTabCount; ++t) controls.push_back(&options.GetTab(t));
            for (std::size_t i = 0; i < controls.size(); ++i) {
                // Widget positions are in the interface's 640 by 480 units at any display size,
                // hence the limits below.
                const gui::Vec2 a = controls[i]->GetScreenRect();
                const gui::Vec2 as = controls[i]->GetSize();
                EXPECT_GE(a.x, 0.0f) << where;
                EXPECT_GE(a.y, 0.0f) << where;
                EXPECT_LE(a.x + as.x, 640.0f) << where;
                EXPECT_LE(a.y + as.y, 480.0f) << where;
                // Starting at i + 1 compares each pair once and no control with itself.
                for (std::size_t j = i + 1; j < controls.size(); ++j) {
                    const gui::Vec2 b = controls[j]->GetScreenRect();
                    const gui::Vec2 bs = controls[j]->GetSize();
                    // The length the two spans share, negative when they are apart. Spans 10 to
                    // 110 and 105 to 155 give 110 - 105 = 5. Controls overlap only if both
                    // directions exceed half a unit, so touching edges pass.
                    const float dx = std::min(a.x + as.x, b.x + bs.x) - std::max(a.x, b.x);
                    const float dy = std::min(a.y + as.y, b.y + bs.y) - std::max(a.y, b.y);
                    EXPECT_FALSE(dx > 0.5f && dy > 0.5f)
                        << where << ": controls " << i << " (" << a.x << "," << a.y << " " << as.x << "x" << as.y
                        << ") and " << j << " (" << b.x << "," << b.y << " " << bs.x << "x" << bs.y << ")";
                }
            }
            const std::vector<std::uint8_t> rgba = Picture(quads);
            WritePngFile(fs::current_path() / ("options_" + std::string(tabs[tab]) + "_" + d.name + ".png"), d.width,
                         d.height, rgba);
            // The working directory is the test's own, so a second copy goes to the named
            // directory when the variable is set.
            if (const char* keep = std::getenv("VELMORA_KEEP_PICTURES"))
                WritePngFile(fs::path(keep) / ("options_" + std::string(tabs[tab]) + "_" + d.name + ".png"), d.width,
                             d.height, rgba);
        }
    }
}

}  // namespace
