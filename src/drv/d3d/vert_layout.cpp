/*
 * Plans the device vertex in two passes and then describes it to Direct3D. Survey notes which
 * elements the streams can supply, and v3d_DrvD3dBuildLayout hands out offsets in its own fixed
 * order. The order of the streams therefore matters only when two of them supply the same
 * texture-coordinate set. v3d_DrvD3dLayoutElements turns the finished offsets into declaration
 * entries and skips those at -1, so a change to an element's size or type has to be made in both
 * functions.
 */
#include "drv/d3d/vert_layout.h"

#include <algorithm>

using namespace platform::gpu;

namespace {

using Elem = v3d_DrvGfxElem;
using Semantic = v3d_DrvGfxSemantic;

// Used for texture-coordinate sets. An absent set gets 4 here, but the size is dropped because
// nothing is placed for it.
int ElemBytes(Elem type) {
    switch (type) {
        case Elem::Float2: return 8;
        case Elem::Float3: return 12;
        case Elem::Float4: return 16;
        default: return 4;
    }
}

BYTE DeclFloatType(Elem type) {
    switch (type) {
        case Elem::Float2: return D3DDECLTYPE_FLOAT2;
        case Elem::Float3: return D3DDECLTYPE_FLOAT3;
        default: return D3DDECLTYPE_FLOAT4;
    }
}

/// What the streams bring, before places are given out.
struct Found {
    bool position = false;
    bool weights = false;
    bool indices = false;
    bool normal = false;
    bool colour = false;
    Elem texCoord[kDrvD3dTexCoordSets] = {};
    bool float4[kDrvD3dFloat4Slots] = {};
    bool byte4[kDrvD3dByte4Slots] = {};
};

bool InSlots(int slot, int slots) {
    return slot >= 0 && slot < slots;
}

// A stream without data, or with an element type its semantic does not take, is passed over and
// does not fail the build.
Found Survey(std::span<const v3d_CDrvGfxStream> streams, bool vertexProg, int stageCount) {
    Found f;
    // With 4 stages only sets 0 to 3 are taken; with 0 stages, none.
    const int sets = std::min(stageCount, kDrvD3dTexCoordSets);
    for (const v3d_CDrvGfxStream& s : streams) {
        if (s.data == nullptr) continue;
        switch (s.semantic) {
            case Semantic::TexCoord:
                // The first usable stream of a set fixes its type; later ones for that set are
                // ignored.
                if (s.setIndex >= 0 && s.setIndex < sets && f.texCoord[s.setIndex] == Elem::None &&
                    (s.type == Elem::Float2 || s.type == Elem::Float3 || s.type == Elem::Float4)) {
                    f.texCoord[s.setIndex] = s.type;
                }
                break;
            case Semantic::Position: f.position |= s.type == Elem::Float3; break;
            case Semantic::Color:
                // Three floats, four floats and a ready 32-bit word all end up as one packed
                // colour of 4 bytes.
                f.colour |= s.type == Elem::Float3 || s.type == Elem::Float4 || s.type == Elem::UInt32;
                break;
            case Semantic::Normal: f.normal |= s.type == Elem::Float3; break;
            // The stream must have four floats, although the layout gives the weights room for
            // three.
            case Semantic::BlendWeights: f.weights |= vertexProg && s.type == Elem::Float4; break;
            case Semantic::BlendIndices: f.indices |= vertexProg && s.type == Elem::Int4; break;
            case Semantic::AttribFloat4:
                if (vertexProg && s.type == Elem::Float4 && InSlots(s.setIndex, kDrvD3dFloat4Slots))
                    f.float4[s.setIndex] = true;
                break;
            case Semantic::AttribByte4:
                if (vertexProg && s.type == Elem::Int4 && InSlots(s.setIndex, kDrvD3dByte4Slots))
                    f.byte4[s.setIndex] = true;
                break;
        }
    }
    // Indices without weights still need weights for the program to blend with: 1, 0, 0 by default.
    f.weights |= f.indices;
    return f;
}

}  // namespace

int v3d_CDrvD3dVertLayout::GetTexCoordSetCount() const {
    int count = 0;
    for (int set = 0; set < kDrvD3dTexCoordSets; ++set)
        if (texCoord[set] >= 0) count = set + 1;
    // Gaps count too: sets 0 and 2 alone give 3.
    return count;
}

