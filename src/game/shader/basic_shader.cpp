/*
 * Turns a chunk of keys into shared settings, then queues and draws an object's passes, refreshing
 * a per-instance block of lighting constants just before a lit pass is set up. Enlist picks the
 * passes and stores the opacity on the instance; Perform reads the pass number back from the
 * entry's key, has PlainLighting or BoxLighting update the block, and Upload copies it into the
 * job's parameters. The lighting port is shared, so a point's result is read before the next point
 * is evaluated. The block and the last lit point outlive the draw, because the smoothing works on
 * both.
 */
#include "game/shader/basic_shader.h"

#include <cmath>
#include <limits>

#include "drv/interf/gfx_eng.h"
#include "eng/interf/access_gfx.h"
#include "eng/interf/access_int.h"
#include "eng/interf/model.h"
#include "frm/eng/render/job_model.h"
#include "frm/eng/render/job_ops.h"
#include "frm/eng/render/render_list.h"
#include "game/base/lighting_port.h"
#include "game/shader/fullscreen_fx.h"
#include "game/shader/shader_util.h"
#include "game/world/position_base.h"
#include "util/quilm/extract.h"

namespace {

using Vec3 = v3d_CUtilVec3<float>;
using Vec4 = v3d_CUtilVec4<float>;
using Transf = v3d_CUtilTranslQuat<float>;

// Plain block: A in floats 0 to 31, D in 32 to 34, B in 48 to 79; 35 to 47 are written per pass.
constexpr int kDirectionalAt = 32;
constexpr int kAmbientBAt = 48;
// Box block: 28 header floats, then the corner records.
constexpr int kBoxHeader = 28;
// 71 vectors make 284 floats: the 28 header floats and eight corner records of 32 floats each. A
// change to either part has to keep this sum.
constexpr int kBoxFloats = 4 * ShaderZantorBasicInst::kBoxVectors;
// A lighting point that moves further than this snaps to the new lighting instead of blending.
constexpr float kSnapDistance = 1.0f;

std::vector<int> ReadInts(v3d_CUtilQlmExtract& fields, const char* name) {
    v3d_CUtilArray<int> values;
    fields.ExtractIntArray(values, name, false);
    return {values.begin(), values.end()};
}

// Fills only the lighting part of a plain block. Floats 35 to 47 stay untouched, so a scratch
// block filled here holds nothing usable in that range.
void StoreResult(const base::LightingResult& r, float* block) {
    for (int k = 0; k < base::LightingResult::kDirections; ++k) {
        const Vec4& a = r.ambientA[k];
        const Vec4& b = r.ambientB[k];
        float* at = block + 4 * k;
        at[0] = a.x, at[1] = a.y, at[2] = a.z, at[3] = a.w;
        float* bt = block + kAmbientBAt + 4 * k;
        bt[0] = b.x, bt[1] = b.y, bt[2] = b.z, bt[3] = b.w;
    }
    block[kDirectionalAt] = r.directional.x;
    block[kDirectionalAt + 1] = r.directional.y;
    block[kDirectionalAt + 2] = r.directional.z;
}

void StoreCorner(const base::LightingResult& r, float* record) {
    for (int k = 0; k < base::LightingResult::kDirections; ++k) {
        const Vec4& b = r.ambientB[k];
        record[4 * k] = b.x, record[4 * k + 1] = b.y, record[4 * k + 2] = b.z, record[4 * k + 3] = b.w;
    }
}

void Blend(float* old, const float* fresh, int count) {
    // Each call moves a value a quarter of the way to the new one. From 1 towards 0 it goes 0.75,
    // then 0.5625, then about 0.42.
    for (int i = 0; i < count; ++i) old[i] = 0.75f * old[i] + 0.25f * fresh[i];
}

/// The instance position's alias and total world transforms; the instance's own world transform
/// without a position.
void PositionTransforms(const v3d_CEngRenderJob& job, Transf& alias, Transf& total) {
    // The position is used only when the graphics access exists and the instance has a positive,
    // valid position number. Both results are world transforms; they differ only when the position
    // supplies them.
    v3d_CEngAccessInt* access = job.gfxAccess != nullptr ? job.gfxAccess->GetAccess() : nullptr;
    const int pos = access != nullptr ? access->GetInstPos(job.instId) : 0;
    if (access != nullptr && pos > 0 && access->IsPosValid(pos)) {
        alias = access->GetPosAliasTotalTransf(pos);
        total = access->GetPosTotalTransf(pos);
        return;
    }
    // The job's transform is relative to the camera, so joining it to the camera's gives the world
    // transform. This reads jobCtx unchecked; Perform has tested it before any caller gets here.
    alias = total = job.jobCtx->camera.Concat(job.transf);
}

/// Adds every collected light but the first to the lighting for the point (world space); answers the
/// first light's world position, or the camera's without lights. A light at the point is skipped.
Vec3 AddJobLights(const v3d_CEngRenderJob& job, const Vec3& point) {
    const Transf& camera = job.jobCtx->camera;
    base::LightingPort& lighting = base::Lighting();
    // Starts at 1 because light 0 is the main light: its position is returned, and the callers
    // turn it into a direction or a constant instead of adding it here.
    for (int i = 1; i < job.lights.GetCount(); ++i) {
        const v3d_CDrvGfxLight& light = job.lights[i];
        Vec3 at = camera.TransformPoint(light.position);
        const Vec3 away = at - point;
        const float distance = away.GetLength();
        if (!(distance > 0)) continue;
        // A light nearer than one unit is pushed outwards along its own direction, from distance d
        // to d * (2 - d). At 0.5 the offset grows by half of itself to 0.75; at 1 the push is
        // zero, so there is no jump at the limit.
        if (distance < 1.0f) at += away * (1.0f - distance);
        lighting.AddLight(light.colour, at, light.range);
    }
    return camera.TransformPoint(job.lights.GetCount() > 0 ? job.lights[0].position : Vec3{});
}

/// The main direction from the light to the point, when there is one.
void ApplyDirection(const Vec3& point, const Vec3& light) {
    const Vec3 direction = point - light;
    // A light exactly at the point gives a zero vector, which has no direction, so the port is
    // then left as it is.
    if (direction.GetSquaredLength() > 0) base::Lighting().ApplyDirection(direction);
}

}  // namespace

