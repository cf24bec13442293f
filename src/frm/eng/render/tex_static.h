/// Still textures: an image file by name (the static texture), and a texture the driver makes from an
/// identifier of its own (the identified texture, whose graphics object is a raw driver texture).
///
/// A static texture's graphics object creates its driver texture from the file when it is made and
/// again whenever the resource manager reports that the file changed; a missing or unreadable file
/// leaves it without texture (id 0), which the renderer replaces by its default texture. Neither kind is
/// unique, animated or playing: every phase answers the one texture, the length is 0 and there is no
/// medium. Graphics objects hold their environment and destroy their driver texture when they die or
/// reload. A static texture that loads no image says so once per load (tex_load.h); nothing else is
/// reported here beyond the image loader. Main thread only.
#pragma once

#include "eng/interf/gfx_env.h"
#include "eng/interf/tex.h"
#include "frm/eng/render/tex_load.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/cont/notify.h"

class v3d_CEngFrmTexStaticDef final : public v3d_CEngTexDef {
public:
    /// info names the texture's source in messages; props are kept for the factory's eyes only, since
    /// the driver reads a file's own format.
    v3d_CEngFrmTexStaticDef(const v3d_CEngFrmTexLoadEnv& load, const v3d_CUtilStr& name, const v3d_CUtilStr& info,
                            int props);

    bool IsUnique() override { return false; }
    void CreateGfx(v3d_CUtilPtr<v3d_CEngTexGfx>& out, v3d_CEngGfxEnv* gfxEnv) override;
    /// The file's image extent with depth 1, decoded now; 0, 0, 0 when the file is missing or unreadable.
    void GetExtent(int& width, int& height, int& depth) override;
    float GetLength() override { return 0; }
    v3d_CCompObj* GetAux() override { return nullptr; }
    int GetProps() const noexcept { return m_props; }

private:
    v3d_CEngFrmTexLoadEnv m_load;
    v3d_CUtilStr m_name;
    v3d_CUtilStr m_info;
    int m_props;
};

class v3d_CEngFrmTexStaticGfx final : public v3d_CEngTexGfx {
public:
    v3d_CEngFrmTexStaticGfx(const v3d_CEngFrmTexLoadEnv& load, v3d_CEngGfxEnv* gfxEnv, const v3d_CUtilStr& name,
                            const v3d_CUtilStr& info);
    ~v3d_CEngFrmTexStaticGfx() override;

    bool IsUnique() override { return false; }
    void GetExtent(int& width, int& height, int& depth) override;
    float GetLength() override { return 0; }
    int GetFrameCount() override { return 1; }
    int GetTexId(float) override { return m_texId; }
    void Goto(float) override {}
    void PlayFrom(float) override {}
    /// Makes the texture again from its file, as a change of the file does: after a quality setting of
    /// the driver changed, so that the texture is made at the new one.
    void Reload() { Load(); }

private:
    void Load();
    void DestroyTex();

    v3d_CUtilNotifyObj<v3d_CEngFrmTexStaticGfx> m_changed;
    v3d_CEngFrmTexLoadEnv m_load;
    v3d_CUtilPtr<v3d_CEngGfxEnv> m_gfxEnv;
    v3d_CUtilStr m_name;
    v3d_CUtilStr m_info;
    int m_texId = 0;
};

class v3d_CFrmTexIdentDef final : public v3d_CEngTexDef {
public:
    v3d_CFrmTexIdentDef(const v3d_CUtilStr& info, const v3d_CUtilStr& identifier) : m_info(info), m_ident(identifier) {}

    bool IsUnique() override { return false; }
    void CreateGfx(v3d_CUtilPtr<v3d_CEngTexGfx>& out, v3d_CEngGfxEnv* gfxEnv) override;
    void GetExtent(int& width, int& height, int& depth) override { width = height = depth = 0; }
    float GetLength() override { return 0; }
    v3d_CCompObj* GetAux() override { return nullptr; }
    /// What the driver makes the texture from: the name after the special prefix.
    const v3d_CUtilStr& GetIdentifier() const noexcept { return m_ident; }

private:
    v3d_CUtilStr m_info;
    v3d_CUtilStr m_ident;
};

/// A driver texture made from an identifier, owned by this object.
class v3d_CEngFrmTexRawGfx final : public v3d_CEngTexGfx {
public:
    v3d_CEngFrmTexRawGfx(v3d_CDrvGfxEng* gfx, const v3d_CUtilStr& identifier);
    ~v3d_CEngFrmTexRawGfx() override;

    bool IsUnique() override { return false; }
    void GetExtent(int& width, int& height, int& depth) override;
    float GetLength() override { return 0; }
    int GetFrameCount() override { return 1; }
    int GetTexId(float) override { return m_texId; }
    void Goto(float) override {}
    void PlayFrom(float) override {}

private:
    v3d_CUtilPtr<v3d_CDrvGfxEng> m_gfx;
    int m_texId = 0;
};