bool v3d_DrvD3dBuildLayout(std::span<const v3d_CDrvGfxStream> streams, bool vertexProg, int stageCount,
                           v3d_CDrvD3dVertLayout& out) {
    // Cleared first, so a failed build leaves the empty layout and nothing from an earlier draw.
    out = {};
    const Found f = Survey(streams, vertexProg, stageCount);
    if (!vertexProg && !f.position) return false;
    int at = 0;
    // Gives the next free offset and moves on by the element's size, or gives -1 and takes no
    // room. Position, normal, colour and one Float2 set land at 0, 12, 24 and 28, with a stride of
    // 36.
    auto place = [&at](bool present, int bytes) {
        if (!present) return -1;
        const int offset = at;
        at += bytes;
        return offset;
    };
    out.position = place(f.position, 12);
    out.blendWeights = place(f.weights, 12);
    out.blendWeightCount = f.weights ? 3 : 0;
    out.blendIndices = place(f.indices, 4);
    out.normal = place(f.normal, 12);
    out.colour = place(f.colour, 4);
    for (int set = 0; set < kDrvD3dTexCoordSets; ++set) {
        out.texCoordType[set] = f.texCoord[set];
        out.texCoord[set] = place(f.texCoord[set] != Elem::None, ElemBytes(f.texCoord[set]));
    }
    for (int slot = 0; slot < kDrvD3dFloat4Slots; ++slot) out.attribFloat4[slot] = place(f.float4[slot], 16);
    for (int slot = 0; slot < kDrvD3dByte4Slots; ++slot) out.attribByte4[slot] = place(f.byte4[slot], 4);
    out.stride = at;
    // A vertex program may do without a position, but a layout with no element at all is still
    // refused.
    return at > 0;
}

int v3d_DrvD3dLayoutElements(const v3d_CDrvD3dVertLayout& layout, v3d_DrvD3dDeclElements& out) {
    int n = 0;
    auto add = [&](int offset, BYTE type, BYTE usage, BYTE index) {
        if (offset < 0) return;
        // All elements are read from stream 0, as the vertex is a single interleaved one.
        out[std::size_t(n++)] = {0, WORD(offset), type, D3DDECLMETHOD_DEFAULT, usage, index};
    };
    add(layout.position, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0);
    add(layout.blendWeights, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_BLENDWEIGHT, 0);
    add(layout.blendIndices, D3DDECLTYPE_UBYTE4, D3DDECLUSAGE_BLENDINDICES, 0);
    add(layout.normal, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0);
    add(layout.colour, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0);
    for (int set = 0; set < kDrvD3dTexCoordSets; ++set)
        add(layout.texCoord[set], DeclFloatType(layout.texCoordType[set]), D3DDECLUSAGE_TEXCOORD, BYTE(set));
    constexpr BYTE kFloat4Usage[kDrvD3dFloat4Slots] = {D3DDECLUSAGE_TANGENT, D3DDECLUSAGE_BINORMAL, D3DDECLUSAGE_COLOR};
    // The third slot takes colour index 1 because index 0 belongs to the packed colour.
    constexpr BYTE kFloat4Index[kDrvD3dFloat4Slots] = {0, 0, 1};
    for (int slot = 0; slot < kDrvD3dFloat4Slots; ++slot)
        add(layout.attribFloat4[slot], D3DDECLTYPE_FLOAT4, kFloat4Usage[slot], kFloat4Index[slot]);
    for (int slot = 0; slot < kDrvD3dByte4Slots; ++slot) {
        // The byte slots borrow the last sets: 8 - 2 + 0 = 6 and 8 - 2 + 1 = 7. A declaration must
        // not name the same usage and index twice, so a real set 6 or 7 wins and the slot goes
        // undeclared, though its bytes stay in the vertex.
        const int set = kDrvD3dTexCoordSets - kDrvD3dByte4Slots + slot;
        if (layout.texCoord[set] < 0)
            add(layout.attribByte4[slot], D3DDECLTYPE_UBYTE4, D3DDECLUSAGE_TEXCOORD, BYTE(set));
    }
    // The array has room for this even when all is present: 5 single elements, 8 sets, 3 and 2
    // slots make 18, and the marker is the nineteenth.
    out[std::size_t(n)] = D3DDECL_END();
    return n;
}
