/*
 * Draws shader passes and keeps the uploaded geometry for them. A variant combines its passes'
 * needs once, in its constructor; `PrepareJob` acts on that mask, `GeometryOf` picks the mesh by
 * it, and `SetupPass` hands the call on to the pass's `Setup`. `PrepareBatch` and `Setup` meet in
 * the map of batch sets: both derive the key from the mesh in the same way, one to store and the
 * other to find. `BuildDrawRecs` serves both, so batches and directly drawn records describe the
 * same streams. The skinned flag must be settled before batches are made, because it changes the
 * key and the streams.
 */
#include "frm/eng/paint/paint_inst.h"

#include <new>

#include "drv/interf/gfx_eng.h"
#include "eng/interf/access_gfx.h"
#include "frm/eng/paint/paint_util.h"
#include "frm/eng/render/draw_recs.h"
#include "frm/eng/render/job_model.h"
#include "frm/eng/render/job_ops.h"
#include "frm/eng/render/render_list.h"
#include "frm/eng/render/render_util.h"
#include "util/math/mat4x4.h"
#include "util/mem/mem_stack.h"

namespace {

using Vec4 = v3d_CUtilVec4<float>;

// Streams of the simple shadow purpose: its three vectors and two index quads per vertex.
constexpr int kSpecialStreamCount = 5;

// A mesh of another purpose gets no key from `GeomKeyOf`, so `PrepareBatch` leaves it alone and
// `Setup` builds its records for each draw.
bool IsBatchedPurpose(v3d_EngModelPurpose purpose) {
    return purpose == v3d_EngModelPurpose::Paint || purpose == v3d_EngModelPurpose::Shadow ||
           purpose == v3d_EngModelPurpose::SimpleShadow;
}

template <class T>
bool HasStream(const v3d_CEngModelStream<T>& stream) {
    // A stamp alone is enough: a stream with a null data pointer and stamp 7 still counts as
    // present, because its identity can be looked up.
    return stream.data != nullptr || stream.id.stamp != 0;
}

template <class T>
v3d_CDrvGfxStream StreamOf(const v3d_CEngModelStream<T>& src, v3d_DrvGfxElem type, v3d_DrvGfxSemantic semantic,
                           int setIndex) {
    v3d_CDrvGfxStream s;
    // Transient data keeps no source: drivers and batches never take it for uploaded data.
    if (src.id.stamp != 0) {
        s.source = src.id.owner;
        s.sourceKey[0] = src.id.stamp;
        s.sourceKey[1] = src.id.key;
    }
    s.type = type;
    // Elements must lie back to back in memory, as the stride is exactly one element.
    s.stride = sizeof(T);
    s.data = src.data;
    s.semantic = semantic;
    s.setIndex = setIndex;
    return s;
}

// Whether a driver batch of the record stays true to the data: the record and every stream present
// name the data they come from.
bool RecordIsStatic(const v3d_CDrvGfxDrawRec& rec) {
    if (rec.source == nullptr) return false;
    // A stream without a data pointer does not count against the record; one with data but no
    // source does, since nothing would tell when its bytes change.
    for (const v3d_CDrvGfxStream& s : rec.streams)
        if (s.data != nullptr && s.source == nullptr) return false;
    return true;
}

// Appends one identity to a key; false when the data is there but serves this use only.
class KeyWriter {
public:
    explicit KeyWriter(std::span<std::uintptr_t> key) : m_key(key) {}
    // Each identity takes three slots, and an absent stream is written too, normally as stamp 0.
    // On false nothing is written and the key stays half filled, so the caller must drop it.
    bool Add(const v3d_CEngModelStamp& id, bool present) {
        if (present && id.stamp == 0) return false;
        m_key[m_at++] = id.stamp;
        m_key[m_at++] = reinterpret_cast<std::uintptr_t>(id.owner);
        m_key[m_at++] = id.key;
        return true;
    }
    template <class T>
    bool Add(const v3d_CEngModelStream<T>& stream) {
        return Add(stream.id, stream.data != nullptr);
    }

private:
    std::span<std::uintptr_t> m_key;
    // Slot 0 belongs to the purpose. Six identities then fill slots 1 to 18, which is exactly the
    // size of the key.
    std::size_t m_at = 1;
};

}  // namespace

