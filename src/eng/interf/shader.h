/// The shader interfaces that shader modules implement: a factory makes definitions by type name, a
/// definition makes its graphics side per graphics environment, that makes one instance per engine
/// instance, and an instance makes the shader job that enlists and performs the instance's paint passes
/// in a render.
///
/// Ownership: factories, definitions, graphics sides and instances are counted components born with
/// count 0 and handed out through counted results; a definition keeps what it was made from. Shader jobs
/// are made per render on the temporary allocator (or are the instance itself, as a second base) and get
/// no destructor call there: they own nothing. Observers added with `AddNotify` are one-shot.
///
/// Bounds are centre and half extents in the instance's own frame. A parameter block is the instance's
/// parameter bytes, read as the definition's parameter layout says. Failure: an unknown type or a
/// definition that cannot be read yields null and reports to the shader environment's message handler;
/// a job that takes no part in a kind of drawing leaves that operation empty.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "comp/core/comp_obj.h"
#include "eng/interf/eng_obj.h"
#include "eng/interf/render_job.h"
#include "util/base/msg_handler.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/math/vec.h"

class v3d_CEngGfxEnv;
class v3d_CEngModelDef;
class v3d_CEngModelInst;
class v3d_CEngShaderEnv;
class v3d_CEngShaderGfx;
class v3d_CEngShaderInst;
class v3d_CUtilNotify;
class v3d_CUtilNotifyStore;
class v3d_CUtilQlmChunk;

/// An instance's parameter bytes.
using v3d_EngParamBlock = std::span<const std::uint8_t>;

class v3d_CEngShaderDef : public v3d_CEngObj {
public:
    /// Told when the definition changes (its file was read again).
    virtual void AddNotify(v3d_CUtilNotify* notice) = 0;
    /// The local bound of an instance of this shader; usually the model definition's, widened by what the
    /// shader draws beyond it (particles). finalData: only final resource data may be used.
    virtual void GetBound(v3d_CUtilVec3<float>& centre, v3d_CUtilVec3<float>& halfExtents, v3d_EngParamBlock params,
                          v3d_CEngModelDef* modelDef, bool finalData) = 0;
    /// The render-method bits (`v3d_EngKind` and the selector bits) of such an instance.
    virtual std::uint32_t GetMethodMask(v3d_EngParamBlock params, v3d_CEngModelDef* modelDef, bool finalData) = 0;
    /// The graphics side for one graphics environment; its dependencies go into the change store.
    virtual void CreateGfx(v3d_CUtilPtr<v3d_CEngShaderGfx>& result, v3d_CUtilNotifyStore* changes,
                           v3d_CEngGfxEnv* gfxEnv) = 0;
};

class v3d_CEngShaderGfx : public v3d_CEngObj {
public:
    virtual void AddNotify(v3d_CUtilNotify* notice) = 0;
    /// False when the driver cannot draw it (missing program, too few samplers).
    virtual bool IsValid() = 0;
    /// The shader instance of the engine instance instId; a wrapping shader makes its child's instance
    /// with the same id.
    virtual void CreateInst(v3d_CUtilPtr<v3d_CEngShaderInst>& result, int instId) = 0;
};

