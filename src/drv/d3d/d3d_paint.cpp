// Drawing: prepared batches and the draws of records, through the dynamic buffers or from memory.
//
// A draw is: the layout of its vertices, its groups (one per sub-draw), its buffers filled, the
// program or fixed-function set-up, one draw call per group, and its counts in the statistics. A
// stream or index format the conversion cannot handle is reported and that draw does not happen.
#include <algorithm>
#include <cstring>
#include <optional>

#include "drv/d3d/draw_groups.h"
#include "drv/d3d/gfx_eng.h"
#include "drv/d3d/vert_conv.h"
#include "util/mem/mem_stack.h"

using namespace platform::gpu;

namespace {

constexpr v3d_UtilMsgDef kInvalidFvf{"drv/imp/directx/drv_d3d.invalid_fvf",
                                     "[0:]Invalid fixed function vertex format, use vertex program."};
// Creation and destruction share their keys with those of textures (d3d_tex.cpp); the texts tell them
// apart.
constexpr v3d_UtilMsgDef kBatchCreate{"eng/frm/eng_frm_texutil.create",
                                      "[0:]Direct3D: Created batch ID=[1] '[2]'/'[3]' IdxSubCt=[4] VertSubCt=[5]"};
constexpr v3d_UtilMsgDef kBatchDestroy{"eng/frm/eng_frm_texutil.destroy", "[0:]Direct3D: Destroying batch ID=[1]. "};

/// Performance events carry at most this much of a name.
constexpr std::size_t kEventNameLimit = 1023;

/// Dynamic buffers grow in steps, so that a scene settles on a few sizes.
constexpr int kMinDynBufBytes = 64 * 1024;

const char* Text(const char* text) {
    return text != nullptr ? text : "";
}

// The element type and size have to agree, so an array with gaps between its elements is refused.
// Palette lists pass the same test in BonesOf.
bool IsIndexArray(const v3d_CDrvGfxIntElems& e) {
    return e.data != nullptr && ((e.type == v3d_DrvGfxElem::UInt16 && e.elemSize == 2) ||
                                 (e.type == v3d_DrvGfxElem::UInt32 && e.elemSize == 4));
}

/// Whether the ranges the record draws lie inside its arrays.
bool HasDrawableRanges(const v3d_CDrvGfxDrawRec& rec) {
    const v3d_CDrvGfxRange& ir = rec.indexRange;
    const v3d_CDrvGfxRange& vr = rec.vertexRange;
    if (!IsIndexArray(rec.indices.elems) || ir.count <= 0 || ir.first < 0 || vr.first < 0 || vr.count <= 0)
        return false;
    // The sum is taken in 64 bits: first 2147483000 with count 1000 would overflow an int and
    // could slip past the check.
    if (std::int64_t(ir.first) + ir.count > rec.indices.count) return false;
    // A vertex array length of 0 or less means the length is not known, and the vertex range is
    // then taken as given.
    return rec.vertexArrayLength <= 0 || std::int64_t(vr.first) + vr.count <= rec.vertexArrayLength;
}

/// The record's palette list from its first palette index on.
v3d_CDrvD3dBoneList BonesOf(const v3d_CDrvGfxDrawRec& rec) {
    v3d_CDrvD3dBoneList bones;
    // An empty list is no error: a skinned draw then gets identity matrices from PrepareBones.
    if (rec.paletteFlag == 0 || !IsIndexArray(rec.palette.elems)) return bones;
    bones.data = rec.palette.elems.data;
    bones.elemSize = rec.palette.elems.elemSize;
    bones.count = rec.palette.count;
    return bones.From(rec.paletteRange.first);
}

// A record without sub-draws counts as one, so the count arrays have room for at least one group.
int SubDrawCount(const v3d_CDrvGfxDrawRec& rec) {
    return std::max(rec.subDraws.count, 1);
}

// Doubles from 64 KB until the request fits: 100000 bytes give 131072, and anything up to 65536
// gives 65536. The doubling stops at 1 << 30, before the int could overflow; a larger request gets
// exactly its own size.
int RoundCapacity(int bytes) {
    int capacity = kMinDynBufBytes;
    while (capacity < bytes && capacity < (1 << 30)) capacity *= 2;
    return std::max(capacity, bytes);
}

/// Opens a performance event named after the draw for its length.
class PerfEvent {
public:
    explicit PerfEvent(const char* name) {
        const std::string_view text(Text(name));
        D3DPERF_BeginEvent(0, text.substr(0, std::min(text.size(), kEventNameLimit)));
    }
    // Closing in the destructor keeps begin and end paired on each early return of a draw and when
    // a message is thrown.
    ~PerfEvent() { D3DPERF_EndEvent(); }
    PerfEvent(const PerfEvent&) = delete;
    PerfEvent& operator=(const PerfEvent&) = delete;
};

}  // namespace

