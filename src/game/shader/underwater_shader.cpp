/*
 * Draws an underwater effect through a paint variant: the definition reads the passes and two
 * switches, and the instance, acting as its own render job, feeds constants to those passes.
 * SetQueryResult prepares the batches, CreateJob asks for pose, textures and lights, Enlist puts
 * the passes on a render list, and Perform fills the constants and texture matrices before it sets
 * up one pass. GeometryOf picks the mesh for both the batches and the pass, so the two agree.
 * Without a variant CreateJob just returns the instance and Perform hands back the value it was
 * given.
 */
#include "game/shader/underwater_shader.h"

#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "drv/interf/gfx_eng.h"
#include "eng/interf/model.h"
#include "frm/eng/render/job_model.h"
#include "frm/eng/render/job_ops.h"
#include "frm/eng/render/render_list.h"
#include "game/shader/shader_util.h"
#include "util/math/quat_convert.h"
#include "util/quilm/extract.h"

namespace {

using Vec2 = v3d_CUtilVec2<float>;
using Vec3 = v3d_CUtilVec3<float>;
using Vec4 = v3d_CUtilVec4<float>;
using Mat = v3d_CUtilMat4x4<float>;

/// The light position the programs get when the job has no lights.
constexpr Vec4 kNoLight{30.0f, 20.0f, 10.0f, 0.0f};
/// Fog range, fog colour and surface colour of the water parameters (c6 to c8).
constexpr Vec4 kWaterValues[3] = {{0.1f, 0.9f, 1.0f, 5.0f}, {0.035f, 0.049f, 0.056f, 1.0f}, {0.6f, 0.6f, 0.6f, 0.0f}};

// fmod keeps the sign of its argument, so a negative remainder is moved up by one: -0.25 gives
// 0.75.
double Frac(double x) {
    double f = std::fmod(x, 1.0);
    if (f < 0) f += 1.0;
    return f;
}

// A zero vector comes back unchanged, which avoids a division by zero.
Vec3 Normalised(const Vec3& v) {
    const float length = v.GetLength();
    return length > 0 ? v * (1.0f / length) : v;
}

}  // namespace

// ---- dome

ShaderZantorUnderwaterDome::ShaderZantorUnderwaterDome() {
    // A pyramid without a base: the apex and four corners. The corners sit slightly above y = 0,
    // at about 0.0035 once normalised, so no vertex of the finished dome lies exactly at y = 0.
    std::vector<Vec3> unit = {{0, 1, 0}, {-1, 0.005f, 1}, {1, 0.005f, 1}, {1, 0.005f, -1}, {-1, 0.005f, -1}};
    for (Vec3& v : unit) v = Normalised(v);
    std::vector<int> tris = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1};
    // Each step splits a triangle into four, so the 4 starting triangles become 4 * 4^5 = 4096.
    for (int step = 0; step < 5; ++step) {
        std::map<std::pair<int, int>, int> midpoints;
        const std::size_t firstNew = unit.size();
        auto mid = [&](int a, int b) {
            // Triangles sharing an edge may run along it in opposite directions; the sorted pair
            // lets both find the same midpoint. Without that the vertices along shared edges would
            // be doubled.
            const std::pair<int, int> edge = a < b ? std::pair{a, b} : std::pair{b, a};
            const auto found = midpoints.find(edge);
            if (found != midpoints.end()) return found->second;
            const int index = static_cast<int>(unit.size());
            unit.push_back((unit[a] + unit[b]) * 0.5f);
            midpoints.emplace(edge, index);
            return index;
        };
        std::vector<int> next;
        next.reserve(tris.size() * 4);
        for (std::size_t t = 0; t < tris.size(); t += 3) {
            const int i0 = tris[t], i1 = tris[t + 1], i2 = tris[t + 2];
            const int m01 = mid(i0, i1), m12 = mid(i1, i2), m20 = mid(i2, i0);
            // Three corner triangles and the middle one, all with the winding of the source
            // triangle.
            for (const int i : {i0, m01, m20, i1, m12, m01, m01, m12, m20, m20, m12, i2}) next.push_back(i);
        }
        tris = std::move(next);
        // A midpoint lies on the chord, inside the sphere, and is pushed out to length 1 here.
        // Vertices before firstNew already have that length.
        for (std::size_t i = firstNew; i < unit.size(); ++i) unit[i] = Normalised(unit[i]);
    }
    vertexCount = static_cast<int>(unit.size());
    indexCount = static_cast<int>(tris.size());
    points = std::make_unique<Vec3[]>(vertexCount);
    // On the unit sphere x² + z² = 1 - y², so the depth equals x² + z² - 1: the apex lands at (0,
    // 0, -1) and the rim close to depth 0. The mesh bound below, depth -1 to 0, follows from this.
    for (int i = 0; i < vertexCount; ++i) points[i] = {unit[i].x, unit[i].z, -(unit[i].y * unit[i].y)};
    indices = std::make_unique<std::uint16_t[]>(indexCount);
    for (int i = 0; i < indexCount; ++i) indices[i] = static_cast<std::uint16_t>(tris[i]);
    familyIndexCount[0] = indexCount;
    familyVertexCount[0] = vertexCount;
    mesh.boundHalfExtents = {1, 1, 0.5f};
    mesh.boundCentre = {0, 0, -0.5f};
    mesh.vertexCount = vertexCount;
    mesh.indices = {indices.get(), static_cast<std::size_t>(indexCount)};
    mesh.familyIndexCounts = familyIndexCount;
    mesh.familyVertexCounts = familyVertexCount;
    mesh.points.SetTransient(points.get());
}

