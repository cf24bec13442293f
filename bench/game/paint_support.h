// What the interface's benchmarks share: textures whose driver ids are their engine ids, seen through
// a world view context that knows them all.
#pragma once

#include <map>

#include "eng/interf/access_gfx.h"
#include "eng/interf/eng_res.h"
#include "eng/interf/shader.h"
#include "eng/interf/tex.h"
#include "util/base/ptr.h"

namespace bench {

/// A page texture with an id of its own.
class PageTex final : public v3d_CEngTex {
public:
    explicit PageTex(int id) : m_id(id) {}
    v3d_CEngState* GetState() override { return nullptr; }
    int GetId() const override { return m_id; }
    v3d_CUtilStr GetSource() const override { return "bench"; }
    v3d_CUtilStr GetName() const override { return "page"; }
    float GetLen() override { return 0.0f; }
    void Goto(float) override {}
    void PlayFrom(float) override {}
    float GetPos() override { return 0.0f; }
    bool IsPlaying() override { return false; }

private:
    int m_id;
};

/// A device texture whose driver id is its engine id.
class StillTexGfx final : public v3d_CEngTexGfx {
public:
    explicit StillTexGfx(int id) : m_id(id) {}
    bool IsUnique() override { return false; }
    void GetExtent(int& w, int& h, int& d) override { w = h = 256, d = 1; }
    float GetLength() override { return 0.0f; }
    int GetFrameCount() override { return 1; }
    int GetTexId(float) override { return m_id; }
    void Goto(float) override {}
    void PlayFrom(float) override {}

private:
    int m_id;
};

/// The world view context as far as texture ids go.
class TexViewCtx final : public v3d_CEngViewCtx {
public:
    v3d_CEngClientImage* GetImage() override { return nullptr; }
    v3d_CEngAccessBase* GetAccess() override { return nullptr; }
    v3d_CUtilMsgHandler* GetMsgHandler() override { return nullptr; }
    v3d_CUtilMemStack* GetMemStack() override { return nullptr; }
    v3d_CEngGfxEnv* GetGfxEnv() override { return nullptr; }
    v3d_CEngShaderGfx* GetShaderGfx(int) override { return nullptr; }
    v3d_CEngTexGfx* GetTexGfx(int texId) override {
        v3d_CUtilPtr<StillTexGfx>& gfx = m_textures[texId];
        if (!gfx) gfx = new StillTexGfx(texId);
        return gfx.Get();
    }
    v3d_CEngShaderInst* GetShaderInst(int) override { return nullptr; }
    void UpdateInstQueries(int) override {}
    int GetWhiteTex() override { return 0; }
    int GetTexGfxCount() override { return static_cast<int>(m_textures.size()); }

private:
    std::map<int, v3d_CUtilPtr<StillTexGfx>> m_textures;
};

}  // namespace bench