void* v3d_CDrvD3dGfxEng::Scratch(int slot, std::size_t bytes) {
    bytes = std::max<std::size_t>(bytes, 1);
    // The stack takes its size as an int, so larger requests are capped rather than turned
    // negative by the cast.
    if (m_memStack != nullptr) return m_memStack->Alloc(int(std::min<std::size_t>(bytes, 0x7FFFFFFF)));
    // Without a memory stack each purpose has its own slot: the group counts are still being read
    // while UploadBonePalette asks for palette memory, so the two must not share one.
    return m_geom.draw.scratch[slot].Get(bytes);
}

// Null for id 0, an unknown id or a program that is not valid; BeginDraw takes null as a draw by
// the fixed-function pipeline.
v3d_CDrvD3dProgObj* v3d_CDrvD3dGfxEng::ProgramOf(int progId) const {
    v3d_CDrvD3dProgObj* prog = progId != 0 ? FindProg(progId) : nullptr;
    return prog != nullptr && prog->IsValid() ? prog : nullptr;
}

bool v3d_CDrvD3dGfxEng::BuildLayout(const v3d_CDrvGfxDrawRec& rec, v3d_CDrvD3dProgObj* progObj,
                                    v3d_CDrvD3dVertLayout& layout) {
    const v3d_CDrvD3dProg* prog = v3d_CDrvD3dProgObj::GetProg(progObj);
    const bool vertexProg = prog != nullptr && prog->HasVertexProg();
    if (v3d_DrvD3dBuildLayout(rec.streams, vertexProg, m_info.stageCount, layout)) return true;
    // Only a fixed-function layout that fails is reported here, since the message advises using a
    // vertex program; with one in use the draw is dropped without this message.
    if (!vertexProg) v3d_UtilMsgError(m_handler, v3d_CDrvDxError(kInvalidFvf, m_infoText));
    return false;
}

void v3d_CDrvD3dGfxEng::BindBuffers(IDirect3DVertexBuffer9* vertices, int stride, IDirect3DIndexBuffer9* indices) {
    v3d_CDrvD3dBound& bound = m_geom.draw.bound;
    // The last bound buffers and stride are remembered to skip repeated device calls. Whatever
    // else changes the device's stream source or indices has to clear this record, as PaintRecord
    // does after drawing from memory.
    if (bound.vertices != vertices || bound.stride != stride) {
        bound.vertices = vertices;
        bound.stride = stride;
        Dx("SetStreamSource", [&] { return m_device->SetStreamSource(0, vertices, 0, UINT(stride)); });
    }
    if (bound.indices != indices) {
        bound.indices = indices;
        Dx("SetIndices", [&] { return m_device->SetIndices(indices); });
    }
}

