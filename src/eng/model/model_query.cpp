/*
 * Turns a model's stored variants into mesh records for single uses. A query computes a precision,
 * chooses a variant by it and then either gathers triangles from the variant's tree or builds a
 * frame-0 record, whose streams are blended between key frames and then morphed. New arrays come
 * from the caller's memory stack, while untouched streams point into the model data, so a record
 * is valid only as long as both live. Releasing the source is the one operation that changes the
 * data.
 */
#include "eng/model/model_query.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>

#include "eng/interf/model_tree.h"

namespace {

using Data = v3d_CEngModelStdModelData;
using Variant = v3d_CEngModelStdModelData::CVariant;
using Vec3 = v3d_CUtilVec3<float>;
using Transf = v3d_CUtilTranslQuat<float>;
using Usage = v3d_EngModelUsage;

template <class T>
void Free(v3d_EngModelStdArray<T>& array) {
    // The swap moves the storage into a temporary that dies with this statement, so the memory is
    // given back and not merely marked empty.
    v3d_EngModelStdArray<T>().swap(array);
}

// A record carries one purpose though a variant may serve several, so the order of the tests
// decides: a variant with both Paint and Shadow is labelled Shadow.
v3d_EngModelPurpose PurposeOf(Usage usage) {
    if ((usage & Usage::Shadow) != Usage::None) return v3d_EngModelPurpose::Shadow;
    if ((usage & Usage::Paint) != Usage::None) return v3d_EngModelPurpose::Paint;
    if ((usage & Usage::SimpleShadow) != Usage::None) return v3d_EngModelPurpose::SimpleShadow;
    return v3d_EngModelPurpose::None;
}

template <class T>
std::span<const T> SpanOf(const v3d_EngModelStdArray<T>& array) {
    return {array.data(), array.size()};
}

template <class T>
const T* DataOf(const v3d_EngModelStdArray<T>& array) {
    return array.empty() ? nullptr : array.data();
}

/// The array's first frame under its stamp; null data and no identity when absent.
template <class T, class S>
void SetStream(v3d_CEngModelStream<T>& stream, const Data& data, const v3d_EngModelStdArray<S>& array,
               const v3d_EngModelStdStamp& stamp) {
    // The cast below reinterprets the elements, so the stream type and the stored type must agree
    // in size or the vertices would be read at the wrong stride.
    static_assert(sizeof(T) == sizeof(S));
    if (array.empty()) return;
    stream.id = data.IdOf(stamp);
    // The per-vertex int records are a struct of one int[4], which shares its address.
    stream.data = reinterpret_cast<const T*>(array.data());
}

// Builds the record of a variant's first frame without copying vertex data. The name and the
// streams point into the data, so the record must not be used after the data is dropped or its
// arrays are freed.
v3d_CEngModelMesh* NewRecord(v3d_CUtilMemStack& mem, const Data& data, const Variant& v) {
    auto* mesh = new (mem.AllocItems<v3d_CEngModelMesh>(1)) v3d_CEngModelMesh{};
    mesh->name = data.name.GetChars();
    mesh->purpose = PurposeOf(v.usageMask);
    // The stamp's address serves as a plain number to tell variants apart; it is not meant to be
    // followed.
    mesh->variantStamp = reinterpret_cast<std::uintptr_t>(v.variantStamp.Get());
    mesh->boundCentre = data.boundCentre;
    mesh->boundHalfExtents = data.boundHalfExtents;
    mesh->indexId = data.IdOf(v.indexStamp);

    mesh->boneCount = data.GetBoneCount();
    v3d_EngModelMeshPointAtArrays(*mesh, v);

    mesh->texNameCount = static_cast<int>(data.texNames.size());
    mesh->mapExtCount = static_cast<int>(data.mapExts.size());

    SetStream(mesh->points, data, v.points, v.pointStamp);
    SetStream(mesh->normals, data, v.normals, v.normalStamp);
    SetStream(mesh->tangentsU, data, v.tangentsU, v.tangentUStamp);
    SetStream(mesh->tangentsV, data, v.tangentsV, v.tangentVStamp);
    SetStream(mesh->colours, data, v.colours, v.colourStamp);
    SetStream(mesh->boneWeights, data, v.boneWeights, v.boneWeightStamp);
    SetStream(mesh->boneSubscripts, data, v.boneSubscripts, v.boneSubscriptStamp);

    for (int k = 0; k < 3; ++k) SetStream(mesh->bonesealPoints[k], data, v.bonesealPoints[k], v.bonesealPointStamps[k]);
    for (int k = 0; k < 2; ++k) {
        SetStream(mesh->bonesealIndices[k], data, v.bonesealIndices[k], v.bonesealIndexStamps[k]);
    }
    return mesh;
}

/// Every stream that key frames and the morph replace, as one list over the record, so that both
/// treat the same streams alike.
class ReplacedStreams {
public:
    ReplacedStreams(v3d_CUtilMemStack& mem, v3d_CEngModelMesh& mesh) : m_mem(mem), m_mesh(mesh) {}

