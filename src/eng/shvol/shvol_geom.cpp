/*
 * Builds shadow volume geometry on the caller's stack allocator and wraps it, or a model's own
 * arrays, in draw records. The mesh path checks the model data, optionally shrinks the points,
 * gives every triangle its own three corners, pushes some of them away from the light and stitches
 * the gaps; a ShVol_MeshPaint overload then makes the record. The box path needs just 24 computed
 * corners, because a constant index table already holds its faces and joins. The sets of reported
 * instance ids outlive a call and last until ShVol_ResetReports clears them.
 */
#include "eng/shvol/shvol_geom.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <set>

namespace {

using Vec3 = v3d_CUtilVec3<float>;

// The largest number of points that 16-bit indices reach.
constexpr int kMaxShortPoints = 65536;
// Classes count from 0, so this highest class admits 65536 of them and bounds the accumulators of
// ShrunkPoints.
constexpr int kMaxCoincidenceClass = 65535;

// Ids already told that they lack edges or classes: one report per id for the run.
struct ReportedIds {
    std::set<int> noEdge;
    std::set<int> noCoincide;
};

// One pair of sets serves the whole process, so an id reported for one mesh stays silent for a
// later mesh with the same id.
ReportedIds& Reported() {
    static ReportedIds ids;
    return ids;
}

void ReportOnce(std::set<int>& reported, const v3d_UtilMsgDef& def, v3d_CUtilMsgHandler* handler,
                v3d_CEngAccessInt* access, int instId) {
    // The insert both tests and records the id, so the strings are fetched just for its first
    // report. Without a query interface the message still goes out, with empty source and name.
    if (!reported.insert(instId).second) return;
    const v3d_CUtilStr source = access != nullptr ? access->GetInstSource(instId) : v3d_CUtilStr();
    const v3d_CUtilStr name = access != nullptr ? access->GetInstName(instId) : v3d_CUtilStr();
    v3d_UtilMsgError(handler, def, source, name);
}

// p pushed away from the light by length; a point at the light has no direction and stays.
Vec3 Pushed(const Vec3& p, const Vec3& light, float length) {
    const Vec3 toLight = light - p;
    const float distance = toLight.GetLength();
    // The negated test also catches a NaN distance, and it keeps zero out of the division.
    if (!(distance > 0)) return p;
    // Example: p (0, 0, 0), light (0, 0, 4) and length 10 give the factor 10 / 4 = 2.5 and the
    // result (0, 0, -10), which is 14 from the light.
    return p - toLight * (length / distance);
}

// Corners of the box volume layout as signs of (X, Y, Z).
constexpr signed char kBoxSigns[kShVolBoxPoints][3] = {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, -1}, {-1, 1, 1},  // -X
                                                       {1, -1, -1},  {1, -1, 1},  {1, 1, -1},  {1, 1, 1},   // +X
                                                       {-1, -1, -1}, {1, -1, -1}, {-1, -1, 1}, {1, -1, 1},  // -Y
                                                       {-1, 1, -1},  {1, 1, -1},  {-1, 1, 1},  {1, 1, 1},   // +Y
                                                       {-1, -1, -1}, {-1, 1, -1}, {1, -1, -1}, {1, 1, -1},  // -Z
                                                       {-1, -1, 1},  {-1, 1, 1},  {1, -1, 1},  {1, 1, 1}};  // +Z

// Each corner of the box belongs to three faces and so has three entries in the layout. Separate
// copies let one face be pushed while its neighbours stay, and copies that stay have equal
// positions.
Vec3 BoxCorner(int v, const Vec3& centre, const Vec3& x, const Vec3& y, const Vec3& z) {
    const signed char* s = kBoxSigns[v];
    return centre + x * float(s[0]) + y * float(s[1]) + z * float(s[2]);
}

