/*
 * Turns each particle's quad by an angle taken from its index alone, so a particle keeps its angle
 * between calls only while its index stays the same, and hands the quads to one batch.
 */
#include "frm/eng/render/particle_quads.h"

#include "drv/util/quad_batch.h"
#include "frm/eng/render/render_util.h"
#include "util/mem/mem_stack.h"

void EngUtil_PaintParticleQuads(std::span<const v3d_CUtilVec4<float>> colours, v3d_CEngRenderJob* job,
                                const v3d_CUtilTranslQuat<float>& transform, int count,
                                const v3d_CUtilVec3<float>* positions, const float* sizes) {
    if (positions == nullptr || sizes == nullptr || count <= 0 || job == nullptr || job->jobCtx == nullptr) return;
    v3d_CEngRenderJobCtx& jobCtx = *job->jobCtx;
    if (jobCtx.memStack == nullptr || jobCtx.gfx == nullptr) return;
    // Declared before the batch so that it is destroyed after it, since the batch is given this
    // same allocator.
    const v3d_CUtilMemStackFrame frame(*jobCtx.memStack);
    v3d_CDrvUtilQuadBatch quads("particles", jobCtx.memStack, jobCtx.gfx, 1, 0);
    quads.Reserve(count);
    for (int i = 0; i < count; ++i) {
        const auto at = static_cast<std::size_t>(i);
        // With 2 colours and 5 particles, particles 2 to 4 are white.
        const v3d_CUtilVec4<float> colour = at < colours.size() ? colours[at] : v3d_CUtilVec4<float>{1, 1, 1, 1};
        const v3d_CUtilVec3<float> p = transform.TransformPoint(positions[i]);
        const auto h = static_cast<float>(EngUtil_HashUnit(static_cast<std::uint32_t>(i)));
        const float s = EngUtil_Wave(h) * sizes[i];
        const float c = EngUtil_WaveShifted(h) * sizes[i];
        // With s = 0 and c = 2 the corners are (x, y + 2), (x + 2, y), (x, y - 2) and (x - 2, y),
        // so 2 is the distance from centre to corner, not the edge length.
        const v3d_CDrvUtilQuadCorner corners[4] = {{p.x + s, p.y + c, p.z, 0, 0},
                                                   {p.x + c, p.y - s, p.z, 1, 0},
                                                   {p.x - s, p.y - c, p.z, 1, 1},
                                                   {p.x - c, p.y + s, p.z, 0, 1}};
        quads.AddQuad(corners, colour);
    }
    quads.Flush();
}
