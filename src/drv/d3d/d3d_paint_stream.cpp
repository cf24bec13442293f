// Streaming a draw record into the device: its streams into interleaved vertices of the draw's
// layout, its indices into 16- or 32-bit device indices, into buffers or into temporary memory.
#include <cstring>

#include "drv/d3d/gfx_eng.h"
#include "drv/d3d/vert_conv.h"

using namespace platform::gpu;

namespace {

constexpr v3d_UtilMsgDef kIllegalVertexFormat{"drv_imp/directx/drv_d3d.illegal_vertex_format",
                                              "[0:]D3D driver: Illegal vertex format."};
// The index error is thrown by `ConvertIndices` for a pair of source type and device format it has
// no branch for.
constexpr v3d_UtilMsgDef kUnknownIndexFormat{"drv_imp/directx/drv_d3d.unknown_index_format",
                                             "[0:]Direct3D: Unknown index buffer or index data format."};
// `ChooseIndexFormat` passes the limit first and the count second, so [1] is the maximum and [2]
// the count, although the text names them the other way round.
constexpr v3d_UtilMsgDef kMaxIndexCount{"drv/imp/directx/d3d8/drv_d3d_eng.max_index_count",
                                        "[0:]Direct3D error: Vertex count [2] exceeds maximum [1]."};

using Elem = v3d_DrvGfxElem;
using Semantic = v3d_DrvGfxSemantic;

// Turns a null name into an empty text, so the error constructors are not handed a null pointer.
const char* NameOf(const v3d_CDrvGfxDrawRec& rec) {
    return rec.name != nullptr ? rec.name : "";
}

// Being [[noreturn]], it can stand as a bare guard in `ConvertVertices`: the code after it may
// rely on the checked condition.
[[noreturn]] void ThrowIllegal(const v3d_CDrvGfxDrawRec& rec) {
    v3d_UtilMsgThrow(v3d_CDrvDxError(kIllegalVertexFormat, NameOf(rec)));
}

// Both the type and the element size must match, because `ConvertIndices` walks the data with a
// plain 16-bit pointer and copies it in one block.
bool Is16(const v3d_CDrvGfxIntElems& e) {
    return e.type == Elem::UInt16 && e.elemSize == 2;
}

bool Is32(const v3d_CDrvGfxIntElems& e) {
    return e.type == Elem::UInt32 && e.elemSize == 4;
}

// Bytes per index. Any format other than D3DFMT_INDEX32 counts as 16-bit here.
int IndexSize(D3DFORMAT format) {
    return format == D3DFMT_INDEX32 ? 4 : 2;
}

/// Unlocks whatever way the conversion ends.
template <class F>
struct AtExit {
    // Runs exactly once, when the guard leaves its scope, also while an exception passes through.
    // The destructor is implicitly noexcept, so an exception escaping from `run` would end the
    // program.
    F run;
    ~AtExit() { run(); }
};
// Lets a guard be declared straight from a lambda, whose type cannot be written out.
template <class F>
AtExit(F) -> AtExit<F>;

}  // namespace

