// The group-drawing loops: each group of a draw is one indexed draw call, preceded, for skinned
// vertices, by the bone palette the group's bones make.
#include <cstring>

#include "drv/d3d/draw_groups.h"
#include "drv/d3d/gfx_eng.h"

using namespace platform::gpu;

namespace {

D3DPRIMITIVETYPE DevicePrim(v3d_DrvGfxPrim prim) {
    switch (prim) {
        case v3d_DrvGfxPrim::Lines: return D3DPT_LINELIST;
        case v3d_DrvGfxPrim::LineStrip: return D3DPT_LINESTRIP;
        case v3d_DrvGfxPrim::Triangles: return D3DPT_TRIANGLELIST;
        case v3d_DrvGfxPrim::TriangleStrip: return D3DPT_TRIANGLESTRIP;
        case v3d_DrvGfxPrim::TriangleFan: return D3DPT_TRIANGLEFAN;
        // Points, and any value not listed above, are drawn as a point list.
        default: return D3DPT_POINTLIST;
    }
}

constexpr int kIdentityPaletteSize = 4;

}  // namespace

void v3d_CDrvD3dGfxEng::UploadBonePalette(int count, const v3d_CDrvD3dBoneList& bones) {
    // With nothing to upload, the program keeps the palette it already has.
    if (count < 1 || bones.data == nullptr) return;
    v3d_CDrvD3dProg* prog = v3d_CDrvD3dProgObj::GetProg(m_progs.current.Get());
    if (prog == nullptr) return;
    auto* matrices = static_cast<v3d_CUtilMat4x4<float>*>(
        Scratch(v3d_CDrvD3dDrawCaches::kPalette, std::size_t(count) * sizeof(v3d_CUtilMat4x4<float>)));
    for (int j = 0; j < count; ++j) {
        const int bone = bones.At(j);
        v3d_CUtilMat4x4<float> m = v3d_CUtilMat4x4<float>::Identity();
        // Bone numbers from kIdentity upwards stand for no real bone and keep the identity matrix;
        // they must not reach GetBoneMatrix.
        if (bone < v3d_CDrvD3dBoneList::kIdentity) std::memcpy(m.m, &GetBoneMatrix(bone), sizeof m.m);
        matrices[j] = m;
    }
    prog->SetBonePalette({matrices, std::size_t(count)});
}

namespace {

/// What both loops do before the first group: a skinned draw without bones of its own gets the
/// identity palette once; answers whether each group uploads its own bones.
bool PrepareBones(const v3d_CDrvD3dGroups& groups, const v3d_CDrvD3dVertLayout& layout, v3d_CDrvD3dProg* prog) {
    if (!layout.IsSkinned()) return false;
    // Both the list and the counts per group are needed, as the counts say where one group's bones
    // end and the next one's begin.
    const bool ownBones = !groups.bones.IsEmpty() && groups.boneCounts != nullptr;
    if (!ownBones && prog != nullptr) {
        const v3d_CUtilMat4x4<float> identities[kIdentityPaletteSize] = {
            v3d_CUtilMat4x4<float>::Identity(), v3d_CUtilMat4x4<float>::Identity(), v3d_CUtilMat4x4<float>::Identity(),
            v3d_CUtilMat4x4<float>::Identity()};
        prog->SetBonePalette(identities);
    }
    return ownBones;
}

}  // namespace

// Groups lie one after another in the buffers, so each starts where the counts before it add up
// to. With vertex counts 10 and 6, index counts 30 and 12 and bone counts 3 and 2, and both starts
// 0, the second group has lowest vertex 10, first index 30 and bones from entry 3.
void v3d_CDrvD3dGfxEng::DrawGroups(v3d_DrvGfxPrim prim, const v3d_CDrvD3dGroups& groups, int firstVertex,
                                   int firstIndex, const v3d_CDrvD3dVertLayout& layout) {
    const D3DPRIMITIVETYPE type = DevicePrim(prim);
    // Reads the current program, so BeginDraw has to have run for this draw.
    const bool ownBones = PrepareBones(groups, layout, v3d_CDrvD3dProgObj::GetProg(m_progs.current.Get()));
    int vertex = firstVertex;
    int index = firstIndex;
    int bone = 0;
    for (int g = 0; g < groups.count; ++g) {
        if (ownBones) {
            UploadBonePalette(groups.boneCounts[g], groups.bones.From(bone));
            // A negative count is taken as 0, so it can't move the position back into bones
            // already used.
            bone += std::max(groups.boneCounts[g], 0);
        }
        // A strip too short for one primitive counts -1: nothing to draw.
        const int prims = groups.primCounts[g];
        if (prims >= 1) {
            const int vertices = groups.vertexCounts[g];
            Dx("DrawIndexedPrimitive", [&] {
                // The base vertex is 0, so nothing is added to the indices: they must already
                // count from the start of the buffer, and vertex only tells the device the lowest
                // one used.
                return m_device->DrawIndexedPrimitive(type, 0, UINT(vertex), UINT(vertices), UINT(index), UINT(prims));
            });
        }
        // Skipped groups advance the positions too, because their vertices and indices still take
        // up room in the buffers.
        vertex += groups.vertexCounts[g];
        index += groups.indexCounts[g];
    }
}

void v3d_CDrvD3dGfxEng::DrawGroupsUP(v3d_DrvGfxPrim prim, const void* vertices, const void* indices,
                                     const v3d_CDrvD3dGroups& groups, const v3d_CDrvD3dVertLayout& layout,
                                     D3DFORMAT indexFormat) {
    const D3DPRIMITIVETYPE type = DevicePrim(prim);
    const bool ownBones = PrepareBones(groups, layout, v3d_CDrvD3dProgObj::GetProg(m_progs.current.Get()));
    // The index position is a byte pointer here, so it needs the size of one index to move on.
    const int indexSize = indexFormat == D3DFMT_INDEX16 ? 2 : (indexFormat == D3DFMT_INDEX32 ? 4 : 0);
    const auto* at = static_cast<const std::uint8_t*>(indices);
    int vertex = 0;
    int bone = 0;
    for (int g = 0; g < groups.count; ++g) {
        if (ownBones) {
            UploadBonePalette(groups.boneCounts[g], groups.bones.From(bone));
            bone += std::max(groups.boneCounts[g], 0);
        }
        const int prims = groups.primCounts[g];
        if (prims >= 1) {
            const int count = groups.vertexCounts[g];
            const UINT stride = UINT(layout.stride);
            Dx("DrawIndexedPrimitiveUP", [&] {
                // The vertex pointer stays at the start for each group, as the indices count from
                // there; only the lowest vertex and the index pointer move.
                return m_device->DrawIndexedPrimitiveUP(type, UINT(vertex), UINT(count), UINT(prims), at, indexFormat,
                                                        vertices, stride);
            });
        }
        vertex += groups.vertexCounts[g];
        // A group of 30 indices moves the pointer by 60 bytes in the 16-bit format and by 120 in
        // the 32-bit one.
        at += std::ptrdiff_t(groups.indexCounts[g]) * indexSize;
    }
}
