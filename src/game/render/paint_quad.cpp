/*
 * Gathers textured quads by draw priority and paints those of one priority in one extra render
 * pass. PaintQuadBatch_AddQuad finds or claims a batch, extends or opens a run, then appends four
 * vertices and six indices; claiming the batch is what queues its pass. When the pass is
 * performed, the job finds the batch again by the address of its record, sets the common driver
 * state once, paints the runs in the order they were added and empties the batch, which frees it
 * for another priority.
 */
#include "game/render/paint_quad.h"

#include <span>

#include "drv/interf/gfx_eng.h"
#include "eng/interf/render_job.h"
#include "eng/interf/shader.h"
#include "frm/eng/render/extra_passes.h"
#include "game/base/singletons.h"
#include "game/render/extra_entry.h"
#include "game/render/gui_gfx.h"
#include "util/cont/array.h"

namespace render {

namespace {

// Holds counts but no offsets: the runs lie back to back in the batch's arrays, so Perform finds
// where each begins by adding up those before it.
struct Run {
    int texId = 0;
    PaintQuadBlend blend = PaintQuadBlend::Alpha;
    int vertexCount = 0;
    int indexCount = 0;
};

struct TexCoord {
    float u = 0.0f;
    float v = 0.0f;
};

class PaintQuadShaderJob final : public v3d_CEngShaderJob {
public:
    v3d_EngPerformValue Perform(const v3d_CEngRenderPass& entry, v3d_EngPerformValue value) override;
};

struct PaintQuadBatch {
    int priority = -1;
    v3d_CUtilArray<Run> runs;
    v3d_CUtilArray<v3d_CUtilVec3<float>> positions;
    v3d_CUtilArray<std::uint32_t> colours;
    v3d_CUtilArray<TexCoord> texCoords;
    v3d_CUtilArray<std::uint16_t> indices;
    // Vertex at which the last run begins. Earlier runs need none, since a quad either joins the
    // last run or opens a new one.
    int runFirstVertex = 0;
    /// Only its identity matters: the entry points at it and the job finds its batch by it.
    v3d_CEngRenderJob record;
    PaintQuadShaderJob job;

    void Empty() {
        runs.SetCount(0);
        positions.SetCount(0);
        colours.SetCount(0);
        texCoords.SetCount(0);
        indices.SetCount(0);
        priority = -1;
    }
    void Release() {
        Empty();
        runs.SetCapacity(0);
        positions.SetCapacity(0);
        colours.SetCapacity(0);
        texCoords.SetCapacity(0);
        indices.SetCapacity(0);
    }
};

/// The batches of the process; their passes leave the list with them.
struct PaintQuadTable {
    PaintQuadBatch batches[kPaintQuadBatchCount];

