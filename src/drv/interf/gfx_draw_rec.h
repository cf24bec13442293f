/// The records that cross the graphics-driver interface with a draw: integer arrays, vertex streams, the
/// draw record handed to `Paint` and `CreateBatch`, the texture binding of one sampler and the texture
/// target of render-into-texture and uploads.
///
/// All are plain values that borrow: callers own every array, text and source object they point to, and
/// the driver reads them only during the call. They are built as locals or on a memory stack, where no
/// destructor runs, so they hold plain pointers and spans and are trivially destructible. A default
/// record is all zero: no program, no arrays, no streams, no key frames.
///
/// Source objects identify vertex data to the driver's caches and batches by address only; a stream
/// with a source object counts as static data.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

#include "drv/interf/gfx_types.h"

class v3d_CUtilPtrBase;

/// Where the elements of an integer array are and how wide they are.
struct v3d_CDrvGfxIntElems {
    v3d_DrvGfxElem type = v3d_DrvGfxElem::None;
    int elemSize = 0;  // bytes: 2 for UInt16, 4 for UInt32
    const void* data = nullptr;

    void Set(const std::uint16_t* elems) {
        type = v3d_DrvGfxElem::UInt16;
        elemSize = 2;
        data = elems;
    }
    void Set(const std::uint32_t* elems) {
        type = v3d_DrvGfxElem::UInt32;
        elemSize = 4;
        data = elems;
    }
    /// Element i, widened; 0 without data or for a type other than UInt16 and UInt32. No range check.
    std::uint32_t At(int i) const {
        if (data == nullptr) return 0;
        if (type == v3d_DrvGfxElem::UInt16) return static_cast<const std::uint16_t*>(data)[i];
        if (type == v3d_DrvGfxElem::UInt32) return static_cast<const std::uint32_t*>(data)[i];
        return 0;
    }
};

/// An integer array with its length: indices, palette indices.
struct v3d_CDrvGfxIntArray {
    int count = 0;
    v3d_CDrvGfxIntElems elems;

    void Set(std::span<const std::uint16_t> values) {
        count = int(values.size());
        elems.Set(values.data());
    }
    void Set(std::span<const std::uint32_t> values) {
        count = int(values.size());
        elems.Set(values.data());
    }
    /// Element i; 0 for i outside 0 to count - 1.
    std::uint32_t At(int i) const { return i >= 0 && i < count ? elems.At(i) : 0; }
};

/// A first element and a count.
struct v3d_CDrvGfxRange {
    int first = 0;
    int count = 0;
};

/// One vertex stream of a draw. Which element types each semantic accepts is the driver's to check.
struct v3d_CDrvGfxStream {
    /// The owner of the data; null for data that changes from draw to draw.
    const v3d_CUtilPtrBase* source = nullptr;
    /// Further identity beside the source, compared with it by caches; zero unless set.
    std::uintptr_t sourceKey[2] = {};
    v3d_DrvGfxElem type = v3d_DrvGfxElem::None;
    int stride = 0;  // bytes from one vertex to the next
    /// Null: the stream is absent.
    const void* data = nullptr;
    v3d_DrvGfxSemantic semantic = v3d_DrvGfxSemantic::TexCoord;
    /// The texture-coordinate set, or the attribute slot for AttribFloat4 and AttribByte4.
    int setIndex = 0;
};