v3d_CEngUtilPaintPassInst::v3d_CEngUtilPaintPassInst(v3d_CEngUtilPaintPassGfx* passGfx) : gfx(passGfx) {
    if (!gfx || !gfx->def) return;
    const v3d_CEngUtilPaintPassDef& def = *gfx->def;
    if (def.material && def.material->enabled) m_needs |= static_cast<int>(v3d_EngPaintNeeds::Lights);
    for (const auto& sampler : gfx->samplers)
        if (sampler && sampler->texChannel) m_needs |= sampler->texChannel->GetNeeds();
    for (const auto& channel : gfx->attrChannels) m_needs |= channel->GetNeeds();
    v3d_CDrvGfxEng* driver = gfx->gfxEnv ? gfx->gfxEnv->gfxEng.Get() : nullptr;
    // Without a program the id is 0, and the driver is asked about that id in the same way. Bit 0
    // of the answer decides whether the bones can be left to the driver.
    if (driver == nullptr || (driver->GetProgVertFlag(gfx->GetProgId()) & 1) == 0)
        m_needs |= static_cast<int>(v3d_EngPaintNeeds::SkinnedGeom);
}

bool v3d_CEngUtilPaintPassInst::GeomKeyOf(const v3d_CEngModelMesh& model, GeomKey& key) const {
    if (!IsBatchedPurpose(model.purpose) || model.indices.empty()) return false;
    // The map compares all 19 slots, and callers pass the array uninitialised. Slots that this
    // mesh does not use must therefore be zero, or equal meshes would get different keys.
    key.fill(0);
    key[0] = static_cast<std::uintptr_t>(model.purpose);
    KeyWriter writer(key);
    // The indices are marked as present whatever their pointer says, so a stamp of 0 ends the
    // attempt here. The points below are treated alike.
    if (!writer.Add(model.indexId, true)) return false;
    if (model.purpose == v3d_EngModelPurpose::SimpleShadow) {
        return writer.Add(model.bonesealPoints[0]) && writer.Add(model.bonesealPoints[1]) &&
               writer.Add(model.bonesealPoints[2]) && writer.Add(model.bonesealIndices[0]) &&
               writer.Add(model.bonesealIndices[1]);
    }
    const v3d_CEngUtilPaintPassDef& def = *gfx->def;
    // Blend data enters the key just where `BuildDrawRecs` would emit it. These identities come
    // last, so a mesh without them leaves zeros at the end and cannot be taken for a blended one,
    // which has at least one stamp there.
    const bool blended = !m_skinnedOnProcessor && (HasStream(model.boneWeights) || HasStream(model.boneSubscripts));
    return writer.Add(model.points.id, true) && (!def.useVertexNormals || writer.Add(model.normals)) &&
           (!def.useVertexColours || writer.Add(model.colours)) &&
           (!blended || (writer.Add(model.boneWeights) && writer.Add(model.boneSubscripts)));
}

// The streams and the records are taken from the given stack, so the result lives no longer than
// the caller's use of that stack. An empty result means there was no job, environment or driver,
// or that no records were made.
std::span<v3d_CDrvGfxDrawRec> v3d_CEngUtilPaintPassInst::BuildDrawRecs(v3d_CUtilMemStack& stack, v3d_CEngRenderJob* job,
                                                                       const v3d_CEngModelMesh& model) const {
    if (job == nullptr || !gfx->gfxEnv || !gfx->gfxEnv->gfxEng) return {};
    const v3d_CEngUtilPaintPassDef& def = *gfx->def;
    // The five fixed places also cover the other purposes, which add at most position, normal,
    // colour, weights and bone indices before the channels. With two attribute channels the
    // capacity is 7. The lambda below does not check it, so a new stream kind needs a larger
    // capacity.
    const int capacity = static_cast<int>(gfx->attrChannels.size()) + kSpecialStreamCount;
    auto* streams = stack.AllocItems<v3d_CDrvGfxStream>(capacity);
    int count = 0;
    const auto add = [&](const v3d_CDrvGfxStream& s) { new (&streams[count++]) v3d_CDrvGfxStream(s); };

    using E = v3d_DrvGfxElem;
    using S = v3d_DrvGfxSemantic;
    if (model.purpose == v3d_EngModelPurpose::SimpleShadow) {
        for (int i = 0; i < 3; ++i) add(StreamOf(model.bonesealPoints[i], E::Float4, S::AttribFloat4, i));
        for (int i = 0; i < 2; ++i) add(StreamOf(model.bonesealIndices[i], E::Int4, S::AttribByte4, i));
    } else {
        add(StreamOf(model.points, E::Float3, S::Position, 0));
        if (def.useVertexNormals) add(StreamOf(model.normals, E::Float3, S::Normal, 0));
        if (def.useVertexColours) add(StreamOf(model.colours, E::Float4, S::Color, 0));
        if (!m_skinnedOnProcessor) {
            if (HasStream(model.boneWeights)) add(StreamOf(model.boneWeights, E::Float4, S::BlendWeights, 0));
            if (HasStream(model.boneSubscripts)) add(StreamOf(model.boneSubscripts, E::Int4, S::BlendIndices, 0));
        }
        for (std::size_t i = 0; i < gfx->attrChannels.size(); ++i) {
            v3d_CDrvGfxStream s;
            gfx->attrChannels[i]->GetStream(model.vertexCount, s, job, &model);
            // Semantic and set are written after the call, so the channel's place in the array
            // decides them and not what the channel filled in. `SetTexMatrices` uses the same
            // index, which keeps matrix i with coordinate set i.
            s.semantic = S::TexCoord;
            s.setIndex = static_cast<int>(i);
            add(s);
        }
    }
    return EngUtil_MakeDrawRecs(model.name, def.info.GetChars(), stack, gfx->GetProgId(), model,
                                {streams, static_cast<std::size_t>(count)});
}

