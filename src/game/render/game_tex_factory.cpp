/*
 * Turns texture names into definitions and builds the graphics objects of video textures. A name
 * with the video prefix becomes a BinkTexDef that carries the rest of the name unread; other names
 * go to the standard factory. The size text is parsed only when CreateGfx builds a BinkTexGfx,
 * which asks the driver for the texture. Bad text therefore shows up as texture id 0, not as a
 * missing definition.
 */
#include "game/render/game_tex_factory.h"

#include <string>

#include "eng/interf/gfx_env.h"
#include "game/base/number_parse.h"
#include "mod/engbase/tex_factories.h"

namespace render {

// Width 640, height 480 and tag 3 give "bink:640|480|3".
v3d_CUtilStr VideoTex_Name(int width, int height, unsigned tag) {
    std::string name(kVideoTexPrefix);
    name += std::to_string(width) + "|" + std::to_string(height) + "|" + std::to_string(tag);
    return v3d_CUtilStr(name);
}

// The outputs are written only on success. For "640|480|3" the first parse uses 3 characters, 4
// are cut with the bar, and the second reads 480 from "480|3"; whatever follows it is ignored.
bool VideoTex_ParseSize(std::string_view params, int& width, int& height) noexcept {
    std::size_t used = 0;
    const int w = base::ParseIntPrefix(params, used);
    if (used == 0 || used >= params.size() || params[used] != '|') return false;
    params.remove_prefix(used + 1);
    const int h = base::ParseIntPrefix(params, used);
    if (used == 0) return false;
    width = w;
    height = h;
    return true;
}

TexFactoryObj::TexFactoryObj(TexFactoryObjEnv* env, const v3d_CEngFrmCubeTexEnv& cubeEnv)
    : m_env(env), m_standard(new v3d_CEngFrmStdTexFactory(env, cubeEnv)) {}

void TexFactoryObj::SetEnv(const v3d_CEngObjFactoryEnv&, const v3d_CUtilStr&) {}

void TexFactoryObj::CreateTexDef(v3d_CUtilPtr<v3d_CEngTexDef>& result, const v3d_CUtilStr& info,
                                 const v3d_CUtilStr& resBase, const v3d_CUtilStr& name) {
    // Cleared first, so an early return cannot leave the caller with an earlier definition.
    result = nullptr;
    if (!m_env || name.IsEmpty()) return;
    if (name.View().starts_with(kVideoTexPrefix)) {
        result = new BinkTexDef(resBase, name.GetSubFrom(static_cast<int>(kVideoTexPrefix.size())));
        return;
    }
    m_standard->CreateTexDef(result, info, resBase, name);
}

BinkTexDef::BinkTexDef(const v3d_CUtilStr& resBase, const v3d_CUtilStr& params)
    : m_resBase(resBase), m_params(params) {}

// A null environment still yields an object, one without a driver and with texture id 0.
void BinkTexDef::CreateGfx(v3d_CUtilPtr<v3d_CEngTexGfx>& out, v3d_CEngGfxEnv* gfxEnv) {
    out = new BinkTexGfx(gfxEnv != nullptr ? gfxEnv->gfxEng.Get() : nullptr, m_resBase, m_params);
}

void BinkTexDef::GetExtent(int& width, int& height, int& depth) {
    width = height = depth = 0;
}

// Each early return leaves m_texId at 0, which the destructor and GetExtent take to mean that
// there is nothing to destroy or ask about.
BinkTexGfx::BinkTexGfx(v3d_CDrvGfxEng* driver, const v3d_CUtilStr& resBase, const v3d_CUtilStr& params)
    : m_driver(driver) {
    if (driver == nullptr) return;
    int width = 0;
    int height = 0;
    // A size below 1 would still take a driver id, for a texture that has no picture to lock.
    if (!VideoTex_ParseSize(params.View(), width, height) || width < 1 || height < 1) return;
    m_texId = driver->CreateSpecialVideoTex(resBase, width, height);
}

BinkTexGfx::~BinkTexGfx() {
    if (m_texId != 0 && m_driver) m_driver->DestroyTex(m_texId);
}

void BinkTexGfx::GetExtent(int& width, int& height, int& depth) {
    width = height = depth = 0;
    if (m_texId != 0 && m_driver) m_driver->GetTexExtent(m_texId, width, height, depth);
}

// The reader fills the settings and the cube data first, since the factory object is built from
// both.
void TexFactory::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    const v3d_CUtilPtr<TexFactoryObjEnv> env(new TexFactoryObjEnv);
    v3d_CEngFrmCubeTexEnv cube;
    v3d_ModEngBaseReadStdTexFactory(*this, scope, param, m_entry, *env, cube);
    m_obj = new TexFactoryObj(env.Get(), cube);
}

}  // namespace render