// The fraction is taken in double before narrowing, so a large t does not swallow the small shift
// between frames. One coordinate rises and the other falls: t = 0 gives about (0.912, 0.347), t =
// 1 about (0.028, 0.275).
Vec2 ShaderZantorUnderwater_CausticScroll(double t) {
    return {static_cast<float>(Frac(t * 0.11531323939561844 + 0.9123750925064087)),
            static_cast<float>(Frac(0.3469238579273224 - t * 0.07234125584363937))};
}

v3d_CUtilMat3x3<float> ShaderZantorUnderwater_Orientation(const v3d_CUtilQuat<float>& q) {
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    // s, c and the numerator of a2 all scale with the squared length of q, so the angles do not
    // depend on q being normalised. A pure turn about z has x = y = 0, which gives s = 0 and c >
    // 0, hence both angles 0: that turn is what gets dropped.
    const float s = 2 * (x * w - z * y), c = w * w - x * x - y * y + z * z;
    float a1 = std::atan2(s, c);
    if (!std::isfinite(a1)) a1 = 0;
    // The square root is not negative, so a2 stays within -90 to 90 degrees.
    const float a2 = std::atan2(2 * (z * x + y * w), std::sqrt(s * s + c * c));
    const v3d_CUtilQuat<float> r = v3d_UtilQuatFromEuler(a1, 0, 0) * v3d_UtilQuatFromEuler(0, a2, 0);
    return r.ToMatrix3();
}

// ---- instance and job

ShaderZantorUnderwaterInst::ShaderZantorUnderwaterInst(v3d_CEngShaderEnv* env, ShaderZantorUnderwaterData* data,
                                                       v3d_CEngUtilPaintVariantGfx* variant)
    : m_env(env), m_data(data) {
    // A null variant is accepted and leaves m_variant null, which the other methods test before
    // they use it.
    if (variant != nullptr) m_variant = new v3d_CEngUtilPaintVariantInst(variant);
    if (m_data->vertexProjection) m_dome = std::make_unique<ShaderZantorUnderwaterDome>();
}

void ShaderZantorUnderwaterInst::SetModelInst(v3d_CEngModelInst*) {
    if (m_variant) m_variant->ClearBatches();
}

const v3d_CEngModelMesh* ShaderZantorUnderwaterInst::GeometryOf(const v3d_CEngRenderJob& job) const {
    if (m_dome) return &m_dome->mesh;
    return m_variant ? m_variant->GeometryOf(job) : job.plainGeom;
}

void ShaderZantorUnderwaterInst::SetQueryResult(v3d_CEngRenderJob* job) {
    if (!m_variant || job == nullptr) return;
    m_variant->PrepareBatches(job, GeometryOf(*job), m_env->GetGfxBatchMgr());
}

v3d_CEngShaderJob* ShaderZantorUnderwaterInst::CreateJob(v3d_CEngRenderJob* job) {
    if (!m_variant || job == nullptr) return this;
    const int needs = m_variant->GetNeeds();
    if (v3d_EngPaintHasNeeds(needs, v3d_EngPaintNeeds::SkinnedGeom))
        EngUtil_JobEnsurePoseQueryEx(*job);
    else
        EngUtil_JobEnsurePoseQuery(*job);
    // The passes may bind the instance's textures without asking for them.
    EngUtil_JobFetchTextures(*job);
    // Perform takes its light position from the first entry collected here.
    EngUtil_JobCollectLights(*job, nullptr, true);
    return this;
}