// Besides the definition, this reads view and stencil values from the job context, yet `Setup`
// skips it when the running value already is this definition. A running value must therefore not
// be carried into a context where those values differ.
void v3d_CEngUtilPaintPassInst::SetStateBlock(const v3d_CEngRenderJobCtx& jobCtx) const {
    const v3d_CEngUtilPaintPassDef& def = *gfx->def;
    v3d_CDrvGfxEng& driver = *jobCtx.gfx;
    const v3d_CEngViewRec& view = *jobCtx.view;
    driver.SetFillMode(def.fillMode);
    if (def.fillMode != v3d_DrvGfxFill::Fill) driver.SetPaintExt(def.paintExt);
    // A mirrored view reverses the winding of triangles on screen, so the culled side has to be
    // swapped with it.
    driver.SetCullMode(EngUtil_SwapCullMode(def.cullMode, view.mirrored));
    driver.SetDepthFunc(def.depthFunc);
    driver.SetDepthWrite(def.depthWrite);
    driver.SetAlphaWrite(def.alphaWrite);
    driver.SetDepthTest(def.depthTest);
    // The two biases add up: 1 from the view and 2 from the pass give 3.
    driver.SetDepthBias(view.depthBias + def.depthBias);
    // The job context's stencil, as its switch sets it: the same test on both sides, writing nothing.
    const auto func = static_cast<v3d_DrvGfxCompare>(jobCtx.stencilFunc);
    constexpr auto keep = v3d_DrvGfxStencilOp::Keep;
    driver.SetStencil(jobCtx.stencilMask, jobCtx.stencilRef, func, func, 0, keep, keep, keep, keep, keep, keep);
    EngUtil_JobSetFog(jobCtx, def.fogEnabled, def.fogBlack);
    driver.SetBlend(def.blendSrc, def.blendDest);
    driver.SetAlphaTest(def.alphaTestFunc, def.alphaRef);
    driver.SetMaterialColor(Vec4::FromVec3(def.colour, def.alpha));
}

float v3d_CEngUtilPaintPassInst::SetParams(const v3d_CEngRenderJob& job) const {
    const v3d_CEngUtilPaintPassDef& def = *gfx->def;
    v3d_CDrvGfxEng& driver = *job.jobCtx->gfx;
    const v3d_CUtilMemStackArray<Vec4>& params = job.params.vectors;
    // Program parameter i is the job vector named by slot i of the definition: slots {3, 0} send
    // vector 3 as parameter 0 and vector 0 as parameter 1.
    if (gfx->prog && !def.progParamSlots.empty()) {
        // The frame covers just the value array, which is done with once the driver call below
        // returns.
        v3d_CUtilMemStackFrame frame(*job.jobCtx->memStack);
        const auto n = static_cast<int>(def.progParamSlots.size());
        Vec4* values = job.jobCtx->memStack->AllocItems<Vec4>(n);
        for (int i = 0; i < n; ++i) values[i] = EngUtil_JobParam(params, def.progParamSlots[std::size_t(i)], Vec4{});
        driver.SetProgParam({values, static_cast<std::size_t>(n)});
    } else {
        driver.SetProgParam({});
    }
    // A slot outside the table gives the zero vector, not the definition's value.
    const float alpha = def.alphaParamSlot >= 0 ? EngUtil_JobParam(params, def.alphaParamSlot, Vec4{}).w : def.alpha;
    const v3d_CUtilVec3<float> colour =
        def.colourParamSlot >= 0 ? EngUtil_JobParam(params, def.colourParamSlot, Vec4{}).GetVec3() : def.colour;
    driver.SetMaterialColor(Vec4::FromVec3(colour, alpha));
    return alpha;
}

