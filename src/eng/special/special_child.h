/// What the special shaders share about their neighbours (the bound and method bits of the instance's
/// model are eng/interf/model.h's `v3d_EngModelBound` and `v3d_EngModelMethods`): the child shader that the wrapping
/// types ("billboard", "glow", "optics_tex") make from their "child_type" and "child_param" and hand every call on to.
///
/// A child that could not be made is null, and so are its graphics side and instance: the wrapper then
/// goes on without it (a zero bound, no method bits of its own, no job), since a broken child is
/// reported once when it is made and must not stop the scene. Borrowed pointers are valid for the call.
#pragma once

#include <cstdint>

#include "eng/interf/model.h"
#include "eng/interf/shader.h"
#include "eng/interf/shader_env.h"
#include "util/base/ptr.h"
#include "util/math/vec.h"
#include "util/quilm/extract.h"

/// Reads "child_type" and "child_param" (both required) and makes the child through the environment,
/// with the position of "child_type" as its info (info when that has none); null without an
/// environment or when the environment cannot make it.
v3d_CUtilPtr<v3d_CEngShaderDef> EngSpecial_ReadChild(v3d_CEngShaderEnv* env, const v3d_CUtilStr& info,
                                                     v3d_CUtilQlmExtract& fields);

/// The child's graphics side and instance, null for a null parent.
v3d_CUtilPtr<v3d_CEngShaderGfx> EngSpecial_ChildGfx(v3d_CEngShaderDef* child, v3d_CUtilNotifyStore* changes,
                                                    v3d_CEngGfxEnv* gfxEnv);
v3d_CUtilPtr<v3d_CEngShaderInst> EngSpecial_ChildInst(v3d_CEngShaderGfx* child, int instId);

/// The stencil test of ordinary painting in the job context, writing nothing.
void EngSpecial_SetPassStencil(const v3d_CEngRenderJobCtx& jobCtx);

/// An instance that hands its per-instance calls to the child's instance, when there is one.
class v3d_CEngSpecialWrapInst : public v3d_CEngShaderInst {
public:
    explicit v3d_CEngSpecialWrapInst(v3d_CEngShaderInst* child) : m_child(child) {}

    void AddNotify(v3d_CUtilNotify* notice) override;
    void Restart() override;
    void SetModelInst(v3d_CEngModelInst* modelInst) override;
    void SetQueryResult(v3d_CEngRenderJob* job) override;
    void UpdateIdle(v3d_CEngRenderJob*) override {}
    bool NeedsModelData() override { return true; }

protected:
    /// The child's job for the render job, or null.
    v3d_CEngShaderJob* CreateChildJob(v3d_CEngRenderJob* job);

    v3d_CUtilPtr<v3d_CEngShaderInst> m_child;
};
