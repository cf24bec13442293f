/// Render jobs, job contexts and render lists: the records through which one render of a view turns the
/// visible instances into sorted paint passes.
///
/// Ownership: every record here lives on the render's temporary allocator (`v3d_CUtilMemStack`) for the
/// length of one render and gets no destructor, so they hold plain pointers and
/// `v3d_CUtilMemStackArray`s only; whatever they point to (graphics objects, shader jobs, the view) is
/// owned elsewhere and outlives the render. A default record is the cleared one: zero everywhere except
/// the job context's stencil function 7 (off).
///
/// Spaces: a job's transform is the instance relative to the camera (camera space); the job context
/// keeps the camera transform (camera to world), its inverse and the view-projection matrix
/// (projection times inverse camera, world to clip space). Times are seconds, as doubles.
///
/// Failure: the operations that fill these records (GetRenderJob, EnlistJob, AddKeyedPass and the job
/// helpers) return null or leave the list unchanged when inputs are missing; invalid key groups and
/// user ids are reported to the query interface's message handler and the pass is skipped.
#pragma once

#include <cstdint>
#include <type_traits>

#include "drv/interf/gfx_light.h"
#include "eng/interf/render_view.h"
#include "eng/interf/sort_key.h"
#include "util/math/mat4x4.h"
#include "util/math/transl_quat.h"
#include "util/math/vec.h"
#include "util/mem/mem_stack_array.h"

class v3d_CDrvGfxEng;
class v3d_CEngAccessGfxInt;
class v3d_CEngAccessInt;
class v3d_CEngGfxEnv;
class v3d_CEngAttrChanGfx;
class v3d_CEngRenderCtx;
struct v3d_CEngRenderFrame;
class v3d_CEngRenderJob;
class v3d_CEngShaderJob;
class v3d_CEngTexChanGfx;
class v3d_CUtilMemStack;
struct v3d_CEngEmpInstPose;
struct v3d_CEngModelMesh;
struct v3d_CEngPassDef;

/// Kind bits of the instance kind mask that drive rendering. An instance's mask is its kind base ORed
/// with its shader's render-method bits; enumerations select by it.
enum class v3d_EngKind : std::uint32_t {
    UpdateEveryFrame = 0x10000,  // `UpdateIdleShaders` visits them
    EyeInsideEarly = 0x20000,    // contain the eye, early collection
    PaintEarly = 0x40000,
    EyeInsideMain = 0x80000,  // contain the eye, main collection
    PaintMain = 0x100000,
    Light = 0x200000,
    VisibCell = 0x400000  // always visited by the visibility and render enumerations
};

/// The running value threaded through consecutive `Perform` calls of one job context: the pass
/// definition whose state block is already set, so that a pass can skip repeating it; null after a
/// switch of job context.
using v3d_EngPerformValue = const v3d_CEngPassDef*;

/// One render-list entry, copied by value.
struct v3d_CEngRenderPass {
    std::uint64_t key = 0;  // `v3d_CEngSortKey::Pack`
    v3d_CEngRenderJob* job = nullptr;
    v3d_CEngShaderJob* shaderJob = nullptr;
};

/// Sorted ascending by key (unsigned), then performed in order.
using v3d_CEngRenderList = v3d_CUtilMemStackArray<v3d_CEngRenderPass>;

/// A job context's entry for one instance id: asked tells a refused job (null) from one never asked for.
struct v3d_CEngRenderJobSlot {
    v3d_CEngRenderJob* job = nullptr;
    bool asked = false;
    int instId = 0;
};