    PaintQuadTable() = default;
    PaintQuadTable(const PaintQuadTable&) = delete;
    PaintQuadTable& operator=(const PaintQuadTable&) = delete;
    ~PaintQuadTable() {
        for (const PaintQuadBatch& batch : batches) ExtraPasses_Drop(&batch.record);
    }
};

PaintQuadBatch (&Table())[kPaintQuadBatchCount] {
    return base::GameValue<PaintQuadTable>().batches;
}

/// The batch of the priority, else the last free one claimed for it, else null.
PaintQuadBatch* FindOrClaim(int priority) {
    PaintQuadBatch* lastFree = nullptr;
    for (PaintQuadBatch& batch : Table()) {
        if (batch.priority == priority) return &batch;
        // The scan goes on past a free batch because a later one may already hold the priority;
        // claiming early would split its quads between two passes. With all free, the first
        // priority takes batch 7 and the next takes batch 6.
        if (batch.priority == -1) lastFree = &batch;
    }
    if (lastFree == nullptr) return nullptr;
    lastFree->priority = priority;
    lastFree->runFirstVertex = 0;
    EngUtil_ExtraPasses().PushBack({PaintPriorityKey(priority), &lastFree->record, &lastFree->job});
    return lastFree;
}

void AddToRun(PaintQuadBatch& batch, int texId, PaintQuadBlend blend) {
    // Only the last run is compared, which keeps the painting order: textures 5, 7, 5 give three
    // runs, not two.
    if (!batch.runs.IsEmpty()) {
        Run& last = batch.runs[batch.runs.GetCount() - 1];
        // Below 65536 vertices one more quad still fits: a run of 65532 grows to 65536, whose
        // highest index is 65535, the last that 16 bits can hold.
        if (last.texId == texId && last.blend == blend && last.vertexCount < 4 * kPaintQuadRunLimit) {
            last.vertexCount += 4;
            last.indexCount += 6;
            return;
        }
    }
    batch.runs.PushBack({texId, blend, 4, 6});
    // Read before the caller appends the quad's vertices, so it is the position of the new run's
    // first one.
    batch.runFirstVertex = batch.positions.GetCount();
}

void SetPaintState(v3d_CDrvGfxEng& gfx) {
    constexpr auto keep = v3d_DrvGfxStencilOp::Keep;
    constexpr auto always = v3d_DrvGfxCompare::Always;
    gfx.SetViewport(0, 0, 1, 1);
    gfx.SetFillMode(v3d_DrvGfxFill::Fill);
    gfx.SetCullMode(v3d_DrvGfxCull::None);
    gfx.SetDepthFunc(always);
    gfx.SetDepthWrite(false);
    gfx.ClearLights();
    gfx.SetProgParam({});
    gfx.SetStencil(0, 0, always, always, 0, keep, keep, keep, keep, keep, keep);
    gfx.ClearFog();
    gfx.SetAlphaTest(always, 0);
    gfx.ResetTransf(v3d_DrvGfxTransf::TexCoord, 0);
    gfx.SetTexAddress(0, v3d_DrvGfxAddress::Clamp, v3d_DrvGfxAddress::Clamp, v3d_DrvGfxAddress::Repeat);
    gfx.SetTexFilter(0, v3d_DrvGfxFilter::Linear, v3d_DrvGfxFilter::Linear);
    gfx.ResetTex(1);
    gfx.SetMaterialColor({1, 1, 1, 1});
    gfx.ResetTransf(v3d_DrvGfxTransf::Projection, 0);
    // Screen fractions (x, y) to clip space (2x - 1, 2y - 1), whose y = -1 is the top.
    gfx.SetTransf(v3d_DrvGfxTransf::View, 0, {{2, 0, 0, -1, 0, 2, 0, -1, 0, 0, 1, 0, 0, 0, 0, 1}});
}

// Indices count from the run's own first vertex, so each stream pointer is moved to that vertex
// and the vertex range starts at 0. The three vertex arrays grow together, so one offset serves
// them all.
void PaintRun(v3d_CDrvGfxEng& gfx, const PaintQuadBatch& batch, const Run& run, int firstVertex, int firstIndex) {
    gfx.SetTex(0, run.texId);
    if (run.blend == PaintQuadBlend::Additive) {
        gfx.SetBlend(v3d_DrvGfxBlend::SrcAlpha, v3d_DrvGfxBlend::One);
    } else {
        gfx.SetBlend(v3d_DrvGfxBlend::SrcAlpha, v3d_DrvGfxBlend::InvSrcAlpha);
    }
    v3d_CDrvGfxStream streams[3];
    streams[0].type = v3d_DrvGfxElem::Float3;
    streams[0].stride = sizeof(v3d_CUtilVec3<float>);
    streams[0].data = batch.positions.GetData() + firstVertex;
    streams[0].semantic = v3d_DrvGfxSemantic::Position;
    streams[1].type = v3d_DrvGfxElem::UInt32;
    streams[1].stride = sizeof(std::uint32_t);
    streams[1].data = batch.colours.GetData() + firstVertex;
    streams[1].semantic = v3d_DrvGfxSemantic::Color;
    streams[2].type = v3d_DrvGfxElem::Float2;
    streams[2].stride = sizeof(TexCoord);
    streams[2].data = batch.texCoords.GetData() + firstVertex;
    streams[2].semantic = v3d_DrvGfxSemantic::TexCoord;

    v3d_CDrvGfxDrawRec rec;
    rec.name = "paint_quads";
    rec.vertexArrayLength = run.vertexCount;
    rec.prim = v3d_DrvGfxPrim::Triangles;
    rec.indices.Set(
        std::span<const std::uint16_t>(batch.indices.GetData() + firstIndex, static_cast<std::size_t>(run.indexCount)));
    rec.streams = streams;
    rec.vertexRange = {0, run.vertexCount};
    rec.indexRange = {0, run.indexCount};
    gfx.Paint(&rec, 0);
}

v3d_EngPerformValue PaintQuadShaderJob::Perform(const v3d_CEngRenderPass& entry, v3d_EngPerformValue value) {
    PaintQuadBatch* found = nullptr;
    for (PaintQuadBatch& batch : Table())
        if (&batch.record == entry.job) found = &batch;
    // A pass that is not this table's, or whose batch was emptied since it was queued, hands the
    // value on untouched.
    if (found == nullptr || found->indices.IsEmpty()) return value;
    PaintQuadBatch& batch = *found;
    if (v3d_CDrvGfxEng* gfx = GuiGfx_GetDriver()) {
        SetPaintState(*gfx);
        int firstVertex = 0;
        int firstIndex = 0;
        for (const Run& run : batch.runs) {
            PaintRun(*gfx, batch, run, firstVertex, firstIndex);
            // After a first run of 2 quads the next one starts at vertex 8 and index 12.
            firstVertex += run.vertexCount;
            firstIndex += run.indexCount;
        }
    }
    // Reached without a driver too; otherwise undrawn quads would pile up and the batch would stay
    // claimed.
    batch.Empty();
    return nullptr;
}

}  // namespace

void PaintQuadBatch_AddQuad(const PaintQuadCorner (&corners)[4], int texId, int priority, PaintQuadBlend blend) {
    PaintQuadBatch* batch = FindOrClaim(priority);
    if (batch == nullptr) return;
    AddToRun(*batch, texId, blend);
    // AddToRun has to come first, as it may move runFirstVertex. The second quad of a run gets q =
    // 4 and the indices 4, 5, 6, 4, 6, 7.
    const auto q = static_cast<std::uint16_t>(batch->positions.GetCount() - batch->runFirstVertex);
    for (const PaintQuadCorner& corner : corners) {
        batch->positions.PushBack(corner.pos);
        batch->colours.PushBack(corner.argb);
        batch->texCoords.PushBack({corner.u, corner.v});
    }
    for (const int corner : {0, 1, 2, 0, 2, 3}) batch->indices.PushBack(static_cast<std::uint16_t>(q + corner));
}

void PaintQuadBatch_ResetAll() {
    for (PaintQuadBatch& batch : Table()) batch.Release();
}

PaintQuadBatchInfo PaintQuadBatch_GetInfo(int index) {
    if (index < 0 || index >= kPaintQuadBatchCount) return {};
    const PaintQuadBatch& batch = Table()[index];
    return {batch.priority, batch.runs.GetCount(), batch.positions.GetCount() / 4, batch.positions.GetCapacity()};
}

int PaintQuadBatch_GetRunTexture(int index, int run) {
    if (index < 0 || index >= kPaintQuadBatchCount) return 0;
    const PaintQuadBatch& batch = Table()[index];
    // A run painted without a texture also answers 0, so 0 alone does not mean that the run is
    // missing.
    return batch.runs.IsValidIdx(run) ? batch.runs[run].texId : 0;
}

}  // namespace render
