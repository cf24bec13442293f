/// The geometry record: what a model hands out for one use of its geometry (painting, shadow volumes,
/// collision, traces, point tests), and the codes that say which use a query is for.
///
/// A model answers `v3d_CEngModelInst::Query` and `EnumMeshes` (eng/interf/model.h) with records
/// allocated cleared from the caller's temporary allocator (`v3d_CUtilMemStack`). No destructor ever
/// runs on them, so they hold plain pointers and spans and are trivially destructible; a record and
/// every transient array it points to die with the allocator frame they were made in. Arrays that are
/// not transient belong to the model and stay valid until the model's data changes (the model notifies
/// its observers) or `ReleaseSource` frees them; consumers never write through a record.
///
/// Spaces and units: points, normals, tangents and the bound are in model space (the frame of the
/// instance's position), in world units; the bound is a centre and half extents along the model's
/// axes, never a minimum and maximum. Bone transforms are translation then rotation quaternion.
///
/// Identity of data: each array that can be uploaded carries a change stamp and an owner. Consumers
/// may keep one uploaded copy per (stamp, owner, key) and reuse it; a stamp of 0 says the data serves
/// this one use only (blended, morphed or skinned). Whoever replaces an array's data by transient data
/// must clear its stamp, owner and key as well (`SetTransient`), or every later draw shows the first
/// copy. Streams have no stride: each holds one tightly packed value per vertex.
#pragma once

#include <cstdint>
#include <span>
#include <type_traits>

#include "util/base/ptr.h"
#include "util/math/transl_quat.h"
#include "util/math/vec.h"

/// What a query asks geometry for. A variant of a model serves a purpose when its usage mask holds the
/// purpose's bit (`v3d_EngModelUsageOf`); any other code is served by every variant.
enum class v3d_EngModelPurpose : int {
    None = 0,
    Paint = 1,          ///< the per-job model query of the renderer
    ShadowPrecise = 2,  ///< occluder shadow volumes chosen by precision
    Shadow = 3,         ///< shadow volumes, quick path
    Collision = 4,      ///< collision geometry; answered from the spatial tree when there is one
    Trace = 5,          ///< swept scene traces; answered from the spatial tree when there is one
    PointTest = 6,      ///< precise point tests
    Reserved7 = 7,      ///< has its usage bit, but no user
    Reserved8 = 8,      ///< has its usage bit, but no user
    SimpleShadow = 9,   ///< the mesh of the simple shadow-volume type
};

/// The usage-mask bits of a variant, one per purpose; the values are those the model files store.
enum class v3d_EngModelUsage : std::uint32_t {
    None = 0,
    Paint = 0x1,
    ShadowPrecise = 0x2,
    Shadow = 0x4,
    Collision = 0x8,
    Trace = 0x10,
    Reserved8 = 0x20,
    PointTest = 0x40,
    Reserved7 = 0x80,
    SimpleShadow = 0x200,
};

/// The usage bit of a purpose; None for codes without one (every variant qualifies).
constexpr v3d_EngModelUsage v3d_EngModelUsageOf(v3d_EngModelPurpose purpose) noexcept {
    switch (purpose) {
        case v3d_EngModelPurpose::Paint: return v3d_EngModelUsage::Paint;
        case v3d_EngModelPurpose::ShadowPrecise: return v3d_EngModelUsage::ShadowPrecise;
        case v3d_EngModelPurpose::Shadow: return v3d_EngModelUsage::Shadow;
        case v3d_EngModelPurpose::Collision: return v3d_EngModelUsage::Collision;
        case v3d_EngModelPurpose::Trace: return v3d_EngModelUsage::Trace;
        case v3d_EngModelPurpose::PointTest: return v3d_EngModelUsage::PointTest;
        case v3d_EngModelPurpose::Reserved7: return v3d_EngModelUsage::Reserved7;
        case v3d_EngModelPurpose::Reserved8: return v3d_EngModelUsage::Reserved8;
        case v3d_EngModelPurpose::SimpleShadow: return v3d_EngModelUsage::SimpleShadow;
        default: return v3d_EngModelUsage::None;
    }
}

/// Method bits of a model (`GetMethodMask`): which of the scene-query purposes any variant serves, or
/// that the model is a visibility-cell model. Shader definitions OR them into their own method masks,
/// so that enumerations of those methods reach the instance.
enum class v3d_EngModelMethod : std::uint32_t {
    None = 0,
    Collision = 0x1,
    Trace = 0x2,
    PointTest = 0x8,
    Reserved7 = 0x10,
    VisibCell = 0x400000,  ///< the whole answer of a visibility-cell model; the instance kind bit of its cells
};

template <class E>
concept v3d_EngModelBits = std::is_same_v<E, v3d_EngModelUsage> || std::is_same_v<E, v3d_EngModelMethod>;

