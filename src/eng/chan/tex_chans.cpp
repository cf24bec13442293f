/*
 * Chooses the textures bound for a paint stage: from the drawn instance, from a texture looked up
 * by name, or from channels handed down by the job or the frame. Definitions read their parameters
 * in `Init` and pass them to drawing objects in `CreateGfx`; `GetBinding` then fills the binding
 * for each draw. Bindings carry spans into memory owned elsewhere, so the job's arrays, the
 * geometry or the channel itself must outlive their use. If nothing suits, the binding stays as it
 * was passed.
 */
#include "eng/chan/tex_chans.h"

#include "eng/interf/eng_obj.h"
#include "eng/interf/model_mesh.h"
#include "eng/interf/render_job.h"
#include "eng/interf/shader_env.h"
#include "util/quilm/extract.h"

namespace {

class InstTexGfx final : public v3d_CEngTexChanGfx {
public:
    InstTexGfx(int slot, int layer) : m_slot(slot), m_layer(layer) {}

    int GetNeeds() override { return v3d_EngChanNeedsTextures; }
    int GetFixedTexId() override { return 0; }
    void GetBinding(v3d_CDrvGfxTexBinding& out, v3d_CEngRenderJob* job) override {
        // The count must be positive before the cast below, which would turn a negative one into
        // an enormous span.
        if (job == nullptr || job->texIds == nullptr || job->texCount <= 0) return;
        const std::span<const int> texIds(job->texIds, static_cast<std::size_t>(job->texCount));
        if (m_slot >= 0) {
            // A fixed slot binds a single texture for the whole draw: of four ids, slot 2 gives a
            // span holding just the third, and slot 4 gives nothing. The layer plays no part then.
            if (static_cast<std::size_t>(m_slot) < texIds.size()) out.texIds = texIds.subspan(std::size_t(m_slot), 1);
            return;
        }
        // With a negative slot all ids are offered, and the layer's table says which of them each
        // family uses.
        out.texIds = texIds;
        // The plain geometry wins if both are set; the skinned one is the fallback.
        const v3d_CEngModelMesh* geom = job->plainGeom != nullptr ? job->plainGeom : job->skinnedGeom;
        if (geom == nullptr) return;
        const v3d_CEngModelTexLayer* layer = nullptr;
        if (m_layer < 0)
            layer = &geom->mapLayer;
        else if (static_cast<std::size_t>(m_layer) < geom->texLayers.size())
            layer = &geom->texLayers[std::size_t(m_layer)];
        // Without a family table every group takes the first slot.
        if (layer != nullptr && layer->texIndexPerFamily != nullptr)
            out.variantTable = {layer->texIndexPerFamily, geom->familyIndexCounts.size()};
    }

private:
    int m_slot;
    int m_layer;
};

class NamedTexGfx final : public v3d_CEngTexChanGfx {
public:
    explicit NamedTexGfx(v3d_CEngTexGfx* tex) : m_tex(tex) {}

    int GetNeeds() override { return 0; }
    int GetFixedTexId() override { return m_tex ? m_tex->GetTexId(0) : 0; }
    void GetBinding(v3d_CDrvGfxTexBinding& out, v3d_CEngRenderJob*) override {
        // Asked per draw: a texture that finishes loading changes its id.
        m_id = GetFixedTexId();
        // An id of 0 stands for no texture, both here and when `m_tex` is null.
        if (m_id != 0) out.texIds = {&m_id, 1};
    }

private:
    v3d_CUtilPtr<v3d_CEngTexGfx> m_tex;
    int m_id = 0;
};

class GivenTexGfx final : public v3d_CEngTexChanGfx {
public:
    GivenTexGfx(int index, bool frame) : m_index(index), m_frame(frame) {}