// ---- definition

ShaderZantorBasicDef::ShaderZantorBasicDef(v3d_CEngShaderEnv* env, const v3d_CUtilStr& info, v3d_CEngShaderFactory*,
                                           v3d_CUtilQlmChunk* params)
    : ShaderZantorVariantDef(env, info) {
    ShaderZantorBasicData& d = *m_data;
    v3d_CUtilQlmExtract fields(env->GetMsgHandler(), params);
    v3d_CUtilQlmChunkArray passes;
    // The only required key here. Its chunks are kept aside and handed to SetPasses after every
    // other field has been read and the extraction is finished.
    fields.ExtractChunkArray(passes, "passes", true);
    d.useOpacity = fields.ExtractBool("use_opacity", false, false);
    d.defaultPassArray = ReadInts(fields, "default_pass_array");
    d.opacityPassArray = ReadInts(fields, "opacity_pass_array");
    d.methodEffects = fields.ExtractInt("method_effects", false, 1);
    d.specialMethod = fields.ExtractInt("special_method", false, 0);
    d.entireEffects = fields.ExtractBool("entire_effects", false, false);
    d.sortByModel = fields.ExtractBool("sort_by_model", false, false);
    d.useBlitz = fields.ExtractBool("use_blitz", false, false);
    d.useBink = fields.ExtractBool("use_bink", false, false);
    d.blitzOffset = fields.ExtractFloat("blitz_offset", false, 0.0f);
    d.blitzDefault = fields.ExtractBool("blitz_default", false, false);
    d.blitzBox = fields.ExtractBool("blitz_box", false, false);
    d.noFixedFog = fields.ExtractBool("no_fixed_fog", false, false);
    fields.Finish();
    SetPasses(info, passes);
}

// ---- instance and job