bool v3d_CDrvD3dGfxEng::MakeDynBuffers(int vertexBytes, D3DFORMAT format, int indexBytes, IDirect3DVertexBuffer9*& vb,
                                       IDirect3DIndexBuffer9*& ib) {
    const DWORD processing = m_info.softwareVp ? D3DUSAGE_SOFTWAREPROCESSING : 0;
    const DWORD usage = D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY | processing;
    v3d_CDrvD3dDynVertexBuf* dv = nullptr;
    v3d_CDrvD3dDynIndexBuf* di = nullptr;
    // Each call moves on to the other buffer of the pair, so this runs once per draw, and both
    // returned entries are the ones to fill.
    m_geom.draw.dynBufs.Next(processing, format, dv, di);
    // Size and presence are both tested, because a buffer can be gone while its entry still needs
    // one, as on first use.
    if (dv->capacity < vertexBytes || !dv->buffer) {
        const int capacity = RoundCapacity(vertexBytes);
        // The capacity is cleared first and set again only after success, so a failed creation
        // can't leave an entry claiming room it lacks; the next draw that gets this entry tries
        // again.
        dv->capacity = 0;
        const HRESULT made = Dx("CreateVertexBuffer", [&] {
            return m_device->CreateVertexBuffer(UINT(capacity), usage, 0, D3DPOOL_DEFAULT, dv->buffer.Out());
        });
        if (FAILED(made) || !dv->buffer) return false;
        dv->capacity = capacity;
    }
    if (di->capacity < indexBytes || !di->buffer) {
        const int capacity = RoundCapacity(indexBytes);
        di->capacity = 0;
        const HRESULT made = Dx("CreateIndexBuffer", [&] {
            return m_device->CreateIndexBuffer(UINT(capacity), usage, format, D3DPOOL_DEFAULT, di->buffer.Out());
        });
        if (FAILED(made) || !di->buffer) return false;
        di->capacity = capacity;
    }
    vb = dv->buffer.Get();
    ib = di->buffer.Get();
    return true;
}

void v3d_CDrvD3dGfxEng::CountDraw(const v3d_CDrvD3dGroups& groups, int vertices, bool fromBatch, int buffers) {
    std::int64_t prims = 0;
    std::int64_t packets = 0;
    for (int g = 0; g < groups.count; ++g) {
        // Groups that draw nothing are left out, because a count of -1 would lower the sum:
        // primitive counts 12, -1 and 5 give 17 primitives in 2 packets.
        if (groups.primCounts[g] < 1) continue;
        prims += groups.primCounts[g];
        ++packets;
    }
    v3d_CDrvGfxStats& stats = m_geom.stats;
    // What is not drawn from a batch costs its conversion and upload on every draw.
    auto add = [fromBatch](v3d_CDrvGfxStatPair& pair, std::int64_t n) {
        pair.total += n;
        if (!fromBatch) pair.costly += n;
    };
    add(stats.batches, 1);
    add(stats.vertices, vertices);
    add(stats.primitives, prims);
    add(stats.packets, packets);
    // Counts the buffers filled for this draw: 2 for a record through the dynamic buffers, 0 for
    // one drawn from memory, and 1 or 0 for a batch, depending on whether its changing streams
    // were uploaded.
    add(stats.buffers, buffers);
}

void v3d_CDrvD3dGfxEng::Paint(const v3d_CDrvGfxDrawRec* rec, int batchId) {
    if (!m_device) return;
    try {
        std::optional<v3d_CUtilMemStackFrame> frame;
        // Declared inside the try block, so the frame also ends when a message is thrown. Scratch
        // memory of this draw must not be kept beyond it.
        if (m_memStack != nullptr) frame.emplace(*m_memStack);
        if (batchId != 0) {
            // A batch id takes precedence over the record: an unknown id draws nothing, even when
            // a record is given, and the record of a known batch only supplies changing data and
            // the program.
            if (v3d_CDrvD3dGfxEngBatch* batch = FindBatch(batchId)) PaintBatch(*batch, rec);
        } else if (rec != nullptr) {
            PaintRecord(*rec);
        }
    } catch (const v3d_CUtilMsg& msg) {
        v3d_UtilMsgError(m_handler, msg);
    }
}

