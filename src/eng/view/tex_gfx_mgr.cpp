/*
 * Creates texture graphics objects on command and owns one driver texture for samplers without
 * their own. The environment may lack a driver, in which case m_whiteTex stays 0 and the
 * destructor has nothing to destroy. Playing commands go straight to the object in the slot.
 */
#include "eng/view/tex_gfx_mgr.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "util/mem/hooks.h"

namespace {

/// Half intensity in all four channels.
constexpr std::uint32_t kWhitePixel = 0x7F7F7F7Fu;

v3d_CDrvGfxEng* DriverOf(v3d_CEngGfxEnv* env) {
    return env != nullptr ? env->gfxEng.Get() : nullptr;
}

}  // namespace

v3d_CEngEmpTexGfxMgr::v3d_CEngEmpTexGfxMgr(v3d_CEngGfxEnv* gfxEnv, v3d_CEngEmpTexDefMgr* texDefs)
    : m_gfxEnv(gfxEnv), m_texDefs(texDefs) {
    MakeWhite();
}

v3d_CEngEmpTexGfxMgr::~v3d_CEngEmpTexGfxMgr() {
    if (v3d_CDrvGfxEng* driver = DriverOf(m_gfxEnv.Get()); driver != nullptr && m_whiteTex != 0)
        driver->DestroyTex(m_whiteTex);
}

void v3d_CEngEmpTexGfxMgr::MakeWhite() {
    v3d_CDrvGfxEng* driver = DriverOf(m_gfxEnv.Get());
    if (driver == nullptr) return;
    int width = 0;
    int height = 0;
    int depth = 1;
    driver->AdjustTexSize(width, height, depth, v3d_DrvGfxTexProp::None, 0);
    // A negative size would become a huge count in the size_t casts below.
    width = std::max(width, 0);
    height = std::max(height, 0);
    // If the driver answers 8 by 8, this holds 64 pixels of four bytes, 256 bytes in all.
    const std::vector<std::uint32_t, v3d_CUtilMemAllocator<std::uint32_t>> pixels(
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height), kWhitePixel);
    m_whiteTex = driver->CreateTex("<white>", v3d_DrvGfxTexProp::Comp4, width, height, 1);
    driver->UpdateTex(m_whiteTex, -1, -1, width, height, 1, pixels);
    m_objects.Reset();
}

void v3d_CEngEmpTexGfxMgr::CreateTex(int id, const v3d_CUtilStr& /*context*/, const v3d_CUtilStr& /*name*/,
                                     v3d_CEngTexDef* /*object*/) {
    v3d_CUtilPtr<v3d_CEngTexGfx> gfx;
    if (v3d_CEngTexDef* def = m_texDefs ? m_texDefs->GetAt(id) : nullptr) def->CreateGfx(gfx, m_gfxEnv.Get());
    m_objects.SetAtGrow(id, gfx.Get());
}

void v3d_CEngEmpTexGfxMgr::TexGoto(int id, float pos) {
    // A slot left null by a missing definition ignores the command.
    if (v3d_CEngTexGfx* gfx = m_objects[id]) gfx->Goto(pos);
}

void v3d_CEngEmpTexGfxMgr::TexPlayFrom(int id, float pos) {
    if (v3d_CEngTexGfx* gfx = m_objects[id]) gfx->PlayFrom(pos);
}