template <v3d_EngModelBits E>
constexpr E operator|(E a, E b) noexcept {
    return E(std::uint32_t(a) | std::uint32_t(b));
}
template <v3d_EngModelBits E>
constexpr E operator&(E a, E b) noexcept {
    return E(std::uint32_t(a) & std::uint32_t(b));
}
/// Whether a holds every bit of b.
template <v3d_EngModelBits E>
constexpr bool v3d_EngModelHasAll(E a, E b) noexcept {
    return (std::uint32_t(a) & std::uint32_t(b)) == std::uint32_t(b);
}

/// The words of a variant's spatial tree (its layout array), read as unsigned 32-bit values. A node
/// word is followed by its triangle words (each the position of a triangle's first index), then by
/// the word of each child it has, whose low 24 bits give the child's word index. Node 0 is the root
/// and covers the model's bound; a split halves the parent's box on its axis, the first child taking
/// the lower half.
enum v3d_EngModelTreeWord : std::uint32_t {
    v3d_EngModelTreeCountMask = 0xFFFFFF,  ///< triangle count, or a child's word index
    v3d_EngModelTreeHasTriangles = 0x1000000,
    v3d_EngModelTreeHasFirstChild = 0x2000000,
    v3d_EngModelTreeHasSecondChild = 0x4000000,
    v3d_EngModelTreeSplitX = 0x8000000,
    v3d_EngModelTreeSplitY = 0x10000000,
    v3d_EngModelTreeSplitZ = 0x20000000,
};

/// The identity of one uploadable array of a record; all zero for transient data.
struct v3d_CEngModelStamp {
    /// Changes whenever the model's data for the array changes; 0: transient.
    std::uintptr_t stamp = 0;
    /// The object whose data this is (for a standard model, its loaded data).
    const v3d_CUtilPtrBase* owner = nullptr;
    /// Further identity beside stamp and owner; zero unless a model sets it.
    std::uintptr_t key = 0;
};

/// One per-vertex array with its identity: vertex count values of T, or null when absent.
template <class T>
struct v3d_CEngModelStream {
    v3d_CEngModelStamp id;
    const T* data = nullptr;

    /// Replaces the data by an array that serves this one use, clearing its identity.
    void SetTransient(const T* values) noexcept {
        id = {};
        data = values;
    }
};

/// One set of texture coordinates with the texture slot each family paints it with.
struct v3d_CEngModelTexLayer {
    v3d_CEngModelStream<v3d_CUtilVec2<float>> coords;
    /// One texture-slot index per family (family count entries).
    const std::int32_t* texIndexPerFamily = nullptr;
};

/// One record of the model's partition data, passed on unread.
struct v3d_CEngModelBspRec {
    std::int32_t ints[2] = {};
    std::int16_t shorts[4] = {};
    float floats[4] = {};
};

/// The geometry of one variant for one use. Vertices are grouped into families (draw groups, one
/// texture slot each) and families into packets (vertex groups that fit one bone palette). A record
/// answered from a spatial tree has only name, bound, points, indices and one family.
struct v3d_CEngModelMesh {
    /// The model object's name, for messages; borrowed from the model.
    const char* name = nullptr;
    /// The variant's own purpose: Shadow, Paint or SimpleShadow by its usage bits in that order, else
    /// None.
    v3d_EngModelPurpose purpose = v3d_EngModelPurpose::None;
    /// Changes with any of the variant's data.
    std::uintptr_t variantStamp = 0;
    v3d_CUtilVec3<float> boundCentre;
    v3d_CUtilVec3<float> boundHalfExtents;
    /// Identity of indices, bone indices and the per-packet counts.
    v3d_CEngModelStamp indexId;

    int boneCount = 0;
    int vertexCount = 0;
    /// Triangle list, three per triangle, into the vertex streams.
    std::span<const std::uint16_t> indices;
    /// Bone-palette entries of all packets in a row, each an index into `boneTransforms`.
    std::span<const std::uint16_t> boneIndices;
    /// Per packet: its vertex, index and bone-index counts (all three of equal length).
    std::span<const std::uint16_t> packetVertexCounts;
    std::span<const std::uint16_t> packetIndexCounts;
    std::span<const std::uint16_t> packetBoneIndexCounts;
    bool seal[2] = {};

    /// Per family: its vertex, index, bone-index and packet counts (all four of equal length).
    std::span<const std::int32_t> familyVertexCounts;
    std::span<const std::int32_t> familyIndexCounts;
    std::span<const std::int32_t> familyBoneIndexCounts;
    std::span<const std::int32_t> familyPacketCounts;

    /// The model's texture-slot and map-extent counts (`v3d_CEngModelDef::GetTexCount`, `GetMapExtCount`).
    int texNameCount = 0;
    int mapExtCount = 0;