// Sets filter and address modes at once, but only collects the textures: entry i is for stage i,
// and the list goes to the final call in `Setup`.
std::span<const v3d_CDrvGfxTexBinding> v3d_CEngUtilPaintPassInst::BindSamplers(v3d_CUtilMemStack& stack,
                                                                               v3d_CEngRenderJob* job) const {
    v3d_CDrvGfxEng& driver = *job->jobCtx->gfx;
    const int n = static_cast<int>(gfx->samplers.size());
    auto* bindings = stack.AllocItems<v3d_CDrvGfxTexBinding>(n);
    for (int i = 0; i < n; ++i) {
        auto* binding = new (&bindings[i]) v3d_CDrvGfxTexBinding;
        const v3d_CEngUtilPaintSamplerGfx* sampler = gfx->samplers[std::size_t(i)].Get();
        if (sampler->texChannel) sampler->texChannel->GetBinding(*binding, job);
        const v3d_CEngUtilPaintSamplerDef& def = *sampler->def;
        driver.SetTexFilter(i, def.minFilter, def.magFilter);
        driver.SetTexAddress(i, def.wrap[0], def.wrap[1], def.wrap[2]);
    }
    // The count is also the first stage beyond this pass: with two samplers, stages 0 and 1 were
    // set above and 2 is passed here.
    driver.ResetTex(n);
    return {bindings, static_cast<std::size_t>(n)};
}

void v3d_CEngUtilPaintPassInst::SetTexMatrices(v3d_CEngRenderJob* job) const {
    v3d_CDrvGfxEng& driver = *job->jobCtx->gfx;
    const v3d_CUtilMat4x4<float> identity = v3d_CUtilMat4x4<float>::Identity();
    for (std::size_t i = 0; i < gfx->attrChannels.size(); ++i) {
        // Starting from identity means that a channel which leaves the matrix alone ends in the
        // reset below. Each index gets either a reset or a matrix, so none keeps the one of an
        // earlier pass.
        v3d_CUtilMat4x4<float> m = identity;
        gfx->attrChannels[i]->GetTexMatrix(m, job);
        if (m == identity)
            driver.ResetTransf(v3d_DrvGfxTransf::TexCoord, static_cast<int>(i));
        else
            driver.SetTransf(v3d_DrvGfxTransf::TexCoord, static_cast<int>(i), m);
    }
}

