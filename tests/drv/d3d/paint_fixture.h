// What the drawing tests share: engines on the real device layer over an offscreen window, spied on
// (spy_device.h), with a memory stack as the program gives them; a mesh builder that makes draw
// records of rectangles given in pixels; and reading back the presented frame.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <vector>

#include "drv/d3d/d3d_fixture.h"
#include "drv/d3d/spy_device.h"
#include "drv/support/window_fixture.h"
#include "util/mem/mem_stack.h"

namespace {

using Rgba = std::array<int, 4>;

/// Rectangles in pixels of a target of the given size, as triangles in the engine's clip space under
/// identity transforms: x to the right, y down, pixel edges on -1 and 1.
class Mesh {
public:
    Mesh(int width, int height) : m_width(float(width)), m_height(float(height)) {}

    /// Four vertices and two clockwise triangles; the colour only when given.
    Mesh& Rect(float x0, float y0, float x1, float y1, float z, v3d_CUtilVec4<float> colour = {-1, -1, -1, -1}) {
        const auto first = std::uint32_t(positions.size());
        for (const auto& [x, y] : {std::pair{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}) {
            positions.push_back({2 * x / m_width - 1, 2 * y / m_height - 1, z});
            colours.push_back(colour);
            coords.push_back({(x - x0) / (x1 - x0), (y - y0) / (y1 - y0)});
            normals.push_back({0, 0, -1});
        }
        for (std::uint32_t corner : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(first + corner);
        withColour = withColour || colour.x >= 0;
        return *this;
    }

    /// The record of everything so far, drawn in one piece; the streams point into the mesh.
    v3d_CDrvGfxDrawRec& Record(bool sixteenBits = false) {
        streams.clear();
        streams.push_back(Stream(v3d_DrvGfxSemantic::Position, v3d_DrvGfxElem::Float3, positions.data(), 12));
        if (withColour)
            streams.push_back(Stream(v3d_DrvGfxSemantic::Color, v3d_DrvGfxElem::Float4, colours.data(), 16));
        if (withNormals)
            streams.push_back(Stream(v3d_DrvGfxSemantic::Normal, v3d_DrvGfxElem::Float3, normals.data(), 12));
        if (withCoords)
            streams.push_back(Stream(v3d_DrvGfxSemantic::TexCoord, v3d_DrvGfxElem::Float2, coords.data(), 8));
        rec = {};
        rec.name = "mesh";
        rec.prim = v3d_DrvGfxPrim::Triangles;
        rec.vertexArrayLength = int(positions.size());
        if (sixteenBits) {
            indices16.assign(indices.begin(), indices.end());
            rec.indices.Set(std::span<const std::uint16_t>(indices16));
        } else {
            rec.indices.Set(std::span<const std::uint32_t>(indices));
        }
        rec.streams = streams;
        rec.vertexRange = {0, int(positions.size())};
        rec.indexRange = {0, int(indices.size())};
        return rec;
    }

    static v3d_CDrvGfxStream Stream(v3d_DrvGfxSemantic semantic, v3d_DrvGfxElem type, const void* data, int stride,
                                    int set = 0) {
        v3d_CDrvGfxStream s;
        s.semantic = semantic;
        s.type = type;
        s.data = data;
        s.stride = stride;
        s.setIndex = set;
        return s;
    }

    std::vector<v3d_CUtilVec3<float>> positions;
    std::vector<v3d_CUtilVec4<float>> colours;
    std::vector<v3d_CUtilVec2<float>> coords;
    std::vector<v3d_CUtilVec3<float>> normals;
    std::vector<std::uint32_t> indices;
    std::vector<std::uint16_t> indices16;
    std::vector<v3d_CDrvGfxStream> streams;
    v3d_CDrvGfxDrawRec rec;
    bool withColour = false;
    bool withNormals = false;
    bool withCoords = false;

private:
    float m_width;
    float m_height;
};

class PaintTest : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        v3d_DrvD3dResetProcess();
        Aborts().clear();
        v3d_DrvD3dSetAbort(RecordAbort);
        v3d_DrvD3dSetObjectMaker([this]() -> IDirect3D9* {
            IDirect3D9* inner = platform::gpu::Direct3DCreate9(D3D_SDK_VERSION);
            if (inner == nullptr) return nullptr;
            m_spy = new SpyD3d(inner, log);
            return m_spy;
        });
    }

