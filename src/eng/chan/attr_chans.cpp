/*
 * Supplies per-vertex attribute data to a paint stage, either from the drawn model or from a
 * channel handed in with the job. The definitions read their number in `Init` and copy it into a
 * small drawing object in `CreateGfx`, so a later change to the definition does not reach objects
 * already made. At draw time those objects look up the model layer or the job's channel afresh.
 * Whatever cannot be found leaves the output as the caller passed it.
 */
#include "eng/chan/attr_chans.h"

#include "eng/interf/model_mesh.h"
#include "eng/interf/render_job.h"
#include "eng/interf/shader_env.h"
#include "util/quilm/extract.h"

namespace {

class CoordsGfx final : public v3d_CEngAttrChanGfx {
public:
    explicit CoordsGfx(int layer) : m_layer(layer) {}

    int GetNeeds() override { return 0; }
    void GetTexMatrix(v3d_CUtilMat4x4<float>&, v3d_CEngRenderJob*) override {}
    void GetStream(int, v3d_CDrvGfxStream& out, v3d_CEngRenderJob*, const v3d_CEngModelMesh* model) override {
        // Every early return leaves `out` unwritten, so the caller must pass a stream that already
        // means absent.
        if (model == nullptr) return;
        const v3d_CEngModelTexLayer* layer = nullptr;
        // The negative case must come first: converted to an unsigned size, -1 would become a huge
        // index. With two texture layers, 0 and 1 select one and 2 selects none.
        if (m_layer < 0)
            layer = &model->mapLayer;
        else if (static_cast<std::size_t>(m_layer) < model->texLayers.size())
            layer = &model->texLayers[std::size_t(m_layer)];
        if (layer == nullptr || layer->coords.data == nullptr) return;
        const v3d_CEngModelStream<v3d_CUtilVec2<float>>& coords = layer->coords;
        // Transient coordinates keep no source, so that no batch takes them for uploaded data.
        if (coords.id.stamp != 0) {
            // Owner, stamp and key together identify the coordinates, so data that changes needs a
            // different identity to be told apart from the earlier contents.
            out.source = coords.id.owner;
            out.sourceKey[0] = coords.id.stamp;
            out.sourceKey[1] = coords.id.key;
        }
        out.type = v3d_DrvGfxElem::Float2;
        out.stride = sizeof(v3d_CUtilVec2<float>);
        // Only the pointer is handed over, not a copy of the coordinates.
        out.data = coords.data;
    }

private:
    int m_layer;
};

class GivenAttrGfx final : public v3d_CEngAttrChanGfx {
public:
    explicit GivenAttrGfx(int index) : m_index(index) {}

    int GetNeeds() override { return 0; }
    void GetTexMatrix(v3d_CUtilMat4x4<float>& out, v3d_CEngRenderJob* job) override {
        // The lookup is repeated on each call because the channels belong to the job, and this
        // object may serve jobs with different lists.
        if (v3d_CEngAttrChanGfx* given = Given(job)) given->GetTexMatrix(out, job);
    }
    void GetStream(int vertexCount, v3d_CDrvGfxStream& out, v3d_CEngRenderJob* job,
                   const v3d_CEngModelMesh* model) override {
        if (v3d_CEngAttrChanGfx* given = Given(job)) given->GetStream(vertexCount, out, job, model);
    }

private:
    v3d_CEngAttrChanGfx* Given(v3d_CEngRenderJob* job) const {
        // With two given channels, index 1 is the last valid one. An entry within range may itself
        // be null, which callers treat like a missing one.
        if (job == nullptr || m_index < 0 || m_index >= job->params.attrChannels.GetCount()) return nullptr;
        return job->params.attrChannels[m_index];
    }

    int m_index;
};

}  // namespace

void v3d_CEngAttrChanStdCoordsDef::Init(v3d_CEngShaderEnv* env, const v3d_CUtilStr&, const v3d_CUtilStr&,
                                        v3d_CUtilQlmChunk* params) {
    // Without an environment there is no message handler to pass, but the fields are still read.
    v3d_CUtilQlmExtract fields(env != nullptr ? env->GetMsgHandler() : nullptr, params);
    layer = fields.ExtractInt("layer", false, 0);
    fields.Finish();
}

void v3d_CEngAttrChanStdCoordsDef::CreateGfx(v3d_CUtilPtr<v3d_CEngAttrChanGfx>& out, v3d_CEngGfxEnv*) {
    out = new CoordsGfx(layer);
}

void v3d_CEngAttrChanStdGivenDef::Init(v3d_CEngShaderEnv* env, const v3d_CUtilStr&, const v3d_CUtilStr&,
                                       v3d_CUtilQlmChunk* params) {
    v3d_CUtilQlmExtract fields(env != nullptr ? env->GetMsgHandler() : nullptr, params);
    index = fields.ExtractInt("index", false, 0);
    fields.Finish();
}

void v3d_CEngAttrChanStdGivenDef::CreateGfx(v3d_CUtilPtr<v3d_CEngAttrChanGfx>& out, v3d_CEngGfxEnv*) {
    out = new GivenAttrGfx(index);
}
