/// The geometry of stencil shadow volumes: the volume of a mesh extruded away from a light along its
/// silhouette and open borders, the extruded box that undoes the marks, the box of a volume's reach, and
/// the draw records the shadow passes hand to the driver.
///
/// Everything is built on the given temporary allocator inside the frame the caller has open and dies
/// with it; no destructor runs. Records borrow the mesh's arrays, which must outlive them. Spaces: the
/// light, points and bounds are in one frame (the model's, for a mesh), lengths in that frame's units.
///
/// Meshes come from model files: indices, edge values, border positions and coincidence classes are data.
/// Any that points outside its array gives no volume (or, for the classes, a volume without shrinking);
/// the reports say why, once per instance id for the run. A point that coincides with the light stays where
/// it is. Nothing throws but exhaustion of the allocator.
#pragma once

#include <cstdint>
#include <span>

#include "drv/interf/gfx_draw_rec.h"
#include "eng/interf/access_int.h"
#include "eng/interf/model_mesh.h"
#include "util/base/msg.h"
#include "util/base/msg_handler.h"
#include "util/math/mat4x4.h"
#include "util/math/quat.h"
#include "util/math/vec.h"
#include "util/mem/mem_stack.h"

// Missing edges and missing seals (v3d_EngShVolMsgNoSeal) share one key; the texts tell them apart.
inline constexpr v3d_UtilMsgDef v3d_EngShVolMsgNoEdge{
    "eng/shader/shvol/eng_shader_shvol_occluer.no_edge",
    "[0:]Object \"[1]\" has no edge information required for shadow volume calculation."};
inline constexpr v3d_UtilMsgDef v3d_EngShVolMsgNoCoincide{
    "eng/shader/shvol/eng_shader_shvol_occluer.no_coincide_for_shrink",
    "[0:]Object \"[1]\" has no coincide information required for shrinking."};
inline constexpr v3d_UtilMsgDef v3d_EngShVolMsgNoSeal{
    "eng/shader/shvol/eng_shader_shvol_occluer.no_edge",
    "[0:]Object \"[1]\" has no seal information required for shadow volume calculation."};

/// The vertices of a box volume: four per face, faces -X, +X, -Y, +Y, -Z, +Z.
inline constexpr int kShVolBoxPoints = 24;
inline constexpr int kShVolBoxIndices = 108;
/// The triangles of a box volume: the six faces, then the joins along the twelve box edges, which are
/// degenerate where both faces stay or both are pushed.
extern const std::uint32_t kShVolBoxIndexTable[kShVolBoxIndices];

/// A built volume: triangles over its points, with 16-bit indices while the points fit them and 32-bit
/// indices beyond (exactly one of the two spans is used). The bound is in the mesh's frame.
struct v3d_CEngShVolVolume {
    const char* name = nullptr;
    v3d_CUtilVec3<float> boundCentre;
    v3d_CUtilVec3<float> boundHalfExtents;
    std::span<const v3d_CUtilVec3<float>> points;
    std::span<const std::uint16_t> indices16;
    std::span<const std::uint32_t> indices32;

    int GetIndexCount() const noexcept {
        return static_cast<int>(indices16.empty() ? indices32.size() : indices16.size());
    }
    /// Index i of either width.
    std::uint32_t IndexAt(int i) const noexcept {
        return indices16.empty() ? indices32[std::size_t(i)] : indices16[std::size_t(i)];
    }
};

/// The length by which an occluder's box of half extent e under rotation q is extruded: the smaller of
/// maxAbs and |e| times q's squared length times maxRel. Not above 0: no volume.
float ShVol_ExtrusionLength(const v3d_CUtilVec3<float>& halfExtents, const v3d_CUtilQuat<float>& rotation, float maxAbs,
                            float maxRel) noexcept;

/// The box around a box extruded away from the light by length: each face that the light lies beyond
/// moves outward by the length scaled down with the light's slant distance to it.
void ShVol_ExtrudedBound(v3d_CUtilVec3<float>& outCentre, v3d_CUtilVec3<float>& outHalfExtents,
                         const v3d_CUtilVec3<float>& centre, const v3d_CUtilVec3<float>& halfExtents,
                         const v3d_CUtilVec3<float>& light, float length) noexcept;

/// The 24 points of the box (centre, scaled axes) with every face turned away from the light pushed
/// away from it by the length.
v3d_CUtilVec3<float>* ShVol_BuildBoxVolume(v3d_CUtilMemStack& stack, const v3d_CUtilVec3<float>& centre,
                                           const v3d_CUtilVec3<float>& axisX, const v3d_CUtilVec3<float>& axisY,
                                           const v3d_CUtilVec3<float>& axisZ, const v3d_CUtilVec3<float>& light,
                                           float length);

/// The closed volume of the mesh's shadow from a light at `light` (model space) with the given length,
/// the mesh first pulled inward by shrink along its coincidence classes. Null without a mesh, points,
/// indices or edge values, or when the data points outside its arrays. Reports go to the handler with the
/// instance's source and name from the query interface (which may be null).
const v3d_CEngShVolVolume* ShVol_BuildEdgeVolume(v3d_CUtilMsgHandler* handler, v3d_CEngAccessInt* access, int instId,
                                                 v3d_CUtilMemStack& stack, const v3d_CEngModelMesh* mesh,
                                                 const v3d_CUtilVec3<float>& light, float shrink, float length,
                                                 bool open, bool backface);

/// Forgets which instance ids were reported, so that a new run reports again.
void ShVol_ResetReports() noexcept;

/// Reports the seal message for the instance (every time).
void ShVol_ReportNoSeal(v3d_CUtilMsgHandler* handler, v3d_CEngAccessInt* access, int instId);

/// The side planes of clip space that the point lies inside: bit 0x1 x > -w, 0x2 x < w, 0x4 y > -w,
/// 0x8 y < w, 0x10 z > -w, 0x20 z < w.
int ShVol_ClipCodes(const v3d_CUtilMat4x4<float>& matrix, const v3d_CUtilVec3<float>& point) noexcept;

/// The draw record of a built volume (positions only). Null without a volume or without triangles.
v3d_CDrvGfxDrawRec* ShVol_MeshPaint(const char* name, v3d_CUtilMemStack& stack, int progId,
                                    const v3d_CEngShVolVolume* volume);
/// The draw record of a model mesh's points and indices, all triangles in one draw; null without points
/// or indices, or when an index lies outside the points.
v3d_CDrvGfxDrawRec* ShVol_MeshPaint(const char* name, v3d_CUtilMemStack& stack, int progId,
                                    const v3d_CEngModelMesh* mesh);
/// The record of the 24 points of a box volume.
v3d_CDrvGfxDrawRec* ShVol_BoxVolumePaint(const char* name, v3d_CUtilMemStack& stack,
                                         const v3d_CUtilVec3<float>* points);
/// The record of the box unextruded, each face carrying its outward unit normal.
v3d_CDrvGfxDrawRec* ShVol_BuildSealBox(const char* name, v3d_CUtilMemStack& stack, const v3d_CUtilVec3<float>& centre,
                                       const v3d_CUtilVec3<float>& axisX, const v3d_CUtilVec3<float>& axisY,
                                       const v3d_CUtilVec3<float>& axisZ, int progId);
/// The record of a mesh's seal geometry: for the simple-shadow purpose its bone-seal streams, else its
/// points, normals and (with bones) blend weights and subscripts; all of the mesh in one draw. Null
/// without the streams or indices.
v3d_CDrvGfxDrawRec* ShVol_SealPaint(const char* name, v3d_CUtilMemStack& stack, int progId,
                                    const v3d_CEngModelMesh* mesh);
