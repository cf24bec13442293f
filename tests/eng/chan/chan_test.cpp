// The channel modules: their components by name, and what each channel binds or streams for a job,
// over hand-made jobs and geometry records.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "comp/core/factory.h"
#include "eng/chan/attr_chans.h"
#include "eng/chan/module.h"
#include "eng/chan/tex_chans.h"
#include "eng/interf/eng_obj.h"
#include "eng/interf/model_mesh.h"
#include "eng/interf/render_job.h"
#include "eng/interf/shader.h"
#include "eng/interf/shader_env.h"
#include "eng/interf/tex.h"
#include "eng/support/still_tex.h"
#include "frm/eng/paint/given_attr_chan.h"
#include "util/mem/mem_stack.h"
#include "util/quilm/text_reader.h"
#include "util/quilm/tree.h"
#include "util/stream/mem_stream.h"
#include "util/stream/msg_recorder.h"

namespace {

v3d_CUtilQlmChunkPtr Params(std::string_view text) {
    v3d_CUtilPtr<v3d_CUtilMemStream> stream = new v3d_CUtilMemStream(nullptr, "chan", "chan.sdr");
    stream->Write(static_cast<int>(text.size()), text.data());
    stream->SetPos(0);
    int encoding = 0;
    v3d_CUtilQlmChunkPtr chunk;
    v3d_UtilQlmTextLoadChunk(nullptr, "chan", stream.Get(), true, encoding, chunk);
    return chunk;
}

/// Makes a texture of id 42 for any name, remembering the names.
class NameTexFactory final : public v3d_CEngTexFactory {
public:
    void SetEnv(const v3d_CEngObjFactoryEnv&, const v3d_CUtilStr&) override {}
    void CreateTexDef(v3d_CUtilPtr<v3d_CEngTexDef>& result, const v3d_CUtilStr&, const v3d_CUtilStr&,
                      const v3d_CUtilStr& name) override {
        names.emplace_back(name.View());
        result = new StillTexDef(42);
    }
    std::vector<std::string> names;
};

class ChanEnv final : public v3d_CEngShaderEnv {
public:
    explicit ChanEnv(v3d_CUtilMsgHandler* handler) : m_handler(handler) {}
    v3d_CUtilMsgHandler* GetMsgHandler() override { return m_handler.Get(); }
    v3d_CCompFactoryDisp* GetFactoryDisp() override { return nullptr; }
    v3d_CUtilMemStack* GetMemStack() override { return nullptr; }
    v3d_CUtilStorageMgr* GetStorageMgr() override { return nullptr; }
    v3d_CDrvResMgr* GetResMgr() override { return nullptr; }
    v3d_CEngUtilStdTexPool* GetTexPool() override { return nullptr; }
    v3d_CDrvBitmapParser* GetBitmapParser() override { return nullptr; }
    v3d_CEngTexFactory* GetTexFactory() override { return texFactory; }
    v3d_CEngShaderProgFactory* GetShaderProgFactory() override { return nullptr; }
    v3d_CEngGfxBatchMgr* GetGfxBatchMgr() override { return nullptr; }
    v3d_CCompObj* GetNameScope() override { return nullptr; }
    void CreateShaderDef(v3d_CUtilPtr<v3d_CEngShaderDef>& result, const v3d_CUtilStr&, const v3d_CUtilStr&,
                         v3d_CUtilQlmChunk*) override {
        result = nullptr;
    }

    v3d_CEngTexFactory* texFactory = nullptr;

private:
    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_handler;
};

/// A binding that remembers its record long enough to resolve it.
struct Bound {
    v3d_CDrvGfxTexBinding binding;
    std::vector<int> Resolve(int variants) const {
        std::vector<int> ids;
        for (int v = 0; v < variants; ++v) ids.push_back(binding.Resolve(v));
        return ids;
    }
};

class ChanTest : public ::testing::Test {
protected:
    ChanTest() { stack->BeginFrame(); }
    ~ChanTest() override { stack->EndFrame(); }