// Writes each stream into its own column of the interleaved vertices. The output starts at `dst`
// whatever `firstVertex` is: only the source is advanced, so vertex `firstVertex` of the record
// lands in slot 0. With a stride of 24 and normals at offset 12, the normals go to bytes 12, 36,
// 60 and so on. `dst` must have room for `count` times `layout.stride` bytes. An illegal stream
// throws midway, leaving the earlier columns already written.
void v3d_CDrvD3dGfxEng::ConvertVertices(const v3d_CDrvD3dVertLayout& layout, void* dst, int firstVertex, int count,
                                        const v3d_CDrvGfxDrawRec& rec, bool skipStatic) {
    auto* out = static_cast<std::uint8_t*>(dst);
    const int stride = layout.stride;
    // A record that brings weights of its own keeps them, also where this pass leaves them out as static.
    bool hasWeights = false;
    for (const v3d_CDrvGfxStream& s : rec.streams) {
        if (s.data == nullptr) continue;
        // Noted before the static streams are skipped, so that the default weights at the end do
        // not overwrite weights another pass supplies. A stream without data does not count.
        if (s.semantic == Semantic::BlendWeights) hasWeights = true;
        // With `skipStatic`, streams that have a source object are left out, and their columns in
        // `dst` stay as they were.
        if (skipStatic && s.source != nullptr) continue;
        const auto* src = static_cast<const std::uint8_t*>(s.data) + std::ptrdiff_t(firstVertex) * s.stride;
        auto at = [&](int offset) { return out + offset; };
        switch (s.semantic) {
            case Semantic::TexCoord: {
                // A set beyond the device's stages or the driver's sets is dropped quietly. A set
                // within range must be in the layout with the very same type, otherwise the draw
                // fails.
                if (s.setIndex < 0 || s.setIndex >= std::min(m_info.stageCount, kDrvD3dTexCoordSets)) break;
                const int offset = layout.texCoord[s.setIndex];
                if (offset < 0 || s.type != layout.texCoordType[s.setIndex]) ThrowIllegal(rec);
                if (s.type == Elem::Float2) {
                    v3d_DrvD3dCopyVert2f(at(offset), stride, src, count, s.stride);
                } else if (s.type == Elem::Float3) {
                    v3d_DrvD3dCopyVert3f(at(offset), stride, src, count, s.stride);
                } else if (s.type == Elem::Float4) {
                    v3d_DrvD3dCopyVert4f(at(offset), stride, src, count, s.stride);
                } else {
                    ThrowIllegal(rec);
                }
                break;
            }
            case Semantic::Position:
            case Semantic::Normal: {
                // The type is checked before the layout is asked, so a wrong type throws even
                // where the layout has no place for the stream. A stream of the right type without
                // a place is just left out.
                if (s.type != Elem::Float3) ThrowIllegal(rec);
                const int offset = s.semantic == Semantic::Position ? layout.position : layout.normal;
                if (offset >= 0) v3d_DrvD3dCopyVert3f(at(offset), stride, src, count, s.stride);
                break;
            }
            case Semantic::Color:
                if (s.type != Elem::Float3 && s.type != Elem::Float4 && s.type != Elem::UInt32) ThrowIllegal(rec);
                if (layout.colour < 0) break;
                // Float colours are packed into one 32-bit device colour per vertex; a UInt32
                // colour is copied as it stands and so must already be in the device's order.
                if (s.type == Elem::Float3) {
                    v3d_DrvD3dColor3fToD3dColor(at(layout.colour), stride, src, count, s.stride);
                } else if (s.type == Elem::Float4) {
                    v3d_DrvD3dColor4fToD3dColor(at(layout.colour), stride, src, count, s.stride);
                } else {
                    v3d_DrvD3dCopyVert1u(at(layout.colour), stride, src, count, s.stride);
                }
                break;
            case Semantic::BlendWeights:
                if (s.type != Elem::Float4) ThrowIllegal(rec);
                // The source has four floats per vertex but only the first three are stored. The
                // step through the source is still `s.stride`, so the fourth is passed over.
                if (layout.blendWeights >= 0 && layout.blendWeightCount == 3)
                    v3d_DrvD3dCopyVert3f(at(layout.blendWeights), stride, src, count, s.stride);
                break;
            case Semantic::BlendIndices:
                // Four ints per vertex are narrowed to four bytes, which is why this column takes
                // only 4 bytes of the vertex.
                if (s.type != Elem::Int4) ThrowIllegal(rec);
                if (layout.blendIndices >= 0)
                    v3d_DrvD3dInt4ToUbyte4(at(layout.blendIndices), stride, src, count, s.stride);
                break;
            case Semantic::AttribFloat4: {
                // Unlike texture coordinates, a slot number out of range is an error here. The
                // check also guards the array lookup on the next line.
                if (s.type != Elem::Float4 || s.setIndex < 0 || s.setIndex >= kDrvD3dFloat4Slots) ThrowIllegal(rec);
                const int offset = layout.attribFloat4[s.setIndex];
                if (offset >= 0) v3d_DrvD3dCopyVert4f(at(offset), stride, src, count, s.stride);
                break;
            }
            case Semantic::AttribByte4: {
                if (s.type != Elem::Int4 || s.setIndex < 0 || s.setIndex >= kDrvD3dByte4Slots) ThrowIllegal(rec);
                const int offset = layout.attribByte4[s.setIndex];
                if (offset >= 0) v3d_DrvD3dInt4ToUbyte4(at(offset), stride, src, count, s.stride);
                break;
            }
        }
    }
    // The layout wants weights but the record has none: each vertex gets (1, 0, 0), so it follows
    // its first bone alone. Without this the column would hold whatever the memory held before.
    if (!hasWeights && layout.blendWeights >= 0) {
        if (layout.blendWeightCount != 3) ThrowIllegal(rec);
        constexpr float kFirstOnly[3] = {1, 0, 0};
        v3d_DrvD3dFillVert3f(out + layout.blendWeights, kFirstOnly, stride, count);
    }
}

