/// The common frame of the four shadow-volume shader definitions: "light" wraps a light source's
/// shader and does all of one light's shadowed painting in its job (shvol_light.h); "occluder" wraps
/// an object's shader and draws its shadow volume into the stencil for the light whose job performs it
/// (shvol_occluder.h); "region" is an object whose own closed mesh marks the stencil and is then
/// coloured (shvol_region.h); "simple" marks and colours the shadow of one object for the first light
/// that reaches it (shvol_simple.h).
///
/// A definition holds its data record, the environment and its child definition (null when the child
/// could not be made: the child's paint is then missing, and a light's graphics side is never valid);
/// the graphics sides, instances and jobs it makes hold what they need of it. Jobs live on the
/// render's temporary allocator and own nothing. Failure never throws beyond the message handler's
/// reports: a missing child, program factory or batch manager is skipped, and a pass without what it
/// needs draws nothing.
#pragma once

#include "eng/interf/shader.h"
#include "eng/interf/shader_env.h"
#include "eng/shvol/shvol_data.h"
#include "util/base/ptr.h"

/// The common frame of the four definitions: data, environment and child.
template <class Data>
class v3d_CEngShaderShVolDefBase : public v3d_CEngShaderDef {
public:
    v3d_CEngShaderShVolDefBase(v3d_CEngShaderEnv* env, v3d_CUtilPtr<Data> data, v3d_CUtilPtr<v3d_CEngShaderDef> child)
        : m_env(env), m_data(std::move(data)), m_child(std::move(child)) {}

    Data& GetData() const noexcept { return *m_data; }
    v3d_CEngShaderDef* GetChild() const noexcept { return m_child.Get(); }
    v3d_CEngShaderEnv* GetEnv() const noexcept { return m_env.Get(); }

protected:
    void ChildBound(v3d_CUtilVec3<float>& centre, v3d_CUtilVec3<float>& halfExtents, v3d_EngParamBlock params,
                    v3d_CEngModelDef* modelDef, bool finalData) {
        centre = {};
        halfExtents = {};
        if (m_child) m_child->GetBound(centre, halfExtents, params, modelDef, finalData);
    }
    std::uint32_t ChildMethods(v3d_EngParamBlock params, v3d_CEngModelDef* modelDef, bool finalData) {
        return m_child ? m_child->GetMethodMask(params, modelDef, finalData) : 0u;
    }

    v3d_CUtilPtr<v3d_CEngShaderEnv> m_env;
    v3d_CUtilPtr<Data> m_data;
    v3d_CUtilPtr<v3d_CEngShaderDef> m_child;
};