// Whether the mesh's classes can drive the shrink: each one inside the accumulators.
bool ClassesUsable(const v3d_CEngModelMesh& mesh) {
    if (mesh.coincidenceClasses == nullptr || mesh.coincidenceClassCount <= 0 ||
        mesh.coincidenceClassCount > kMaxCoincidenceClass + 1)
        return false;
    // One stray class rejects the whole set, since ShrunkPoints uses the values as array positions
    // without a check of its own.
    for (int v = 0; v < mesh.vertexCount; ++v) {
        const std::int32_t c = mesh.coincidenceClasses[v];
        if (c < 0 || c >= mesh.coincidenceClassCount) return false;
    }
    return true;
}

// The mesh points, each moved against the summed normals of its class to the length shrink.
const Vec3* ShrunkPoints(v3d_CUtilMemStack& stack, const v3d_CEngModelMesh& mesh, float shrink) {
    const int classes = mesh.coincidenceClassCount;
    Vec3* pull = stack.AllocItems<Vec3>(classes);
    std::fill(pull, pull + classes, Vec3{});
    // All vertices of a class feed one sum, so copies of a point that share a class but differ in
    // normal move together and the surface does not tear at hard edges.
    for (int v = 0; v < mesh.vertexCount; ++v) pull[mesh.coincidenceClasses[v]] -= mesh.normals.data[v];
    for (int c = 0; c < classes; ++c) {
        // Example: normals (1, 0, 0), (0, 1, 0) and (0, 0, 1) leave the sum (-1, -1, -1) of length
        // 1.732; shrink 0.1 turns it into about -0.058 on each axis.
        pull[c] = pull[c] * (shrink / pull[c].GetLength());
        // A class without vertices, or whose normals cancel, has a zero sum and the scaling gives
        // NaN. Its points then stay where they are.
        if (!pull[c].IsFinite()) pull[c] = {};
    }
    Vec3* points = stack.AllocItems<Vec3>(mesh.vertexCount);
    for (int v = 0; v < mesh.vertexCount; ++v) points[v] = mesh.points.data[v] + pull[mesh.coincidenceClasses[v]];
    return points;
}

// Whether every index, edge value and border position stays inside what the volume reads and writes.
bool LinksInRange(const v3d_CEngModelMesh& mesh, int indexCount, int base, int outPoints) {
    for (int k = 0; k < indexCount; ++k) {
        if (mesh.indices[std::size_t(k)] >= mesh.vertexCount) return false;
        // Edge values are offsets from base, so in an open volume a negative one can name a vertex
        // of the mesh itself: base 100 and value -95 give point 5. The 64-bit sum cannot wrap
        // before it is tested.
        const std::int64_t n = std::int64_t(base) + mesh.edgeValues[k];
        if (n < 0 || n >= outPoints) return false;
    }
    for (int i = 0; i < 2 * mesh.borderCount; ++i) {
        // Border values come in pairs and are positions in the index list, not vertex numbers,
        // hence the limit indexCount.
        const std::int32_t at = mesh.borderValues[i];
        if (at < 0 || at >= indexCount) return false;
    }
    return true;
}

// Triangles appended in the winding the facing sign asks for.
class TriangleWriter {
public:
    TriangleWriter(std::uint32_t* out, bool reversed) : m_out(out), m_reversed(reversed) {}

    // The writer keeps no limit, so the caller must size the output for the worst case. Swapping
    // the outer corners flips the winding: (4, 5, 6) is stored as (6, 5, 4).
    void Add(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        if (m_reversed) std::swap(a, c);
        m_out[m_count++] = a;
        m_out[m_count++] = b;
        m_out[m_count++] = c;
    }
    int GetCount() const noexcept { return m_count; }

private:
    std::uint32_t* m_out;
    bool m_reversed;
    int m_count = 0;
};

}  // namespace

// The first 36 entries are two triangles per face, the other 72 two per box edge. The first join,
// 8 16 9 and 18 9 16, links faces -Y and -Z: 8 and 16 are copies of one corner, 9 and 18 of
// another, so it gains area when just one of the faces is pushed.
const std::uint32_t kShVolBoxIndexTable[kShVolBoxIndices] = {
    0,  1,  2,  3,  2,  1,  5,  6,  7,  6,  5,  4,  8,  9, 10, 11, 10, 9,  13, 14, 15, 14, 13, 12, 16, 17, 18,
    19, 18, 17, 21, 22, 23, 22, 21, 20, 8,  16, 9,  18, 9, 16, 20, 10, 22, 11, 22, 10, 14, 21, 15, 23, 15, 21,
    17, 12, 19, 13, 19, 12, 2,  17, 0,  16, 0,  17, 21, 3, 20, 1,  20, 3,  7,  23, 5,  22, 5,  23, 19, 6,  18,
    4,  18, 6,  3,  14, 2,  12, 2,  14, 10, 1,  8,  0,  8, 1,  5,  11, 4,  9,  4,  11, 15, 7,  13, 6,  13, 7};