    void TearDown() override {
        Drop();
        WindowFixture::TearDown();
        v3d_DrvD3dSetAbort(nullptr);
        v3d_DrvD3dResetProcess();
    }

    /// An engine on a window of the context; false when the layer can make no device here.
    bool Make(int width, int height, std::string_view settings = "", v3d_DrvGfxFlag flags = v3d_DrvGfxFlag::None) {
        if (eng) {
            // A context makes its window once: the next engine gets a new one.
            Drop();
            ctx->Done();
            Pump();
            ctx = new v3d_CDrvWinCtxCtx;
            InitCtx("");
        }
        const v3d_CUtilQlmChunkPtr chunk = D3dChunk(settings);
        v3d_CDrvD3dGfxEng::Setup setup = D3dSetup(rec.Handler(), ctx.Get(), chunk.Get(), flags, width, height);
        setup.memStack = stack.Get();
        eng = new v3d_CDrvD3dGfxEng(setup);
        Pump();
        if (eng->GetDevice() == nullptr) return false;
        device = m_spy->device;
        EXPECT_EQ(rec.ErrorCount(), 0) << rec.LastCode().View();
        eng->UpdateClientSize(0);
        Plain();
        return true;
    }

    void Drop() {
        if (eng) eng->Shutdown();
        eng = nullptr;
        device = nullptr;
        m_spy = nullptr;
    }

    /// Identity transforms, unlit, no depth test, no culling, no blending.
    void Plain() {
        eng->ResetTransf(v3d_DrvGfxTransf::Projection, 0);
        eng->ResetTransf(v3d_DrvGfxTransf::View, 0);
        eng->ClearLights();
        eng->SetDepthTest(false);
        eng->SetCullMode(v3d_DrvGfxCull::None);
        eng->SetBlend(v3d_DrvGfxBlend::One, v3d_DrvGfxBlend::Zero);
    }

    /// Pixel (x, y) of the frame last presented, as red, green, blue, alpha.
    Rgba Presented(int x, int y) {
        const platform::Frame& frame = ctx->GetWindow()->GetPresentedFrame();
        const std::size_t at = (std::size_t(y) * std::size_t(frame.width) + std::size_t(x)) * 4;
        return {frame.rgba[at], frame.rgba[at + 1], frame.rgba[at + 2], frame.rgba[at + 3]};
    }

    /// Presents and answers the whole frame.
    std::vector<std::uint8_t> Frame() {
        eng->EndRender();
        const platform::Frame& frame = ctx->GetWindow()->GetPresentedFrame();
        return {frame.rgba.begin(), frame.rgba.end()};
    }

    /// Until the device has done everything asked before: a query issued last answers only then.
    void Finish() {
        v3d_CDrvDxCom<IDirect3DQuery9> query;
        ASSERT_EQ(eng->GetDevice()->CreateQuery(D3DQUERYTYPE_OCCLUSION, query.Out()), D3D_OK);
        query->Issue(D3DISSUE_BEGIN);
        query->Issue(D3DISSUE_END);
        DWORD samples = 0;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (query->GetData(&samples, sizeof samples, D3DGETDATA_FLUSH) == S_FALSE &&
               std::chrono::steady_clock::now() < giveUp) {
        }
    }

    SpyLog log;
    v3d_CUtilPtr<v3d_CUtilMemStack> stack = new v3d_CUtilMemStackStd;
    v3d_CUtilPtr<v3d_CDrvD3dGfxEng> eng;
    /// Borrowed from the engine's device object.
    SpyDevice* device = nullptr;

private:
    SpyD3d* m_spy = nullptr;
};

#define MAKE_OR_SKIP(...) \
    if (!Make(__VA_ARGS__)) GTEST_SKIP() << "no OpenGL device can be made here"

}  // namespace
