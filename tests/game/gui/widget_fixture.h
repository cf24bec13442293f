// What the widget tests share: the interface renderer's drawing path down to a recording driver, so
// that a test reads every quad a widget painted (priority, driver texture, screen fractions, texture
// coordinates, colour), textures with ids of their own, a system pointer the test moves, and the
// mouse cursor whose live pointer screens follow.
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "drv/support/gfx_recorder.h"
#include "eng/interf/access_gfx.h"
#include "eng/interf/gfx_env.h"
#include "eng/interf/shader.h"
#include "eng/interf/tex.h"
#include "frm/eng/render/extra_passes.h"
#include "game/base/globals.h"
#include "game/gui/gui_render.h"
#include "game/gui/gui_tex.h"
#include "game/gui/window.h"
#include "game/input/mouse_cursor.h"
#include "game/render/gui_gfx.h"
#include "game/render/paint_quad.h"
#include "gui_fixture.h"

namespace {

/// A texture whose engine id is also its driver id.
class IdTex final : public v3d_CEngTex {
public:
    IdTex(int id, std::string name) : m_id(id), m_name(std::move(name)) {}
    v3d_CEngState* GetState() override { return nullptr; }
    int GetId() const override { return m_id; }
    v3d_CUtilStr GetSource() const override { return "test"; }
    v3d_CUtilStr GetName() const override { return v3d_CUtilStr(m_name); }
    float GetLen() override { return 0.0f; }
    void Goto(float) override {}
    void PlayFrom(float) override {}
    float GetPos() override { return 0.0f; }
    bool IsPlaying() override { return false; }

private:
    int m_id;
    std::string m_name;
};

// Answers the same id at any time, so the number in the driver's SetTex call is the engine id that
// a test compares.
class IdTexGfx final : public v3d_CEngTexGfx {
public:
    explicit IdTexGfx(int id) : m_id(id) {}
    bool IsUnique() override { return false; }
    void GetExtent(int& w, int& h, int& d) override { w = h = 64, d = 1; }
    float GetLength() override { return 0.0f; }
    int GetFrameCount() override { return 1; }
    int GetTexId(float) override { return m_id; }
    void Goto(float) override {}
    void PlayFrom(float) override {}

private:
    int m_id;
};

// Resolves textures and answers null or 0 for everything else, so the drawing path under test can
// rely on nothing but textures from it.
class IdViewCtx final : public v3d_CEngViewCtx {
public:
    v3d_CEngClientImage* GetImage() override { return nullptr; }
    v3d_CEngAccessBase* GetAccess() override { return nullptr; }
    v3d_CUtilMsgHandler* GetMsgHandler() override { return nullptr; }
    v3d_CUtilMemStack* GetMemStack() override { return nullptr; }
    v3d_CEngGfxEnv* GetGfxEnv() override { return nullptr; }
    v3d_CEngShaderGfx* GetShaderGfx(int) override { return nullptr; }
    // Creates the entry on first use. The map keeps the reference, so the returned raw pointer is
    // good for as long as this context lives.
    v3d_CEngTexGfx* GetTexGfx(int id) override {
        v3d_CUtilPtr<IdTexGfx>& gfx = m_textures[id];
        if (!gfx) gfx = new IdTexGfx(id);
        return gfx.Get();
    }
    v3d_CEngShaderInst* GetShaderInst(int) override { return nullptr; }
    void UpdateInstQueries(int) override {}
    int GetWhiteTex() override { return 0; }
    int GetTexGfxCount() override { return static_cast<int>(m_textures.size()); }

private:
    std::map<int, v3d_CUtilPtr<IdTexGfx>> m_textures;
};

// Tests set the position through the fields. A warp is recorded but does not move x and y, so a
// later read still gives the position the test chose.
class TestPointer final : public gui::SystemPointer {
public:
    bool GetClientPos(int& px, int& py, int& w, int& h) override {
        px = x, py = y, w = width, h = height;
        return true;
    }
    void WarpClient(int px, int py) override { warps.emplace_back(px, py); }
    void SetShown(bool) override {}