/// The shader of one engine instance on one graphics environment.
class v3d_CEngShaderInst : public v3d_CEngObj {
public:
    virtual void AddNotify(v3d_CUtilNotify* notice) = 0;
    /// The instance's notice (`NotifyInstShader`), after the model instance's `Restart`; what it
    /// restarts is the shader's own.
    virtual void Restart() = 0;
    /// The instance's model; null drops it, and with it any batches built from it.
    virtual void SetModelInst(v3d_CEngModelInst* modelInst) = 0;
    /// Prepares what the instance draws for one mesh of its model, once per mesh whenever the shader
    /// instance or the model instance changes. The job, cleared, carries the graphics access, the
    /// instance id, the mesh (`plainGeom`) and its skinned form (`skinnedGeom`), both marked queried,
    /// and no job context (null): what it prepares must do without a view or a frame.
    virtual void SetQueryResult(v3d_CEngRenderJob* job) = 0;
    /// The per-frame update of instances of kind `UpdateEveryFrame`, with a cleared job of this instance.
    virtual void UpdateIdle(v3d_CEngRenderJob* job) = 0;
    /// True when the model's source arrays may be freed (everything is uploaded); false for shaders that
    /// read them every frame.
    virtual bool NeedsModelData() = 0;
    /// The job that draws this instance in the render of `job`, or null; allocated on the render's
    /// temporary allocator or the instance itself.
    virtual v3d_CEngShaderJob* CreateJob(v3d_CEngRenderJob* job) = 0;
};

/// Enlists and performs the paint passes of one instance in one render.
class v3d_CEngShaderJob {
public:
    virtual ~v3d_CEngShaderJob() = default;
    /// Light collection: a light's job adds its entries for the lit job to the light list.
    virtual v3d_EngPerformValue EnlistLight(v3d_CEngRenderJob* lightJob, v3d_EngPerformValue value,
                                            v3d_CEngRenderJob* litJob, v3d_CEngRenderList& lightList) {
        (void)lightJob, (void)litJob, (void)lightList;
        return value;
    }
    /// Adds one entry per paint pass through `AddKeyedPass`. method: the enumeration's kind mask;
    /// selector: the view port's "method" bits.
    virtual void Enlist(v3d_CEngRenderJob* job, std::uint32_t method, std::uint32_t selector,
                        v3d_CEngRenderList& list) {
        (void)job, (void)method, (void)selector, (void)list;
    }
    /// Light collection: inserts this light's record into the lit job's light array.
    virtual void PerformLight(const v3d_CEngRenderPass& entry, v3d_CEngRenderJob* litJob) { (void)entry, (void)litJob; }
    /// Draws one entry; answers the pass whose state is now set, or null when the next pass must set
    /// its own state block.
    virtual v3d_EngPerformValue Perform(const v3d_CEngRenderPass& entry, v3d_EngPerformValue value) = 0;
};

class v3d_CEngShaderFactory : public v3d_CEngObj {
public:
    /// Stores the environment (counted) that definitions are made in.
    virtual void SetEnv(v3d_CEngShaderEnv* env, const v3d_CUtilStr& info) = 0;
    /// A definition of the named shader type; the child factory makes nested shaders.
    virtual void CreateDef(v3d_CUtilPtr<v3d_CEngShaderDef>& result, const v3d_CUtilStr& info,
                           const v3d_CUtilStr& resBase, const v3d_CUtilStr& typeName,
                           v3d_CEngShaderFactory* childFactory, const v3d_CUtilQlmChunk* params) = 0;
    /// The type names `CreateDef` knows, for the author's reference; a factory that only forwards to
    /// others lists none.
    virtual std::span<const std::string_view> GetTypeNames() const { return {}; }
};

/// `CreateDef` through a factory that may be null.
inline v3d_CUtilPtr<v3d_CEngShaderDef> v3d_EngCreateShaderDef(v3d_CEngShaderFactory* factory, const v3d_CUtilStr& info,
                                                              const v3d_CUtilStr& resBase, const v3d_CUtilStr& typeName,
                                                              v3d_CEngShaderFactory* childFactory,
                                                              const v3d_CUtilQlmChunk* params) {
    v3d_CUtilPtr<v3d_CEngShaderDef> result;
    if (factory != nullptr) factory->CreateDef(result, info, resBase, typeName, childFactory, params);
    return result;
}

/// The one report of a shader factory asked for a type it does not know: "unknown_shader" with the
/// caller's info and the type name, to the shader environment's message handler (thrown without one).
/// The factory then yields null.
void v3d_EngReportUnknownShader(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, const v3d_CUtilStr& typeName);