float ShVol_ExtrusionLength(const v3d_CUtilVec3<float>& halfExtents, const v3d_CUtilQuat<float>& rotation, float maxAbs,
                            float maxRel) noexcept {
    // Example: half extents (3, 4, 0) have length 5, so a unit rotation and maxRel 2 allow 10, and
    // maxAbs 8 wins. A quaternion of squared length 2 would raise the relative limit to 20.
    return std::min(maxAbs, halfExtents.GetLength() * rotation.GetSquaredLength() * maxRel);
}

void ShVol_ExtrudedBound(v3d_CUtilVec3<float>& outCentre, v3d_CUtilVec3<float>& outHalfExtents,
                         const v3d_CUtilVec3<float>& centre, const v3d_CUtilVec3<float>& halfExtents,
                         const v3d_CUtilVec3<float>& light, float length) noexcept {
    float outside[3];
    // The light's distance to the box along this axis, 0 while it lies between the two faces. As
    // no point of the box has a smaller offset, the slant distance below is the shortest possible,
    // the outward move the largest, and the bound holds every pushed point.
    for (int k = 0; k < 3; ++k) outside[k] = std::max(0.0f, std::fabs(centre[k] - light[k]) - halfExtents[k]);
    float lo[3];
    float hi[3];
    for (int j = 0; j < 3; ++j) {
        const float u = outside[(j + 1) % 3];
        const float v = outside[(j + 2) % 3];
        lo[j] = centre[j] - halfExtents[j];
        hi[j] = centre[j] + halfExtents[j];
        // Example: half extents 1 at the origin, light (0, 0, 5), length 10. On Z the low face has
        // d = -6 and no sideways offset, so it moves to -11, while the high face stays at 1. On X
        // d is -1 and the offset 4, so the low face moves by 10 / sqrt(17) to about -3.43.
        if (lo[j] < light[j]) {
            const float d = lo[j] - light[j];
            lo[j] += length * d / std::sqrt(d * d + u * u + v * v);
        }
        if (hi[j] > light[j]) {
            const float d = hi[j] - light[j];
            hi[j] += length * d / std::sqrt(d * d + u * u + v * v);
        }
    }
    outCentre = {(lo[0] + hi[0]) * 0.5f, (lo[1] + hi[1]) * 0.5f, (lo[2] + hi[2]) * 0.5f};
    outHalfExtents = {(hi[0] - lo[0]) * 0.5f, (hi[1] - lo[1]) * 0.5f, (hi[2] - lo[2]) * 0.5f};
}

v3d_CUtilVec3<float>* ShVol_BuildBoxVolume(v3d_CUtilMemStack& stack, const v3d_CUtilVec3<float>& centre,
                                           const v3d_CUtilVec3<float>& axisX, const v3d_CUtilVec3<float>& axisY,
                                           const v3d_CUtilVec3<float>& axisZ, const v3d_CUtilVec3<float>& light,
                                           float length) {
    Vec3* points = stack.AllocItems<Vec3>(kShVolBoxPoints);
    // Cross products stay perpendicular to the faces even for skewed axes, and for right-handed
    // axes they point out of the positive faces. Only the sign of the dot product is used, so they
    // need no normalizing.
    const Vec3 normals[3] = {axisY.Cross(axisZ), axisZ.Cross(axisX), axisX.Cross(axisY)};
    for (int face = 0; face < 6; ++face) {
        const int first = 4 * face;
        // Every point of the face's plane gives the same sign, so the first corner decides for all
        // four.
        const Vec3 at = BoxCorner(first, centre, axisX, axisY, axisZ);
        const float facing = normals[face / 2].Dot(at - light);
        // The negative face looks along minus its normal: it turns away when the light lies beyond it.
        const bool pushed = (face % 2 == 0) ? facing < 0 : facing > 0;
        // Example: unit axes at the origin, light (0, 0, 5). Face +Z has facing 1 - 5 = -4 and
        // stays; -Z has -6 and is pushed, as are the four sides, whose planes have the light on
        // their inner side.
        for (int v = first; v < first + 4; ++v) {
            const Vec3 corner = BoxCorner(v, centre, axisX, axisY, axisZ);
            points[v] = pushed ? Pushed(corner, light, length) : corner;
        }
    }
    return points;
}