v3d_EngPerformValue v3d_CEngUtilPaintPassInst::Setup(v3d_CEngRenderJob* job, const v3d_CEngModelMesh* model,
                                                     v3d_EngPerformValue last) {
    if (!gfx || !gfx->def || job == nullptr || model == nullptr) return last;
    const v3d_CEngRenderJobCtx* jobCtx = job->jobCtx;
    if (jobCtx == nullptr || jobCtx->memStack == nullptr || jobCtx->view == nullptr || jobCtx->gfx == nullptr)
        return last;
    const v3d_CEngUtilPaintPassDef* def = gfx->def.Get();
    v3d_CDrvGfxEng& driver = *jobCtx->gfx;
    v3d_CUtilMemStack& stack = *jobCtx->memStack;

    // The block must come before the parameters: it writes the definition's colour, which
    // `SetParams` then replaces with the job's. When the block is skipped, a pass without
    // parameters still has its own colour in force.
    if (last != def) SetStateBlock(*jobCtx);
    const float alpha = def->usesParams ? SetParams(*job) : def->alpha;
    if (model->boneTransforms != nullptr) {
        // Bone i goes to world matrix i, the numbering that the mesh's bone subscripts have to
        // follow.
        for (int i = 0; i < model->boneCount; ++i)
            driver.SetTransf(v3d_DrvGfxTransf::World, i, v3d_UtilMat4x4FromTranslQuat(model->boneTransforms[i]));
    }

    const v3d_CEngUtilPaintPassBatch* found = nullptr;
    GeomKey key;
    if (GeomKeyOf(*model, key)) {
        const auto it = m_batches.find(key);
        if (it != m_batches.end()) found = &it->second;
    }
    // There are three cases. A valid set makes records needless, no set means drawing from records
    // alone, and an invalid set passes both records and batches on.
    const std::span<const v3d_CDrvGfxDrawRec> records =
        found != nullptr && found->valid ? std::span<v3d_CDrvGfxDrawRec>() : BuildDrawRecs(stack, job, *model);

    std::span<const v3d_CDrvGfxLight> lights{job->lights.GetData(), static_cast<std::size_t>(job->lights.GetCount())};
    // A slot narrows the job's lights to one. With three lights, slot 1 gives just the second,
    // slot 3 gives none, and a negative slot gives all three.
    if (def->lightParamSlot >= 0)
        lights = static_cast<std::size_t>(def->lightParamSlot) < lights.size()
                     ? lights.subspan(static_cast<std::size_t>(def->lightParamSlot), 1)
                     : std::span<const v3d_CDrvGfxLight>();
    EngUtil_JobSetLights(*jobCtx, def->material.Get(), alpha, lights);

    const std::span<const v3d_CDrvGfxTexBinding> bindings = BindSamplers(stack, job);
    SetTexMatrices(job);
    const std::span<const v3d_CUtilPtr<v3d_CEngGfxBatchObj>> batches =
        found != nullptr ? std::span<const v3d_CUtilPtr<v3d_CEngGfxBatchObj>>(found->batches)
                         : std::span<const v3d_CUtilPtr<v3d_CEngGfxBatchObj>>();
    // This comes last because it receives the geometry, so states, lights and matrices have to be
    // in force by now.
    EngUtil_JobBindTexturesAll(*jobCtx, EngUtil_MeshGroupCount(*model), records, batches, bindings);
    // Returning the definition lets the next draw of the same pass skip the state block.
    return def;
}

void v3d_CEngUtilPaintPassInst::PrepareBatch(v3d_CEngRenderJob* job, const v3d_CEngModelMesh* model,
                                             v3d_CEngGfxBatchMgr* batchMgr) {
    if (!gfx || !gfx->def || job == nullptr || job->gfxAccess == nullptr || model == nullptr || batchMgr == nullptr)
        return;
    GeomKey key;
    if (!GeomKeyOf(*model, key)) return;
    v3d_CUtilMemStack* stack = job->gfxAccess->GetMemStack();
    if (stack == nullptr) return;
    // Gives the temporary streams and records back on every way out below; only the batch objects
    // outlive the call.
    v3d_CUtilMemStackFrame frame(*stack);
    const std::span<v3d_CDrvGfxDrawRec> records = BuildDrawRecs(*stack, job, *model);
    if (records.empty()) return;
    // Checked for the whole mesh before the first batch is requested, so no partial set arises. It
    // also catches transient data that an attribute channel supplied.
    for (const v3d_CDrvGfxDrawRec& rec : records)
        if (!RecordIsStatic(rec)) return;

    v3d_CEngUtilPaintPassBatch set;
    set.valid = true;
    bool made = false;
    for (const v3d_CDrvGfxDrawRec& rec : records) {
        v3d_CUtilPtr<v3d_CEngGfxBatchObj> batch = batchMgr->GetBatch(gfx->gfxEnv.Get(), &rec);
        if (batch) {
            made = true;
            // One incomplete batch marks the whole set invalid, and `Setup` then builds records
            // for the whole mesh again.
            set.valid = set.valid && batch->IsValid();
        }
        // A null batch is stored as well, so that entry i still belongs to record i.
        set.batches.push_back(std::move(batch));
    }
    // A new set replaces an older one under the same key. If no batch could be made, the map stays
    // as it was.
    if (made) m_batches.insert_or_assign(key, std::move(set));
}

v3d_CEngUtilPaintVariantInst::v3d_CEngUtilPaintVariantInst(v3d_CEngUtilPaintVariantGfx* variantGfx) : gfx(variantGfx) {
    if (!gfx) return;
    for (const v3d_CUtilPtr<v3d_CEngUtilPaintPassGfx>& pass : gfx->passes) {
        v3d_CUtilPtr<v3d_CEngUtilPaintPassInst> inst = new v3d_CEngUtilPaintPassInst(pass.Get());
        m_needs |= inst->GetNeeds();
        m_passes.push_back(std::move(inst));
    }
    // The variant draws one mesh for all its passes, so a single pass that needs processor
    // skinning switches the others too. The flag can be handed out only after the loop above, when
    // the combined needs are known.
    const bool skinned = v3d_EngPaintHasNeeds(m_needs, v3d_EngPaintNeeds::SkinnedGeom);
    for (const auto& pass : m_passes) pass->SetSkinnedOnProcessor(skinned);
}

