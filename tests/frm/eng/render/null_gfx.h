// A graphics driver that draws nothing, for the render framework's benchmarks and for the tests that
// need a driver to know its textures: it hands out ids from 1, keeps the extent of every texture it
// creates (textures from streams get the extent set below), counts paints, and logs the texture
// operations a test checks (creation, upload with its face, destruction) as text. Every other call does
// nothing and answers the neutral value; visibility tests always pass. Drawing takes nothing from the
// heap. Header only, in an anonymous namespace.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "drv/interf/gfx_eng.h"
#include "util/base/str.h"
#include "util/cont/bitmap.h"

namespace {

// Answers every driver call from a few public fields, a texture table and one id counter. The
// texture creators that succeed all end in NewTex, which takes the next id, stores the extent and
// logs a line; GetTexExtent reads the table back and DestroyTex removes the entry. Programs and
// batches draw ids from the same counter but leave no record of themselves. A test sets the public
// fields before the calls they steer and reads log, paints and TextureCount afterwards.
class NullGfx final : public v3d_CDrvGfxEng {
public:
    // One line per texture event in call order, such as "CreateTex wall -> 1" or "DestroyTex 1".
    // Nothing in the class clears it, so a test that wants the lines of one phase empties it
    // first.
    std::vector<std::string> log;
    // Counts calls of Paint, not draw records: one call with several records adds 1.
    int paints = 0;
    // Answered for the screen and for the target alike, since BeginTarget keeps nothing of what it
    // is given.
    int screenWidth = 640;
    int screenHeight = 480;
    // Read when CreateTexStream is called, so a later change leaves textures already made with
    // their old extent.
    int streamTexWidth = 16;
    /// False for a driver that reads no image file it is given, as for a format it does not know.
    bool readsStreams = true;
    int streamTexHeight = 16;
    // Set by a test to offer a feature. TestCap does not look here and answers false whatever this
    // holds.
    v3d_DrvGfxCap capFlags = v3d_DrvGfxCap::Always;

    // Textures alive now, as DestroyTex erases the entry; programs and batches are not included.
    int TextureCount() const noexcept { return static_cast<int>(m_textures.size()); }

