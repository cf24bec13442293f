/// The shader type "paintlight" of `eng_shader_std`: a light configured for the paint-only light path.
/// It reads its own keys and makes its child, through which it lights: the definition forwards bound,
/// method bits, observers and graphics side to the child, so that its instances are the child's.
///
/// Keys, read in this order: "method_mask" [0], "cap_exp_paint" [""], "key_group" [0], "method_paint"
/// [0], "child_type" (required), "child_param" (required chunk). The child type goes to the child
/// factory given to `CreateDef` as it stands ("light" for this module's own factory, "module|type" for
/// the standard factory); without a child factory the shader environment makes it.
///
/// Ownership: the definition holds its child counted. Failure: a child that could not be made is
/// skipped: the definition answers a zero bound and no method bits and makes no graphics side, so its
/// instances draw and light nothing. Reports go to the environment's message handler.
#pragma once

#include "eng/interf/shader.h"
#include "util/base/str.h"

class v3d_CEngShaderStdPaintLightDef final : public v3d_CEngShaderDef {
public:
    v3d_CEngShaderStdPaintLightDef(v3d_CEngShaderEnv* env, const v3d_CUtilStr& resBase,
                                   v3d_CEngShaderFactory* childFactory, const v3d_CUtilQlmChunk* params);

    void AddNotify(v3d_CUtilNotify* notice) override;
    void GetBound(v3d_CUtilVec3<float>& centre, v3d_CUtilVec3<float>& halfExtents, v3d_EngParamBlock params,
                  v3d_CEngModelDef* modelDef, bool finalData) override;
    std::uint32_t GetMethodMask(v3d_EngParamBlock params, v3d_CEngModelDef* modelDef, bool finalData) override;
    void CreateGfx(v3d_CUtilPtr<v3d_CEngShaderGfx>& result, v3d_CUtilNotifyStore* changes,
                   v3d_CEngGfxEnv* gfxEnv) override;

    v3d_CEngShaderDef* GetChild() const noexcept { return m_child.Get(); }
    int GetMethodMaskKey() const noexcept { return m_methodMask; }
    int GetKeyGroup() const noexcept { return m_keyGroup; }
    int GetMethodPaint() const noexcept { return m_methodPaint; }
    const v3d_CUtilStr& GetCapExpPaint() const noexcept { return m_capExpPaint; }

private:
    int m_methodMask = 0;
    v3d_CUtilStr m_capExpPaint;
    int m_keyGroup = 0;
    int m_methodPaint = 0;
    v3d_CUtilPtr<v3d_CEngShaderDef> m_child;
};
