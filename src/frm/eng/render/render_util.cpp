/*
 * Supplies the render code with repeatable pseudo-random numbers, periodic waves, small culling
 * and matrix tests, and two simple geometries. The random helpers build on one integer hash and
 * keep no state but the caller's seed, so equal seeds give equal results. The box painter and the
 * quad share one static corner table: the box is sent straight to the driver, while the quad is
 * built on the temporary allocator and handed back. The quad is therefore valid only as long as
 * the caller's allocator frame.
 */
#include "frm/eng/render/render_util.h"

#include <cmath>
#include <new>

#include "drv/interf/gfx_eng.h"
#include "eng/interf/render_job.h"
#include "util/mem/mem_stack.h"

namespace {

// The unit cube: corner k has x = +1 for bit 0, y for bit 1, z for bit 2; every face turns outwards.
const v3d_CUtilVec3<float> kCubeCorners[8] = {{-1, -1, -1}, {1, -1, -1}, {-1, 1, -1}, {1, 1, -1},
                                              {-1, -1, 1},  {1, -1, 1},  {-1, 1, 1},  {1, 1, 1}};
// Two triangles per face, indexing the corners above; reordering the corners would break both
// these faces and the quad, which takes the first four.
const std::uint32_t kCubeIndices[36] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 6, 5, 7, 0, 1, 4, 4, 1, 5,
                                        2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 5, 3, 7};

const std::uint16_t kQuadIndices[6] = {0, 1, 2, 2, 1, 3};
const std::int32_t kQuadIndexCount[1] = {6};
const std::int32_t kQuadVertexCount[1] = {4};

// Smallest value of the plane (a, b, c, d) over the box: its value at the centre less the box's reach.
float PlaneMinimum(const v3d_CUtilVec4<float>& plane, const v3d_CUtilVec3<float>& centre,
                   const v3d_CUtilMat3x3<float>& axes) {
    float value = plane.x * centre.x + plane.y * centre.y + plane.z * centre.z + plane.w;
    // Column k of axes is a half axis of the box, and each can lower the value by at most its
    // absolute product with the normal. For plane (0, 0, 1, 0), centre z = 5 and unit axes this
    // gives 5 - 1 = 4.
    for (int k = 0; k < 3; ++k)
        value -= std::fabs(plane.x * axes.At(0, k) + plane.y * axes.At(1, k) + plane.z * axes.At(2, k));
    return value;
}

v3d_CUtilVec4<float> Row(const v3d_CUtilMat4x4<float>& m, int row) {
    return {m.At(row, 0), m.At(row, 1), m.At(row, 2), m.At(row, 3)};
}

}  // namespace

// Unsigned arithmetic makes the overflow wrap by definition, and the mask keeps the result below
// 2^31. An input of 0 gives 1376312589, which EngUtil_HashUnit turns into about 0.641.
std::uint32_t EngUtil_Hash(std::uint32_t x) noexcept {
    x ^= x << 13;
    return (x * (x * x * 15731u + 789221u) - 771171059u) & 0x7FFFFFFFu;
}

double EngUtil_HashUnit(std::uint32_t x) noexcept {
    return static_cast<double>(EngUtil_Hash(x)) * 0x1p-31;
}

float EngUtil_Wave(float x) noexcept {
    // The remainder of fmod takes the sign of x, so negative input is moved up by one period:
    // -0.25 becomes 0.75, t is 0.25 and the result is -1. For x = 0.25, t is -0.25 and the result
    // is 1.
    float f = std::fmod(x, 1.0f);
    if (f < 0) f += 1.0f;
    const float t = f - 0.5f;
    return -16.0f * t * (0.5f - std::fabs(t));
}

float EngUtil_WaveShifted(float x) noexcept {
    return EngUtil_Wave(x + 0.25f);
}

v3d_CUtilVec3<float> EngUtil_RandomVec3(std::int32_t& seed) noexcept {
    const auto at = [&](std::uint32_t k) {
        return static_cast<float>(EngUtil_HashUnit(static_cast<std::uint32_t>(seed) + k) * 2.0 - 1.0);
    };
    const v3d_CUtilVec3<float> v{at(0), at(1), at(2)};
    // The seed moves on by the three hashes used, so successive calls do not overlap. The sum is
    // unsigned so that it wraps at the end of the range instead of overflowing.
    seed = static_cast<std::int32_t>(static_cast<std::uint32_t>(seed) + 3u);
    return v;
}

