/// The view record: everything one render of a view reads about its camera, viewport, projection and
/// per-view render state. The view port fills one per render context from its configuration; contexts
/// coupled to a master derive theirs per render (`v3d_CEngRenderCtx::DeriveView`).
///
/// A plain value copied field by field. It borrows its context, statistics and bound test: the view port
/// owns them and they outlive every render. Derived records live on the temporary allocator, where no
/// destructor runs. The default record is the cleared one: flags and words 0, matrices and transforms all
/// zero (so a default camera, with a zero quaternion, is never rendered), no clip plane.
///
/// Spaces: eye point, test point and camera transform are world space; the camera maps camera space to
/// world space (x right, y down, z forward into the screen; right-handed). The viewport is in fractions 0 to 1 of the
/// target from its top left, z0 and z1 its depth range 0 (near) to 1 (far). The clip plane (a, b, c, d)
/// keeps camera-space points with a·x + b·y + c·z + d ≥ 0.
#pragma once

#include <cstdint>
#include <type_traits>

#include "util/math/mat4x4.h"
#include "util/math/transl_quat.h"
#include "util/math/vec.h"

class v3d_CEngRenderCtx;
class v3d_CEngRenderStat;
class v3d_CEngBoundTest;

/// Debug and test switches of a view, named as the view port's configuration keys.
enum class v3d_EngViewFlag : std::uint32_t {
    MeshWire = 0x1,       // "meshwire"
    BoundWire = 0x2,      // "boundwire"
    CollWire = 0x4,       // "collwire"
    WireDepthTest = 0x8,  // "wiredepthtest"
    FillWire = 0x10,      // "fillwire"
    Hide = 0x20,          // "hide": nothing is enlisted
    VisibTest = 0x40,     // "visibtest"
    StrictVisib = 0x80,   // "strictvisib"
    LogInstNames = 0x100  // "loginstnames": every created render job is logged
};

constexpr std::uint32_t operator|(v3d_EngViewFlag a, v3d_EngViewFlag b) {
    return std::uint32_t(a) | std::uint32_t(b);
}
constexpr bool v3d_EngHasViewFlag(std::uint32_t flags, v3d_EngViewFlag f) {
    return (flags & std::uint32_t(f)) != 0;
}

struct v3d_CEngViewRec {
    v3d_CEngRenderCtx* ctx = nullptr;
    /// The view port's statistics, or null.
    v3d_CEngRenderStat* stat = nullptr;
    /// Whether the next context is rendered after this one when it is coupled, and when it is not.
    bool nextWhenCoupled = false;
    bool nextWhenUncoupled = false;
    /// The frustum test of the view, or null: each render then builds one from the view-projection matrix.
    v3d_CEngBoundTest* frustumTest = nullptr;

    /// "target_neg_x/y/z", "target_pos_x/y/z".
    v3d_CUtilVec3<float> viewportMin;
    v3d_CUtilVec3<float> viewportMax;
    /// The eye enumeration collects the instances containing it.
    v3d_CUtilVec3<float> eyePoint;
    /// Handed to the query interface's point test.
    v3d_CUtilVec3<float> testPoint;
    v3d_CUtilTranslQuat<float> camera;
    /// Handed to the driver's `SetEyeValues`.
    v3d_CUtilVec3<float> eyeValues;
    /// From `v3d_EngMakeProjMatrix`; element 15 is 0 for a perspective projection.
    v3d_CUtilMat4x4<float> proj;
    /// "reverse": shader jobs swap the culling sides (`SwapCullMode`).
    bool mirrored = false;
    /// Instances standing at this position are skipped; 0 for none. A mirror names its own position.
    int hiddenPosId = 0;
    v3d_CUtilVec4<float> clipPlane;
    /// `v3d_DrvGfxCompare` value; 7 (always) switches the stencil test off.
    int stencilFunc = 0;
    int stencilRef = 0;
    int stencilMask = 0;
    /// Added to every pass's depth bias.
    int depthBias = 0;
    /// `v3d_EngViewFlag` bits.
    std::uint32_t debugFlags = 0;
    /// "fog_color", "fog_density"; a density of 0 or less is no fog. Writable by renders into mirrors.
    v3d_CUtilVec3<float> fogColour;
    float fogDensity = 0;
    /// Viewport size in pixels, set by `UpdateSize`.
    float width = 0;
    float height = 0;
    /// "render_cull_pix", "render_mesh_pix", "visib_mesh_pix": pixel sizes below which instances are
    /// culled, meshes drawn simpler, and meshes ignored by visibility picks.
    float renderCullPix = 0;
    float renderMeshPix = 0;
    float visibMeshPix = 0;
    /// "exclude_mask": instances whose group shares a bit get no render job.
    std::uint32_t excludeMask = 0;

    /// 0 for a view port's own render; one more for each render nested inside another (mirrors,
    /// portals). The extra passes and overlays belong to level 0 only.
    int recursionLevel = 0;
    /// A second plane (a, b, c, d) in camera space for effects that need one beside the clip plane.
    v3d_CUtilVec4<float> secondPlane;
    /// Optics renders (second cameras drawn into textures by mirrors and lenses) may be started from
    /// this view: set for a render that has a begin list; the renders started into textures have none
    /// and leave it clear in their views.
    bool opticsAllowed = false;
    /// The user object of a nested render, owned by whoever started it; null for none.
    void* user = nullptr;
};

static_assert(std::is_trivially_destructible_v<v3d_CEngViewRec>);