void v3d_CDrvD3dGfxEng::PaintRecord(const v3d_CDrvGfxDrawRec& rec) {
    if (!HasDrawableRanges(rec)) return;
    const PerfEvent event(rec.name);
    v3d_CDrvD3dProgObj* prog = ProgramOf(rec.progId);
    v3d_CDrvD3dVertLayout layout;
    if (!BuildLayout(rec, prog, layout)) return;

    const int subDraws = SubDrawCount(rec);
    // One block holds four runs of subDraws ints, for vertices, indices, primitives and bones.
    // With 3 sub-draws they start at elements 0, 3, 6 and 9 of 12.
    int* counts = static_cast<int*>(Scratch(v3d_CDrvD3dDrawCaches::kGroups, 4 * std::size_t(subDraws) * sizeof(int)));
    v3d_CDrvD3dGroups groups;
    groups.vertexCounts = counts;
    groups.indexCounts = counts + subDraws;
    groups.primCounts = counts + 2 * subDraws;
    int* boneCounts = counts + 3 * subDraws;
    groups.count = v3d_DrvD3dGetSubDraws(counts, counts + subDraws, counts + 2 * subDraws, boneCounts, subDraws,
                                         rec.subDraws.first, &rec);
    if (groups.count == 0) return;
    groups.bones = BonesOf(rec);
    // boneCounts stays null without a palette, which PrepareBones reads as the draw having no
    // bones of its own.
    if (!groups.bones.IsEmpty()) groups.boneCounts = boneCounts;

    // A 16-bit source always fits 16-bit indices, and it cannot be widened.
    const bool wide = rec.indices.elems.type == v3d_DrvGfxElem::UInt32;
    // The count of the drawn range is passed, not that of the whole array, because the indices of
    // this path are relative to the range.
    D3DFORMAT format = ChooseIndexFormat(Text(rec.name), rec.vertexRange.count, wide);
    if (!wide) format = D3DFMT_INDEX16;
    const int indexBytes = rec.indexRange.count * (format == D3DFMT_INDEX32 ? 4 : 2);

    // Drawing from memory needs no device buffers, so this branch ends before MakeDynBuffers and
    // counts no uploads.
    if (m_param.useDrawIndexedPrimitiveUp) {
        const void* vertices = GetVertexSource(layout, rec);
        const void* indices = GetIndexSource(format, rec);
        if (!BeginDraw(layout, prog)) return;
        DrawGroupsUP(rec.prim, vertices, indices, groups, layout, format);
        // Drawing from memory leaves the device without stream source and indices.
        m_geom.draw.bound = {};
        CountDraw(groups, rec.vertexRange.count, false, 0);
        return;
    }
    IDirect3DVertexBuffer9* vb = nullptr;
    IDirect3DIndexBuffer9* ib = nullptr;
    // Buffers are made and filled before BeginDraw, so a draw that fails here returns without
    // having touched the program, textures or transforms.
    if (!MakeDynBuffers(rec.vertexRange.count * layout.stride, format, indexBytes, vb, ib)) return;
    if (!FillVertexBuffer(layout, vb, 0, rec.vertexRange.first, rec.vertexRange.count, rec, false, true)) return;
    // The vertices were written to the start of the buffer, so the indices have to be lowered by
    // vertexRange.first, which is passed along for that: with first 100, source index 120 must
    // address vertex 20. DrawGroups accordingly starts at vertex 0.
    if (!FillIndexBuffer(format, ib, 0, rec.vertexRange.first, rec.indexRange.first, rec.indexRange.count, rec, true))
        return;
    if (!BeginDraw(layout, prog)) return;
    BindBuffers(vb, layout.stride, ib);
    DrawGroups(rec.prim, groups, 0, 0, layout);
    CountDraw(groups, rec.vertexRange.count, false, 2);
}

void v3d_CDrvD3dGfxEng::PaintBatch(v3d_CDrvD3dGfxEngBatch& batch, const v3d_CDrvGfxDrawRec* rec) {
    v3d_CDrvD3dVertexBufObj& vbo = *batch.vertices;
    v3d_CDrvD3dIndexBufObj& ibo = *batch.indices;
    const PerfEvent event(batch.name.GetChars());
    int uploads = 0;
    // The streams that change between draws come from the record at every draw; the static ones
    // stay as the batch holds them.
    if (rec != nullptr && !batch.valid) {
        // Reached only for a batch with streams that have no source. When no record is given, the
        // buffer is drawn with what it last received.
        const v3d_CDrvGfxRange& range = rec->vertexRange;
        if (range.first < 0 || range.count <= 0 || range.first + range.count > vbo.vertexCount) return;
        // The range is written at its own position, source and destination both starting at
        // range.first, because the batch's buffer mirrors the whole arrays and its indices are not
        // rebased.
        if (!FillVertexBuffer(vbo.layout, vbo.buffer.Get(), range.first, range.first, range.count, *rec, true, false))
            return;
        uploads = 1;
    }
    // A given record decides the program even when its id is 0, which selects the fixed-function
    // pipeline; the batch's own id counts only without a record.
    v3d_CDrvD3dProgObj* prog = ProgramOf(rec != nullptr ? rec->progId : batch.progId);
    v3d_CDrvD3dGroups groups;
    groups.count = ibo.GetGroupCount();
    groups.vertexCounts = ibo.VertexCounts();
    groups.indexCounts = ibo.IndexCounts();
    groups.primCounts = ibo.PrimCounts();
    if (ibo.boneCount > 0) {
        groups.boneCounts = ibo.BoneCounts();
        groups.bones.data = ibo.bones.data();
        groups.bones.elemSize = 2;
        groups.bones.count = ibo.boneCount;
        groups.bones = groups.bones.From(batch.boneStart);
    }
    // Looked up at the first draw and kept in the buffer object, so later draws, also those of
    // other batches sharing it, skip the search.
    if (!vbo.decl) vbo.decl.Assign(DeclarationOf(vbo.layout));
    if (!BeginDraw(vbo.layout, prog, vbo.decl.Get())) return;
    BindBuffers(vbo.buffer.Get(), vbo.layout.stride, ibo.buffer.Get());
    // The index buffer belongs to this batch alone and starts at 0, while the vertex buffer may
    // hold more than the batch draws, hence firstVertex.
    DrawGroups(batch.prim, groups, batch.firstVertex, 0, vbo.layout);
    CountDraw(groups, batch.vertexCount, true, uploads);
}