    int GetNeeds() override { return 0; }
    int GetFixedTexId() override { return 0; }
    void GetBinding(v3d_CDrvGfxTexBinding& out, v3d_CEngRenderJob* job) override {
        if (v3d_CEngTexChanGfx* given = Given(job)) given->GetBinding(out, job);
    }

private:
    v3d_CEngTexChanGfx* Given(v3d_CEngRenderJob* job) const {
        if (job == nullptr || m_index < 0) return nullptr;
        // Without `frame`, the index counts from the front of the job's own channel list.
        if (!m_frame) {
            const auto& list = job->params.texChannels;
            return m_index < list.GetCount() ? list[m_index] : nullptr;
        }
        if (job->jobCtx == nullptr) return nullptr;
        const auto& stack = job->jobCtx->frameTextures;
        // Counts back from the newest entry: with three on the stack, index 0 gives element 2,
        // index 2 gives element 0 and index 3 gives null.
        return m_index < stack.GetCount() ? stack[stack.GetCount() - 1 - m_index] : nullptr;
    }

    int m_index;
    bool m_frame;
};

}  // namespace

void v3d_CEngTexChanStdInstDef::Init(v3d_CEngShaderEnv* env, const v3d_CUtilStr&, const v3d_CUtilStr&,
                                     v3d_CUtilQlmChunk* params) {
    v3d_CUtilQlmExtract fields(env != nullptr ? env->GetMsgHandler() : nullptr, params);
    // The default of -1 selects the per-family choice in `InstTexGfx` instead of one fixed slot.
    slot = fields.ExtractInt("slot", false, -1);
    layer = fields.ExtractInt("layer", false, 0);
    fields.Finish();
}

void v3d_CEngTexChanStdInstDef::CreateGfx(v3d_CUtilPtr<v3d_CEngTexChanGfx>& out, v3d_CEngGfxEnv*) {
    out = new InstTexGfx(slot, layer);
}

void v3d_CEngTexChanStdNamedDef::Init(v3d_CEngShaderEnv* env, const v3d_CUtilStr& typeInfo, const v3d_CUtilStr&,
                                      v3d_CUtilQlmChunk* params) {
    v3d_CUtilQlmExtract fields(env != nullptr ? env->GetMsgHandler() : nullptr, params);
    v3d_CUtilStr nameInfo;
    fields.ExtractStr(name, nameInfo, "name", true, v3d_CUtilStr());
    fields.Finish();
    v3d_CEngTexFactory* factory = env != nullptr ? env->GetTexFactory() : nullptr;
    // Leaves `tex` unset, which `CreateGfx` accepts: the channel is still made, but it reports id
    // 0 and binds nothing.
    if (factory == nullptr || name.IsEmpty()) return;
    // Passes the origin of the name itself if there is one, else that of the component's type.
    factory->CreateTexDef(tex, nameInfo.IsEmpty() ? typeInfo : nameInfo, v3d_CUtilStr(), name);
}

void v3d_CEngTexChanStdNamedDef::CreateGfx(v3d_CUtilPtr<v3d_CEngTexChanGfx>& out, v3d_CEngGfxEnv* gfxEnv) {
    v3d_CUtilPtr<v3d_CEngTexGfx> texGfx;
    if (tex) tex->CreateGfx(texGfx, gfxEnv);
    // `NamedTexGfx` takes its own counted reference, so the texture survives when the local
    // pointer goes out of scope.
    out = new NamedTexGfx(texGfx.Get());
}

void v3d_CEngTexChanStdGivenDef::Init(v3d_CEngShaderEnv* env, const v3d_CUtilStr&, const v3d_CUtilStr&,
                                      v3d_CUtilQlmChunk* params) {
    v3d_CUtilQlmExtract fields(env != nullptr ? env->GetMsgHandler() : nullptr, params);
    index = fields.ExtractInt("index", false, 0);
    // Decides which collection `index` refers to, and with it the direction of counting.
    frame = fields.ExtractBool("frame", false, false);
    fields.Finish();
}

void v3d_CEngTexChanStdGivenDef::CreateGfx(v3d_CUtilPtr<v3d_CEngTexChanGfx>& out, v3d_CEngGfxEnv*) {
    out = new GivenTexGfx(index, frame);
}