    v3d_CEngModelStream<v3d_CUtilVec3<float>> points;
    v3d_CEngModelStream<v3d_CUtilVec3<float>> normals;
    v3d_CEngModelStream<v3d_CUtilVec3<float>> tangentsU;
    v3d_CEngModelStream<v3d_CUtilVec3<float>> tangentsV;
    /// Linear RGBA.
    v3d_CEngModelStream<v3d_CUtilVec4<float>> colours;
    v3d_CEngModelStream<v3d_CUtilVec4<float>> boneWeights;
    /// Four bone-palette positions per vertex, matching `boneWeights`.
    v3d_CEngModelStream<std::int32_t[4]> boneSubscripts;

    /// One per bone (boneCount), the pose relative to the rest pose; null until a query with bone
    /// transforms fills it. 16-byte aligned.
    const v3d_CUtilTranslQuat<float>* boneTransforms = nullptr;

    std::span<const v3d_CEngModelTexLayer> texLayers;
    /// The light-map layer; its coordinates are null without one.
    v3d_CEngModelTexLayer mapLayer;

    // Auxiliary data that the model passes on without reading; its consumers give it meaning.
    int coincidenceClassCount = 0;
    /// Per vertex.
    const std::int32_t* coincidenceClasses = nullptr;
    int smoothingGroupCount = 0;
    /// Per vertex.
    const std::int32_t* smoothingCodes = nullptr;
    /// Per index.
    const std::int32_t* edgeValues = nullptr;
    /// Two values per border.
    int borderCount = 0;
    const std::int32_t* borderValues = nullptr;
    std::span<const v3d_CEngModelBspRec> bspRecs;
    v3d_CEngModelStream<v3d_CUtilVec4<float>> bonesealPoints[3];
    v3d_CEngModelStream<std::int32_t[4]> bonesealIndices[2];
};

static_assert(std::is_trivially_destructible_v<v3d_CEngModelMesh>);
static_assert(std::is_trivially_copyable_v<v3d_CEngModelMesh>);

/// The axis-aligned collision tree a model file may carry beside its meshes, as stored: borrowed from
/// the model, valid until its data changes. Empty spans when the model has none.
struct v3d_CEngModelCollisionTree {
    /// Scale and offset of the node boxes' packed coordinates, as stored: four values, or null.
    const float* scaleAndOffset = nullptr;
    /// Four bit-packed words per node; decode as unsigned.
    std::span<const std::uint32_t> nodeWords;
    /// Model space.
    std::span<const v3d_CUtilVec3<float>> vertices;
    std::span<const std::int32_t> indices;

    bool IsEmpty() const noexcept { return nodeWords.empty(); }
};

/// Points a record's index, packet, family, layer and surface arrays at those of a source that names
/// them as the record does (`indices`, `packetVertexCounts`, `familyIndexCounts`, `layerRecords`,
/// `mapLayerRecord`, `coincidenceClasses`, `borderValues`, ...: containers with `data`, `size` and
/// `empty`), so that every model kind fills them alike. Per-vertex and per-index words of an empty
/// array read as null. Names, bounds, bones and streams are each source's own to fill.
template <class Source>
void v3d_EngModelMeshPointAtArrays(v3d_CEngModelMesh& mesh, const Source& s) {
    const auto span = [](const auto& a) { return std::span(a.data(), a.size()); };
    const auto data = [](const auto& a) { return a.empty() ? nullptr : a.data(); };
    mesh.vertexCount = s.vertexCount;
    mesh.indices = span(s.indices);
    mesh.boneIndices = span(s.boneIndices);
    mesh.packetVertexCounts = span(s.packetVertexCounts);
    mesh.packetIndexCounts = span(s.packetIndexCounts);
    mesh.packetBoneIndexCounts = span(s.packetBoneIndexCounts);
    mesh.seal[0] = s.seal[0];
    mesh.seal[1] = s.seal[1];
    mesh.familyVertexCounts = span(s.familyVertexCounts);
    mesh.familyIndexCounts = span(s.familyIndexCounts);
    mesh.familyBoneIndexCounts = span(s.familyBoneIndexCounts);
    mesh.familyPacketCounts = span(s.familyPacketCounts);
    mesh.texLayers = span(s.layerRecords);
    mesh.mapLayer = s.mapLayerRecord;
    mesh.coincidenceClassCount = s.coincidenceClassCount;
    mesh.coincidenceClasses = data(s.coincidenceClasses);
    mesh.smoothingGroupCount = s.smoothingGroupCount;
    mesh.smoothingCodes = data(s.smoothingCodes);
    mesh.edgeValues = data(s.edgeValues);
    mesh.borderCount = static_cast<int>(s.borderValues.size() / 2);
    mesh.borderValues = data(s.borderValues);
    mesh.bspRecs = span(s.bspRecs);
}
