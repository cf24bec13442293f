/*
 * Converts strided vertex arrays element by element, and reads sub-draw counts out of a draw
 * record. The array conversions pass a small function to Walk, which does the stepping; only the
 * constant fill has its own loop. Values move through memcpy, so neither side has to be aligned.
 * The sub-draw reader stands apart from these: it takes its counts from the record's tables, or
 * else treats the record's ranges as one sub-draw.
 */
#include "drv/d3d/vert_conv.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "drv/util/pixel.h"

namespace {

/// Walks both sides by their strides and hands each element pair to the conversion.
template <class F>
void Walk(void* dst, int dstStride, const void* src, int count, int srcStride, F&& convert) {
    auto* out = static_cast<std::uint8_t*>(dst);
    const auto* in = static_cast<const std::uint8_t*>(src);
    for (int i = 0; i < count; ++i) {
        convert(out, in);
        // Bytes between the end of an element and the next stride stay untouched, which lets
        // several calls fill different elements of the same interleaved vertices. A source stride
        // of 0 repeats the first element.
        out += dstStride;
        in += srcStride;
    }
}

// N counts 32-bit words, not bytes. The bits are never interpreted, so the one-word integer copy
// uses this too.
template <std::size_t N>
void CopyFloats(void* dst, int dstStride, const void* src, int count, int srcStride) {
    Walk(dst, dstStride, src, count, srcStride,
         [](std::uint8_t* out, const std::uint8_t* in) { std::memcpy(out, in, N * 4); });
}

float FloatAt(const std::uint8_t* in, int i) {
    float value;
    std::memcpy(&value, in + 4 * i, 4);
    return value;
}

// 1.0 gives 255 and 0.5 gives 127.5, which rounds to 128. The mask keeps a value outside the range
// from spilling into the neighbouring channel: 2.0 gives 510, of which 254 remains.
std::uint32_t Byte(float value) {
    return static_cast<std::uint32_t>(std::lround(double(value) * 255.0)) & 0xFF;
}

/// A per-draw table is usable when its element code and size agree on 16 or 32 bits.
bool IsTable(const v3d_CDrvGfxIntElems& table) {
    if (table.data == nullptr) return false;
    return (table.type == v3d_DrvGfxElem::UInt16 && table.elemSize == 2) ||
           (table.type == v3d_DrvGfxElem::UInt32 && table.elemSize == 4);
}

// Callers check the table with IsTable and the index against subDrawTableLength beforehand;
// nothing is checked here.
int Entry(const v3d_CDrvGfxIntElems& table, int i) {
    return static_cast<int>(table.At(i));
}

}  // namespace

void v3d_DrvD3dCopyVert2f(void* dst, int dstStride, const void* src, int count, int srcStride) {
    CopyFloats<2>(dst, dstStride, src, count, srcStride);
}

void v3d_DrvD3dCopyVert3f(void* dst, int dstStride, const void* src, int count, int srcStride) {
    CopyFloats<3>(dst, dstStride, src, count, srcStride);
}

void v3d_DrvD3dCopyVert4f(void* dst, int dstStride, const void* src, int count, int srcStride) {
    CopyFloats<4>(dst, dstStride, src, count, srcStride);
}

void v3d_DrvD3dCopyVert1u(void* dst, int dstStride, const void* src, int count, int srcStride) {
    CopyFloats<1>(dst, dstStride, src, count, srcStride);
}

std::uint32_t v3d_DrvD3dPackColor(float r, float g, float b, float a) {
    return (Byte(a) << 24) | (Byte(r) << 16) | (Byte(g) << 8) | Byte(b);
}

void v3d_DrvD3dColor3fToD3dColor(void* dst, int dstStride, const void* src, int count, int srcStride) {
    Walk(dst, dstStride, src, count, srcStride, [](std::uint8_t* out, const std::uint8_t* in) {
        // Red 1, green 0.5, blue 0 packs to 0xFFFF8000.
        const std::uint32_t packed =
            (0xFFu << 24) | (Byte(FloatAt(in, 0)) << 16) | (Byte(FloatAt(in, 1)) << 8) | Byte(FloatAt(in, 2));
        std::memcpy(out, &packed, 4);
    });
}

