/// The interleaved vertex of one draw: where each element of a draw record's streams goes in the
/// device vertex, and the device's vertex declaration for it.
///
/// The layout is built from the record's streams and from whether a vertex program draws them. The
/// elements follow each other in a fixed order: position (three floats), blend weights (three
/// floats), blend indices (four bytes), normal (three floats), colour (one packed colour),
/// texture-coordinate sets 0 to 7 (two to four floats, as their streams have them), the three
/// four-float attribute slots and the two four-byte attribute slots. An element no stream fills
/// has the offset -1. Without a vertex program the fixed-function pipeline draws, which has no use
/// for blend weights, blend indices or attribute slots: those stay out of the layout, although
/// skinned copies of a mesh still carry them.
///
/// The declaration names the elements by the device's usages: blend weights and indices as
/// BLENDWEIGHT and BLENDINDICES, the four-float slots as TANGENT, BINORMAL and COLOR 1, the four-byte
/// slots as TEXCOORD 6 and 7 (where those sets are not in the layout themselves); programs read
/// them under those names. Plain values.
#pragma once

#include <array>
#include <span>

#include "drv/interf/gfx_draw_rec.h"
#include "platform/gpu/d3d9_types.h"

inline constexpr int kDrvD3dTexCoordSets = 8;
inline constexpr int kDrvD3dFloat4Slots = 3;
inline constexpr int kDrvD3dByte4Slots = 2;
/// Every element of a layout and the end marker.
inline constexpr int kDrvD3dMaxDeclElements = 6 + kDrvD3dTexCoordSets + kDrvD3dFloat4Slots + kDrvD3dByte4Slots;

struct v3d_CDrvD3dVertLayout {
    int stride = 0;
    int position = -1;
    int blendWeights = -1;
    int blendIndices = -1;
    /// 3 with blend weights in the layout, else 0.
    int blendWeightCount = 0;
    int normal = -1;
    int colour = -1;
    int texCoord[kDrvD3dTexCoordSets] = {-1, -1, -1, -1, -1, -1, -1, -1};
    /// The stream element type each set takes: Float2, Float3 or Float4; None where the set is absent.
    v3d_DrvGfxElem texCoordType[kDrvD3dTexCoordSets] = {};
    int attribFloat4[kDrvD3dFloat4Slots] = {-1, -1, -1};
    int attribByte4[kDrvD3dByte4Slots] = {-1, -1};

    /// Whether the draw is skinned: it has blend weights, or the first slot of either attribute kind.
    bool IsSkinned() const { return blendWeights >= 0 || attribFloat4[0] >= 0 || attribByte4[0] >= 0; }
    /// The number of texture-coordinate sets in the layout, counted up to the highest one.
    int GetTexCoordSetCount() const;

    friend bool operator==(const v3d_CDrvD3dVertLayout&, const v3d_CDrvD3dVertLayout&) = default;
};

/// The layout of the streams that have data; sets at or beyond `stageCount` stay out, as the
/// conversion leaves their streams out. False, with an empty layout, when the fixed-function
/// pipeline (no vertex program) would have to draw vertices without a position.
bool v3d_DrvD3dBuildLayout(std::span<const v3d_CDrvGfxStream> streams, bool vertexProg, int stageCount,
                           v3d_CDrvD3dVertLayout& out);

/// The declaration's elements with the end marker; the number of elements before it.
using v3d_DrvD3dDeclElements = std::array<platform::gpu::D3DVERTEXELEMENT9, kDrvD3dMaxDeclElements>;
int v3d_DrvD3dLayoutElements(const v3d_CDrvD3dVertLayout& layout, v3d_DrvD3dDeclElements& out);