    /// Calls f(stream) for each of them that has data.
    template <class F>
    void ForEach(F&& f) {
        // Streams without data are passed over, so the callbacks may read stream.data without a
        // check.
        for (v3d_CEngModelStream<Vec3>* s : {&m_mesh.points, &m_mesh.normals, &m_mesh.tangentsU, &m_mesh.tangentsV}) {
            if (s->data != nullptr) f(*s);
        }
        if (m_mesh.colours.data != nullptr) f(m_mesh.colours);
        for (v3d_CEngModelTexLayer& layer : MutableLayers()) {
            if (layer.coords.data != nullptr) f(layer.coords);
        }
        if (m_mesh.mapLayer.coords.data != nullptr) f(m_mesh.mapLayer.coords);
    }

private:
    // The layer records belong to the model until a query changes one: then it gets its own copy.
    std::span<v3d_CEngModelTexLayer> MutableLayers() {
        // The callbacks write new pointers into the layer records, which would change the shared
        // model if the copy were missing. The copy is made once and kept in m_layers, so the morph
        // pass sees the coordinates the blend pass has set. The map layer needs none, since it is
        // stored in the mesh record itself.
        if (m_layers.data() == nullptr && !m_mesh.texLayers.empty()) {
            const int n = static_cast<int>(m_mesh.texLayers.size());
            auto* copy = m_mem.AllocItems<v3d_CEngModelTexLayer>(n);
            for (int i = 0; i < n; ++i) new (copy + i) v3d_CEngModelTexLayer(m_mesh.texLayers[std::size_t(i)]);
            m_layers = {copy, std::size_t(n)};
            m_mesh.texLayers = m_layers;
        }
        return m_layers;
    }