int v3d_CDrvD3dGfxEng::CreateBatch(const v3d_CDrvGfxDrawRec& rec) {
    // Each refusal or failure answers 0, which Paint takes as no batch, so the caller can go on
    // drawing the record itself.
    if (!m_device || !m_info.batchObjects) return 0;
    try {
        return MakeBatch(rec);
    } catch (const v3d_CUtilMsg& msg) {
        v3d_UtilMsgError(m_handler, msg);
        return 0;
    }
}

int v3d_CDrvD3dGfxEng::MakeBatch(const v3d_CDrvGfxDrawRec& rec) {
    if (rec.vertexRange.count < m_param.minBatchObjVertexCount) return 0;
    if (m_param.noDynamicVertexBuf && !v3d_DrvGfxMayBatchStaticOnly(rec)) return 0;
    if (!HasDrawableRanges(rec)) return 0;
    v3d_CDrvD3dProgObj* progObj = ProgramOf(rec.progId);
    const v3d_CDrvD3dProg* prog = v3d_CDrvD3dProgObj::GetProg(progObj);
    const bool vertexProg = prog != nullptr && prog->HasVertexProg();
    v3d_CDrvD3dVertLayout layout;
    // Calls the layout function directly rather than BuildLayout, so a record that can't become a
    // batch is turned down without an error message.
    if (!v3d_DrvD3dBuildLayout(rec.streams, vertexProg, m_info.stageCount, layout)) return 0;
    // Null unless information is asked for; the buffer objects log their creation and destruction
    // only when they get a handler.
    v3d_CUtilMsgHandler* reporter = v3d_DrvGfxHas(m_flags, v3d_DrvGfxFlag::ReportInfo) ? m_handler.Get() : nullptr;

    // Every vertex of the arrays, so that batches drawing other ranges of the same data can share it.
    const int vertexCount =
        rec.vertexArrayLength > 0 ? rec.vertexArrayLength : rec.vertexRange.first + rec.vertexRange.count;
    v3d_CDrvD3dVertexBufKey key;
    const bool cacheable = v3d_CDrvD3dVertexBufKey::Of(rec, vertexProg, key);
    // A hit skips creation and filling altogether. A record that is not cacheable gets a buffer of
    // its own, so uploads of its changing streams can't reach other batches.
    v3d_CUtilPtr<v3d_CDrvD3dVertexBufObj> vbo = cacheable ? m_geom.draw.vertexBufs.Find(key) : nullptr;
    if (vbo == nullptr) {
        vbo = new v3d_CDrvD3dVertexBufObj(reporter, rec.name, rec.label);
        vbo->layout = layout;
        vbo->vertexCount = vertexCount;
        const HRESULT made = Dx("CreateVertexBuffer", [&] {
            return m_device->CreateVertexBuffer(UINT(vertexCount * layout.stride), D3DUSAGE_WRITEONLY, 0,
                                                D3DPOOL_MANAGED, vbo->buffer.Out());
        });
        if (FAILED(made) || !vbo->buffer) return 0;
        if (!FillVertexBuffer(layout, vbo->buffer.Get(), 0, 0, vertexCount, rec, false, false)) return 0;
        // Added only once filled, so the cache never hands out an incomplete buffer. If a later
        // step fails, the cache alone holds the object until Prune lets go of it.
        if (cacheable) m_geom.draw.vertexBufs.Add(key, vbo.Get());
    }

    v3d_CUtilPtr<v3d_CDrvD3dIndexBufObj> ibo = new v3d_CDrvD3dIndexBufObj(reporter, rec.name, rec.label);
    const bool wide = rec.indices.elems.type == v3d_DrvGfxElem::UInt32;
    // Unlike in PaintRecord, the size of the whole array decides, because the indices keep their
    // original values: a batch drawing 50 vertices from number 70000 on still needs indices that
    // reach 70049.
    ibo->format = wide ? ChooseIndexFormat(Text(rec.name), vertexCount, true) : D3DFMT_INDEX16;
    ibo->indexCount = rec.indexRange.count;
    const int indexBytes = rec.indexRange.count * (ibo->format == D3DFMT_INDEX32 ? 4 : 2);
    const HRESULT made = Dx("CreateIndexBuffer", [&] {
        return m_device->CreateIndexBuffer(UINT(indexBytes), D3DUSAGE_WRITEONLY, ibo->format, D3DPOOL_MANAGED,
                                           ibo->buffer.Out());
    });
    if (FAILED(made) || !ibo->buffer) return 0;
    if (!FillIndexBuffer(ibo->format, ibo->buffer.Get(), 0, 0, rec.indexRange.first, rec.indexRange.count, rec, false))
        return 0;

    const int subDraws = SubDrawCount(rec);
    std::vector<int> counts(4 * std::size_t(subDraws), 0);
    int* runs[4];
    for (int r = 0; r < 4; ++r) runs[r] = counts.data() + std::size_t(r) * std::size_t(subDraws);
    const int groups = v3d_DrvD3dGetSubDraws(runs[0], runs[1], runs[2], runs[3], subDraws, rec.subDraws.first, &rec);
    if (groups == 0) return 0;
    const std::size_t n = std::size_t(groups);
    // Only the first n entries of each run are handed over, since the runs are spaced by the
    // requested sub-draws while the object stores them by the number of groups found.
    ibo->SetGroupCounts({runs[0], n}, {runs[1], n}, {runs[2], n}, {runs[3], n});
    CopyBoneList(*ibo, rec);

    v3d_CUtilPtr<v3d_CDrvD3dGfxEngBatch> batch = new v3d_CDrvD3dGfxEngBatch;
    // True when each stream with data has a source, which marks it as static. PaintBatch then
    // never uploads again; a single stream without a source makes it refill from the record.
    batch->valid = std::all_of(rec.streams.begin(), rec.streams.end(),
                               [](const v3d_CDrvGfxStream& s) { return s.data == nullptr || s.source != nullptr; });
    batch->vertices = vbo;
    batch->indices = ibo;
    batch->prim = rec.prim;
    batch->progId = rec.progId;
    batch->firstVertex = rec.vertexRange.first;
    batch->vertexCount = rec.vertexRange.count;
    batch->boneStart = std::max(rec.paletteRange.first, 0);
    batch->name = Text(rec.name);
    // The id is given out last, after each step that can refuse has passed, so a stored batch has
    // both its buffers and at least one group.
    const int id = StoreBatch(batch.Get());
    if (reporter != nullptr) {
        v3d_UtilMsgInfo(reporter, kBatchCreate, "", id, Text(rec.name), Text(rec.label), rec.indexRange.count,
                        rec.vertexRange.count);
    }
    return id;
}

void v3d_CDrvD3dGfxEng::DestroyBatch(int id) {
    if (id < 1 || FindBatch(id) == nullptr) return;
    if (v3d_DrvGfxHas(m_flags, v3d_DrvGfxFlag::ReportInfo)) v3d_UtilMsgInfo(m_handler, kBatchDestroy, "", id);
    // The order matters: emptying the slot drops the batch and its hold on the vertex buffer
    // object, and only then can Prune see that the cache is the last holder. Pruning first would
    // keep the buffer until a later batch is destroyed.
    m_geom.batches.SetAt(id, nullptr);
    m_geom.batchIds.Free(id);
    m_geom.draw.vertexBufs.Prune();
}
