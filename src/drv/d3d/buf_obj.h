/// The device buffers of the Direct3D driver's drawing: the dynamic vertex and index buffers that
/// draws of changing data are streamed through, and the buffer objects of prepared batches with the
/// cache that lets batches of the same static vertex data share one vertex buffer.
///
/// Dynamic buffers live in the device's default pool: they are released before every device reset
/// and made again, larger when needed, by the next draw. Batch buffers live in the managed pool and
/// survive resets. Buffer objects are counted: a batch holds its vertex and index buffer objects, the
/// cache holds the vertex buffer objects it can hand out again and lets go of those no batch holds.
/// Objects made while the driver flag "reportinfo" is set keep the engine's handler and log their
/// creation and destruction as information.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "drv/d3d/dx_com.h"
#include "drv/d3d/vert_layout.h"
#include "drv/interf/gfx_draw_rec.h"
#include "platform/gpu/d3d9.h"
#include "util/base/msg.h"
#include "util/base/msg_handler.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

inline constexpr v3d_UtilMsgDef kDrvD3dVertBufCreate{
    "drv_imp/directx/drv_d3d.vertbuf_create", "[0:]Direct3D: Creating new vertex buffer object addr=[1] '[2]'/'[3]'"};
inline constexpr v3d_UtilMsgDef kDrvD3dVertBufDestroy{"drv_imp/directx/drv_d3d.vertbuf_destroy",
                                                      "[0:]Direct3D: Destroying vertex buffer object addr=[1]."};
inline constexpr v3d_UtilMsgDef kDrvD3dIdxBufCreate{
    "drv_imp/directx/drv_d3d.idxbuf_create", "[0:]Direct3D: Creating new index buffer object addr=[1] '[2]'/'[3]'"};
inline constexpr v3d_UtilMsgDef kDrvD3dIdxBufDestroy{"drv_imp/directx/drv_d3d.idxbuf_destroy",
                                                     "[0:]Direct3D: Destroying index buffer object addr=[1]."};

/// An object's address in decimal, as the buffer messages print it.
v3d_CUtilStr v3d_DrvD3dAddrText(const void* object);

/// One dynamic buffer and the bytes it holds; empty until a draw needs it.
struct v3d_CDrvD3dDynVertexBuf {
    v3d_CDrvDxCom<platform::gpu::IDirect3DVertexBuffer9> buffer;
    int capacity = 0;
};

struct v3d_CDrvD3dDynIndexBuf {
    v3d_CDrvDxCom<platform::gpu::IDirect3DIndexBuffer9> buffer;
    int capacity = 0;
};

/// The dynamic buffers: for hardware and for software vertex processing, a pair of vertex buffers,
/// of 16-bit and of 32-bit index buffers each. Each request switches the chosen pairs to their
/// other member, so that two successive draws never fill the same buffer.
struct v3d_CDrvD3dDynBufs {
    v3d_CDrvD3dDynVertexBuf vertices[2][2];
    v3d_CDrvD3dDynIndexBuf indices16[2][2];
    v3d_CDrvD3dDynIndexBuf indices32[2][2];
    int vertexTurn[2] = {};
    int index16Turn[2] = {};
    int index32Turn[2] = {};

    /// The buffers to fill next for the vertex-buffer usage (D3DUSAGE_SOFTWAREPROCESSING picks the
    /// software set) and the index format (D3DFMT_INDEX32 picks the 32-bit pair).
    void Next(platform::gpu::DWORD usage, platform::gpu::D3DFORMAT format, v3d_CDrvD3dDynVertexBuf*& vb,
              v3d_CDrvD3dDynIndexBuf*& ib);
};

/// The vertex buffer of prepared batches: every vertex of the record's arrays in one layout.
class v3d_CDrvD3dVertexBufObj : public v3d_CUtilPtrBase {
public:
    /// Logs its creation when given a handler.
    v3d_CDrvD3dVertexBufObj(v3d_CUtilMsgHandler* handler, const char* name, const char* label);
    /// Logs its destruction when it has a handler.
    ~v3d_CDrvD3dVertexBufObj() override;

