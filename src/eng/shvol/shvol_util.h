/// What the shadow-volume shader types share: their jobs on the render's temporary allocator, the
/// model-to-world transform of a job, and the optional shader program of a graphics side.
///
/// Jobs get no destructor (they own nothing); without an allocator there is no job. A program is made
/// only for a non-empty name and a present program factory; otherwise there is none (id 0).
#pragma once

#include <new>
#include <utility>

#include "eng/interf/access_gfx.h"
#include "eng/interf/gfx_env.h"
#include "eng/interf/render_job.h"
#include "eng/interf/shader_env.h"
#include "eng/interf/shader_prog.h"
#include "util/math/transl_quat.h"
#include "util/mem/mem_stack.h"

template <class T, class... A>
T* ShVol_NewJob(v3d_CEngRenderJob* job, A&&... args) {
    v3d_CUtilMemStack* stack = nullptr;
    if (job != nullptr && job->jobCtx != nullptr) stack = job->jobCtx->memStack;
    if (stack == nullptr && job != nullptr && job->gfxAccess != nullptr) stack = job->gfxAccess->GetMemStack();
    if (stack == nullptr) return nullptr;
    return new (stack->AllocItems<T>(1)) T(std::forward<A>(args)...);
}

/// The job's instance in world space: the camera carried after the job's transform.
inline v3d_CUtilTranslQuat<float> ShVol_ModelToWorld(const v3d_CEngRenderJob& job) {
    return job.jobCtx != nullptr ? job.jobCtx->camera.Concat(job.transf) : job.transf;
}

inline v3d_CUtilPtr<v3d_CEngShaderProgGfx> ShVol_MakeProg(v3d_CEngShaderEnv* env, const v3d_CUtilStr& info,
                                                          const v3d_CUtilStr& name, v3d_CUtilNotifyStore* changes,
                                                          v3d_CEngGfxEnv* gfxEnv) {
    v3d_CUtilPtr<v3d_CEngShaderProgGfx> prog;
    v3d_CEngShaderProgFactory* factory = env != nullptr ? env->GetShaderProgFactory() : nullptr;
    if (factory != nullptr && !name.IsEmpty()) factory->CreateProgGfx(prog, info, changes, gfxEnv, name);
    return prog;
}

inline int ShVol_ProgId(v3d_CEngShaderProgGfx* prog) {
    return prog != nullptr ? prog->GetProgId() : 0;
}

inline v3d_CUtilMsgHandler* ShVol_Handler(v3d_CEngShaderEnv* env) {
    return env != nullptr ? env->GetMsgHandler() : nullptr;
}