ShaderZantorBasicInst::ShaderZantorBasicInst(v3d_CEngShaderEnv* env, ShaderZantorBasicData* data,
                                             v3d_CEngUtilPaintVariantGfx* variant)
    : m_env(env), m_data(data) {
    // Without a variant the pointer stays null, and SetModelInst, SetQueryResult, CreateJob,
    // Enlist and Perform each test it before they touch a pass.
    if (variant != nullptr) m_variant = new v3d_CEngUtilPaintVariantInst(variant);
    // Every block starts from the default lighting, whatever the keys: all of it is read and blended.
    base::Lighting().Reset();
    StoreResult(base::Lighting().GetResult(), m_plain.data());
    if (m_data->blitzBox) {
        m_box = std::make_unique<float[]>(kBoxFloats);
        // The records start at floats 28, 60, 92 and so on; the last starts at 252 and ends at
        // 284. The header in front of them is zero until BoxLighting first writes it.
        for (int k = 0; k < 8; ++k)
            StoreCorner(base::LightingPort::GetDefault(), m_box.get() + kBoxHeader + kCornerFloats * k);
    }
}

void ShaderZantorBasicInst::SetModelInst(v3d_CEngModelInst*) {
    if (m_variant) m_variant->ClearBatches();
}

void ShaderZantorBasicInst::SetQueryResult(v3d_CEngRenderJob* job) {
    if (!m_variant || job == nullptr) return;
    m_variant->PrepareBatches(job, GeometryOf(*job), m_env->GetGfxBatchMgr());
}

const v3d_CEngModelMesh* ShaderZantorBasicInst::GeometryOf(const v3d_CEngRenderJob& job) const {
    return m_variant ? m_variant->GeometryOf(job) : job.plainGeom;
}

float ShaderZantorBasicInst::OrderOf(const v3d_CEngRenderJob& job) const {
    // With sorting by model the order is the model number, so jobs of the same model get equal
    // values. A job without graphics access gets 0.
    if (!m_data->sortByModel) return EngUtil_JobOrderValue(job);
    v3d_CEngAccessInt* access = job.gfxAccess != nullptr ? job.gfxAccess->GetAccess() : nullptr;
    return access != nullptr ? static_cast<float>(access->GetInstModel(job.instId)) : 0.0f;
}

v3d_CEngShaderJob* ShaderZantorBasicInst::CreateJob(v3d_CEngRenderJob* job) {
    if (!m_variant || job == nullptr) return this;
    m_variant->PrepareJob(*job, m_data->entireEffects);
    return this;
}

void ShaderZantorBasicInst::EnlistPasses(v3d_CEngRenderJob* job, std::uint32_t selector, v3d_CEngRenderList& list,
                                         float order, const std::vector<int>& passes) {
    // Entries are added in the order of the array, and a pass whose method bits do not match the
    // selector is left out. The pass number travels in the entry's key, where Perform takes it
    // from the low 16 bits.
    for (const int pass : passes) {
        if (m_variant->PassHasMethodBits(pass, selector))
            EngUtil_AddKeyedPass(list, job, this, m_variant->GetPassKeyGroup(pass), order, pass);
    }
}

void ShaderZantorBasicInst::Enlist(v3d_CEngRenderJob* job, std::uint32_t method, std::uint32_t selector,
                                   v3d_CEngRenderList& list) {
    if (!m_variant || job == nullptr || (method & shader::kShaderMethodPaint) == 0) return;
    const ShaderZantorBasicData& d = *m_data;
    // The selector is tested here only for ordinary drawing; a job with a special method gets past
    // this line whatever its passes' method bits are.
    if (d.specialMethod == 0 && !m_variant->HasMethodBits(selector)) return;
    const float order = OrderOf(*job);
    if (d.useOpacity) {
        const world::PositionBase* owner = world::PositionBase::FromInstanceId(job->instId);
        // The opacity is kept on the instance because the drawing happens later: Perform writes it
        // into the lighting block. An instance without an owning position counts as opaque, and
        // any value below 1 selects the opacity array.
        m_opacity = owner != nullptr ? owner->GetAlpha() : 1.0f;
        EnlistPasses(job, selector, list, order, m_opacity < 1.0f ? d.opacityPassArray : d.defaultPassArray);
        // Selection by opacity ends here, so with "use_opacity" set the special method is not
        // looked at.
        return;
    }
    if (d.specialMethod == 0) {
        m_opacity = 1.0f;
        m_variant->EnlistPasses(list, job, this, selector, order);
        return;
    }
    // The full-screen effect draws it into its own targets, for the outermost view only.
    const v3d_CEngViewRec* view = job->jobCtx != nullptr ? job->jobCtx->view : nullptr;
    if (view != nullptr && view->recursionLevel == 0)
        shader::FullscreenFx_AddJob(d.specialMethod, m_variant->GetPassCount(), this, job);
}

