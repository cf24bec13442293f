/// The data of one standard model object as its file gives it (docs/model_format.md lists the keys): the
/// bones, texture slots and map extents of the model and its variants, each one level of detail and
/// purpose of the mesh with its key frames, families, packets, texture layers and auxiliary arrays.
///
/// Ownership: a data object is counted and shared by the definition that fetched it and every query
/// record that borrows its arrays; it owns all of them. Arrays hold one entry per vertex and frame,
/// frame after frame, or are empty when absent. A change stamp is a fresh counted object made when an
/// array is read: its address tells consumers which upload of the array they hold; an array without a
/// stamp is never handed out for upload. Only `v3d_EngModelStdReleaseSource` (model_query.h) empties
/// arrays after loading; then it refreshes the layer records.
///
/// Failure: none here; the reader (model_read.h) checks everything before it stores it.
#pragma once

#include <cstdint>
#include <vector>

#include "eng/interf/model_mesh.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/math/transl_quat.h"
#include "util/math/vec.h"
#include "util/mem/hooks.h"

template <class T>
using v3d_EngModelStdArray = std::vector<T, v3d_CUtilMemAllocator<T>>;

/// A change stamp; null for an array that is never uploaded as it is.
using v3d_EngModelStdStamp = v3d_CUtilPtr<v3d_CUtilPtrBase>;

/// A new stamp.
v3d_EngModelStdStamp v3d_EngModelStdNewStamp();

/// Four ints of a vertex (bone subscripts, bone-seal indices), laid out as the record's int[4].
struct v3d_CEngModelStdInt4 {
    std::int32_t v[4] = {};
};

class v3d_CEngModelStdModelData : public v3d_CUtilPtrBase {
public:
    using Vec2 = v3d_CUtilVec2<float>;
    using Vec3 = v3d_CUtilVec3<float>;
    using Vec4 = v3d_CUtilVec4<float>;

    struct CLayer {
        /// Two floats per vertex and frame.
        v3d_EngModelStdArray<Vec2> coords;
        v3d_EngModelStdStamp coordStamp;
        /// One texture slot per family; empty when the layer names none.
        v3d_EngModelStdArray<std::int32_t> texIndexPerFamily;
    };

    struct CVariant {
        v3d_EngModelStdStamp variantStamp;
        v3d_EngModelUsage usageMask = v3d_EngModelUsage::None;
        float mainPrec = 0;
        float nextPrec = 0;

        v3d_EngModelStdStamp indexStamp;
        int vertexCount = 0;
        v3d_EngModelStdArray<std::uint16_t> indices;
        v3d_EngModelStdArray<std::uint16_t> boneIndices;
        v3d_EngModelStdArray<std::uint16_t> packetVertexCounts;
        v3d_EngModelStdArray<std::uint16_t> packetIndexCounts;
        v3d_EngModelStdArray<std::uint16_t> packetBoneIndexCounts;
        bool seal[2] = {};

        v3d_EngModelStdArray<std::int32_t> familyVertexCounts;
        v3d_EngModelStdArray<std::int32_t> familyIndexCounts;
        v3d_EngModelStdArray<std::int32_t> familyBoneIndexCounts;
        v3d_EngModelStdArray<std::int32_t> familyPacketCounts;

        v3d_EngModelStdArray<float> keys;
        v3d_EngModelStdArray<Vec3> points;
        v3d_EngModelStdStamp pointStamp;
        v3d_EngModelStdArray<Vec3> normals;
        v3d_EngModelStdStamp normalStamp;
        v3d_EngModelStdArray<Vec3> tangentsU;
        v3d_EngModelStdStamp tangentUStamp;
        v3d_EngModelStdArray<Vec3> tangentsV;
        v3d_EngModelStdStamp tangentVStamp;
        v3d_EngModelStdArray<Vec4> colours;
        v3d_EngModelStdStamp colourStamp;
        /// One entry per vertex, not per frame.
        v3d_EngModelStdArray<Vec4> boneWeights;
        v3d_EngModelStdStamp boneWeightStamp;
        v3d_EngModelStdArray<v3d_CEngModelStdInt4> boneSubscripts;
        v3d_EngModelStdStamp boneSubscriptStamp;

        v3d_EngModelStdArray<CLayer> texLayers;
        CLayer mapLayer;

        /// One target vertex per vertex, every one in range.
        v3d_EngModelStdArray<std::int32_t> reductionTargets;
        int coincidenceClassCount = 0;
        v3d_EngModelStdArray<std::int32_t> coincidenceClasses;
        int smoothingGroupCount = 0;
        v3d_EngModelStdArray<std::int32_t> smoothingCodes;
        v3d_EngModelStdArray<std::int32_t> edgeValues;
        /// Two per border.
        v3d_EngModelStdArray<std::int32_t> borderValues;
        v3d_EngModelStdArray<std::uint32_t> layoutWords;

        bool hasAabbScaleAndOffset = false;
        float aabbScaleAndOffset[4] = {};
        v3d_EngModelStdArray<std::uint32_t> aabbNodeWords;
        v3d_EngModelStdArray<Vec3> aabbVertices;
        v3d_EngModelStdArray<std::int32_t> aabbIndices;
        v3d_EngModelStdArray<v3d_CEngModelBspRec> bspRecs;

        v3d_EngModelStdArray<Vec4> bonesealPoints[3];
        v3d_EngModelStdStamp bonesealPointStamps[3];
        /// One entry per vertex, not per frame.
        v3d_EngModelStdArray<v3d_CEngModelStdInt4> bonesealIndices[2];
        v3d_EngModelStdStamp bonesealIndexStamps[2];

        /// The texture layers and the map layer as records hand them out, frame 0; made by
        /// `RefreshRecords`.
        v3d_EngModelStdArray<v3d_CEngModelTexLayer> layerRecords;
        v3d_CEngModelTexLayer mapLayerRecord;

        int GetFrameCount() const noexcept { return static_cast<int>(keys.size()); }
        bool Serves(v3d_EngModelUsage purposeBits) const noexcept { return v3d_EngModelHasAll(usageMask, purposeBits); }
    };

    /// The file's name and the caller's location, for messages.
    v3d_CUtilStr resName;
    v3d_CUtilStr info;
    v3d_CUtilStr name;
    /// Set by the definition's `AllowSourceRelease`.
    bool allowSourceRelease = false;

    Vec3 boundCentre;
    Vec3 boundHalfExtents;
    v3d_EngModelMethod methods = v3d_EngModelMethod::None;
    /// Kept as read; nothing consults them.
    int subdivParams[5] = {};
    bool forcePrecision = false;

    v3d_EngModelStdArray<v3d_CUtilStr> boneNames;
    /// Each bone's total transform in the rest pose; empty when the file gives none.
    v3d_EngModelStdArray<v3d_CUtilTranslQuat<float>> boneRestTransforms;
    v3d_EngModelStdArray<v3d_CUtilStr> texNames;
    v3d_EngModelStdArray<Vec2> mapExts;
    v3d_EngModelStdArray<CVariant> variants;

    int GetBoneCount() const noexcept { return static_cast<int>(boneNames.size()); }
    /// Points the variants' layer records at the current arrays.
    void RefreshRecords();
    /// The identity that a record gives an array with this stamp: all zero without one.
    v3d_CEngModelStamp IdOf(const v3d_EngModelStdStamp& stamp) const noexcept {
        if (!stamp) return {};
        return {reinterpret_cast<std::uintptr_t>(stamp.Get()), this, 0};
    }
};
