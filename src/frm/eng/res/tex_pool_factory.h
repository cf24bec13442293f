/// The texture-pool factory: a sharing layer in front of another texture factory, so that equal
/// requests (resource base and name) give one texture definition and, per graphics environment, one
/// graphics object. Unique textures (videos) pass through unshared.
///
/// Ownership: the caches hold no references; a pool definition holds its inner definition and a pool
/// graphics object its inner graphics object, counted, and each leaves its cache when the last holder
/// lets it go, so the next request makes it anew from the child factory. Failure: nothing is reported
/// here; a child that makes nothing gives null. Main thread only.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "eng/interf/eng_obj.h"
#include "eng/interf/tex.h"

class v3d_CEngFrmTexPoolDef;
class v3d_CEngFrmTexPoolGfx;

class v3d_CEngFrmTexPoolFactory final : public v3d_CEngTexFactory {
public:
    explicit v3d_CEngFrmTexPoolFactory(v3d_CEngTexFactory* child);
    ~v3d_CEngFrmTexPoolFactory() override;

    /// Ignored.
    void SetEnv(const v3d_CEngObjFactoryEnv& env, const v3d_CUtilStr& info) override;
    void CreateTexDef(v3d_CUtilPtr<v3d_CEngTexDef>& result, const v3d_CUtilStr& info, const v3d_CUtilStr& resBase,
                      const v3d_CUtilStr& name) override;

    int GetCacheCount() const noexcept { return static_cast<int>(m_cache.size()); }

private:
    friend class v3d_CEngFrmTexPoolDef;
    using Key = std::pair<std::string, std::string>;

    v3d_CUtilPtr<v3d_CEngTexFactory> m_child;
    std::map<Key, v3d_CEngFrmTexPoolDef*> m_cache;
};

class v3d_CEngFrmTexPoolDef final : public v3d_CEngTexDef {
public:
    v3d_CEngFrmTexPoolDef(v3d_CEngTexDef* inner, v3d_CEngFrmTexPoolFactory* factory, std::string resBase,
                          std::string name);
    ~v3d_CEngFrmTexPoolDef() override;

    bool IsUnique() override;
    void CreateGfx(v3d_CUtilPtr<v3d_CEngTexGfx>& out, v3d_CEngGfxEnv* gfxEnv) override;
    void GetExtent(int& width, int& height, int& depth) override;
    float GetLength() override;
    v3d_CCompObj* GetAux() override;

    v3d_CEngTexDef* GetInner() const noexcept { return m_inner.Get(); }

private:
    friend class v3d_CEngFrmTexPoolFactory;
    friend class v3d_CEngFrmTexPoolGfx;

    v3d_CUtilPtr<v3d_CEngTexDef> m_inner;
    v3d_CEngFrmTexPoolFactory* m_factory;
    v3d_CEngFrmTexPoolFactory::Key m_key;
    std::map<v3d_CEngGfxEnv*, v3d_CEngFrmTexPoolGfx*> m_gfx;
};

class v3d_CEngFrmTexPoolGfx final : public v3d_CEngTexGfx {
public:
    v3d_CEngFrmTexPoolGfx(v3d_CEngTexGfx* inner, v3d_CEngFrmTexPoolDef* def, v3d_CEngGfxEnv* gfxEnv);
    ~v3d_CEngFrmTexPoolGfx() override;

    bool IsUnique() override;
    void GetExtent(int& width, int& height, int& depth) override;
    float GetLength() override { return 0.0f; }
    int GetFrameCount() override;
    int GetTexId(float phase) override;
    void Goto(float) override {}
    void PlayFrom(float) override {}

    v3d_CEngTexGfx* GetInner() const noexcept { return m_inner.Get(); }

private:
    friend class v3d_CEngFrmTexPoolDef;

    v3d_CUtilPtr<v3d_CEngTexGfx> m_inner;
    v3d_CEngFrmTexPoolDef* m_def;
    v3d_CEngGfxEnv* m_gfxEnv;
};
