/*
 * Cuts a mesh into one draw record per group by walking the per-group count tables once with
 * running sums. The records share the same arrays and streams and differ in their ranges. Each
 * range is clamped to its array, while the sums go on with the unclamped counts, so one oversized
 * group does not make later ranges run past the end.
 */
#include "frm/eng/render/draw_recs.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace {

// The identity a driver's caches and batches key uploaded data by; transient data has none.
void SetSource(const v3d_CEngModelStamp& id, const v3d_CUtilPtrBase*& source, std::uintptr_t (&key)[2]) {
    // A stamp of 0 marks transient data. The source then keeps the caller's initial value, and a
    // draw record left without one is refused by the batch manager.
    if (id.stamp == 0) return;
    source = id.owner;
    key[0] = id.stamp;
    key[1] = id.key;
}

// A table shorter than the number of groups gives 0 for the groups it lacks.
int Count(std::span<const std::int32_t> counts, int group) {
    return static_cast<std::size_t>(group) < counts.size() ? std::max(counts[static_cast<std::size_t>(group)], 0) : 0;
}

// The part of [first, first + count) that lies inside an array of size elements.
v3d_CDrvGfxRange Clamped(std::int64_t first, int count, int size) {
    // With size 100, first 90 and count 20 give {90, 10}, and first 120 gives the empty range
    // {100, 0}. The 64-bit arithmetic keeps large sums from overflowing before they are cut.
    const std::int64_t begin = std::min<std::int64_t>(first, size);
    const std::int64_t end = std::min<std::int64_t>(begin + count, size);
    return {static_cast<int>(begin), static_cast<int>(end - begin)};
}

}  // namespace

bool EngUtil_MeshHasGeometry(const v3d_CEngModelMesh& mesh) noexcept {
    return EngUtil_MeshPositionStream(mesh).data != nullptr && !mesh.indices.empty() && mesh.vertexCount > 0;
}

int EngUtil_MeshGroupCount(const v3d_CEngModelMesh& mesh) noexcept {
    // The index count table alone decides the number of groups; surplus entries in the other
    // per-group tables are ignored.
    return mesh.familyIndexCounts.empty() ? 1 : static_cast<int>(mesh.familyIndexCounts.size());
}

v3d_CDrvGfxStream EngUtil_MeshPositionStream(const v3d_CEngModelMesh& mesh) noexcept {
    v3d_CDrvGfxStream s;
    s.semantic = v3d_DrvGfxSemantic::Position;
    // Type and stride must change together with the array: the bone-seal points have four floats
    // each, the plain points three.
    if (mesh.purpose == v3d_EngModelPurpose::SimpleShadow) {
        SetSource(mesh.bonesealPoints[0].id, s.source, s.sourceKey);
        s.type = v3d_DrvGfxElem::Float4;
        s.stride = sizeof(v3d_CUtilVec4<float>);
        s.data = mesh.bonesealPoints[0].data;
    } else {
        SetSource(mesh.points.id, s.source, s.sourceKey);
        s.type = v3d_DrvGfxElem::Float3;
        s.stride = sizeof(v3d_CUtilVec3<float>);
        s.data = mesh.points.data;
    }
    return s;
}

std::span<v3d_CDrvGfxDrawRec> EngUtil_MakeDrawRecs(const char* name, const char* label, v3d_CUtilMemStack& stack,
                                                   int progId, const v3d_CEngModelMesh& mesh,
                                                   std::span<const v3d_CDrvGfxStream> streams) {
    if (!EngUtil_MeshHasGeometry(mesh)) return {};
    const int groups = EngUtil_MeshGroupCount(mesh);
    const bool ownGroups = !mesh.familyIndexCounts.empty();
    const int indexCount = static_cast<int>(mesh.indices.size());
    const int paletteCount = static_cast<int>(mesh.boneIndices.size());
    // The three packet tables are read in parallel under one length, so the shortest decides: 8, 8
    // and 6 entries give 6.
    const int packetCount = static_cast<int>(
        std::min({mesh.packetVertexCounts.size(), mesh.packetIndexCounts.size(), mesh.packetBoneIndexCounts.size()}));
    auto* recs = stack.AllocItems<v3d_CDrvGfxDrawRec>(groups);
    std::int64_t vertexFirst = 0;
    std::int64_t indexFirst = 0;
    std::int64_t paletteFirst = 0;
    std::int64_t packetFirst = 0;
    for (int g = 0; g < groups; ++g) {
        // Each record is constructed from its default values in the stack's memory. SetSource
        // depends on that, since it writes nothing for transient data.
        auto* rec = new (&recs[g]) v3d_CDrvGfxDrawRec;
        rec->name = name;
        rec->label = label;
        rec->progId = progId;
        SetSource(mesh.indexId, rec->source, rec->sourceKey);
        rec->vertexArrayLength = mesh.vertexCount;
        rec->paletteFlag = mesh.boneCount;
        rec->prim = v3d_DrvGfxPrim::Triangles;
        rec->indices.Set(mesh.indices);
        rec->palette.Set(mesh.boneIndices);
        rec->subDrawTableLength = packetCount;
        if (packetCount > 0) {
            rec->subDrawVertexCounts.Set(mesh.packetVertexCounts.data());
            rec->subDrawIndexCounts.Set(mesh.packetIndexCounts.data());
            rec->subDrawPaletteCounts.Set(mesh.packetBoneIndexCounts.data());
        }
        rec->streams = streams;

        // Without per-group vertex counts every group may use every vertex.
        const bool groupVertices = ownGroups && !mesh.familyVertexCounts.empty();
        const int vertices = groupVertices ? Count(mesh.familyVertexCounts, g) : mesh.vertexCount;
        const int indices = ownGroups ? Count(mesh.familyIndexCounts, g) : indexCount;
        // Palette entries and packets have no whole-array fallback as vertices and indices do: an
        // empty count table gives an empty range.
        const int palette = Count(mesh.familyBoneIndexCounts, g);
        const int packets = Count(mesh.familyPacketCounts, g);
        rec->vertexRange = Clamped(groupVertices ? vertexFirst : 0, vertices, mesh.vertexCount);
        rec->indexRange = Clamped(indexFirst, indices, indexCount);
        // The rounding comes after the clamping, because the cut at the array's end can itself
        // split a triangle.
        rec->indexRange.count -= rec->indexRange.count % 3;
        rec->paletteRange = Clamped(paletteFirst, palette, paletteCount);
        rec->subDraws = Clamped(packetFirst, packets, packetCount);
        // The sums take the counts as the tables state them, not the cut ranges, so later groups
        // keep their place. Index counts 10 and 6 over 16 indices give the ranges {0, 9} and {10,
        // 6}.
        vertexFirst += vertices;
        indexFirst += indices;
        paletteFirst += palette;
        packetFirst += packets;
    }
    return {recs, static_cast<std::size_t>(groups)};
}