    void Shutdown() override {}
    void GetDesc(v3d_CUtilStrBuf&) override {}
    void GetDescFlags(v3d_CUtilStrBuf&) override {}
    void Command(std::string_view) override {}
    v3d_DrvGfxCap GetCapFlags() override { return capFlags; }
    bool TestCap(std::string_view) override { return false; }
    bool SetMode(int, v3d_DrvGfxFlag, int, int, int, int, int) override { return true; }
    v3d_CDrvGfxStats* GetInfo() override { return nullptr; }
    int GetSamplerCount() override { return 8; }
    int GetStencilBits() override { return 8; }
    int CreateTex(const v3d_CUtilStr& name, v3d_DrvGfxTexProp, int width, int height, int depth) override {
        return NewTex(width, height, depth, "CreateTex " + std::string(name.View()));
    }
    int CreateTexStream(const v3d_CUtilStr& name, v3d_CUtilStream* stream) override {
        // Answers 0, which is never a valid id, before NewTex runs: a refused stream uses up no id
        // and leaves no log line. For an accepted one the stream's content is not read.
        if (stream == nullptr || !readsStreams) return 0;
        return NewTex(streamTexWidth, streamTexHeight, 1, "CreateTexStream " + std::string(name.View()));
    }
    int CreateVideoTex(const v3d_CUtilStr&, v3d_CDrvVideo*) override { return 0; }
    int CreateTexRaw(const v3d_CUtilStr& identifier) override {
        // The entry has a zero extent, so GetTexExtent answers the same as for an unknown id, yet
        // TextureCount includes it.
        return NewTex(0, 0, 0, "CreateTexRaw " + std::string(identifier.View()));
    }
    v3d_CUtilPtr<v3d_CUtilBitmap> GetTexBitmap(int, int) override { return nullptr; }
    void DestroyTex(int id) override {
        // Logged whether or not the id is known: destroying an id twice gives two lines, while the
        // second erase does nothing.
        log.push_back("DestroyTex " + std::to_string(id));
        m_textures.erase(id);
    }
    void SetTex(int, int) override {}
    void ResetTex(int) override {}
    void AdjustTexSize(int&, int&, int&, v3d_DrvGfxTexProp, int) override {}
    void UpdateTex(int id, int face, int, int width, int height, int, std::span<const std::uint32_t>) override {
        // The pixels are not read, and the stored extent stays as NewTex set it, whatever size is
        // uploaded.
        log.push_back("UpdateTex " + std::to_string(id) + " face " + std::to_string(face) + " " +
                      std::to_string(width) + "x" + std::to_string(height));
    }
    void GetTexExtent(int id, int& width, int& height, int& depth) override {
        const auto found = m_textures.find(id);
        // An unknown or destroyed id answers 0, 0, 0. Using find instead of operator[] keeps a
        // mere query from adding an entry and changing TextureCount.
        const Extent e = found != m_textures.end() ? found->second : Extent{};
        width = e.width;
        height = e.height;
        depth = e.depth;
    }
    int CreateProg(const v3d_CUtilStr&, v3d_CUtilQlmChunk*, v3d_CUtilNotifyStore*) override { return ++m_lastId; }
    void DestroyProg(int) override {}
    // Any positive id passes, even one never handed out or already destroyed, because programs are
    // not recorded.
    bool IsProgValid(int id) override { return id > 0; }
    int GetProgVertFlag(int) override { return 1; }
    void SetProgParam(std::span<const v3d_CUtilVec4<float>>) override {}
    void GetScreenSize(int& width, int& height) override {
        width = screenWidth;
        height = screenHeight;
    }
    int GetColorBits() override { return 32; }
    void EndRender() override {}
    void GetTargetSize(int& width, int& height) override {
        width = screenWidth;
        height = screenHeight;
    }
    void UpdateClientSize(int) override {}
    void EndTarget() override {}
    void BeginTarget(int, int, std::span<const v3d_CDrvGfxTexTarget>) override {}
    void EndTargetAlt() override {}
    void CopyTargetToTex(const v3d_CDrvGfxTexTarget&) override {}
    void StoreNextScreenshot() override {}
    void SetViewport(float, float, float, float) override {}
    void SetDepthRange(float, float) override {}
    void Clear(const v3d_CUtilVec4<float>&, float, int) override {}
    void SetCullMode(v3d_DrvGfxCull) override {}
    void SetTexAddress(int, v3d_DrvGfxAddress, v3d_DrvGfxAddress, v3d_DrvGfxAddress) override {}
    void SetTexFilter(int, v3d_DrvGfxFilter, v3d_DrvGfxFilter) override {}
    void SetDepthFunc(v3d_DrvGfxCompare) override {}
    void SetDepthWrite(bool) override {}
    void SetAlphaWrite(bool) override {}
    void SetDepthTest(bool) override {}
    void SetStencil(int, int, v3d_DrvGfxCompare, v3d_DrvGfxCompare, int, v3d_DrvGfxStencilOp, v3d_DrvGfxStencilOp,
                    v3d_DrvGfxStencilOp, v3d_DrvGfxStencilOp, v3d_DrvGfxStencilOp, v3d_DrvGfxStencilOp) override {}
    void SetAlphaTest(v3d_DrvGfxCompare, float) override {}
    void SetBlend(v3d_DrvGfxBlend, v3d_DrvGfxBlend) override {}
    void SetFillMode(v3d_DrvGfxFill) override {}
    void SetPaintExt(float) override {}
    void SetEyeValues(const v3d_CUtilVec3<float>&) override {}
    void SetDepthBias(int) override {}
    void BeginVisibTest() override {}
    // All probes can share the id 0, since the two calls below ignore the id they are given.
    int EndVisibTest() override { return 0; }
    bool PollVisibTest(int) override { return true; }
    bool GetVisibTestResult(int, bool) override { return true; }
    void ClearFog() override {}
    void SetFog(float, const v3d_CUtilVec3<float>&) override {}
    void SetTransf(v3d_DrvGfxTransf, int, const v3d_CUtilMat4x4<float>&) override {}
    void ResetTransf(v3d_DrvGfxTransf, int) override {}
    void SetClipPlane(const v3d_CUtilVec4<float>&) override {}
    void ClearLights() override {}
    void SetLights(std::span<const v3d_CDrvGfxLight>) override {}
    void SetMaterial(const v3d_CUtilVec3<float>&, const v3d_CUtilVec3<float>&, const v3d_CUtilVec3<float>&,
                     const v3d_CUtilVec3<float>&, float, float) override {}
    void SetMaterialColor(const v3d_CUtilVec4<float>&) override {}
    void GetPrimLimits(int& maxIndex, int& maxPrimitives) override {
        maxIndex = 2147483647;
        maxPrimitives = 2147483647;
    }
    int CreateBatch(const v3d_CDrvGfxDrawRec&) override { return ++m_lastId; }
    void DestroyBatch(int) override {}
    bool IsBatchValid(int id) override { return id > 0; }
    void Paint(const v3d_CDrvGfxDrawRec*, int) override { ++paints; }

private:
    struct Extent {
        int width = 0;
        int height = 0;
        int depth = 0;
    };

    // Counts up before use, so the first id is 1 and 0 stays free to mean failure. Ids are not
    // reused: after creating 1 and 2 and destroying 1, the next is 3, so a log line names one
    // texture only.
    int NewTex(int width, int height, int depth, const std::string& what) {
        const int id = ++m_lastId;
        m_textures[id] = {width, height, depth};
        log.push_back(what + " -> " + std::to_string(id));
        return id;
    }

    int m_lastId = 0;
    std::map<int, Extent> m_textures;
};

}  // namespace