    v3d_CUtilMemStack& m_mem;
    v3d_CEngModelMesh& m_mesh;
    std::span<v3d_CEngModelTexLayer> m_layers;
};

/// Where a key time falls: frames from and to (equal when no blend is needed) and the blend t.
struct KeyPick {
    int from = 0;
    int to = 0;
    float t = 0;
};

// Finds the first key not below the time and blends from the key before it. With keys 0, 10 and
// 20, time 15 finds index 2 and gives frames 1 and 2 with t 0.5; time 10 finds index 1 with t 1
// and gives frame 1 alone; time 25 holds frame 2.
KeyPick PickKey(const Variant& v, float keyTime) {
    const int frames = v.GetFrameCount();
    const int i = static_cast<int>(std::lower_bound(v.keys.begin(), v.keys.end(), keyTime) - v.keys.begin());
    // Past the last key the last frame holds, without reading a key beyond the array.
    if (i >= frames) return {frames - 1, frames - 1, 0};
    if (i == 0) return {0, 0, 0};
    const float a = v.keys[std::size_t(i) - 1];
    const float b = v.keys[std::size_t(i)];
    const float t = a == b ? 0 : (keyTime - a) / (b - a);
    // Written as a negated comparison so that a NaN, as infinite keys can produce, also ends at a
    // single frame.
    if (!(t > 0)) return {i - 1, i - 1, 0};
    if (t >= 1) return {i, i, 0};
    return {i - 1, i, t};
}

template <class T>
void BlendFrames(v3d_CUtilMemStack& mem, v3d_CEngModelStream<T>& stream, int vertexCount, const KeyPick& pick) {
    const T* frame0 = stream.data;
    // Frames lie one after another, vertexCount elements each: with 100 vertices, frame 2 starts
    // at element 200. The product is formed in ptrdiff_t, so it does not overflow an int.
    const T* a = frame0 + std::ptrdiff_t(pick.from) * vertexCount;
    // A single frame is used where it lies, without allocation or copy.
    if (pick.from == pick.to) {
        stream.SetTransient(a);
        return;
    }
    const T* b = frame0 + std::ptrdiff_t(pick.to) * vertexCount;
    T* out = mem.AllocItems<T>(vertexCount);
    for (int i = 0; i < vertexCount; ++i) out[i] = a[i] + (b[i] - a[i]) * pick.t;
    stream.SetTransient(out);
}

// Fills one transform per bone, relative to the rest pose, so a bone posed exactly at its rest
// transform gets the identity.
void PoseBones(v3d_CUtilMemStack& mem, const Data& data, std::span<const Transf> pose, v3d_CEngModelMesh& mesh) {
    const int bones = data.GetBoneCount();
    const std::int64_t bytes = std::int64_t(bones) * std::int64_t(sizeof(Transf));
    // Alloc takes its size as an int, so the byte count is computed in 64 bits and a larger one
    // leaves the record without new transforms.
    if (bones == 0 || bytes > std::numeric_limits<int>::max()) return;
    auto* out = static_cast<Transf*>(mem.Alloc(static_cast<int>(bytes), 16));
    // A pose with too few transforms is ignored as a whole: 3 transforms for 4 bones give four
    // identities, not a partly posed skeleton.
    const bool posed = pose.size() >= std::size_t(bones);
    for (int k = 0; k < bones; ++k) {
        if (!posed) {
            out[k] = Transf::Identity();
            continue;
        }
        // Without rest transforms, or with a degenerate one, the rest pose is the identity.
        const std::size_t at = std::size_t(k);
        const bool hasRest = at < data.boneRestTransforms.size() && !data.boneRestTransforms[at].q.IsZero();
        out[k] = hasRest ? pose[at].Concat(data.boneRestTransforms[at].GetInverse()) : pose[at];
    }
    mesh.boneTransforms = out;
}

// Moves each vertex the fraction h of the way to its target vertex: a value of 2 with a target at
// 6 becomes 4 at h 0.5. Needs a target for each vertex, each an index within the frame.
template <class T>
void MorphStream(v3d_CUtilMemStack& mem, v3d_CEngModelStream<T>& stream, const Variant& v, float h) {
    const T* source = stream.data;
    T* out = mem.AllocItems<T>(v.vertexCount);
    for (int i = 0; i < v.vertexCount; ++i) {
        const int target = v.reductionTargets[std::size_t(i)];
        // Both values are read from the unmorphed source, so the result does not depend on vertex
        // order and chains of targets are not followed. A vertex that is its own target stays put.
        out[i] = target == i ? source[i] : source[i] + (source[target] - source[i]) * h;
    }
    stream.SetTransient(out);
}

const v3d_CEngModelMesh* TreeQuery(v3d_CUtilMemStack& mem, const Data& data, const Variant& v,
                                   const v3d_CEngModelQuery& query) {
    v3d_CEngModelTreeSource tree;
    tree.name = data.name.GetChars();
    tree.boundCentre = data.boundCentre;
    tree.boundHalfExtents = data.boundHalfExtents;
    tree.layoutWords = SpanOf(v.layoutWords);
    // Only the first frame's points are given to the tree, and none if the array is empty.
    if (!v.points.empty()) tree.points = {v.points.data(), std::size_t(v.vertexCount)};
    tree.indices = SpanOf(v.indices);
    return v3d_EngModelTreeGather(mem, tree, query.queryTransf, query.queryExtents, query.detailScale);
}

}  // namespace