void v3d_DrvD3dColor4fToD3dColor(void* dst, int dstStride, const void* src, int count, int srcStride) {
    Walk(dst, dstStride, src, count, srcStride, [](std::uint8_t* out, const std::uint8_t* in) {
        const std::uint32_t packed =
            v3d_DrvD3dPackColor(FloatAt(in, 0), FloatAt(in, 1), FloatAt(in, 2), FloatAt(in, 3));
        std::memcpy(out, &packed, 4);
    });
}

void v3d_DrvD3dInt4ToUbyte4(void* dst, int dstStride, const void* src, int count, int srcStride) {
    Walk(dst, dstStride, src, count, srcStride, [](std::uint8_t* out, const std::uint8_t* in) {
        for (int c = 0; c < 4; ++c) {
            std::int32_t value;
            std::memcpy(&value, in + 4 * c, 4);
            // Going through unsigned makes the cut well defined for negative values: -1 becomes
            // 255 and 256 becomes 0.
            out[c] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) & 0xFF);
        }
    });
}

void v3d_DrvD3dFillVert3f(void* dst, const float (&value)[3], int dstStride, int count) {
    auto* out = static_cast<std::uint8_t*>(dst);
    for (int i = 0; i < count; ++i, out += dstStride) std::memcpy(out, value, sizeof value);
}

int v3d_DrvD3dGetSubDraws(int* vertexCounts, int* indexCounts, int* primCounts, int* paletteCounts, int count,
                          int first, const v3d_CDrvGfxDrawRec* rec) {
    if (rec == nullptr || count < 1 || vertexCounts == nullptr || indexCounts == nullptr || primCounts == nullptr)
        return 0;
    // A record with its palette flag set is refused when the caller has no room for palette
    // counts, so the caller cannot miss them.
    if (rec->paletteFlag != 0 && paletteCounts == nullptr) return 0;
    const bool palettes = paletteCounts != nullptr && IsTable(rec->subDrawPaletteCounts);
    // Both tables are needed; with only one of them the record is read as a single sub-draw below.
    if (IsTable(rec->subDrawVertexCounts) && IsTable(rec->subDrawIndexCounts)) {
        // Only the sub-draws the tables hold: a range reaching past them is cut where they end.
        if (first < 0 || first >= rec->subDrawTableLength) return 0;
        // With 10 entries, `first` 6 and `count` 8, this leaves 4.
        const int n = std::min(count, rec->subDrawTableLength - first);
        for (int i = 0; i < n; ++i) {
            const int j = first + i;
            vertexCounts[i] = Entry(rec->subDrawVertexCounts, j);
            indexCounts[i] = Entry(rec->subDrawIndexCounts, j);
            primCounts[i] = v3d_DrvUtilPrimCount(rec->prim, indexCounts[i]);
            // Without a usable palette table each of these sub-draws gets 0, so the output never
            // holds stale values.
            if (paletteCounts != nullptr) paletteCounts[i] = palettes ? Entry(rec->subDrawPaletteCounts, j) : 0;
        }
        return n;
    }
    // The ranges describe the whole record, so this branch gives the same single sub-draw whatever
    // `first` is.
    if (rec->vertexRange.count == 0 || rec->indexRange.count == 0) return 0;
    vertexCounts[0] = rec->vertexRange.count;
    indexCounts[0] = rec->indexRange.count;
    primCounts[0] = v3d_DrvUtilPrimCount(rec->prim, rec->indexRange.count);
    if (paletteCounts != nullptr) {
        // The palette table can be present without the other two; its first entry then speaks for
        // the whole record.
        if (palettes && rec->subDrawTableLength > 0) {
            paletteCounts[0] = Entry(rec->subDrawPaletteCounts, 0);
        } else {
            // The list's length less the start of the range: 20 entries from 5 on give 15. A
            // negative start counts as 0, and a start past the end gives 0.
            paletteCounts[0] = std::max(rec->palette.count - std::max(rec->paletteRange.first, 0), 0);
        }
    }
    return 1;
}