    int x = 0, y = 0, width = 640, height = 480;
    std::vector<std::pair<int, int>> warps;
};

/// One quad as the driver drew it: screen fractions and texture coordinates of its top-left and
/// bottom-right corners.
struct DrawnRect {
    int priority = 0;
    int texId = 0;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    // Taken from the quad's first vertex; a colour that differs between corners does not show
    // here.
    std::uint32_t argb = 0;
    /// The same corners in virtual-screen units of a 4:3 display.
    float X0() const { return x0 * 640; }
    float Y0() const { return y0 * 480; }
    // For example, x0 of 0.1 and x1 of 0.2 give a width of 64 units.
    float W() const { return (x1 - x0) * 640; }
    float H() const { return (y1 - y0) * 480; }
};

class WidgetTest : public GuiTest {
protected:
    WidgetTest() {
        // The renderer state and the focus are shared by the whole process, so whatever an earlier
        // test left is cleared before this one sets its own.
        gui::ResetGuiRender();
        gui::ResetFocus();
        gfx->screenWidth = 640;
        gfx->screenHeight = 480;
        gfxEnv->gfxEng = gfx;
        render::GuiGfx_Set(gfxEnv.Get());
        render->callObj("test", nullptr, "set_viewctxobj", viewCtx.Get());
        base::GamePort<gui::SystemPointer>::Set(&pointer);
        base::Globals().prefs.hardwareMouse = true;
        base::Globals().prefs.controller = 1;
    }
    ~WidgetTest() override {
        gui::ResetFocus();
        gui::ReleaseSharedTextures();
        // The colour is returned by reference and a test may change it, so opaque white is put
        // back.
        gui::ButtonFocusColor() = 0xFFFFFFFFu;
        gui::ResetGuiRender();
        render::PaintQuadBatch_ResetAll();
        // Passes listed but not drawn would otherwise turn up in the next test's Drawn().
        EngUtil_ExtraPasses().Clear();
        // Withdrawn here because the environment is a member and is destroyed right after this
        // body.
        render::GuiGfx_Set(nullptr);
    }

    /// A texture for the painter to hand out under that name, with its own id.
    v3d_CUtilPtr<v3d_CEngTex> Texture(const std::string& name) {
        v3d_CUtilPtr<v3d_CEngTex>& tex = textures[name];
        // The look-up above has already inserted the name, so size() counts it: the first texture
        // gets id 101, the second 102. A known name keeps its texture and id.
        if (!tex) tex = new IdTex(static_cast<int>(textures.size()) + 100, name);
        return tex;
    }

    /// Every quad listed since the last call, drawn through the recorder in key order; also counts
    /// the paints.
    std::vector<DrawnRect> Drawn() {
        std::vector<DrawnRect> quads;
        // Works on a copy and clears the shared list, so the next call sees only what was painted
        // in between.
        v3d_CUtilArray<v3d_CEngRenderPass> list = EngUtil_ExtraPasses();
        EngUtil_ExtraPasses().Clear();
        // Stable, so passes with equal keys keep the order in which they were listed.
        std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
        int priority = 0;
        int texId = 0;
        paints = 0;
        gfx->onPaint = [&](const v3d_CDrvGfxDrawRec* rec, int) {
            ++paints;
            // The draw record carries vertices but no texture here, so the latest SetTex for stage
            // 0 is looked up backwards in the call log. The prefix has 10 characters, hence
            // substr(10) starts at the id.
            for (std::size_t i = gfx->calls.size(); i-- > 0;) {
                if (gfx->calls[i].rfind("SetTex(0, ", 0) == 0) {
                    texId = std::stoi(gfx->calls[i].substr(10));
                    break;
                }
            }
            // The streams hold three floats for a position, one packed colour and two floats for
            // texture coordinates per vertex.
            const auto* pos = static_cast<const float*>(rec->streams[0].data);
            const auto* col = static_cast<const std::uint32_t*>(rec->streams[1].data);
            const auto* uv = static_cast<const float*>(rec->streams[2].data);
            // A quad is four vertices in a row; v is its top-left corner and v + 2 the opposite
            // one. With a range starting at 8, the second quad has v = 12 and its corners are
            // vertices 12 and 14.
            for (int q = 0; q < rec->vertexRange.count / 4; ++q) {
                const int v = rec->vertexRange.first + 4 * q;
                quads.push_back({priority, texId, pos[3 * v], pos[3 * v + 1], pos[3 * (v + 2)], pos[3 * (v + 2) + 1],
                                 uv[2 * v], uv[2 * v + 1], uv[2 * (v + 2)], uv[2 * (v + 2) + 1], col[v]});
            }
        };
        for (const v3d_CEngRenderPass& pass : list) {
            // The priority fills the key's top 16 bits, so sorting by key sorts by priority first.
            // It is set before Perform because the callback copies it into the quads.
            priority = int(pass.key >> 48);
            pass.shaderJob->Perform(pass, nullptr);
        }
        // The callback refers to this function's locals and must not outlive the call.
        gfx->onPaint = nullptr;
        return quads;
    }

    v3d_CUtilPtr<GfxRecorder> gfx{new GfxRecorder};
    v3d_CUtilPtr<v3d_CEngGfxEnv> gfxEnv{new v3d_CEngGfxEnv};
    v3d_CUtilPtr<gui::GUIRender> render{new gui::GUIRender};
    v3d_CUtilPtr<IdViewCtx> viewCtx{new IdViewCtx};
    TestPointer pointer;
    input::MouseCursor cursor;
    std::map<std::string, v3d_CUtilPtr<v3d_CEngTex>> textures;
    // Driver paints in the last Drawn(); lower than the number of quads when one paint carries
    // several.
    int paints = 0;
};

}  // namespace
