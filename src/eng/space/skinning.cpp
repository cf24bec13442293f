/*
 * Blends a mesh's points, normals and tangents by the bones its vertices name. v3d_EngSkinGeometry
 * copies the record, turns the bone transforms into matrices, gives the copy its own streams
 * through CopyStream, then walks the vertices group by group and calls BlendBones only when slots
 * or weights change. The input record and its arrays are only read.
 */
#include "eng/space/skinning.h"

#include <cstring>
#include <new>

#include "util/math/mat3x3.h"
#include "util/math/vec.h"

namespace {

using Vec3 = v3d_CUtilVec3<float>;
using Vec4 = v3d_CUtilVec4<float>;

struct Blend {
    v3d_CUtilMat3x3<float> rotation = v3d_CUtilMat3x3<float>::Identity();
    Vec3 translation;
};

struct Bone {
    v3d_CUtilMat3x3<float> rotation;
    Vec3 translation;
};

// A new stream holding a copy of the old one, or null where there is none.
Vec3* CopyStream(v3d_CUtilMemStack& stack, v3d_CEngModelStream<Vec3>& stream, int count) {
    if (stream.data == nullptr) return nullptr;
    Vec3* copy = stack.AllocItems<Vec3>(count);
    std::memcpy(static_cast<void*>(copy), stream.data, sizeof(Vec3) * static_cast<std::size_t>(count));
    stream.SetTransient(copy);
    return copy;
}

Blend BlendBones(const Bone* bones, int boneCount, std::span<const std::uint16_t> table, const int slots[4],
                 const Vec4& weights) {
    Blend blend;
    // A new Blend holds the identity, which would otherwise be added into the sum.
    blend.rotation = {};
    const float w[4] = {weights.x, weights.y, weights.z, weights.w};
    for (int k = 0; k < 4; ++k) {
        // The sign test is needed because the slot is then cast to an unsigned index. Weights are
        // used as given: 0.75 and 0.25 in slots 0 and 1 with a table {5, 9} give 0.75 of bone 5
        // plus 0.25 of bone 9.
        if (w[k] == 0 || slots[k] < 0 || slots[k] >= static_cast<int>(table.size())) continue;
        const int bone = table[static_cast<std::size_t>(slots[k])];
        if (bone >= boneCount) continue;
        for (int i = 0; i < 9; ++i) blend.rotation.m[i] += w[k] * bones[bone].rotation.m[i];
        blend.translation += bones[bone].translation * w[k];
    }
    return blend;
}

}  // namespace

const v3d_CEngModelMesh* v3d_EngSkinGeometry(v3d_CUtilMemStack& stack, const v3d_CEngModelMesh* geom) {
    if (geom == nullptr || geom->boneWeights.data == nullptr || geom->boneTransforms == nullptr) return geom;
    const int vertexCount = geom->vertexCount;
    auto* skinned = new (stack.AllocItems<v3d_CEngModelMesh>(1)) v3d_CEngModelMesh(*geom);
    if (vertexCount <= 0) return skinned;

    Bone* bones = stack.AllocItems<Bone>(geom->boneCount);
    for (int b = 0; b < geom->boneCount; ++b) {
        bones[b] = {geom->boneTransforms[b].q.ToMatrix3(), geom->boneTransforms[b].t};
    }
    // Points must stay at index 0, since the vertex loop adds the translation to that stream
    // alone.
    Vec3* streams[4] = {
        CopyStream(stack, skinned->points, vertexCount), CopyStream(stack, skinned->normals, vertexCount),
        CopyStream(stack, skinned->tangentsU, vertexCount), CopyStream(stack, skinned->tangentsV, vertexCount)};

    const Vec4* weights = geom->boneWeights.data;
    const std::int32_t(*slotQuads)[4] = geom->boneSubscripts.data;
    Blend blend;
    int vertex = 0;
    std::size_t tableStart = 0;
    const std::size_t groupCount = std::min(geom->packetVertexCounts.size(), geom->packetBoneIndexCounts.size());
    // Vertices that no group reaches keep the values copied from the source.
    for (std::size_t g = 0; g < groupCount && vertex < vertexCount; ++g) {
        const std::size_t tableSize = geom->packetBoneIndexCounts[g];
        const std::size_t tableEnd = std::min(tableStart + tableSize, geom->boneIndices.size());
        const std::span<const std::uint16_t> table = tableStart < tableEnd
                                                         ? geom->boneIndices.subspan(tableStart, tableEnd - tableStart)
                                                         : std::span<const std::uint16_t>();
        // Advances by the declared size even when the table was cut short, so later groups keep
        // their place. With sizes 3 and 2 and four indices, the second group gets one entry, the
        // one at index 3.
        tableStart += tableSize;
        int slots[4] = {0, 1, 2, 3};
        // Declared per group so that equal weights do not reuse a transform blended through the
        // previous group's table.
        Vec4 last;
        const int groupEnd = std::min(vertexCount, vertex + static_cast<int>(geom->packetVertexCounts[g]));
        for (; vertex < groupEnd; ++vertex) {
            if (slotQuads != nullptr) {
                const std::int32_t* quad = slotQuads[vertex];
                if (!(quad[0] == -1 && quad[1] == -1 && quad[2] == -1 && quad[3] == -1)) {
                    for (int k = 0; k < 4; ++k) slots[k] = quad[k];
                    // New slots make the old transform stale even when the weights are equal, so
                    // the remembered weights are cleared.
                    last = {};
                }
            }
            if (!(weights[vertex] == last)) {
                blend = BlendBones(bones, geom->boneCount, table, slots, weights[vertex]);
                last = weights[vertex];
            }
            if (streams[0] != nullptr) {
                streams[0][vertex] = blend.rotation.Mul(geom->points.data[vertex]) + blend.translation;
            }
            // Directions take no translation and are not renormalised, so scale in the bones
            // reaches them.
            for (int s = 1; s < 4; ++s) {
                if (streams[s] != nullptr) streams[s][vertex] = blend.rotation.Mul(streams[s][vertex]);
            }
        }
    }
    return skinned;
}