// Every triangle t gets its own three points from base + 3t, so it can be pushed without moving
// its neighbours. Where one of two neighbours is pushed, each adds one side triangle, and together
// they fill the gap. An open volume also keeps the unpushed mesh in front of these copies as a
// cap. The range check must stay ahead of the loops, which use the model's values as array
// positions.
const v3d_CEngShVolVolume* ShVol_BuildEdgeVolume(v3d_CUtilMsgHandler* handler, v3d_CEngAccessInt* access, int instId,
                                                 v3d_CUtilMemStack& stack, const v3d_CEngModelMesh* mesh,
                                                 const v3d_CUtilVec3<float>& light, float shrink, float length,
                                                 bool open, bool backface) {
    if (mesh == nullptr) return nullptr;
    ReportedIds& reported = Reported();
    if (mesh->edgeValues == nullptr) ReportOnce(reported.noEdge, v3d_EngShVolMsgNoEdge, handler, access, instId);
    // Missing normals switch the shrink off without a report, while unusable classes are reported;
    // in both cases the volume is built from the unshrunk points.
    const bool shrinking = shrink != 0 && mesh->normals.data != nullptr && mesh->points.data != nullptr;
    bool classesUsable = false;
    if (shrink != 0) {
        classesUsable = ClassesUsable(*mesh);
        if (!classesUsable) ReportOnce(reported.noCoincide, v3d_EngShVolMsgNoCoincide, handler, access, instId);
    }
    if (mesh->points.data == nullptr || mesh->indices.empty() || mesh->edgeValues == nullptr || mesh->vertexCount <= 0)
        return nullptr;

    // A mesh with border edges has holes, so it is treated as open whatever the caller asked for.
    open = open || mesh->borderCount > 0;
    const int nv = mesh->vertexCount;
    // A trailing partial triangle is dropped: 8 indices count as 6.
    const int ni = static_cast<int>(mesh->indices.size() / 3 * 3);
    const int nb = std::max(mesh->borderCount, 0);
    if (nb > 0 && mesh->borderValues == nullptr) return nullptr;
    // Example: 8 vertices and 36 indices give 36 points when closed; when open the 8 mesh points
    // come first, the copies start at 8 and the total is 44.
    const int base = open ? nv : 0;
    const int outPoints = ni + base;
    if (!LinksInRange(*mesh, ni, base, outPoints)) return nullptr;

    // With the facing sign negative every triangle is written reversed.
    const bool reversed = open == backface;
    // The same flag selects which triangles are pushed and how all are wound, so the two must
    // change together or the volume turns inside out.
    const float sigma = reversed ? -1.0f : 1.0f;
    const Vec3* working = shrinking && classesUsable ? ShrunkPoints(stack, *mesh, shrink) : mesh->points.data;

    Vec3* points = stack.AllocItems<Vec3>(outPoints);
    if (open) std::copy(working, working + nv, points);
    for (int t = 0; t < ni / 3; ++t) {
        const Vec3 p[3] = {working[mesh->indices[std::size_t(3 * t)]], working[mesh->indices[std::size_t(3 * t + 1)]],
                           working[mesh->indices[std::size_t(3 * t + 2)]]};
        // Positive when the corners run counterclockwise as seen from the light. Example: (0, 0,
        // 0), (1, 0, 0), (0, 1, 0) with the light at (0, 0, 5) give 5, so the triangle is pushed
        // for sigma 1 and stays for -1. A light in the triangle's plane gives 0 and never pushes.
        const float d = (light - p[0]).Dot((light - p[1]).Cross(light - p[2]));
        const bool push = d * sigma > 0;
        for (int k = 0; k < 3; ++k) points[base + 3 * t + k] = push ? Pushed(p[k], light, length) : p[k];
    }

    // Worst case per triangle: 3 indices for the copy and 9 for three side triangles, hence 4 *
    // ni. Open volumes add the ni mesh indices and one triangle per border. Example: 36 indices,
    // closed, reserve 144.
    const int capacity = 4 * ni + (open ? ni + 3 * nb : 0);
    auto* indices = stack.AllocItems<std::uint32_t>(capacity);
    TriangleWriter out(indices, reversed);
    if (open) {
        for (int t = 0; t < ni / 3; ++t)
            out.Add(mesh->indices[std::size_t(3 * t)], mesh->indices[std::size_t(3 * t + 1)],
                    mesh->indices[std::size_t(3 * t + 2)]);
    }
    // Exact comparison is enough: corners that stay are plain copies, and equal corners that are
    // pushed go through the same arithmetic.
    auto differs = [&](std::int64_t a, std::int64_t b) { return !(points[a] == points[b]); };
    for (int t = 0; t < ni / 3; ++t) {
        const std::uint32_t c0 = std::uint32_t(base + 3 * t);
        const std::uint32_t c[3] = {c0, c0 + 1, c0 + 2};
        // The copy is wound against the mesh's order, so in an open volume it faces opposite to
        // the cap written above.
        out.Add(c[2], c[1], c[0]);
        for (int k = 2; k >= 0; --k) {
            // The neighbour's copy of this corner. If it lies in the same place, both triangles
            // were pushed or both stayed, and the edge needs no wall.
            const std::uint32_t n = std::uint32_t(base + mesh->edgeValues[3 * t + k]);
            if (!differs(c[k], n)) continue;
            // The side triangle runs from the next corner through the neighbour's copy back to this one.
            out.Add(c[(k + 1) % 3], n, c[k]);
        }
    }
    if (open) {
        for (int i = 0; i < nb; ++i) {
            // A border edge has no neighbour to supply the second half of its wall. This triangle
            // supplies it, from the copy of corner b to the mesh's own two vertices, and is left
            // out when that copy was not pushed.
            const std::int32_t a = mesh->borderValues[2 * i];
            const std::int32_t b = mesh->borderValues[2 * i + 1];
            const std::uint32_t e = std::uint32_t(base + b);
            const std::uint32_t ia = mesh->indices[std::size_t(a)];
            const std::uint32_t ib = mesh->indices[std::size_t(b)];
            if (differs(e, ib)) out.Add(e, ib, ia);
        }
    }

    auto* volume = new (stack.AllocItems<v3d_CEngShVolVolume>(1)) v3d_CEngShVolVolume;
    volume->name = mesh->name;
    ShVol_ExtrudedBound(volume->boundCentre, volume->boundHalfExtents, mesh->boundCentre, mesh->boundHalfExtents, light,
                        length);
    volume->points = {points, std::size_t(outPoints)};
    const int written = out.GetCount();
    // The number of points decides, not the number of indices. A closed volume of 21845 triangles
    // has 65535 points and is narrowed; one triangle more gives 65538 points and keeps the 32-bit
    // list.
    if (outPoints <= kMaxShortPoints) {
        auto* narrow = stack.AllocItems<std::uint16_t>(written);
        for (int i = 0; i < written; ++i) narrow[i] = static_cast<std::uint16_t>(indices[i]);
        volume->indices16 = {narrow, std::size_t(written)};
    } else {
        volume->indices32 = {indices, std::size_t(written)};
    }
    return volume;
}

