/*
 * Keeps the holders of the drawing's device buffers and orders the keys of the vertex buffer
 * cache. The dynamic holders are all created at once and stay for the life of the set, so `Next`
 * only flips turns and hands out plain pointers, while `Release` empties the holders without
 * replacing them. A caller must therefore expect a holder with no device buffer and a capacity of
 * 0.
 */
#include "drv/d3d/d3d_res_buf.h"

#include <cstdint>
#include <functional>
#include <string>

using namespace platform::gpu;

namespace {

constexpr v3d_UtilMsgDef kIndexBufDestroyed{"drv_imp/directx/drv_d3d.idxbuf_destroy",
                                            "[0:]Direct3D: Destroying index buffer object addr=[1]."};

// Uses std::less because it gives a total order even for pointers to unrelated objects, which the
// built-in operator does not promise.
template <class T>
int Compare(const T& a, const T& b) {
    return std::less<T>()(a, b) ? -1 : (std::less<T>()(b, a) ? 1 : 0);
}

}  // namespace

v3d_CDrvD3dDynVertexBuf::~v3d_CDrvD3dDynVertexBuf() = default;
v3d_CDrvD3dDynIndexBuf::~v3d_CDrvD3dDynIndexBuf() = default;

v3d_CDrvD3dDynBufs::v3d_CDrvD3dDynBufs() {
    for (auto& set : m_vertex)
        for (auto& buffer : set) buffer = new v3d_CDrvD3dDynVertexBuf;
    for (auto& set : m_index)
        for (auto& width : set)
            for (auto& buffer : width) buffer = new v3d_CDrvD3dDynIndexBuf;
}

v3d_CDrvD3dDynBufs::Pair v3d_CDrvD3dDynBufs::Next(DWORD usage, D3DFORMAT indexFormat) {
    const int set = (usage & D3DUSAGE_SOFTWAREPROCESSING) != 0 ? 1 : 0;
    const int wide = indexFormat == D3DFMT_INDEX32 ? 1 : 0;
    int& vertexTurn = m_vertexTurn[set];
    int& indexTurn = m_indexTurn[set][wide];
    // The turns start at 0, so the first request gets member 1 and the next member 0. Both index
    // widths share the vertex turn: a 16-bit and then a 32-bit request take vertex members 1 and
    // 0, but member 1 of each index pair.
    vertexTurn ^= 1;
    indexTurn ^= 1;
    return {m_vertex[set][vertexTurn].Get(), m_index[set][wide][indexTurn].Get()};
}

void v3d_CDrvD3dDynBufs::Release() {
    for (auto& set : m_vertex) {
        for (auto& buffer : set) {
            buffer->buffer.Reset();
            buffer->capacity = 0;
        }
    }
    for (auto& set : m_index) {
        for (auto& width : set) {
            for (auto& buffer : width) {
                buffer->buffer.Reset();
                buffer->capacity = 0;
            }
        }
    }
}

v3d_CDrvD3dIndexBufObj::v3d_CDrvD3dIndexBufObj(v3d_CUtilMsgHandler* handler, const v3d_CUtilPtrBase* source)
    : m_handler(handler), m_source(source) {}

v3d_CDrvD3dIndexBufObj::~v3d_CDrvD3dIndexBufObj() {
    if (m_handler == nullptr) return;
    const auto address = reinterpret_cast<std::uintptr_t>(this);
    v3d_UtilMsgInfo(m_handler, kIndexBufDestroyed, "", std::string_view(std::to_string(address)));
}

int v3d_DrvD3dCompareVertexBufKeys(const v3d_CDrvD3dVertexBufKey& a, const v3d_CDrvD3dVertexBufKey& b) {
    if (const int c = Compare(a.source, b.source)) return c;
    // Comparing the lengths first lets the loop below index both lists by the same counter.
    if (const int c = Compare(a.streams.size(), b.streams.size())) return c;
    for (std::size_t i = 0; i < a.streams.size(); ++i) {
        if (const int c = Compare(a.streams[i], b.streams[i])) return c;
    }
    return Compare(a.flag, b.flag);
}