float v3d_EngModelStdPrecision(const v3d_CUtilMat4x4<float>& m, const v3d_CUtilVec3<float>& detailScale,
                               const v3d_CUtilVec3<float>& centre) {
    // An all-zero matrix would make w zero and the division below meaningless, so it counts as a
    // query without precision.
    if (m == v3d_CUtilMat4x4<float>{} || detailScale.IsZero()) return 0;
    auto rowAt = [&](int r) {
        return m.At(r, 0) * centre.x + m.At(r, 1) * centre.y + m.At(r, 2) * centre.z + m.At(r, 3);
    };
    const float w = rowAt(3);
    float precision = std::numeric_limits<float>::infinity();
    for (int r = 0; r < 3; ++r) {
        const float p = rowAt(r);
        float change = 0;
        // The quotient rule gives how fast the projected coordinate p / w changes along each model
        // axis at the centre; the absolute values are summed as the worst case. Without
        // perspective (w 1), a row that scales x by 2 has change 2, so a detail of 0.01 resolves
        // 0.005 in model space.
        for (int k = 0; k < 3; ++k) change += std::fabs((m.At(r, k) * w - m.At(3, k) * p) / (w * w));
        const float resolved = detailScale[r] / change;
        // The smallest of the three rows wins. A row that does not depend on position has change 0
        // and gives infinity for a positive detail scale, so it does not limit the result.
        if (resolved < precision || r == 0) precision = resolved;
    }
    return precision;
}

const v3d_CEngModelStdModelData::CVariant* v3d_EngModelStdChooseVariant(const v3d_CEngModelStdModelData& data,
                                                                        v3d_EngModelUsage purposeBits,
                                                                        float precision) {
    const Variant* below = nullptr;
    float belowPrec = -std::numeric_limits<float>::max();
    const Variant* smallest = nullptr;
    float smallestPrec = std::numeric_limits<float>::max();
    // One pass tracks both candidates. With main precisions 1 and 4, precision 2 takes the variant
    // at 1, precision 5 the one at 4, and precision 0.5, below both, falls back to the one at 1. A
    // NaN precision fails the first test each time and also ends at the fallback.
    for (const Variant& v : data.variants) {
        if (!v.Serves(purposeBits)) continue;
        if (v.mainPrec <= precision && v.mainPrec > belowPrec) {
            below = &v;
            belowPrec = v.mainPrec;
        }
        if (v.mainPrec < smallestPrec) {
            smallest = &v;
            smallestPrec = v.mainPrec;
        }
    }
    return below != nullptr ? below : smallest;
}

float v3d_EngModelStdReduction(const v3d_CEngModelStdModelData::CVariant& v, float precision) {
    // The morph covers at most the last quarter before the next precision. With main 1 and next 2
    // it starts at 1.5, so precision 1.75 gives 0.5, 2 gives 1 and 3 gives 3.
    const float start = std::max(v.mainPrec, 0.75f * v.nextPrec);
    if (precision < start) return 0;
    // Equal precisions (both 0 by default) leave no range to morph over.
    const float range = v.nextPrec - start;
    if (!(range > 0)) return 0;
    const float h = (precision - start) / range;
    // A NaN precision passes the comparison with start, and an infinite one gives an infinite h;
    // both become 0 here, so neither reaches the vertices.
    return std::isfinite(h) ? h : 0;
}

const v3d_CEngModelMesh* v3d_EngModelStdQuery(v3d_CUtilMemStack& mem, const v3d_CEngModelStdModelData& data,
                                              const v3d_CEngModelQuery& query) {
    // With one variant and no forced precision the matrix work is skipped. Precision 0 still finds
    // that variant and makes the reduction 0, so it is not morphed.
    const bool graded = data.variants.size() > 1 || data.forcePrecision;
    const float precision =
        graded ? v3d_EngModelStdPrecision(query.queryTransf, query.detailScale, data.boundCentre) : 0.0f;
    const float keyTime = query.keyTimes.empty() ? 0.0f : query.keyTimes[0];
    const Variant* v = v3d_EngModelStdChooseVariant(data, v3d_EngModelUsageOf(query.purpose), precision);
    if (v == nullptr) return nullptr;
    const bool treePurpose =
        query.purpose == v3d_EngModelPurpose::Collision || query.purpose == v3d_EngModelPurpose::Trace;
    // The tree answer returns before the key frame test, so a variant without keys can still serve
    // these two purposes. Posing, blending and morphing do not apply to it.
    if (treePurpose && !v->layoutWords.empty()) return TreeQuery(mem, data, *v, query);
    // MorphStream reads a target for each vertex, so a variant without targets must keep h at 0.
    const float h = v->reductionTargets.empty() ? 0.0f : v3d_EngModelStdReduction(*v, precision);
    if (v->keys.empty()) return nullptr;

    v3d_CEngModelMesh* mesh = NewRecord(mem, data, *v);
    ReplacedStreams streams(mem, *mesh);
    if (v->GetFrameCount() > 1) {
        const KeyPick pick = PickKey(*v, keyTime);
        // Blending has to come before the morph: it finds frames by offset from frame 0, and the
        // morph leaves a stream of one frame only. The morph in turn then works on the blended
        // positions.
        streams.ForEach([&](auto& stream) { BlendFrames(mem, stream, v->vertexCount, pick); });
    }
    PoseBones(mem, data, query.boneTransforms, *mesh);
    if (h != 0) streams.ForEach([&](auto& stream) { MorphStream(mem, stream, *v, h); });
    return mesh;
}