void ShVol_ResetReports() noexcept {
    Reported().noEdge.clear();
    Reported().noCoincide.clear();
}

void ShVol_ReportNoSeal(v3d_CUtilMsgHandler* handler, v3d_CEngAccessInt* access, int instId) {
    const v3d_CUtilStr source = access != nullptr ? access->GetInstSource(instId) : v3d_CUtilStr();
    const v3d_CUtilStr name = access != nullptr ? access->GetInstName(instId) : v3d_CUtilStr();
    v3d_UtilMsgError(handler, v3d_EngShVolMsgNoSeal, source, name);
}

// With an identity matrix the point (2, 0, 0) has w = 1 and fails just x < w, so its code is 0x3D;
// a point inside all six planes gives 0x3F. The comparisons are strict, so a point on a plane
// counts as outside it. If a bit is missing from the codes of all corners of a box, the whole box
// lies outside that plane.
int ShVol_ClipCodes(const v3d_CUtilMat4x4<float>& matrix, const v3d_CUtilVec3<float>& point) noexcept {
    float clip[4];
    for (int r = 0; r < 4; ++r)
        clip[r] = matrix.At(r, 0) * point.x + matrix.At(r, 1) * point.y + matrix.At(r, 2) * point.z + matrix.At(r, 3);
    const float w = clip[3];
    int code = 0;
    if (clip[0] > -w) code |= 0x1;
    if (clip[0] < w) code |= 0x2;
    if (clip[1] > -w) code |= 0x4;
    if (clip[1] < w) code |= 0x8;
    if (clip[2] > -w) code |= 0x10;
    if (clip[2] < w) code |= 0x20;
    return code;
}