/// One job context per render context and render.
struct v3d_CEngRenderJobCtx {
    /// The next render context's job context, or null when it is not rendered.
    v3d_CEngRenderJobCtx* next = nullptr;
    v3d_CUtilMemStack* memStack = nullptr;
    /// Null for the context of `UpdateIdleShaders` and of instance queries, which have no frame.
    v3d_CEngRenderFrame* frame = nullptr;
    double simTime = 0;
    /// The time base of animated parameters.
    double localTime = 0;
    /// The frustum test, then the clip-plane test when the view has a clip plane.
    v3d_CUtilMemStackArray<v3d_CEngBoundTest*> boundTests;
    /// Null without a view (idle updates, queries).
    const v3d_CEngViewRec* view = nullptr;
    v3d_CUtilTranslQuat<float> camera;
    /// All zero when the camera's rotation cannot be inverted.
    v3d_CUtilTranslQuat<float> invCamera;
    v3d_CUtilMat4x4<float> viewProj;
    v3d_CEngAccessGfxInt* gfxAccess = nullptr;
    v3d_CEngRenderCtx* renderCtx = nullptr;
    /// The jobs by instance id: a hash table (a power of two of slots, at most half of them asked for),
    /// so that its size follows the jobs made rather than the largest id. A refused job stays
    /// remembered, so the query interface is asked once per instance and render.
    v3d_CUtilMemStackArray<v3d_CEngRenderJobSlot> jobById;
    /// Slots of `jobById` asked for.
    int jobCount = 0;
    v3d_CEngGfxEnv* gfxEnv = nullptr;
    v3d_CDrvGfxEng* gfx = nullptr;
    /// `v3d_DrvGfxCap` bits of the driver.
    std::uint32_t capFlags = 0;
    /// Bound wherever a sampler has no texture (half grey).
    int defaultTexId = 0;
    /// Copied from the view; a nested render may change them for its own passes.
    float fogDensity = 0;
    v3d_CUtilVec3<float> fogColour;
    /// The sum of the densities blended into the fog colour so far (atmosphere volumes), starting at
    /// the view's density.
    float fogWeightSum = 0;
    int stencilFunc = 7;
    int stencilRef = 0;
    int stencilMask = 0;
    /// Set while an enumeration of this context runs.
    bool collecting = false;

    /// The glow pair: among the glows of this render that wait for their turn to test visibility, the
    /// largest number of renders waited, and the instance that waited them (0 for none). Job creation
    /// raises them and the glows' `Perform` reads them, so only one glow is tested per render.
    int glowMaxWait = 0;
    int glowMaxWaitInstId = 0;
    /// The frame-texture stack: textures that earlier passes of this render drew the picture into
    /// (the scene copy of a full-screen effect), pushed and popped by those passes; the paint passes
    /// after them read the top as their input. The channels belong to whoever pushed them and outlive
    /// the render.
    v3d_CUtilMemStackArray<v3d_CEngTexChanGfx*> frameTextures;
};

/// The six parameter arrays a shader job fills for its paint passes. The first three hold pointers:
/// extra texture channels and attribute channels that a wrapping shader hands its child's passes
/// (eng/interf/channel.h; made on the render's temporary allocator or owned by the shader), and light
/// shapes, which only the lights that push them read.
struct v3d_CEngRenderJobParams {
    v3d_CUtilMemStackArray<v3d_CEngTexChanGfx*> texChannels;
    v3d_CUtilMemStackArray<v3d_CEngAttrChanGfx*> attrChannels;
    v3d_CUtilMemStackArray<const void*> lightShapes;
    v3d_CUtilMemStackArray<v3d_CUtilVec4<float>> vectors;
    v3d_CUtilMemStackArray<v3d_CUtilMat4x4<float>> matrices;
    v3d_CUtilMemStackArray<v3d_CUtilTranslQuat<float>> transforms;
};

/// The per-instance record of one render, created at most once per instance and job context.
class v3d_CEngRenderJob {
public:
    v3d_CEngAccessGfxInt* gfxAccess = nullptr;
    v3d_CEngRenderJobCtx* jobCtx = nullptr;
    int instId = 0;
    /// The instance relative to the camera.
    v3d_CUtilTranslQuat<float> transf;
    v3d_CEngShaderJob* shaderJob = nullptr;
    /// Ordered by weight, greatest first; a new light goes after those of equal weight.
    v3d_CUtilMemStackArray<v3d_CDrvGfxLight> lights;
    v3d_CEngRenderJobParams params;
    /// Texture ids of the instance's textures, at their current phases.
    int texCount = 0;
    const int* texIds = nullptr;
    /// The instance's posed model (`GetInstModelPose`), and the geometry queried for it unskinned and
    /// skinned.
    const v3d_CEngEmpInstPose* pose = nullptr;
    const v3d_CEngModelMesh* plainGeom = nullptr;
    const v3d_CEngModelMesh* skinnedGeom = nullptr;
    bool poseFetched = false;
    bool plainGeomQueried = false;
    bool skinnedGeomQueried = false;
    bool texturesFetched = false;
    bool lightsCollected = false;
};

static_assert(std::is_trivially_destructible_v<v3d_CEngRenderPass>);
static_assert(std::is_trivially_destructible_v<v3d_CEngRenderJobCtx>);
static_assert(std::is_trivially_destructible_v<v3d_CEngRenderJob>);