void ShaderZantorUnderwaterInst::Enlist(v3d_CEngRenderJob* job, std::uint32_t method, std::uint32_t selector,
                                        v3d_CEngRenderList& list) {
    if (!m_variant || job == nullptr || (method & shader::kShaderMethodPaint) == 0 ||
        !m_variant->HasMethodBits(selector))
        return;
    const float order = EngUtil_JobOrderValue(*job);
    // The instance passes itself as the job to perform, so the list entries come back to Perform.
    m_variant->EnlistPasses(list, job, this, selector, order);
}

// Each early exit returns the incoming value untouched, so a skipped pass leaves the state passed
// along as it was.
v3d_EngPerformValue ShaderZantorUnderwaterInst::Perform(const v3d_CEngRenderPass& entry, v3d_EngPerformValue value) {
    if (!m_variant || entry.job == nullptr || entry.job->jobCtx == nullptr) return value;
    v3d_CEngRenderJob& job = *entry.job;
    v3d_CEngRenderJobCtx& ctx = *job.jobCtx;
    if (ctx.gfx == nullptr || ctx.memStack == nullptr || ctx.view == nullptr) return value;
    const v3d_CEngViewRec& view = *ctx.view;
    if (m_data->waterParameters && view.recursionLevel > 0) return value;

    const int vectors = m_data->waterParameters ? kWaterVectors : kVectors;
    // Zeroed at the larger size, so slots that no branch below fills reach the programs as zero.
    Vec4 c[kWaterVectors] = {};
    c[0] = job.lights.GetCount() > 0 ? Vec4::FromVec3(job.lights[0].position, 0) : kNoLight;
    if (m_dome) {
        Vec3 normal;
        float d = 0;
        if (!shader::ShaderUtil_JobPlane(job.transf, normal, d)) return value;
        c[1] = Vec4::FromVec3(normal, d);
        const v3d_CUtilMat3x3<float> r = ShaderZantorUnderwater_Orientation(job.transf.q);
        for (int row = 0; row < 3; ++row) c[2 + row] = {r.At(row, 0), r.At(row, 1), r.At(row, 2), 0};
        c[5] = {0, 0, 0, 1};
    } else {
        c[1] = view.secondPlane;
    }
    if (m_data->waterParameters)
        for (int i = 0; i < 3; ++i) c[kVectors + i] = kWaterValues[i];
    // The paint pass hands the job's vectors to the slots the pass names.
    v3d_CUtilMemStackArray<Vec4>& params = job.params.vectors;
    // The array only grows here; a longer one keeps its further entries. The loop below also
    // checks the real count, in case it is still shorter than asked for.
    if (params.GetCount() < vectors) params.Resize(*ctx.memStack, vectors);
    for (int i = 0; i < vectors && i < params.GetCount(); ++i) params[i] = c[i];

    EngUtil_JobSetupCamera(job);
    const shader::ShaderUtilOpticsMatrices& optics = shader::ShaderUtil_OpticsMatrices();
    ctx.gfx->SetTransf(v3d_DrvGfxTransf::TexCoord, 0, optics.reflection);
    ctx.gfx->SetTransf(v3d_DrvGfxTransf::TexCoord, 1, optics.refraction);
    const Vec2 scroll = ShaderZantorUnderwater_CausticScroll(ctx.simTime);
    Mat caustics = Mat::Identity();
    // The scroll goes into the fourth column, the translation part of the matrix.
    caustics.At(0, 3) = scroll.x;
    caustics.At(1, 3) = scroll.y;
    ctx.gfx->SetTransf(v3d_DrvGfxTransf::TexCoord, 2, caustics);
    // The low 16 bits of the key are the pass index: a key of 0x00030002 sets up pass 2.
    return m_variant->SetupPass(static_cast<int>(entry.key & 0xFFFF), &job, GeometryOf(job), value);
}

// ---- definition

ShaderZantorUnderwaterDef::ShaderZantorUnderwaterDef(v3d_CEngShaderEnv* env, const v3d_CUtilStr& info,
                                                     v3d_CEngShaderFactory*, v3d_CUtilQlmChunk* params)
    : ShaderZantorVariantDef(env, info) {
    ShaderZantorUnderwaterData& d = *m_data;
    v3d_CUtilQlmExtract fields(env->GetMsgHandler(), params);
    v3d_CUtilQlmChunkArray passes;
    fields.ExtractChunkArray(passes, "passes", true);
    d.waterParameters = fields.ExtractBool("water_parameters", false, false);
    d.vertexProjection = fields.ExtractBool("vertex_projection", false, false);
    fields.Finish();
    // An empty array leaves the definition without a variant, and its instances then enlist
    // nothing.
    SetPasses(info, passes);
}
