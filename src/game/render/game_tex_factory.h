/// The game's texture factory and its video textures.
///
///     type "mod_engobj_zantor.texfactory"
///     param { name "tex" bitmapparser "bitmaps" prefix_special "@" patexp_anim "*.anm" patexp_mipmap "*"
///             patexp_compress "" patexp_dynamic "" patexp_signed "" patexp_comp1 "" patexp_comp2 ""
///             patexp_comp3 "" patexp_comp4 "" patexp_cube "*_cube.*" ext_cube_negx "_nx" ... }
///
/// `TexFactory` is the configuration actor: it reads the same keys as the engine's standard texture
/// factory (all required but "patexp_allowscale" and "patexp_rect", which stay empty when absent) and
/// answers "get_texfactoryobj" with its one `TexFactoryObj`, made in `InitActor`.
///
/// `TexFactoryObj` turns a texture name into a definition. A name beginning with "bink:" is a video
/// texture (`BinkTexDef`) whose parameter text is the rest of the name; every other name follows the
/// engine's standard rules: the special prefix gives an identity texture, then "patexp_anim" an
/// animated one, "patexp_cube" a cube, anything else a static texture, each with the option bits of
/// the patterns the name matches (0x1 allow-scale, 0x2 rect, 0x4 cube, 0x8 mipmap, 0x10 compress,
/// 0x20 dynamic, 0x40 signed, 0x80 to 0x400 one to four components). Every request makes a new
/// definition.
///
/// `BinkTexGfx` is a video texture's side on one graphics driver: on the Direct3D driver it owns a
/// driver video texture of the size that the parameter text gives as "width|height|tag", whose
/// top-level surface the video object locks and fills with frames. Another driver, a text that does not
/// begin with two '|'-separated ints, or a size below 1 gives no driver texture (texture id 0, extent
/// 0 x 0 x 0); nothing is reported. The driver texture is destroyed with the last reference to its
/// graphics object. Main thread only.
#pragma once

#include "eng/interf/tex.h"
#include "frm/eng/res/std_tex_factory.h"
#include "mod/engbase/obj_actor.h"

class v3d_CDrvGfxEng;

namespace render {

/// The texture factory actor's settings, shared with the factory object.
using TexFactoryObjEnv = v3d_CEngFrmStdTexFactoryEnv;

/// The prefix of video texture names.
inline constexpr std::string_view kVideoTexPrefix = "bink:";

/// "bink:" followed by the width, '|', the height, '|' and the tag.
v3d_CUtilStr VideoTex_Name(int width, int height, unsigned tag);

class TexFactoryObj final : public v3d_CEngTexFactory {
public:
    /// A null configuration makes no definitions.
    TexFactoryObj(TexFactoryObjEnv* env, const v3d_CEngFrmCubeTexEnv& cubeEnv);

    /// Ignored.
    void SetEnv(const v3d_CEngObjFactoryEnv& env, const v3d_CUtilStr& info) override;
    void CreateTexDef(v3d_CUtilPtr<v3d_CEngTexDef>& result, const v3d_CUtilStr& info, const v3d_CUtilStr& resBase,
                      const v3d_CUtilStr& name) override;

    TexFactoryObjEnv* GetEnv() const noexcept { return m_env.Get(); }

private:
    v3d_CUtilPtr<TexFactoryObjEnv> m_env;
    v3d_CUtilPtr<v3d_CEngFrmStdTexFactory> m_standard;
};

class BinkTexDef final : public v3d_CEngTexDef {
public:
    BinkTexDef(const v3d_CUtilStr& resBase, const v3d_CUtilStr& params);

    bool IsUnique() override { return false; }
    /// A new graphics object for the environment's driver.
    void CreateGfx(v3d_CUtilPtr<v3d_CEngTexGfx>& out, v3d_CEngGfxEnv* gfxEnv) override;
    /// 0, 0, 0: the size is known only to the graphics side.
    void GetExtent(int& width, int& height, int& depth) override;
    float GetLength() override { return 0.0f; }
    v3d_CCompObj* GetAux() override { return nullptr; }

    const v3d_CUtilStr& GetResBase() const noexcept { return m_resBase; }
    /// The name after "bink:".
    const v3d_CUtilStr& GetParams() const noexcept { return m_params; }

private:
    v3d_CUtilStr m_resBase;
    v3d_CUtilStr m_params;
};

class BinkTexGfx final : public v3d_CEngTexGfx {
public:
    BinkTexGfx(v3d_CDrvGfxEng* driver, const v3d_CUtilStr& resBase, const v3d_CUtilStr& params);
    /// Destroys the driver texture, when one was made.
    ~BinkTexGfx() override;

    bool IsUnique() override { return false; }
    /// The driver's extent of the texture; 0, 0, 0 without one.
    void GetExtent(int& width, int& height, int& depth) override;
    float GetLength() override { return 0.0f; }
    int GetFrameCount() override { return 1; }
    /// The one texture id (0 without a driver texture), whatever the phase.
    int GetTexId(float) override { return m_texId; }
    void Goto(float) override {}
    void PlayFrom(float) override {}

    /// The driver that holds the video texture of `GetTexId`; null without one.
    v3d_CDrvGfxEng* GetDriver() const noexcept { return m_driver.Get(); }

private:
    v3d_CUtilPtr<v3d_CDrvGfxEng> m_driver;
    int m_texId = 0;
};

/// Width and height from "%d|%d..." as the C library's scanner reads them; false with fewer than two.
bool VideoTex_ParseSize(std::string_view params, int& width, int& height) noexcept;

class TexFactory final : public v3d_CModEngBaseObjActor<TexFactoryObj> {
public:
    TexFactory() noexcept : v3d_CModEngBaseObjActor("get_texfactoryobj") {}
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
};

}  // namespace render
