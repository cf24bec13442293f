/// What the Direct3D driver's drawing keeps between draws: the dynamic buffers, the cache of batch
/// vertex buffers, one vertex declaration per layout, the buffers last bound to the device and the
/// scratch memory of draws made without a memory stack.
///
/// Owned by the engine's geometry record (drv/d3d/eng_records.h). Everything here that names a
/// device object goes with the device: `Forget` drops the bindings and the dynamic buffers before a
/// reset, `Clear` everything at shutdown. Scratch memory grows to the largest draw and is then
/// reused, so that warm draws take nothing from the heap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "drv/d3d/buf_obj.h"
#include "drv/d3d/dx_com.h"
#include "drv/d3d/vert_layout.h"
#include "platform/gpu/d3d9.h"

/// Declarations by their elements; a handful of layouts make up a whole scene.
class v3d_CDrvD3dDeclCache {
public:
    /// The declaration of the elements (end marker included), made on the device when new; null when
    /// the device refuses it.
    platform::gpu::IDirect3DVertexDeclaration9* Get(platform::gpu::IDirect3DDevice9* device,
                                                    const v3d_DrvD3dDeclElements& elements, int count);
    void Clear() { m_entries.clear(); }

private:
    struct Entry {
        v3d_DrvD3dDeclElements elements;
        int count = 0;
        v3d_CDrvDxCom<platform::gpu::IDirect3DVertexDeclaration9> decl;
    };
    std::vector<Entry> m_entries;
    std::size_t m_last = 0;
};

/// The stream source and index buffer last given to the device, so that a batch drawn again makes
/// no binding calls.
struct v3d_CDrvD3dBound {
    platform::gpu::IDirect3DVertexBuffer9* vertices = nullptr;
    int stride = 0;
    platform::gpu::IDirect3DIndexBuffer9* indices = nullptr;
};

/// Memory of one kind for the draw under way, reused by the next.
class v3d_CDrvD3dScratch {
public:
    void* Get(std::size_t bytes) {
        if (m_words.size() * sizeof(std::uint64_t) < bytes) m_words.resize((bytes + 7) / 8);
        return m_words.data();
    }
    void Clear() { std::vector<std::uint64_t>().swap(m_words); }

private:
    std::vector<std::uint64_t> m_words;
};

struct v3d_CDrvD3dDrawCaches {
    v3d_CDrvD3dDynBufs dynBufs;
    v3d_CDrvD3dVertexBufCache vertexBufs;
    v3d_CDrvD3dDeclCache decls;
    v3d_CDrvD3dBound bound;
    /// Whether the device holds the clip plane in clip space, for a vertex program.
    bool clipPlaneInClipSpace = false;
    /// Whether the device's view matrix is the identity that fixed-function draws give it.
    bool viewIsIdentity = false;
    /// Whether lighting is on, without lights, for the material colour of unlit draws only; it stays
    /// on while such draws follow each other.
    bool colourLighting = false;
    enum Slot { kVertices, kIndices, kGroups, kPalette, kSlotCount };
    v3d_CDrvD3dScratch scratch[kSlotCount];

    /// Before a device reset: the dynamic buffers must go, and the device forgets its bindings.
    void Forget() {
        dynBufs = {};
        bound = {};
        clipPlaneInClipSpace = false;
        viewIsIdentity = false;
        colourLighting = false;
    }
    void Clear() {
        Forget();
        vertexBufs.Clear();
        decls.Clear();
        for (v3d_CDrvD3dScratch& s : scratch) s.Clear();
    }
};