v3d_EngPerformValue ShaderZantorBasicInst::Perform(const v3d_CEngRenderPass& entry, v3d_EngPerformValue value) {
    if (!m_variant || entry.job == nullptr || entry.job->jobCtx == nullptr) return value;
    v3d_CEngRenderJob& job = *entry.job;
    EngUtil_JobSetupCamera(job);
    // The lighting has to be ready before SetupPass, which is given the job that carries the
    // constants. It runs once per Perform, so two lit passes in a row advance the smoothing twice
    // and leave 0.5625 of the old value.
    if (m_data->useBlitz) {
        Transf alias, total;
        PositionTransforms(job, alias, total);
        // Programs see the camera in the frame of the position they are lit for.
        EngUtil_JobCameraPos() = Vec4::FromVec3(alias.InverseTransformPoint(job.jobCtx->camera.t), 1);
        if (m_data->blitzBox)
            BoxLighting(job);
        else
            PlainLighting(job);
    }
    v3d_CDrvGfxEng* gfx = job.jobCtx->gfx;
    // Fog is off only around this one pass and is switched on again afterwards, whatever its state
    // was before.
    if (m_data->noFixedFog && gfx != nullptr) gfx->EnableFog(false);
    const v3d_EngPerformValue result =
        m_variant->SetupPass(static_cast<int>(entry.key & 0xFFFF), &job, GeometryOf(job), value);
    if (m_data->noFixedFog && gfx != nullptr) gfx->EnableFog(true);
    return result;
}

void ShaderZantorBasicInst::Upload(v3d_CEngRenderJob& job, const float* block, int vectors) {
    v3d_CEngRenderJobCtx& ctx = *job.jobCtx;
    v3d_CUtilMemStackArray<Vec4>& params = job.params.vectors;
    // The parameters grow on the frame's allocator and are not shrunk. Without an allocator only
    // as many vectors are copied as already fit.
    if (ctx.memStack != nullptr && params.GetCount() < vectors) params.Resize(*ctx.memStack, vectors);
    const int n = std::min(vectors, params.GetCount());
    for (int i = 0; i < n; ++i) params[i] = {block[4 * i], block[4 * i + 1], block[4 * i + 2], block[4 * i + 3]};
}

void ShaderZantorBasicInst::PlainLighting(v3d_CEngRenderJob& job) {
    Transf alias, total;
    PositionTransforms(job, alias, total);
    // The offset raises or lowers only the point the light is sampled at; the rotation written
    // further down comes from the unshifted transform.
    const Vec3 p = alias.t + Vec3{0, 0, m_data->blitzOffset};
    v3d_CUtilMat3x3<float> r = total.q.ToMatrix3();
    base::LightingPort& lighting = base::Lighting();
    Vec3 light{0, 0, -1};
    // In this mode the lighting floats are not written, so they keep the defaults stored by the
    // constructor. Only the opacity, an identity rotation and the fixed light (0, 0, -1) go in
    // below.
    if (m_data->blitzDefault) {
        lighting.Reset();
        r = v3d_CUtilMat3x3<float>::Identity();
    } else {
        const bool inside = lighting.Evaluate(p);
        // Called even when Evaluate fails, because the main light's position is written to the
        // block either way. The lighting floats then keep their last values.
        light = AddJobLights(job, p);
        if (inside) {
            ApplyDirection(p, light);
            std::array<float, 4 * kPlainVectors> fresh{};
            StoreResult(lighting.GetResult(), fresh.data());
            if ((p - m_lastPoint).GetLength() > kSnapDistance) {
                // Copies 32 floats of ambient A and 3 of the directional colour, then ambient B
                // from 48 on. The gap is skipped because the scratch block has only zeros there.
                std::copy(fresh.begin(), fresh.begin() + 35, m_plain.begin());
                std::copy(fresh.begin() + kAmbientBAt, fresh.end(), m_plain.begin() + kAmbientBAt);
            } else {
                Blend(m_plain.data(), fresh.data(), 35);
                Blend(m_plain.data() + kAmbientBAt, fresh.data() + kAmbientBAt, 4 * kPlainVectors - kAmbientBAt);
            }
        }
    }
    float* b = m_plain.data();
    b[35] = m_opacity;
    // Rows in the order first, third, second, each with one coordinate of the light.
    const int rows[3] = {0, 2, 1};
    const float lightAt[3] = {light.x, light.y, light.z};
    for (int i = 0; i < 3; ++i) {
        // Vector 9 + i. For i = 1 the third matrix row goes to floats 40 to 42 and the light's y
        // to float 43.
        float* at = b + 36 + 4 * i;
        at[0] = r.m[3 * rows[i]], at[1] = r.m[3 * rows[i] + 1], at[2] = r.m[3 * rows[i] + 2];
        at[3] = lightAt[i];
    }
    // Updated even when the point could not be evaluated, so the snap distance is measured from
    // the last drawn point, not from the last lit one.
    m_lastPoint = p;
    Upload(job, b, kPlainVectors);
}