void v3d_EngModelStdEnumMeshes(v3d_CUtilMemStack& mem, const v3d_CEngModelStdModelData& data,
                               v3d_CUtilMemStackArray<const v3d_CEngModelMesh*>& meshes) {
    constexpr Usage kListed = Usage::Paint | Usage::Shadow | Usage::SimpleShadow;
    for (const Variant& v : data.variants) {
        // These records are neither blended, posed nor morphed. Variants that serve only other
        // uses, such as collision, are left out.
        if ((v.usageMask & kListed) != Usage::None) meshes.PushBack(mem, NewRecord(mem, data, v));
    }
}

// The data is shared by the instances of a definition, so one release affects them all, and
// records made earlier must not be read afterwards. Arrays without a stamp are kept.
void v3d_EngModelStdReleaseSource(v3d_CEngModelStdModelData& data) {
    if (!data.allowSourceRelease) return;
    constexpr Usage kReadInPlace = Usage::Collision | Usage::Trace | Usage::PointTest | Usage::Reserved7;
    for (Variant& v : data.variants) {
        // One in-place use is enough to keep the variant's indices, points and bone data, even if
        // it is painted as well. Normals, tangents, colours and texture coordinates go regardless.
        const bool kept = (v.usageMask & kReadInPlace) != Usage::None;
        if (v.indexStamp && !kept) {
            Free(v.indices);
            Free(v.boneIndices);
            Free(v.packetVertexCounts);
            Free(v.packetIndexCounts);
            Free(v.packetBoneIndexCounts);
        }
        if (v.pointStamp && !kept) Free(v.points);
        if (v.normalStamp) Free(v.normals);
        if (v.tangentUStamp) Free(v.tangentsU);
        if (v.tangentVStamp) Free(v.tangentsV);
        if (v.colourStamp) Free(v.colours);
        if (v.boneWeightStamp && !kept) Free(v.boneWeights);
        if (v.boneSubscriptStamp && !kept) Free(v.boneSubscripts);
        for (v3d_CEngModelStdModelData::CLayer& layer : v.texLayers) {
            if (layer.coordStamp) Free(layer.coords);
        }
        if (v.mapLayer.coordStamp) Free(v.mapLayer.coords);
    }
    // Comes after the last Free, because layer records kept with the model must not go on holding
    // addresses of freed arrays.
    data.RefreshRecords();
}

v3d_CEngModelCollisionTree v3d_EngModelStdCollisionTree(const v3d_CEngModelStdModelData& data) {
    v3d_CEngModelCollisionTree tree;
    for (const Variant& v : data.variants) {
        // Variants without nodes are passed over and the first with nodes ends the search. The
        // spans point into the data, so the tree must not outlive it.
        if (v.aabbNodeWords.empty()) continue;
        tree.scaleAndOffset = v.hasAabbScaleAndOffset ? v.aabbScaleAndOffset : nullptr;
        tree.nodeWords = SpanOf(v.aabbNodeWords);
        tree.vertices = SpanOf(v.aabbVertices);
        tree.indices = SpanOf(v.aabbIndices);
        break;
    }
    return tree;
}