    template <class Def>
    v3d_CUtilPtr<Def> Make(v3d_CCompModuleEntry* entry, const char* component, std::string_view params) {
        const v3d_CUtilPtr<v3d_CCompFactory> factory = entry->CreateFactory(msgs.Handler(), "test", nullptr, 0);
        v3d_CUtilPtr<Def> def =
            dynamic_cast<Def*>(factory->Create(msgs.Handler(), "test", component, v3d_CompBuildKey).Get());
        if (def) def->Init(env.Get(), "type info", "def info", Params(params).Get());
        return def;
    }
    Bound BindTex(std::string_view component, std::string_view params) {
        Bound out;
        const auto def = Make<v3d_CEngTexChanDef>(v3d_EngTexChanStdEntry(v3d_CompBuildTag), component.data(), params);
        if (!def) return out;
        v3d_CUtilPtr<v3d_CEngTexChanGfx> gfx;
        def->CreateGfx(gfx, nullptr);
        if (gfx) gfx->GetBinding(out.binding, &job);
        keep.push_back(gfx);
        return out;
    }

    MsgRecorder msgs;
    v3d_CUtilPtr<ChanEnv> env = new ChanEnv(msgs.Handler());
    v3d_CUtilPtr<v3d_CUtilMemStack> stack{new v3d_CUtilMemStackStd};
    v3d_CEngRenderJobCtx jobCtx;
    v3d_CEngRenderJob job;
    std::vector<v3d_CUtilPtr<v3d_CEngTexChanGfx>> keep;
};

TEST_F(ChanTest, TheModulesMakeTheirComponentsByName) {
    const struct {
        v3d_CCompModuleEntry* (*entry)(const char*);
        const char* module;
        const char* component;
        bool tex;
    } cases[] = {
        {v3d_EngTexChanStdEntry, "eng_texchan_std", "inst_tex", true},
        {v3d_EngTexChanStdEntry, "eng_texchan_std", "named_tex", true},
        {v3d_EngTexChanStdEntry, "eng_texchan_std", "given_tex", true},
        {v3d_EngAttrChanStdEntry, "eng_attrchan_std", "model_coords", false},
        {v3d_EngAttrChanStdEntry, "eng_attrchan_std", "given_attr", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.entry("other"), nullptr);
        v3d_CCompModuleEntry* entry = c.entry(v3d_CompBuildTag);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->GetModuleName(), c.module);
        const v3d_CUtilPtr<v3d_CCompFactory> factory = entry->CreateFactory(msgs.Handler(), "test", nullptr, 0);
        const v3d_CUtilPtr<v3d_CCompObj> made = factory->Create(msgs.Handler(), "test", c.component, v3d_CompBuildKey);
        EXPECT_EQ(dynamic_cast<v3d_CEngTexChanDef*>(made.Get()) != nullptr, c.tex) << c.component;
        EXPECT_EQ(dynamic_cast<v3d_CEngAttrChanDef*>(made.Get()) != nullptr, !c.tex) << c.component;
    }
    EXPECT_TRUE(msgs.errors.empty());

    v3d_CCompModuleEntry* effect = v3d_EngAttrChanEffectEntry(v3d_CompBuildTag);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->GetModuleName(), "eng_attrchan_effect");
    const v3d_CUtilPtr<v3d_CCompFactory> empty = effect->CreateFactory(msgs.Handler(), "test", nullptr, 0);
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->Create(msgs.Handler(), "test", "model_coords", v3d_CompBuildKey));
    EXPECT_EQ(msgs.LastCode(), "comp/core/comp_obj.factory.unknown_type");
}