    v3d_CDrvDxCom<platform::gpu::IDirect3DVertexBuffer9> buffer;
    /// The declaration of the layout.
    v3d_CDrvDxCom<platform::gpu::IDirect3DVertexDeclaration9> decl;
    v3d_CDrvD3dVertLayout layout;
    int vertexCount = 0;
    /// Name and second label of the record it was made from.
    v3d_CUtilStr names[2];

private:
    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_handler;
};

/// The index buffer of one prepared batch, with the record's sub-draws and palette list.
class v3d_CDrvD3dIndexBufObj : public v3d_CUtilPtrBase {
public:
    v3d_CDrvD3dIndexBufObj(v3d_CUtilMsgHandler* handler, const char* name, const char* label);
    ~v3d_CDrvD3dIndexBufObj() override;

    v3d_CDrvDxCom<platform::gpu::IDirect3DIndexBuffer9> buffer;
    platform::gpu::D3DFORMAT format = platform::gpu::D3DFMT_INDEX16;
    int indexCount = 0;
    /// Per sub-draw: vertex, index, primitive and palette-index counts, each a run of `groupCount`.
    /// A single sub-draw, the usual case, keeps them in the object itself, so that a draw of the
    /// batch reads no other block for them.
    void SetGroupCounts(std::span<const int> vertices, std::span<const int> indices, std::span<const int> prims,
                        std::span<const int> bones);
    int GetGroupCount() const { return m_groupCount; }
    int* VertexCounts() { return Counts(); }
    int* IndexCounts() { return Counts() + m_groupCount; }
    int* PrimCounts() { return Counts() + 2 * m_groupCount; }
    int* BoneCounts() { return Counts() + 3 * m_groupCount; }
    /// The record's palette list, from its first palette index on; `boneCount` entries.
    int boneCount = 0;
    std::vector<std::uint16_t> bones;

private:
    int* Counts() { return m_groupCount == 1 ? m_oneGroup : m_groupCounts.data(); }

    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_handler;
    int m_groupCount = 0;
    int m_oneGroup[4] = {};
    std::vector<int> m_groupCounts;
};

/// What makes two records' vertex data the same for the cache: the record's source, its extent, and
/// each stream's source, data, element type, stride, semantic and set; and whether a vertex program
/// draws it, which decides the layout.
struct v3d_CDrvD3dVertexBufKey {
    const v3d_CUtilPtrBase* source = nullptr;
    std::uintptr_t sourceKey[2] = {};
    int vertexCount = 0;
    std::span<const v3d_CDrvGfxStream> streams;
    bool vertexProg = false;

    /// The key of a record whose record and streams all have a source; false for any other, whose
    /// data may change between draws and must never be cached.
    static bool Of(const v3d_CDrvGfxDrawRec& rec, bool vertexProg, v3d_CDrvD3dVertexBufKey& out);
};

/// Three-way: by source, then stream count, then stream by stream, then the program flag.
int v3d_DrvD3dCompareVertexBufKey(const v3d_CDrvD3dVertexBufKey& a, const v3d_CDrvD3dVertexBufKey& b);

/// Vertex buffer objects by key, kept in key order; entries own a copy of their streams.
class v3d_CDrvD3dVertexBufCache {
public:
    v3d_CDrvD3dVertexBufObj* Find(const v3d_CDrvD3dVertexBufKey& key) const;
    void Add(const v3d_CDrvD3dVertexBufKey& key, v3d_CDrvD3dVertexBufObj* obj);
    /// Lets go of the objects that only the cache still holds.
    void Prune();
    void Clear() { m_entries.clear(); }
    int GetCount() const { return static_cast<int>(m_entries.size()); }

private:
    struct Entry {
        /// The key without its streams, which the entry holds itself.
        v3d_CDrvD3dVertexBufKey fields;
        std::vector<v3d_CDrvGfxStream> streams;
        v3d_CUtilPtr<v3d_CDrvD3dVertexBufObj> obj;

        v3d_CDrvD3dVertexBufKey Key() const;
    };
    std::size_t LowerBound(const v3d_CDrvD3dVertexBufKey& key) const;

    std::vector<Entry> m_entries;
};
