/// The shader type "paintlight" of `eng_shader_std`: a light that paints what it reaches, without
/// shadows. It lights through its child (a "light"): bound, observers, light collection and the
/// parameter vectors are the child's. When "method_paint" is not 0 and the device passes
/// "cap_exp_paint", it also takes part in the main paint: one entry of "key_group" for a view whose
/// selector meets "method_mask", which finds the instances the light reaches and draws their passes of
/// the methods "method_paint", each with the light's parameter vectors after its own (so a pass finds
/// the light entry, (world position, range) then (colour, 1), at its first free parameter slots).
///
/// Keys, read in this order: "method_mask" [0], "cap_exp_paint" [""], "key_group" [0], "method_paint"
/// [0], "child_type" (required), "child_param" (required chunk). The child type goes to the child
/// factory given to `CreateDef` as it stands ("light" for this module's own factory, "module|type" for
/// the standard factory); without a child factory the shader environment makes it.
///
/// Ownership: definition, graphics side and instance hold their child's counted; the shader job lives on
/// the render's temporary allocator. Failure: a child that could not be made is skipped: the definition
/// answers a zero bound and no method bits and makes no graphics side, so its instances draw and light
/// nothing. A light entry whose range is not above 0 paints nothing. Reports go to the environment's
/// message handler. Main thread only.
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
    /// The child's, with the main paint when the light paints.
    std::uint32_t GetMethodMask(v3d_EngParamBlock params, v3d_CEngModelDef* modelDef, bool finalData) override;
    void CreateGfx(v3d_CUtilPtr<v3d_CEngShaderGfx>& result, v3d_CUtilNotifyStore* changes,
                   v3d_CEngGfxEnv* gfxEnv) override;

    v3d_CEngShaderDef* GetChild() const noexcept { return m_child.Get(); }
    std::uint32_t GetMethodMaskKey() const noexcept { return m_methodMask; }
    int GetKeyGroup() const noexcept { return m_keyGroup; }
    std::uint32_t GetMethodPaint() const noexcept { return m_methodPaint; }

private:
    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_handler;
    v3d_CUtilStr m_info;
    std::uint32_t m_methodMask = 0;
    v3d_CUtilStr m_capExpPaint;
    int m_keyGroup = 0;
    std::uint32_t m_methodPaint = 0;
    v3d_CUtilPtr<v3d_CEngShaderDef> m_child;
};