TEST_F(ChanTest, InstanceTexturesGoBySlotOrByTheLayersFamilyTable) {
    const int texIds[] = {11, 12, 13};
    const std::int32_t families[] = {2, 0, 5};
    const std::int32_t mapFamilies[] = {1, 1, -1};
    const std::int32_t familyIndexCounts[] = {3, 3, 3};
    v3d_CEngModelTexLayer layers[1];
    layers[0].texIndexPerFamily = families;
    v3d_CEngModelMesh mesh;
    mesh.texLayers = layers;
    mesh.mapLayer.texIndexPerFamily = mapFamilies;
    mesh.familyIndexCounts = familyIndexCounts;
    job.texIds = texIds;
    job.texCount = 3;
    job.plainGeom = &mesh;

    const struct {
        const char* params;
        std::vector<int> ids;  // per draw group 0 to 3; 0 asks for the default texture
    } cases[] = {
        {"", {13, 11, 0, 0}},                                         // slot 5 and group 3 lie outside
        {"layer 0", {13, 11, 0, 0}},   {"layer -1", {12, 12, 0, 0}},  // the light-map layer; -1 names no slot
        {"layer 4", {11, 11, 11, 11}},                                // no such layer: the first slot
        {"slot 1", {12, 12, 12, 12}},  {"slot 2 layer -1", {13, 13, 13, 13}}, {"slot 3", {0, 0, 0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(BindTex("inst_tex", c.params).Resolve(4), c.ids) << c.params;

    job.texIds = nullptr;
    job.texCount = 0;
    EXPECT_EQ(BindTex("inst_tex", "slot 0").Resolve(2), (std::vector<int>{0, 0})) << "no textures fetched";
    EXPECT_TRUE(msgs.errors.empty());

    const auto def = Make<v3d_CEngTexChanDef>(v3d_EngTexChanStdEntry(v3d_CompBuildTag), "inst_tex", "");
    v3d_CUtilPtr<v3d_CEngTexChanGfx> gfx;
    def->CreateGfx(gfx, nullptr);
    EXPECT_EQ(gfx->GetNeeds(), v3d_EngChanNeedsTextures);
}

TEST_F(ChanTest, ANamedTextureComesFromTheEnvironmentsFactory) {
    NameTexFactory factory;
    env->texFactory = &factory;
    EXPECT_EQ(BindTex("named_tex", R"(name "t/stone.dds")").Resolve(2), (std::vector<int>{42, 42}));
    EXPECT_EQ(factory.names, std::vector<std::string>{"t/stone.dds"});
    EXPECT_EQ(keep.back()->GetFixedTexId(), 42);
    EXPECT_EQ(keep.back()->GetNeeds(), 0);
    EXPECT_TRUE(msgs.errors.empty());

    // Without a name, or without a factory: reported or silent, and the default texture.
    EXPECT_EQ(BindTex("named_tex", "").Resolve(1), std::vector<int>{0});
    EXPECT_EQ(msgs.LastCode(), "util/quilm/util_qlm_extract.field_not_found");
    env->texFactory = nullptr;
    EXPECT_EQ(BindTex("named_tex", R"(name "t/stone.dds")").Resolve(1), std::vector<int>{0});
    EXPECT_EQ(factory.names.size(), 1u);
}

TEST_F(ChanTest, GivenTexturesComeFromTheJobOrFromTheFrameTextureStack) {
    class Fixed final : public v3d_CEngTexChanGfx {
    public:
        explicit Fixed(int id) : m_id(id) {}
        int GetNeeds() override { return 0; }
        int GetFixedTexId() override { return m_id; }
        void GetBinding(v3d_CDrvGfxTexBinding& out, v3d_CEngRenderJob*) override { out.texIds = {&m_id, 1}; }

    private:
        int m_id;
    };
    Fixed a(1), b(2), c(3), d(4);
    job.jobCtx = &jobCtx;
    job.params.texChannels.PushBack(*stack, &a);
    job.params.texChannels.PushBack(*stack, &b);
    jobCtx.frameTextures.PushBack(*stack, &c);
    jobCtx.frameTextures.PushBack(*stack, &d);

    const struct {
        const char* params;
        int id;
    } cases[] = {
        {"", 1},        {"index 1", 2},         {"index 2", 0},         {"index -1", 0},
        {"frame 1", 4}, {"index 1 frame 1", 3}, {"index 2 frame 1", 0},
    };
    for (const auto& k : cases)
        EXPECT_EQ(BindTex("given_tex", k.params).Resolve(1), std::vector<int>{k.id}) << k.params;
    EXPECT_TRUE(msgs.errors.empty());
}

TEST_F(ChanTest, ModelCoordinatesStreamALayerWithTheModelsIdentity) {
    const v3d_CUtilVec2<float> coords0[] = {{0, 0}};
    const v3d_CUtilVec2<float> coords1[] = {{1, 1}};
    const v3d_CUtilVec2<float> mapCoords[] = {{2, 2}};
    const v3d_CUtilPtrBase owner;
    v3d_CEngModelTexLayer layers[2];
    layers[0].coords.data = coords0;
    layers[1].coords = {{7, &owner, 9}, coords1};
    v3d_CEngModelMesh mesh;
    mesh.texLayers = layers;
    mesh.mapLayer.coords = {{8, &owner, 0}, mapCoords};

    const struct {
        const char* params;
        const void* data;
        const v3d_CUtilPtrBase* source;
        std::uintptr_t key0, key1;
    } cases[] = {
        {"", coords0, nullptr, 0, 0},  // transient: no identity
        {"layer 1", coords1, &owner, 7, 9},
        {"layer -1", mapCoords, &owner, 8, 0},
        {"layer 2", nullptr, nullptr, 0, 0},
    };
    for (const auto& c : cases) {
        const auto def = Make<v3d_CEngAttrChanDef>(v3d_EngAttrChanStdEntry(v3d_CompBuildTag), "model_coords", c.params);
        v3d_CUtilPtr<v3d_CEngAttrChanGfx> gfx;
        def->CreateGfx(gfx, nullptr);
        ASSERT_TRUE(gfx);
        v3d_CDrvGfxStream s;
        gfx->GetStream(1, s, &job, &mesh);
        EXPECT_EQ(s.data, c.data) << c.params;
        EXPECT_EQ(s.source, c.source) << c.params;
        EXPECT_EQ(s.sourceKey[0], c.key0) << c.params;
        EXPECT_EQ(s.sourceKey[1], c.key1) << c.params;
        if (c.data != nullptr) {
            EXPECT_EQ(s.type, v3d_DrvGfxElem::Float2);
            EXPECT_EQ(s.stride, 8);
        }
        v3d_CUtilMat4x4<float> m = v3d_CUtilMat4x4<float>::Identity();
        gfx->GetTexMatrix(m, &job);
        EXPECT_EQ(m, v3d_CUtilMat4x4<float>::Identity());
        v3d_CDrvGfxStream none;
        gfx->GetStream(1, none, &job, nullptr);
        EXPECT_EQ(none.data, nullptr);
    }
    EXPECT_TRUE(msgs.errors.empty());
}

TEST_F(ChanTest, GivenAttributesHandOnTheJobsChannel) {
    const float points[] = {1, 2};
    const v3d_CUtilPtr<v3d_CEngUtilGivenAttrChanGfx> given = new v3d_CEngUtilGivenAttrChanGfx;
    given->texMatrix.m[3] = 5;
    given->stream.type = v3d_DrvGfxElem::Float2;
    given->stream.stride = 8;
    given->stream.data = points;
    job.params.attrChannels.PushBack(*stack, nullptr);
    job.params.attrChannels.PushBack(*stack, given.Get());

    for (const auto& [params, found] : {std::pair{"index 1", true}, {"", false}, {"index 2", false}}) {
        const auto def = Make<v3d_CEngAttrChanDef>(v3d_EngAttrChanStdEntry(v3d_CompBuildTag), "given_attr", params);
        v3d_CUtilPtr<v3d_CEngAttrChanGfx> gfx;
        def->CreateGfx(gfx, nullptr);
        v3d_CUtilMat4x4<float> m = v3d_CUtilMat4x4<float>::Identity();
        gfx->GetTexMatrix(m, &job);
        v3d_CDrvGfxStream s;
        gfx->GetStream(1, s, &job, nullptr);
        EXPECT_EQ(m.m[3], found ? 5.0f : 0.0f) << params;
        EXPECT_EQ(s.data, found ? static_cast<const void*>(points) : nullptr) << params;
    }
    EXPECT_TRUE(msgs.errors.empty());
}

}  // namespace