/// One draw. Ranges count vertices and indices of the record's arrays; the sub-draw tables, each
/// subDrawTableLength entries long, give each sub-draw's vertex, index and palette-index counts.
///
/// A typical box of 8 vertices and 36 indices drawn without a program sets prim Triangles,
/// vertexArrayLength 8, indices (36 UInt32), one Float3 Position stream of stride 12, vertexRange (0, 8)
/// and indexRange (0, 36); everything else stays zero.
struct v3d_CDrvGfxDrawRec {
    /// Label of the draw in performance events (at most 1023 characters used) and batch messages.
    const char* name = nullptr;
    /// Printed after the name when a batch is created.
    const char* label = nullptr;
    int progId = 0;  // `CreateProg` id, 0 for none
    const v3d_CUtilPtrBase* source = nullptr;
    std::uintptr_t sourceKey[2] = {};
    int vertexArrayLength = 0;
    /// Above 0: the draw carries a palette index list, and a batch copies it.
    int paletteFlag = 0;
    v3d_DrvGfxPrim prim = v3d_DrvGfxPrim::Points;
    v3d_CDrvGfxIntArray indices;
    /// Indices into the world-matrix palette (`SetTransf` World); v3d_DrvGfxPaletteIdentity and above are
    /// the identity.
    v3d_CDrvGfxIntArray palette;
    int subDrawTableLength = 0;
    v3d_CDrvGfxIntElems subDrawVertexCounts;
    v3d_CDrvGfxIntElems subDrawIndexCounts;
    v3d_CDrvGfxIntElems subDrawPaletteCounts;
    /// A batch may be prepared even where dynamic data would otherwise forbid it.
    bool allowBatch = false;
    int hint = 0;  // zero unless set
    /// Ascending key times of a batch made of several key-frame vertex sets; `Paint` blends the two keys
    /// around keyPos. Read only when not empty.
    std::span<const float> keyTimes;
    float keyPos = 0;
    std::span<const v3d_CDrvGfxStream> streams;
    v3d_CDrvGfxRange vertexRange;
    v3d_CDrvGfxRange indexRange;
    /// first: where the first sub-draw's palette indices begin in the palette list; count is unused.
    v3d_CDrvGfxRange paletteRange;
    /// A count of 0 is taken as 1.
    v3d_CDrvGfxRange subDraws;
};

/// The driver setting that keeps batches to static data, since a batch copies the data once and would
/// go on drawing a stale copy of data that changes. While it is on, `CreateBatch` refuses every record
/// for which v3d_DrvGfxMayBatchStaticOnly answers false.
inline constexpr std::string_view v3d_DrvGfxSettingNoDynamicVertexBuf = "no_dynamic_vertexbuf";

/// Whether a batch may be made of the record while only static data may be batched: the record and each
/// of its streams have a source object, or the caller has allowed the batch regardless.
constexpr bool v3d_DrvGfxMayBatchStaticOnly(const v3d_CDrvGfxDrawRec& rec) {
    if (rec.allowBatch) return true;
    if (rec.source == nullptr) return false;
    for (const v3d_CDrvGfxStream& stream : rec.streams)
        if (stream.source == nullptr) return false;
    return true;
}

/// The texture of one sampler as a shader job offers it: variant tables select among several textures.
struct v3d_CDrvGfxTexBinding {
    std::span<const int> variantTable;
    std::span<const int> texIds;
    int defaultTexId = 0;

    /// The texture to bind for a variant: the index is 0 without a variant table, else the table's entry
    /// for the variant, or none for a variant outside the table; the id at that index, or the default
    /// when the index falls outside the texture list. 0 asks the caller for its own default.
    int Resolve(int variant) const {
        std::int64_t index = 0;
        if (!variantTable.empty()) {
            index =
                variant >= 0 && std::size_t(variant) < variantTable.size() ? variantTable[std::size_t(variant)] : -1;
        }
        return index >= 0 && std::size_t(index) < texIds.size() ? texIds[std::size_t(index)] : defaultTexId;
    }
};

/// A texture as the target of rendering, copying and uploads: the three words callers hand over.
struct v3d_CDrvGfxTexTarget {
    int texId = 0;
    int face = -1;   // cube face 0 to 5; -1 for textures that are not cubes
    int level = -1;  // mip level; -1 or less: the top level, the only one rendered into or copied to
};

static_assert(std::is_trivially_destructible_v<v3d_CDrvGfxDrawRec>);
static_assert(std::is_trivially_destructible_v<v3d_CDrvGfxStream>);
static_assert(std::is_trivially_destructible_v<v3d_CDrvGfxTexBinding>);