namespace {

// Each element is constructed in place, so fields that Stream or a caller leaves alone hold their
// defaults.
v3d_CDrvGfxStream* NewStreams(v3d_CUtilMemStack& stack, int count) {
    auto* streams = stack.AllocItems<v3d_CDrvGfxStream>(count);
    for (int i = 0; i < count; ++i) new (streams + i) v3d_CDrvGfxStream;
    return streams;
}

// Streams over model arrays carry the model's owner, stamp and key; points built on the stack
// allocator keep the default stamp, as they belong to no model.
v3d_CDrvGfxStream Stream(v3d_DrvGfxElem type, int stride, v3d_DrvGfxSemantic semantic, int setIndex, const void* data,
                         const v3d_CEngModelStamp& id = {}) {
    v3d_CDrvGfxStream s;
    s.source = id.owner;
    s.sourceKey[0] = id.stamp;
    s.sourceKey[1] = id.key;
    s.type = type;
    s.stride = stride;
    s.data = data;
    s.semantic = semantic;
    s.setIndex = setIndex;
    return s;
}

// Leaves the indices and the index range to the caller, which must set both before the record is
// complete.
v3d_CDrvGfxDrawRec* NewTriangles(const char* name, v3d_CUtilMemStack& stack, int progId, int vertexCount,
                                 std::span<const v3d_CDrvGfxStream> streams) {
    auto* rec = new (stack.AllocItems<v3d_CDrvGfxDrawRec>(1)) v3d_CDrvGfxDrawRec;
    rec->name = name;
    rec->progId = progId;
    rec->prim = v3d_DrvGfxPrim::Triangles;
    rec->vertexArrayLength = vertexCount;
    rec->vertexRange = {0, vertexCount};
    rec->streams = streams;
    return rec;
}

}  // namespace

v3d_CDrvGfxDrawRec* ShVol_MeshPaint(const char* name, v3d_CUtilMemStack& stack, int progId,
                                    const v3d_CEngShVolVolume* volume) {
    // A mesh with fewer than three indices can still give a volume with points but no triangles;
    // it ends here.
    if (volume == nullptr || volume->points.empty() || volume->GetIndexCount() == 0) return nullptr;
    v3d_CDrvGfxStream* streams = NewStreams(stack, 1);
    streams[0] = Stream(v3d_DrvGfxElem::Float3, 12, v3d_DrvGfxSemantic::Position, 0, volume->points.data());
    v3d_CDrvGfxDrawRec* rec = NewTriangles(name, stack, progId, int(volume->points.size()), {streams, 1});
    // Exactly one width is filled once there are triangles, so an empty 16-bit span means the
    // 32-bit one.
    if (volume->indices16.empty())
        rec->indices.Set(volume->indices32);
    else
        rec->indices.Set(volume->indices16);
    rec->indexRange = {0, rec->indices.count};
    return rec;
}