void ShaderZantorBasicInst::BoxLighting(v3d_CEngRenderJob& job) {
    Transf alias, total;
    PositionTransforms(job, alias, total);
    const Vec3 q = alias.t;
    const bool moved = (q - m_lastPoint).GetLength() > kSnapDistance;
    float* box = m_box.get();

    Vec3 lo{0.1f, 0.1f, 0.1f}, hi{-0.1f, -0.1f, -0.1f};
    const v3d_CEngModelMesh* geom = GeometryOf(job);
    // The box is rebuilt from every vertex on each call, in world space, so it follows the
    // object's rotation and its cost grows with the mesh. The extreme start values make the first
    // vertex set both ends.
    if (geom != nullptr && geom->points.data != nullptr && geom->vertexCount > 0) {
        constexpr float kMax = std::numeric_limits<float>::max();
        lo = {kMax, kMax, kMax};
        hi = {-kMax, -kMax, -kMax};
        for (int i = 0; i < geom->vertexCount; ++i) {
            const Vec3 v = total.TransformPoint(geom->points.data[i]);
            lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
            hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
        }
    } else {
        // Without usable vertices a cube 0.2 units wide around the position stands in, so the
        // extent is never zero in this case.
        lo = q - Vec3{0.1f, 0.1f, 0.1f};
        hi = q + Vec3{0.1f, 0.1f, 0.1f};
    }
    const Vec3 corners[8] = {{lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, lo.y, lo.z},
                             {lo.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, lo.y, hi.z}};
    base::LightingPort& lighting = base::Lighting();
    float fresh[kCornerFloats];
    for (int k = 0; k < 8; ++k) {
        // A corner that cannot be evaluated keeps its record from earlier calls, or the default
        // lighting from the constructor.
        if (!lighting.Evaluate(corners[k])) continue;
        AddJobLights(job, corners[k]);
        StoreCorner(lighting.GetResult(), fresh);
        float* record = box + kBoxHeader + kCornerFloats * k;
        // Corners blend after a jump and snap otherwise: the reverse of the main colour's rule.
        if (moved)
            Blend(record, fresh, kCornerFloats);
        else
            std::copy(fresh, fresh + kCornerFloats, record);
    }
    // The centre is evaluated after the corners so that the port holds its result when the main
    // colour is read below.
    const bool inside = lighting.Evaluate(q);
    const Vec3 light = AddJobLights(job, q);
    if (inside) ApplyDirection(q, light);
    const Vec3 d = lighting.GetResult().directional;
    const float colour[3] = {d.x, d.y, d.z};
    if (moved)
        std::copy(colour, colour + 3, box);
    else
        Blend(box, colour, 3);
    box[3] = m_opacity;
    box[4] = light.x, box[5] = light.y, box[6] = light.z, box[7] = 0;
    const v3d_CUtilMat3x3<float> r = total.q.ToMatrix3();
    const float position[3] = {total.t.x, total.t.y, total.t.z};
    for (int row = 0; row < 3; ++row) {
        float* at = box + 8 + 4 * row;
        // Here the rows keep their natural order and carry the object's position, unlike the plain
        // block, which swaps two rows and carries the light.
        at[0] = r.m[3 * row], at[1] = r.m[3 * row + 1], at[2] = r.m[3 * row + 2], at[3] = position[row];
    }
    box[20] = lo.x, box[21] = lo.y, box[22] = lo.z, box[23] = 1;
    box[24] = hi.x - lo.x, box[25] = hi.y - lo.y, box[26] = hi.z - lo.z, box[27] = 1;
    m_lastPoint = q;
    Upload(job, box, kBoxVectors);
}
