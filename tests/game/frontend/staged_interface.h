// The sample's own interface texts and fonts as the build stages them, for the screens' tests: a
// resource manager over the staged "common" pack, a painter whose font pages exist and whose glyphs
// go through the interface renderer like everything else, and a picture of what a frame drew (each
// quad in flat colour, blended by its alpha) to look at as a PNG.
#pragma once

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "drv/support/gfx_recorder.h"
#include "eng/interf/shader.h"
#include "frm/eng/render/extra_passes.h"
#include "game/gui/gui_ports.h"
#include "game/gui/gui_render.h"
#include "support/byte_stream.h"

namespace {

/// Serves the files of the staged pack "common".
class StagedResources final : public v3d_CDrvResMgr {
public:
    void Init(v3d_CUtilMsgHandler*, const v3d_CUtilStr&, v3d_CCompFactoryDisp*, v3d_CUtilMemStack*,
              v3d_CUtilStorageMgr*, v3d_CCompObj*, v3d_CUtilQlmChunk*) override {}
    void Done() override {}
    void Step() override {}
    void GetResource(v3d_CUtilPtr<v3d_CUtilStream>& stream, bool& final, v3d_CUtilNotify*, const v3d_CUtilStr&,
                     const v3d_CUtilStr& name, bool, v3d_DrvResGenerosity) override {
        final = true;
        const std::vector<std::uint8_t> bytes = Read(std::string(name.View()));
        stream = bytes.empty() ? nullptr : new ByteStream(bytes);
    }
    void RefreshAll() override {}
    void Refresh(const v3d_CUtilStr&, const v3d_CUtilStr&) override {}

    static std::vector<std::uint8_t> Read(const std::string& name) {
        std::ifstream in(std::filesystem::path(VORAK_SAMPLE_STAGE) / "common" / name, std::ios::binary);
        if (!in) return {};
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static std::string ReadText(const std::string& name) {
        const std::vector<std::uint8_t> bytes = Read(name);
        return {bytes.begin(), bytes.end()};
    }
};

/// A font page: any name exists.
class PageTex final : public v3d_CEngTex {
public:
    explicit PageTex(std::string name) : m_name(std::move(name)) {}
    v3d_CEngState* GetState() override { return nullptr; }
    int GetId() const override { return 0; }
    v3d_CUtilStr GetSource() const override { return "test"; }
    v3d_CUtilStr GetName() const override { return v3d_CUtilStr(m_name); }
    float GetLen() override { return 0.0f; }
    void Goto(float) override {}
    void PlayFrom(float) override {}
    float GetPos() override { return 0.0f; }
    bool IsPlaying() override { return false; }

private:
    std::string m_name;
};

/// The interface renderer's painter, with font pages that always load.
class PagePainter final : public gui::Painter {
public:
    int GetDisplayWidth() override { return gui::GUIRender_GetPainter().GetDisplayWidth(); }
    int GetDisplayHeight() override { return gui::GUIRender_GetPainter().GetDisplayHeight(); }
    v3d_CUtilPtr<v3d_CEngTex> LoadTexture(const v3d_CUtilStr& name) override {
        return new PageTex(std::string(name.View()));
    }
    void DrawClippedRect(v3d_CEngTex* texture, const gui::PixelRect& rect, const gui::TexRect& uv,
                         std::uint32_t argb) override {
        gui::GUIRender_GetPainter().DrawClippedRect(texture, rect, uv, argb);
    }
};

/// One drawn quad in display pixels.
struct PictureQuad {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::uint32_t argb = 0;
};

/// Every quad listed since the last call, drawn through the recorder in key order, in display pixels.
inline std::vector<PictureQuad> DrawnPictureQuads(GfxRecorder& gfx) {
    std::vector<PictureQuad> quads;
    v3d_CUtilArray<v3d_CEngRenderPass> list = EngUtil_ExtraPasses();
    EngUtil_ExtraPasses().Clear();
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
    const float w = static_cast<float>(gfx.screenWidth);
    const float h = static_cast<float>(gfx.screenHeight);
    gfx.onPaint = [&](const v3d_CDrvGfxDrawRec* rec, int) {
        const auto* pos = static_cast<const float*>(rec->streams[0].data);
        const auto* col = static_cast<const std::uint32_t*>(rec->streams[1].data);
        for (int q = 0; q < rec->vertexRange.count / 4; ++q) {
            const int v = rec->vertexRange.first + 4 * q;
            quads.push_back(
                {pos[3 * v] * w, pos[3 * v + 1] * h, pos[3 * (v + 2)] * w, pos[3 * (v + 2) + 1] * h, col[v]});
        }
    };
    for (const v3d_CEngRenderPass& pass : list) pass.shaderJob->Perform(pass, nullptr);
    gfx.onPaint = nullptr;
    return quads;
}

/// The quads over a dark grey ground, each in its flat colour blended by its alpha, RGBA rows top first.
inline std::vector<std::uint8_t> PaintPicture(const std::vector<PictureQuad>& quads, int w, int h) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 40);
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    for (const PictureQuad& q : quads) {
        const int x0 = std::max(0, static_cast<int>(std::lround(std::min(q.x0, q.x1))));
        const int x1 = std::min(w, static_cast<int>(std::lround(std::max(q.x0, q.x1))));
        const int y0 = std::max(0, static_cast<int>(std::lround(std::min(q.y0, q.y1))));
        const int y1 = std::min(h, static_cast<int>(std::lround(std::max(q.y0, q.y1))));
        const float a = static_cast<float>(q.argb >> 24) / 255.0f;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                std::uint8_t* p =
                    &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) *
                          4];
                for (int c = 0; c < 3; ++c) {
                    const float src = static_cast<float>((q.argb >> (16 - 8 * c)) & 0xFF);
                    p[c] = static_cast<std::uint8_t>(std::lround(src * a + static_cast<float>(p[c]) * (1.0f - a)));
                }
            }
        }
    }
    return rgba;
}

}  // namespace