v3d_CDrvGfxDrawRec* ShVol_MeshPaint(const char* name, v3d_CUtilMemStack& stack, int progId,
                                    const v3d_CEngModelMesh* mesh) {
    if (mesh == nullptr || mesh->points.data == nullptr || mesh->indices.size() < 3 || mesh->vertexCount <= 0)
        return nullptr;
    // The record hands these indices on with the vertex count, so one index beyond the points
    // rejects the mesh.
    for (const std::uint16_t i : mesh->indices)
        if (i >= mesh->vertexCount) return nullptr;
    v3d_CDrvGfxStream* streams = NewStreams(stack, 1);
    streams[0] =
        Stream(v3d_DrvGfxElem::Float3, 12, v3d_DrvGfxSemantic::Position, 0, mesh->points.data, mesh->points.id);
    v3d_CDrvGfxDrawRec* rec = NewTriangles(name, stack, progId, mesh->vertexCount, {streams, 1});
    rec->source = mesh->indexId.owner;
    rec->sourceKey[0] = mesh->indexId.stamp;
    rec->sourceKey[1] = mesh->indexId.key;
    rec->indices.Set(mesh->indices.first(mesh->indices.size() / 3 * 3));
    rec->indexRange = {0, rec->indices.count};
    return rec;
}

// The points must be the 24 of ShVol_BuildBoxVolume in their face order, because the constant
// index table relies on it.
v3d_CDrvGfxDrawRec* ShVol_BoxVolumePaint(const char* name, v3d_CUtilMemStack& stack,
                                         const v3d_CUtilVec3<float>* points) {
    if (points == nullptr) return nullptr;
    v3d_CDrvGfxStream* streams = NewStreams(stack, 1);
    streams[0] = Stream(v3d_DrvGfxElem::Float3, 12, v3d_DrvGfxSemantic::Position, 0, points);
    v3d_CDrvGfxDrawRec* rec = NewTriangles(name, stack, 0, kShVolBoxPoints, {streams, 1});
    rec->indices.Set(std::span<const std::uint32_t>(kShVolBoxIndexTable));
    rec->indexRange = {0, kShVolBoxIndices};
    return rec;
}

v3d_CDrvGfxDrawRec* ShVol_BuildSealBox(const char* name, v3d_CUtilMemStack& stack, const v3d_CUtilVec3<float>& centre,
                                       const v3d_CUtilVec3<float>& axisX, const v3d_CUtilVec3<float>& axisY,
                                       const v3d_CUtilVec3<float>& axisZ, int progId) {
    Vec3* points = stack.AllocItems<Vec3>(kShVolBoxPoints);
    Vec3* normals = stack.AllocItems<Vec3>(kShVolBoxPoints);
    const Vec3 outward[3] = {axisY.Cross(axisZ).GetNormalized(), axisZ.Cross(axisX).GetNormalized(),
                             axisX.Cross(axisY).GetNormalized()};
    // Four vertices per face: vertex 9 is on face 2, which is -Y, and takes the negated second
    // normal. Nothing is pushed here, so the table's join triangles have no area until something
    // displaces the faces separately.
    for (int v = 0; v < kShVolBoxPoints; ++v) {
        const int face = v / 4;
        points[v] = BoxCorner(v, centre, axisX, axisY, axisZ);
        normals[v] = face % 2 == 0 ? -outward[face / 2] : outward[face / 2];
    }
    v3d_CDrvGfxStream* streams = NewStreams(stack, 2);
    streams[0] = Stream(v3d_DrvGfxElem::Float3, 12, v3d_DrvGfxSemantic::Position, 0, points);
    streams[1] = Stream(v3d_DrvGfxElem::Float3, 12, v3d_DrvGfxSemantic::Normal, 0, normals);
    v3d_CDrvGfxDrawRec* rec = NewTriangles(name, stack, progId, kShVolBoxPoints, {streams, 2});
    rec->indices.Set(std::span<const std::uint32_t>(kShVolBoxIndexTable));
    rec->indexRange = {0, kShVolBoxIndices};
    return rec;
}