// Fills `count` slots from `firstSlot` on with the record's vertices from `firstVertex` on; slot
// and vertex numbers are independent. False means nothing was written and the draw must not use
// the buffer.
bool v3d_CDrvD3dGfxEng::FillVertexBuffer(const v3d_CDrvD3dVertLayout& layout, IDirect3DVertexBuffer9* buffer,
                                         int firstSlot, int firstVertex, int count, const v3d_CDrvGfxDrawRec& rec,
                                         bool skipStatic, bool discard) {
    // The count must be positive for the lock as well: Direct3D 9 takes a size of 0 at offset 0 as
    // the whole buffer.
    if (buffer == nullptr || count <= 0) return false;
    void* data = nullptr;
    const HRESULT locked = Dx("Lock", [&] {
        // Offsets are in bytes: slot 100 at a stride of 32 locks from byte 3200. D3DLOCK_DISCARD
        // gives up the whole old content, not just the locked range, so it suits only a caller
        // that needs nothing already in the buffer.
        return buffer->Lock(UINT(firstSlot * layout.stride), UINT(count * layout.stride), &data,
                            discard ? D3DLOCK_DISCARD : 0);
    });
    // Nothing to write into: the draw that needed it does not happen.
    if (FAILED(locked) || data == nullptr) return false;
    // Set up only after a successful lock, so a failed one is not unlocked. It is needed because
    // `ConvertVertices` may throw, and a buffer left locked cannot be drawn from.
    const AtExit unlock{[&] { Dx("Unlock", [&] { return buffer->Unlock(); }); }};
    ConvertVertices(layout, data, firstVertex, count, rec, skipStatic);
    return true;
}

// Returns memory holding the draw's first vertex at its start. The result is either the record's
// own data or scratch memory, so it is read-only and not the caller's to free.
const void* v3d_CDrvD3dGfxEng::GetVertexSource(const v3d_CDrvD3dVertLayout& layout, const v3d_CDrvGfxDrawRec& rec) {
    const int first = rec.vertexRange.first;
    if (rec.streams.size() == 1) {
        const v3d_CDrvGfxStream& s = rec.streams[0];
        // A lone, tightly packed position stream already has the layout's form and is used in
        // place. With `first` at 10 the result points 120 bytes into the stream.
        if (s.semantic == Semantic::Position && s.type == Elem::Float3 && s.stride == 12 && s.data != nullptr &&
            layout.stride == 12) {
            return static_cast<const std::uint8_t*>(s.data) + std::ptrdiff_t(first) * 12;
        }
    }
    const int count = rec.vertexRange.count;
    void* memory = Scratch(v3d_CDrvD3dDrawCaches::kVertices, std::size_t(count) * std::size_t(layout.stride));
    ConvertVertices(layout, memory, first, count, rec, false);
    return memory;
}

// Picks the narrowest format that can address the vertices. 65535 vertices get 16-bit indices and
// 65536 get 32-bit ones, unless `allow32` is set on a device whose maximum is above 65536, where
// even small draws go wide.
D3DFORMAT v3d_CDrvD3dGfxEng::ChooseIndexFormat(std::string_view info, int vertexCount, bool allow32) {
    const int maximum = m_info.maxVertexCount;
    if (maximum > 0 && vertexCount > maximum) {
        v3d_UtilMsgError(m_handler, v3d_CDrvDxError(kMaxIndexCount, info, maximum, vertexCount));
        // Too many vertices are reported but not refused; the choice goes on with the device's
        // maximum. A maximum of 0 or less means no limit is checked.
        vertexCount = maximum;
    }
    if (vertexCount >= 0x10000) return D3DFMT_INDEX32;
    if (allow32 && maximum > 0x10000) return D3DFMT_INDEX32;
    return D3DFMT_INDEX16;
}

// Rebases while copying: the converted vertices start at `baseVertex`, so that much is taken off
// each index. With a base of 100, index 103 becomes 3. Indices must not lie below the base, since
// the unsigned subtraction would wrap. 32-bit sources may be narrowed, but 16-bit ones are not
// widened and end in the throw.
void v3d_CDrvD3dGfxEng::ConvertIndices(D3DFORMAT format, void* dst, int baseVertex, int firstIndex, int count,
                                       const v3d_CDrvGfxDrawRec& rec) {
    const v3d_CDrvGfxIntElems& src = rec.indices.elems;
    const auto base = static_cast<std::uint32_t>(baseVertex);
    if (Is32(src) && format == D3DFMT_INDEX32) {
        const std::uint32_t* in = static_cast<const std::uint32_t*>(src.data) + firstIndex;
        auto* out = static_cast<std::uint32_t*>(dst);
        if (base == 0) {
            // Without a base to subtract the bytes are the same on both sides, so one block copy
            // does.
            std::memcpy(out, in, std::size_t(count) * 4);
        } else {
            for (int i = 0; i < count; ++i) out[i] = in[i] - base;
        }
    } else if (Is32(src) && format == D3DFMT_INDEX16) {
        const std::uint32_t* in = static_cast<const std::uint32_t*>(src.data) + firstIndex;
        auto* out = static_cast<std::uint16_t*>(dst);
        // Narrowing happens after the subtraction, so large source indices are fine as long as the
        // difference fits: 70000 less a base of 69990 gives 10.
        for (int i = 0; i < count; ++i) out[i] = static_cast<std::uint16_t>(in[i] - base);
    } else if (Is16(src) && format == D3DFMT_INDEX16) {
        const std::uint16_t* in = static_cast<const std::uint16_t*>(src.data) + firstIndex;
        auto* out = static_cast<std::uint16_t*>(dst);
        if (base == 0) {
            std::memcpy(out, in, std::size_t(count) * 2);
        } else {
            for (int i = 0; i < count; ++i) out[i] = static_cast<std::uint16_t>(in[i] - base);
        }
    } else {
        v3d_UtilMsgThrow(v3d_CDrvDxError(kUnknownIndexFormat, NameOf(rec)));
    }
}