const v3d_CEngModelMesh* v3d_CEngUtilPaintVariantInst::GeometryOf(const v3d_CEngRenderJob& job) const {
    return v3d_EngPaintHasNeeds(m_needs, v3d_EngPaintNeeds::SkinnedGeom) ? job.skinnedGeom : job.plainGeom;
}

// Tests the same bit as `GeometryOf`, so the pose query asked for here fits the mesh chosen there.
// Run it before the passes draw.
void v3d_CEngUtilPaintVariantInst::PrepareJob(v3d_CEngRenderJob& job, bool noFrustum) const {
    if (v3d_EngPaintHasNeeds(m_needs, v3d_EngPaintNeeds::SkinnedGeom))
        EngUtil_JobEnsurePoseQueryEx(job);
    else
        EngUtil_JobEnsurePoseQuery(job);
    if (v3d_EngPaintHasNeeds(m_needs, v3d_EngPaintNeeds::Textures)) EngUtil_JobFetchTextures(job);
    if (v3d_EngPaintHasNeeds(m_needs, v3d_EngPaintNeeds::Lights)) EngUtil_JobCollectLights(job, nullptr, noFrustum);
}

void v3d_CEngUtilPaintVariantInst::EnlistPasses(v3d_CEngRenderList& list, v3d_CEngRenderJob* job,
                                                v3d_CEngShaderJob* shaderJob, std::uint32_t selector,
                                                float order) const {
    for (int i = 0; i < GetPassCount(); ++i) {
        // The entry carries the index in the full pass list, not a count of entries. With selector
        // 2 and pass masks 1, 3 and 2, passes 1 and 2 are enlisted under those numbers, which
        // `SetupPass` expects back.
        if (PassHasMethodBits(i, selector)) EngUtil_AddKeyedPass(list, job, shaderJob, GetPassKeyGroup(i), order, i);
    }
}

v3d_CEngUtilPaintPassInst* v3d_CEngUtilPaintVariantInst::GetPass(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < m_passes.size() ? m_passes[std::size_t(index)].Get()
                                                                           : nullptr;
}

// Null for an index out of range and for a pass without a device side or definition; callers turn
// that into false or key group 0.
const v3d_CEngUtilPaintPassDef* v3d_CEngUtilPaintVariantInst::DefOf(int index) const {
    const v3d_CEngUtilPaintPassInst* pass = GetPass(index);
    return pass != nullptr && pass->gfx ? pass->gfx->def.Get() : nullptr;
}

bool v3d_CEngUtilPaintVariantInst::HasMethodBits(std::uint32_t bits) const {
    // Reads the mask stored in the variant's definition and does not walk the passes.
    return gfx && gfx->def && (bits & static_cast<std::uint32_t>(gfx->def->methodMask)) != 0;
}

bool v3d_CEngUtilPaintVariantInst::PassHasMethodBits(int index, std::uint32_t bits) const {
    const v3d_CEngUtilPaintPassDef* def = DefOf(index);
    return def != nullptr && (bits & static_cast<std::uint32_t>(def->methodMask)) != 0;
}

int v3d_CEngUtilPaintVariantInst::GetPassKeyGroup(int index) const {
    const v3d_CEngUtilPaintPassDef* def = DefOf(index);
    return def != nullptr ? def->keyGroup : 0;
}

v3d_EngPerformValue v3d_CEngUtilPaintVariantInst::SetupPass(int index, v3d_CEngRenderJob* job,
                                                            const v3d_CEngModelMesh* model, v3d_EngPerformValue last) {
    v3d_CEngUtilPaintPassInst* pass = GetPass(index);
    return pass != nullptr ? pass->Setup(job, model, last) : last;
}

void v3d_CEngUtilPaintVariantInst::PrepareBatches(v3d_CEngRenderJob* job, const v3d_CEngModelMesh* model,
                                                  v3d_CEngGfxBatchMgr* batchMgr) {
    for (const auto& pass : m_passes) pass->PrepareBatch(job, model, batchMgr);
}

void v3d_CEngUtilPaintVariantInst::ClearBatches() {
    for (const auto& pass : m_passes) pass->ClearBatches();
}