v3d_CDrvGfxDrawRec* ShVol_SealPaint(const char* name, v3d_CUtilMemStack& stack, int progId,
                                    const v3d_CEngModelMesh* mesh) {
    if (mesh == nullptr || mesh->indices.size() < 3 || mesh->vertexCount <= 0) return nullptr;
    for (const std::uint16_t i : mesh->indices)
        if (i >= mesh->vertexCount) return nullptr;
    // Five is the most either layout needs: three point and two index streams for simple shadows,
    // at most four otherwise.
    v3d_CDrvGfxStream* streams = NewStreams(stack, 5);
    int count = 0;
    if (mesh->purpose == v3d_EngModelPurpose::SimpleShadow) {
        for (int k = 0; k < 3; ++k) {
            // This layout is all or nothing: one missing stream gives no record.
            if (mesh->bonesealPoints[k].data == nullptr) return nullptr;
            streams[count++] = Stream(v3d_DrvGfxElem::Float4, 16, v3d_DrvGfxSemantic::AttribFloat4, k,
                                      mesh->bonesealPoints[k].data, mesh->bonesealPoints[k].id);
        }
        for (int k = 0; k < 2; ++k) {
            if (mesh->bonesealIndices[k].data == nullptr) return nullptr;
            streams[count++] = Stream(v3d_DrvGfxElem::Int4, 16, v3d_DrvGfxSemantic::AttribByte4, k,
                                      mesh->bonesealIndices[k].data, mesh->bonesealIndices[k].id);
        }
    } else {
        if (mesh->points.data == nullptr) return nullptr;
        streams[count++] =
            Stream(v3d_DrvGfxElem::Float3, 12, v3d_DrvGfxSemantic::Position, 0, mesh->points.data, mesh->points.id);
        if (mesh->normals.data != nullptr)
            streams[count++] =
                Stream(v3d_DrvGfxElem::Float3, 12, v3d_DrvGfxSemantic::Normal, 0, mesh->normals.data, mesh->normals.id);
        // Weights and subscripts are added as a pair, since one is of no use without the other.
        if (mesh->boneCount > 0 && mesh->boneWeights.data != nullptr && mesh->boneSubscripts.data != nullptr) {
            streams[count++] = Stream(v3d_DrvGfxElem::Float4, 16, v3d_DrvGfxSemantic::BlendWeights, 0,
                                      mesh->boneWeights.data, mesh->boneWeights.id);
            streams[count++] = Stream(v3d_DrvGfxElem::Int4, 16, v3d_DrvGfxSemantic::BlendIndices, 0,
                                      mesh->boneSubscripts.data, mesh->boneSubscripts.id);
        }
    }
    v3d_CDrvGfxDrawRec* rec = NewTriangles(name, stack, progId, mesh->vertexCount, {streams, std::size_t(count)});
    rec->source = mesh->indexId.owner;
    rec->sourceKey[0] = mesh->indexId.stamp;
    rec->sourceKey[1] = mesh->indexId.key;
    rec->indices.Set(mesh->indices.first(mesh->indices.size() / 3 * 3));
    rec->indexRange = {0, rec->indices.count};
    if (!mesh->boneIndices.empty()) rec->palette.Set(mesh->boneIndices);
    // The shortest table sets the number of packets, so each one has all three counts: sizes 4, 4
    // and 3 give 3 packets.
    const std::size_t packets =
        std::min({mesh->packetVertexCounts.size(), mesh->packetIndexCounts.size(), mesh->packetBoneIndexCounts.size()});
    if (packets > 0) {
        rec->paletteFlag = 1;
        rec->subDrawTableLength = int(packets);
        // Only the start of each table is passed, so subDrawTableLength must not exceed the
        // shortest of them.
        rec->subDrawVertexCounts.Set(mesh->packetVertexCounts.data());
        rec->subDrawIndexCounts.Set(mesh->packetIndexCounts.data());
        rec->subDrawPaletteCounts.Set(mesh->packetBoneIndexCounts.data());
        rec->subDraws = {0, int(packets)};
    }
    return rec;
}
