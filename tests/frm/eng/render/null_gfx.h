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

class NullGfx final : public v3d_CDrvGfxEng {
public:
    std::vector<std::string> log;
    int paints = 0;
    int screenWidth = 640;
    int screenHeight = 480;
    int streamTexWidth = 16;
    int streamTexHeight = 16;
    v3d_DrvGfxCap capFlags = v3d_DrvGfxCap::Always;

    int TextureCount() const noexcept { return static_cast<int>(m_textures.size()); }

    void Shutdown() override {}
    void GetDesc(v3d_CUtilStrBuf& out) override { (void)out; }
    void GetDescFlags(v3d_CUtilStrBuf& out) override { (void)out; }
    void Command(std::string_view text) override { (void)text; }
    v3d_DrvGfxCap GetCapFlags() override { return capFlags; }
    bool TestCap(std::string_view name) override {
        (void)name;
        return false;
    }
    bool SetMode(int display, v3d_DrvGfxFlag flags, int width, int height, int depth, int frequency,
                 int multisample) override {
        return true;
    }
    v3d_CDrvGfxStats* GetInfo() override { return nullptr; }
    int GetSamplerCount() override { return 8; }
    int GetStencilBits() override { return 8; }
    int CreateTex(const v3d_CUtilStr& name, v3d_DrvGfxTexProp props, int width, int height, int depth) override {
        return NewTex(width, height, depth, "CreateTex " + std::string(name.View()));
    }
    int CreateTexStream(const v3d_CUtilStr& name, v3d_CUtilStream* stream) override {
        return stream != nullptr
                   ? NewTex(streamTexWidth, streamTexHeight, 1, "CreateTexStream " + std::string(name.View()))
                   : 0;
    }
    int CreateVideoTex(const v3d_CUtilStr& name, v3d_CDrvVideo* video) override {
        (void)name, (void)video;
        return 0;
    }
    int CreateTexRaw(const v3d_CUtilStr& identifier) override {
        return NewTex(0, 0, 0, "CreateTexRaw " + std::string(identifier.View()));
    }
    v3d_CUtilPtr<v3d_CUtilBitmap> GetTexBitmap(int id, int part) override {
        (void)id, (void)part;
        return nullptr;
    }
    void DestroyTex(int id) override {
        log.push_back("DestroyTex " + std::to_string(id));
        m_textures.erase(id);
    }
    void SetTex(int stage, int id) override { (void)stage, (void)id; }
    void ResetTex(int firstStage) override { (void)firstStage; }
    void AdjustTexSize(int& width, int& height, int& depth, v3d_DrvGfxTexProp props, int sizeArg) override {
        (void)width, (void)height, (void)depth, (void)props, (void)sizeArg;
    }
    void UpdateTex(int id, int face, int level, int width, int height, int depth,
                   std::span<const std::uint32_t> pixels) override {
        log.push_back("UpdateTex " + std::to_string(id) + " face " + std::to_string(face) + " " +
                      std::to_string(width) + "x" + std::to_string(height));
        (void)level, (void)depth, (void)pixels;
    }
    void GetTexExtent(int id, int& width, int& height, int& depth) override {
        const auto found = m_textures.find(id);
        const Extent e = found != m_textures.end() ? found->second : Extent{};
        width = e.width;
        height = e.height;
        depth = e.depth;
    }
    int CreateProg(const v3d_CUtilStr& name, v3d_CUtilQlmChunk* desc, v3d_CUtilNotifyStore* changes) override {
        (void)name, (void)desc, (void)changes;
        return ++m_lastId;
    }
    void DestroyProg(int id) override { (void)id; }
    bool IsProgValid(int id) override { return id > 0; }
    int GetProgVertFlag(int id) override {
        (void)id;
        return 1;
    }
    void SetProgParam(std::span<const v3d_CUtilVec4<float>> values) override { (void)values; }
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
    void UpdateClientSize(int target) override { (void)target; }
    void EndTarget() override {}
    void BeginTarget(int width, int height, std::span<const v3d_CDrvGfxTexTarget> targets) override {
        (void)width, (void)height, (void)targets;
    }
    void EndTargetAlt() override {}
    void CopyTargetToTex(const v3d_CDrvGfxTexTarget& target) override { (void)target; }
    void StoreNextScreenshot() override {}
    void SetViewport(float left, float top, float right, float bottom) override {
        (void)left, (void)top, (void)right, (void)bottom;
    }
    void SetDepthRange(float minZ, float maxZ) override { (void)minZ, (void)maxZ; }
    void Clear(const v3d_CUtilVec4<float>& colour, float depth, int stencil) override {
        (void)colour, (void)depth, (void)stencil;
    }
    void SetCullMode(v3d_DrvGfxCull mode) override { (void)mode; }
    void SetTexAddress(int stage, v3d_DrvGfxAddress u, v3d_DrvGfxAddress v, v3d_DrvGfxAddress w) override {
        (void)stage, (void)u, (void)v, (void)w;
    }
    void SetTexFilter(int stage, v3d_DrvGfxFilter minFilter, v3d_DrvGfxFilter magFilter) override {
        (void)stage, (void)minFilter, (void)magFilter;
    }
    void SetDepthFunc(v3d_DrvGfxCompare compare) override { (void)compare; }
    void SetDepthWrite(bool on) override { (void)on; }
    void SetAlphaWrite(bool on) override { (void)on; }
    void SetDepthTest(bool on) override { (void)on; }
    void SetStencil(int readMask, int ref, v3d_DrvGfxCompare frontFunc, v3d_DrvGfxCompare backFunc, int writeMask,
                    v3d_DrvGfxStencilOp frontFail, v3d_DrvGfxStencilOp frontDepthFail, v3d_DrvGfxStencilOp frontPass,
                    v3d_DrvGfxStencilOp backFail, v3d_DrvGfxStencilOp backDepthFail,
                    v3d_DrvGfxStencilOp backPass) override {
        (void)readMask, (void)ref, (void)frontFunc, (void)backFunc, (void)writeMask, (void)frontFail,
            (void)frontDepthFail, (void)frontPass, (void)backFail, (void)backDepthFail, (void)backPass;
    }
    void SetAlphaTest(v3d_DrvGfxCompare compare, float ref) override { (void)compare, (void)ref; }
    void SetBlend(v3d_DrvGfxBlend src, v3d_DrvGfxBlend dst) override { (void)src, (void)dst; }
    void SetFillMode(v3d_DrvGfxFill mode) override { (void)mode; }
    void SetPaintExt(float ext) override { (void)ext; }
    void SetEyeValues(const v3d_CUtilVec3<float>& values) override { (void)values; }
    void SetDepthBias(int bias) override { (void)bias; }
    void BeginVisibTest() override {}
    int EndVisibTest() override { return 0; }
    bool PollVisibTest(int id) override {
        (void)id;
        return true;
    }
    bool GetVisibTestResult(int id, bool flush) override {
        (void)id, (void)flush;
        return true;
    }
    void ClearFog() override {}
    void SetFog(float density, const v3d_CUtilVec3<float>& colour) override { (void)density, (void)colour; }
    void SetTransf(v3d_DrvGfxTransf kind, int index, const v3d_CUtilMat4x4<float>& m) override {
        (void)kind, (void)index, (void)m;
    }
    void ResetTransf(v3d_DrvGfxTransf kind, int index) override { (void)kind, (void)index; }
    void SetClipPlane(const v3d_CUtilVec4<float>& plane) override { (void)plane; }
    void ClearLights() override {}
    void SetLights(std::span<const v3d_CDrvGfxLight> lights) override { (void)lights; }
    void SetMaterial(const v3d_CUtilVec3<float>& ambient, const v3d_CUtilVec3<float>& diffuse,
                     const v3d_CUtilVec3<float>& specular, const v3d_CUtilVec3<float>& emission, float specularPower,
                     float alpha) override {
        (void)ambient, (void)diffuse, (void)specular, (void)emission, (void)specularPower, (void)alpha;
    }
    void SetMaterialColor(const v3d_CUtilVec4<float>& colour) override { (void)colour; }
    void GetPrimLimits(int& maxIndex, int& maxPrimitives) override {
        maxIndex = 2147483647;
        maxPrimitives = 2147483647;
    }
    int CreateBatch(const v3d_CDrvGfxDrawRec& rec) override {
        (void)rec;
        return ++m_lastId;
    }
    void DestroyBatch(int id) override { (void)id; }
    bool IsBatchValid(int id) override { return id > 0; }
    void Paint(const v3d_CDrvGfxDrawRec* rec, int batchId) override {
        (void)rec, (void)batchId;
        ++paints;
    }

private:
    struct Extent {
        int width = 0;
        int height = 0;
        int depth = 0;
    };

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