v3d_DrvGfxCull EngUtil_SwapCullMode(v3d_DrvGfxCull mode, bool mirrored) noexcept {
    if (!mirrored) return mode;
    if (mode == v3d_DrvGfxCull::Clockwise) return v3d_DrvGfxCull::CounterClockwise;
    if (mode == v3d_DrvGfxCull::CounterClockwise) return v3d_DrvGfxCull::Clockwise;
    return mode;
}

v3d_CUtilMat3x3<float> EngUtil_AbsMatrix3(const v3d_CUtilMat3x3<float>& m) noexcept {
    v3d_CUtilMat3x3<float> r;
    for (int i = 0; i < 9; ++i) r.m[i] = std::fabs(m.m[i]);
    return r;
}

// Exact comparison without tolerance: 0 and -0 count as equal, while a vector holding a NaN
// differs even from itself.
bool EngUtil_Vec4Differs(const v3d_CUtilVec4<float>& a, const v3d_CUtilVec4<float>& b) noexcept {
    return a.x != b.x || a.y != b.y || a.z != b.z || a.w != b.w;
}

bool EngUtil_BoxOutsidePlane(const v3d_CUtilMat4x4<float>& proj, const v3d_CUtilVec3<float>& centre,
                             const v3d_CUtilMat3x3<float>& axes) noexcept {
    // Row 3 of the projection yields w and row 2 yields z, so their sum is the plane z + w = 0. A
    // positive minimum means that every point of the box is in front of that plane.
    const v3d_CUtilVec4<float> eye = Row(proj, 3);
    const v3d_CUtilVec4<float> z = Row(proj, 2);
    const v3d_CUtilVec4<float> nearPlane{z.x + eye.x, z.y + eye.y, z.z + eye.z, z.w + eye.w};
    return PlaneMinimum(eye, centre, axes) > 0 && PlaneMinimum(nearPlane, centre, axes) > 0;
}

float EngUtil_PixelScale(float pixels, float size) noexcept {
    return size > 0 ? pixels / size : 0.0f;
}

void EngUtil_PaintBoxOutline(v3d_CEngRenderJobCtx& jobCtx, const v3d_CUtilMat4x4<float>& transform) {
    v3d_CDrvGfxEng* gfx = jobCtx.gfx;
    if (gfx == nullptr) return;
    gfx->SetTransf(v3d_DrvGfxTransf::View, 0, transform);
    v3d_CDrvGfxStream position;
    // The stream and the record are locals and the corner data is static, so the record's pointers
    // are good for the Paint call only. The view transform set above stays on the driver.
    position.type = v3d_DrvGfxElem::Float3;
    position.stride = sizeof(v3d_CUtilVec3<float>);
    position.data = kCubeCorners;
    position.semantic = v3d_DrvGfxSemantic::Position;
    v3d_CDrvGfxDrawRec rec;
    rec.prim = v3d_DrvGfxPrim::Triangles;
    rec.vertexArrayLength = 8;
    rec.indices.Set(std::span<const std::uint32_t>(kCubeIndices));
    rec.streams = {&position, 1};
    rec.vertexRange = {0, 8};
    rec.indexRange = {0, 36};
    gfx->Paint(&rec, 0);
}

const v3d_CEngModelMesh* EngUtil_MakeQuadGeometry(v3d_CEngRenderJobCtx& jobCtx) {
    v3d_CUtilMemStack* stack = jobCtx.memStack;
    if (stack == nullptr) return nullptr;
    auto* points = stack->AllocItems<v3d_CUtilVec3<float>>(4);
    auto* coords = stack->AllocItems<v3d_CUtilVec2<float>>(4);
    for (int k = 0; k < 4; ++k) {
        // The first four corners lie at z = -1 and are flattened to z = 0. Mapping ±1 to 0 and 1
        // gives corner 1, at (1, -1), the coordinates (1, 0).
        points[k] = kCubeCorners[k];
        points[k].z = 0;
        coords[k] = {(points[k].x + 1) * 0.5f, (points[k].y + 1) * 0.5f};
    }
    // Layer and mesh are constructed in place so that members not set here hold their defaults.
    // Nothing destroys them; their memory goes with the allocator.
    auto* layer = new (stack->AllocItems<v3d_CEngModelTexLayer>(1)) v3d_CEngModelTexLayer;
    layer->coords.data = coords;
    auto* mesh = new (stack->AllocItems<v3d_CEngModelMesh>(1)) v3d_CEngModelMesh;
    mesh->boundHalfExtents = {1, 1, 0};
    mesh->vertexCount = 4;
    mesh->indices = kQuadIndices;
    mesh->familyIndexCounts = kQuadIndexCount;
    mesh->familyVertexCounts = kQuadVertexCount;
    mesh->points.data = points;
    mesh->texLayers = {layer, 1};
    return mesh;
}