// Works as `FillVertexBuffer` does, with the index size as the stride: slot 6 starts at byte 12
// for 16-bit and at byte 24 for 32-bit indices.
bool v3d_CDrvD3dGfxEng::FillIndexBuffer(D3DFORMAT format, IDirect3DIndexBuffer9* buffer, int firstSlot, int baseVertex,
                                        int firstIndex, int count, const v3d_CDrvGfxDrawRec& rec, bool discard) {
    if (buffer == nullptr || count <= 0) return false;
    const int size = IndexSize(format);
    void* data = nullptr;
    const HRESULT locked = Dx("Lock", [&] {
        return buffer->Lock(UINT(firstSlot * size), UINT(count * size), &data, discard ? D3DLOCK_DISCARD : 0);
    });
    if (FAILED(locked) || data == nullptr) return false;
    const AtExit unlock{[&] { Dx("Unlock", [&] { return buffer->Unlock(); }); }};
    ConvertIndices(format, data, baseVertex, firstIndex, count, rec);
    return true;
}

const void* v3d_CDrvD3dGfxEng::GetIndexSource(D3DFORMAT format, const v3d_CDrvGfxDrawRec& rec) {
    const v3d_CDrvGfxIntElems& src = rec.indices.elems;
    const bool sameWidth = format == D3DFMT_INDEX16 ? Is16(src) : (format == D3DFMT_INDEX32 && Is32(src));
    // In place only where nothing needs moving: the vertices start at the draw's first vertex, so the
    // indices must already count from there.
    if (sameWidth && rec.indexRange.first == 0 && rec.vertexRange.first == 0) return src.data;
    const int count = rec.indexRange.count;
    // The other cases are rebased into scratch memory of their own kind, apart from the scratch
    // vertices, as one draw can need both at once.
    void* memory = Scratch(v3d_CDrvD3dDrawCaches::kIndices, std::size_t(count) * std::size_t(IndexSize(format)));
    ConvertIndices(format, memory, rec.vertexRange.first, rec.indexRange.first, count, rec);
    return memory;
}

void v3d_CDrvD3dGfxEng::CopyBoneList(v3d_CDrvD3dIndexBufObj& obj, const v3d_CDrvGfxDrawRec& rec) {
    // Emptied first, so that each early return leaves an object without bones instead of with an
    // earlier list.
    obj.boneCount = 0;
    obj.bones.clear();
    const v3d_CDrvGfxIntArray& list = rec.palette;
    if (rec.paletteFlag <= 0 || list.elems.data == nullptr || list.count <= 0) return;
    if (!Is16(list.elems) && !Is32(list.elems)) return;
    obj.boneCount = list.count;
    obj.bones.resize(std::size_t(list.count));
    // A wide entry beyond 16 bits still means the identity, as every entry from 255 on does.
    for (int i = 0; i < list.count; ++i)
        obj.bones[std::size_t(i)] = static_cast<std::uint16_t>(std::min<std::uint32_t>(list.elems.At(i), 0xFFFF));
}

void v3d_CDrvD3dGfxEng::ReleaseDynBufs() {
    v3d_CDrvD3dDrawCaches& draw = m_geom.draw;
    v3d_CDrvD3dDynBufs& dyn = draw.dynBufs;
    for (int set = 0; set < 2; ++set) {
        for (int member = 0; member < 2; ++member) {
            for (v3d_CDrvD3dDynIndexBuf* ib : {&dyn.indices16[set][member], &dyn.indices32[set][member]}) {
                // Cleared whether or not a buffer exists, so the capacity cannot promise room in a
                // buffer that is gone.
                ib->capacity = 0;
                if (ib->buffer) Dx("Release", [&] { ib->buffer.Reset(); });
            }
            v3d_CDrvD3dDynVertexBuf& vb = dyn.vertices[set][member];
            vb.capacity = 0;
            if (vb.buffer) Dx("Release", [&] { vb.buffer.Reset(); });
        }
    }
    draw.Forget();
    draw.vertexBufs.Prune();
    if (m_shutdown) draw.Clear();
}
