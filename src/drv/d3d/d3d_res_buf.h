/// The small buffer objects of the Direct3D driver's drawing: the dynamic vertex and index buffers
/// that draws fill in turns, the index buffer of a prepared batch with its per-draw data, and the
/// ordering key of the cache of prepared vertex buffers.
///
/// Dynamic buffers come in six pairs: vertex buffers for hardware and for software vertex
/// processing, and 16-bit and 32-bit index buffers for each of the two. Each request moves the pair
/// it takes from to its other member, so two successive draws never fill the same buffer, and a
/// request of one kind leaves the turns of the others alone. The buffer objects are made empty; the
/// drawing makes their device buffers when it needs them and `Release` drops those.
///
/// Ownership: each object holds its device buffer through `v3d_CDrvDxCom`; the engine holds the
/// dynamic pairs, a batch its index-buffer object. Main thread only.
#pragma once

#include <span>
#include <vector>

#include "drv/d3d/dx_com.h"
#include "platform/gpu/d3d9.h"
#include "util/base/msg_handler.h"
#include "util/base/ptr.h"

class v3d_CDrvD3dDynVertexBuf : public v3d_CUtilPtrBase {
public:
    ~v3d_CDrvD3dDynVertexBuf() override;

    v3d_CDrvDxCom<platform::gpu::IDirect3DVertexBuffer9> buffer;
    /// Bytes the buffer holds; 0 without one.
    int capacity = 0;
};

class v3d_CDrvD3dDynIndexBuf : public v3d_CUtilPtrBase {
public:
    ~v3d_CDrvD3dDynIndexBuf() override;

    v3d_CDrvDxCom<platform::gpu::IDirect3DIndexBuffer9> buffer;
    int capacity = 0;
};

class v3d_CDrvD3dDynBufs {
public:
    struct Pair {
        v3d_CDrvD3dDynVertexBuf* vertex = nullptr;
        v3d_CDrvD3dDynIndexBuf* index = nullptr;
    };

    v3d_CDrvD3dDynBufs();

    /// The buffers to fill next: the software set for a usage with D3DUSAGE_SOFTWAREPROCESSING, else
    /// the hardware set; the 32-bit index pair for D3DFMT_INDEX32, else the 16-bit one.
    Pair Next(platform::gpu::DWORD usage, platform::gpu::D3DFORMAT indexFormat);
    /// Drops every device buffer; the objects and the turns stay.
    void Release();

private:
    v3d_CUtilPtr<v3d_CDrvD3dDynVertexBuf> m_vertex[2][2];
    int m_vertexTurn[2] = {};
    v3d_CUtilPtr<v3d_CDrvD3dDynIndexBuf> m_index[2][2][2];
    int m_indexTurn[2][2] = {};
};

/// The index buffer of a prepared batch and the per-draw data it was made with: vertex, index and
/// palette-index counts of each sub-draw and the palette index list. With a message handler (only
/// under the driver flag "reportinfo") its destruction is logged.
class v3d_CDrvD3dIndexBufObj : public v3d_CUtilPtrBase {
public:
    v3d_CDrvD3dIndexBufObj(v3d_CUtilMsgHandler* handler, const v3d_CUtilPtrBase* source);
    ~v3d_CDrvD3dIndexBufObj() override;

    const v3d_CUtilPtrBase* GetSource() const { return m_source; }

    v3d_CDrvDxCom<platform::gpu::IDirect3DIndexBuffer9> buffer;
    std::vector<int> vertexCounts;
    std::vector<int> indexCounts;
    std::vector<int> paletteCounts;
    std::vector<int> palette;

private:
    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_handler;
    /// Identifies the data only; never followed.
    const v3d_CUtilPtrBase* m_source;
};

/// What the cache of prepared vertex buffers is ordered by: the source object, then the number of
/// streams, then each stream record's address, then the flag (false first).
struct v3d_CDrvD3dVertexBufKey {
    const void* source = nullptr;
    std::span<const void* const> streams;
    bool flag = false;
};

/// Below 0, 0 or above 0 as a is ordered before, with or after b.
int v3d_DrvD3dCompareVertexBufKeys(const v3d_CDrvD3dVertexBufKey& a, const v3d_CDrvD3dVertexBufKey& b);
