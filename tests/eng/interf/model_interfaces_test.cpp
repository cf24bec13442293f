// Do-nothing implementations of every interface, so that a missing body or a signature that cannot
// be implemented shows at compile time, plus the few rules the records themselves carry.
#include <gtest/gtest.h>

#include <type_traits>

#include "eng/interf/access_int.h"
#include "eng/interf/bitmap_parser.h"
#include "eng/interf/channel.h"
#include "eng/interf/gfx_env.h"
#include "eng/interf/model.h"
#include "eng/interf/model_mesh.h"
#include "eng/interf/model_tree.h"
#include "eng/interf/packet_eval.h"
#include "eng/interf/serv_link_eval.h"
#include "eng/interf/shader_env.h"
#include "eng/interf/state_pre_ser.h"
#include "eng/interf/tex.h"
#include "eng/interf/video_parser.h"
#include "eng/interf/wave_parser.h"
#include "eng/support/still_tex.h"
#include "util/mem/mem_stack.h"

namespace {

// Overrides just the calls that need a body. IsPointVisible, CreateBoundTest and GetCollisionTree
// are left to the base class, so the first test reads the inherited defaults through this object;
// overriding one of them here would make that test check the stub instead.
class NullModelInst final : public v3d_CEngModelInst {
public:
    void AddNotify(v3d_CUtilNotify&) override {}
    void ReleaseSource() override {}
    const v3d_CEngModelMesh* Query(v3d_CUtilMemStack&, const v3d_CEngModelQuery&) override { return nullptr; }
    void EnumMeshes(v3d_CUtilMemStackArray<const v3d_CEngModelMesh*>&, v3d_CUtilMemStack&) override {}
};

class NullModelDef final : public v3d_CEngModelDef {
public:
    void AddNotify(v3d_CUtilNotify&) override {}
    v3d_CUtilStr GetAuxText(bool) override { return {}; }
    int GetAuxCount(bool) override { return 0; }
    v3d_CUtilStr GetAuxName(bool, int) override { return {}; }
    float GetAuxValue(bool, int) override { return 0; }
    int GetBoneCount(bool) override { return 0; }
    v3d_CUtilStr GetBoneName(bool, int) override { return {}; }
    int GetTexCount(bool) override { return 0; }
    v3d_CUtilStr GetTexName(bool, int) override { return {}; }
    int GetMapExtCount(bool) override { return 0; }
    v3d_CUtilVec2<float> GetMapExt(bool, int) override { return {}; }
    // Both results go out through references, so they are written even here: a body that left them
    // alone would hand the caller back whatever its variables held before.
    void GetBound(v3d_CUtilVec3<float>& centre, v3d_CUtilVec3<float>& halfExtents,
                  std::span<const v3d_CUtilTranslQuat<float>>, bool) override {
        centre = {};
        halfExtents = {};
    }
    v3d_EngModelMethod GetMethodMask(bool) override { return v3d_EngModelMethod::None; }
    // Makes a new instance on each call and hands it over in an owning pointer. The first test
    // gets its instance this way, through the interface, and not by naming NullModelInst.
    v3d_CUtilPtr<v3d_CEngModelInst> CreateInst() override { return v3d_CUtilPtr<v3d_CEngModelInst>(new NullModelInst); }
    int AddCollisionShape(v3d_CEngPhysWorld&) override { return 0; }
    void AllowSourceRelease() override {}
};

class NullTexChanGfx final : public v3d_CEngTexChanGfx {
public:
    int GetNeeds() override { return v3d_EngChanNeedsTextures; }
    int GetFixedTexId() override { return 0; }
    void GetBinding(v3d_CDrvGfxTexBinding&, v3d_CEngRenderJob*) override {}
};

class NullAttrChanGfx final : public v3d_CEngAttrChanGfx {
public:
    int GetNeeds() override { return 0; }
    void GetTexMatrix(v3d_CUtilMat4x4<float>&, v3d_CEngRenderJob*) override {}
    void GetStream(int, v3d_CDrvGfxStream&, v3d_CEngRenderJob*, const v3d_CEngModelMesh*) override {}
};

class NullTexChanDef final : public v3d_CEngTexChanDef {
public:
    void Init(v3d_CEngShaderEnv*, const v3d_CUtilStr&, const v3d_CUtilStr&, v3d_CUtilQlmChunk*) override {}
    // The new object goes into the caller's pointer instead of being returned. The environment
    // argument is never read, which is why the test can pass null for it.
    void CreateGfx(v3d_CUtilPtr<v3d_CEngTexChanGfx>& out, v3d_CEngGfxEnv*) override { out = new NullTexChanGfx; }
};

class NullAttrChanDef final : public v3d_CEngAttrChanDef {
public:
    void Init(v3d_CEngShaderEnv*, const v3d_CUtilStr&, const v3d_CUtilStr&, v3d_CUtilQlmChunk*) override {}
    void CreateGfx(v3d_CUtilPtr<v3d_CEngAttrChanGfx>& out, v3d_CEngGfxEnv*) override { out = new NullAttrChanGfx; }
};

// A still texture of one driver id.
// Makes a still texture for every name, and remembers the last one asked for.
class StillTexFactory final : public v3d_CEngTexFactory {
public:
    void SetEnv(const v3d_CEngObjFactoryEnv&, const v3d_CUtilStr&) override {}
    void CreateTexDef(v3d_CUtilPtr<v3d_CEngTexDef>& result, const v3d_CUtilStr&, const v3d_CUtilStr& resBase,
                      const v3d_CUtilStr& name) override {
        // Plain joining with no separator added, so the base has to bring its own slash: "base/"
        // and "stone" give "base/stone". The first name argument is ignored and leaves no trace
        // here.
        asked = resBase + name;
        // The 7 is the id that the test expects back from GetTexId, after the definition has made
        // its graphics object.
        result = new StillTexDef(7);
    }

    // Overwritten by each CreateTexDef call and public, so a test can see which arguments reached
    // the factory.
    v3d_CUtilStr asked;
};

// Every getter answers null and CreateShaderDef leaves the result pointer as it was passed, so
// this environment can be created and held but offers no service to code that would use one.
class NullShaderEnv final : public v3d_CEngShaderEnv {
public:
    v3d_CUtilMsgHandler* GetMsgHandler() override { return nullptr; }
    v3d_CCompFactoryDisp* GetFactoryDisp() override { return nullptr; }
    v3d_CUtilMemStack* GetMemStack() override { return nullptr; }
    v3d_CUtilStorageMgr* GetStorageMgr() override { return nullptr; }
    v3d_CDrvResMgr* GetResMgr() override { return nullptr; }
    v3d_CEngUtilStdTexPool* GetTexPool() override { return nullptr; }
    v3d_CDrvBitmapParser* GetBitmapParser() override { return nullptr; }
    v3d_CEngTexFactory* GetTexFactory() override { return nullptr; }
    v3d_CEngShaderProgFactory* GetShaderProgFactory() override { return nullptr; }
    v3d_CEngGfxBatchMgr* GetGfxBatchMgr() override { return nullptr; }
    v3d_CCompObj* GetNameScope() override { return nullptr; }
    void CreateShaderDef(v3d_CUtilPtr<v3d_CEngShaderDef>&, const v3d_CUtilStr&, const v3d_CUtilStr&,
                         v3d_CUtilQlmChunk*) override {}
};

// Supplies Serialize and nothing else. GetCompType stays the inherited one, and its behaviour is
// checked in the first test.
class NullStatePreSer final : public v3d_CEngStatePreSer {
public:
    void Serialize(v3d_CCompSerCtx&, const v3d_CUtilStr&) override {}
};

class NullServLinkEval final : public v3d_CEngServLinkEval {
public:
    void OnBinaryCreated(v3d_CEngServBinary&) override {}
    void OnImageCreated(v3d_CEngServImage&) override {}
};

class NullPacketEval final : public v3d_CEngPacketEval {
public:
    void Receive(v3d_CUtilStream&) override {}
};

// Reports "no bitmap" by returning null. The video and wave stubs below have result pointers as
// parameters instead and leave those untouched.
class NullBitmapParser final : public v3d_CDrvBitmapParser {
public:
    void Init(const v3d_CDrvParserEnv&) override {}
    v3d_CUtilPtr<v3d_CUtilBitmap> ReadBitmap(v3d_CUtilMsgHandler*, const v3d_CUtilStr&, v3d_CUtilStream&,
                                             const v3d_CUtilStr&) override {
        return nullptr;
    }
};

class NullVideoParser final : public v3d_CDrvVideoParser {
public:
    void Init(const v3d_CDrvParserEnv&) override {}
    void OpenVideo(v3d_CUtilPtr<v3d_CDrvVideo>&, const v3d_CUtilStr&, const v3d_CUtilStr&) override {}
};

class NullWaveParser final : public v3d_CDrvWaveParser {
public:
    void Init(const v3d_CDrvParserEnv&) override {}
    void ReadWaveIdent(v3d_CUtilPtr<v3d_CEngWaveData>&, v3d_CUtilMsgHandler*, const v3d_CUtilStr&,
                       const v3d_CUtilStr&) override {}
    void ReadWaveStream(v3d_CUtilPtr<v3d_CEngWaveData>&, v3d_CUtilMsgHandler*, const v3d_CUtilStr&,
                        v3d_CUtilStream&) override {}
};

// Much of the check happens at compile time: a `new` of a class that still has a pure virtual
// method does not compile. Holding each object through its interface pointer also shows that the
// stub converts to that interface. An interface that gains a pure virtual method needs a body in
// its stub above before this builds again.
TEST(EngModelInterfTest, DoNothingImplementationsAreComplete) {
    v3d_CUtilPtr<v3d_CEngModelDef> def(new NullModelDef);
    v3d_CUtilPtr<v3d_CEngModelInst> inst = def->CreateInst();
    // An ASSERT and not an EXPECT, because the lines below dereference the instance and the test
    // has to stop if there is none.
    ASSERT_TRUE(inst);
    v3d_CUtilMemStackStd mem;
    // The defaults that a model kind without cells or a collision tree inherits.
    EXPECT_TRUE(inst->IsPointVisible(mem, false, {1, 2, 3}));
    EXPECT_EQ(inst->CreateBoundTest(mem, false, {}, {}), nullptr);
    EXPECT_TRUE(inst->GetCollisionTree(true).IsEmpty());
    EXPECT_EQ(inst->Query(mem, v3d_CEngModelQuery{}), nullptr);

    v3d_CUtilPtr<v3d_CEngShaderEnv> shaderEnv(new NullShaderEnv);
    v3d_CUtilPtr<v3d_CEngStatePreSer> holder(new NullStatePreSer);
    // Both strings start non-empty so that the inherited GetCompType has something to clear. With
    // empty strings the two checks below would pass even if the call wrote nothing.
    v3d_CUtilStr typeName("x"), typeVersion("y");
    holder->GetCompType(typeName, typeVersion);
    EXPECT_TRUE(typeName.IsEmpty());
    EXPECT_TRUE(typeVersion.IsEmpty());
    v3d_CUtilPtr<v3d_CEngServLinkEval> linkEval(new NullServLinkEval);
    v3d_CUtilPtr<v3d_CEngPacketEval> packetEval(new NullPacketEval);
    EXPECT_TRUE(shaderEnv && linkEval && packetEval);

    v3d_CUtilPtr<v3d_CDrvBitmapParser> bitmaps(new NullBitmapParser);
    v3d_CUtilPtr<v3d_CDrvVideoParser> videos(new NullVideoParser);
    v3d_CUtilPtr<v3d_CDrvWaveParser> waves(new NullWaveParser);
    bitmaps->Init(v3d_CDrvParserEnv{});
    EXPECT_TRUE(videos && waves);

    v3d_CUtilPtr<v3d_CEngTexChanDef> texChan(new NullTexChanDef);
    v3d_CUtilPtr<v3d_CEngAttrChanDef> attrChan(new NullAttrChanDef);
    // Both pointers start empty, so finding them set afterwards proves that CreateGfx filled them.
    v3d_CUtilPtr<v3d_CEngTexChanGfx> texGfx;
    v3d_CUtilPtr<v3d_CEngAttrChanGfx> attrGfx;
    texChan->CreateGfx(texGfx, nullptr);
    attrChan->CreateGfx(attrGfx, nullptr);
    EXPECT_TRUE(texGfx && attrGfx);

    v3d_CUtilPtr<v3d_CEngTexDef> texDef(new StillTexDef(7));
    v3d_CUtilPtr<v3d_CEngTexGfx> tex;
    texDef->CreateGfx(tex, nullptr);
    ASSERT_TRUE(tex);
    // The id given to the definition comes out unchanged for the argument 0.5 here and for 0 in
    // the next test, as a still texture has one id throughout.
    EXPECT_EQ(tex->GetTexId(0.5f), 7);
}

TEST(EngModelInterfTest, NullSafeTextureCreatorsForwardOrAnswerNull) {
    // With no factory or no definition the helpers must return an empty pointer and not
    // dereference the null. Callers can then chain the two calls and test just the final result.
    EXPECT_FALSE(v3d_EngCreateTexDef(nullptr, v3d_CUtilStr("i"), v3d_CUtilStr("base/"), v3d_CUtilStr("stone")));
    EXPECT_FALSE(v3d_EngCreateTexGfx(nullptr, nullptr));

    // Held by its concrete type, unlike the objects in the first test, because `asked` is not part
    // of the interface. The local pointer keeps ownership while the helper gets the raw pointer
    // from Get().
    v3d_CUtilPtr<StillTexFactory> factory(new StillTexFactory);
    const v3d_CUtilPtr<v3d_CEngTexDef> def =
        v3d_EngCreateTexDef(factory.Get(), v3d_CUtilStr("i"), v3d_CUtilStr("base/"), v3d_CUtilStr("stone"));
    ASSERT_TRUE(def);
    EXPECT_EQ(factory->asked, v3d_CUtilStr("base/stone"));
    const v3d_CUtilPtr<v3d_CEngTexGfx> gfx = v3d_EngCreateTexGfx(def.Get(), nullptr);
    ASSERT_TRUE(gfx);
    EXPECT_EQ(gfx->GetTexId(0), 7);
}

TEST(EngModelInterfTest, PurposesMapToTheStoredUsageBits) {
    // Pairs as the model files store them: codes 7 and 8 have their bits crossed.
    struct Case {
        v3d_EngModelPurpose purpose;
        std::uint32_t bit;
    };
    // The bits do not simply double from one purpose to the next: Trace has 0x10 but PointTest has
    // 0x40, and 0x20 belongs to Reserved8. A shift by the purpose code would therefore fail here.
    // The values 10 and -1 are made by casts and must give no bit, just like None.
    const Case cases[] = {{v3d_EngModelPurpose::Paint, 0x1},
                          {v3d_EngModelPurpose::ShadowPrecise, 0x2},
                          {v3d_EngModelPurpose::Shadow, 0x4},
                          {v3d_EngModelPurpose::Collision, 0x8},
                          {v3d_EngModelPurpose::Trace, 0x10},
                          {v3d_EngModelPurpose::PointTest, 0x40},
                          {v3d_EngModelPurpose::Reserved7, 0x80},
                          {v3d_EngModelPurpose::Reserved8, 0x20},
                          {v3d_EngModelPurpose::SimpleShadow, 0x200},
                          {v3d_EngModelPurpose::None, 0},
                          {v3d_EngModelPurpose(10), 0},
                          {v3d_EngModelPurpose(-1), 0}};
    for (const Case& c : cases) {
        // The purpose is printed as a number so that a failure names its row, including the rows
        // built from casts.
        EXPECT_EQ(std::uint32_t(v3d_EngModelUsageOf(c.purpose)), c.bit) << int(c.purpose);
    }
    // The first argument is what a variant offers, the second what is asked. Extra offered bits do
    // no harm, but a partial match is not enough: Paint alone fails when Paint and Shadow are both
    // asked.
    EXPECT_TRUE(v3d_EngModelHasAll(v3d_EngModelUsage::Paint | v3d_EngModelUsage::Shadow, v3d_EngModelUsage::Shadow));
    EXPECT_FALSE(v3d_EngModelHasAll(v3d_EngModelUsage::Paint, v3d_EngModelUsage::Paint | v3d_EngModelUsage::Shadow));
    // No bits asked: every variant qualifies.
    EXPECT_TRUE(v3d_EngModelHasAll(v3d_EngModelUsage::None, v3d_EngModelUsage::None));
    // Method bits of purposes 4 to 7, and the visibility-cell model's answer, its cells' kind bit.
    EXPECT_EQ(std::uint32_t(v3d_EngModelMethod::Collision | v3d_EngModelMethod::Trace | v3d_EngModelMethod::PointTest |
                            v3d_EngModelMethod::Reserved7),
              0x1Bu);
    // The two constants belong to different enums, so both are cast before comparing. Changing one
    // value without the other fails here.
    EXPECT_EQ(std::uint32_t(v3d_EngModelMethod::VisibCell), std::uint32_t(v3d_EngInstKindVisibCell));
}

TEST(EngModelInterfTest, MeshRecordStartsClearAndTransientDataDropsItsIdentity) {
    // A record with a trivial destructor can be dropped together with its stack memory, with no
    // destructor call. Adding a member that owns memory, such as a vector, stops the build at this
    // line.
    static_assert(std::is_trivially_destructible_v<v3d_CEngModelMesh>);
    // Declared without braces, so the cleared values checked below must come from the record's own
    // initialisers and not from the way it is created.
    v3d_CEngModelMesh mesh;
    EXPECT_EQ(mesh.vertexCount, 0);
    EXPECT_EQ(mesh.points.data, nullptr);
    EXPECT_EQ(mesh.purpose, v3d_EngModelPurpose::None);

    static const v3d_CUtilVec3<float> stored[1] = {{1, 2, 3}};
    static const v3d_CUtilVec3<float> skinned[1] = {{4, 5, 6}};
    // Stamp and key are made nonzero first; otherwise the zeros expected at the end would prove
    // nothing about SetTransient.
    mesh.points.id = {7, nullptr, 9};
    mesh.points.data = stored;
    // Replaces the data address and clears the identity in one call. If the old identity stayed,
    // it would go on describing `stored` while the data is already `skinned`.
    mesh.points.SetTransient(skinned);
    EXPECT_EQ(mesh.points.data, skinned);
    EXPECT_EQ(mesh.points.id.stamp, 0u);
    EXPECT_EQ(mesh.points.id.key, 0u);
}

TEST(EngModelInterfTest, GfxEnvFeaturesReplaceAndReportAbsence) {
    v3d_CUtilPtr<v3d_CEngGfxEnv> env(new v3d_CEngGfxEnv);
    // Starts as true so that the false expected after the lookup must have been written by
    // GetFeature.
    bool found = true;
    EXPECT_FALSE(env->GetFeature("shadows", found));
    EXPECT_FALSE(found);
    env->SetFeature("shadows", true);
    env->SetFeature("bloom", false);
    EXPECT_TRUE(env->GetFeature("shadows", found));
    EXPECT_TRUE(found);
    // A feature that is switched off and one that was never set both return false; `found` alone
    // tells them apart. Here "bloom" is off but present, while "shadows" was absent at the first
    // lookup.
    EXPECT_FALSE(env->GetFeature("bloom", found));
    EXPECT_TRUE(found);
    // Setting a known name again replaces its value and adds no second entry, so the count below
    // stays at 2.
    env->SetFeature("shadows", false);
    EXPECT_FALSE(env->GetFeature("shadows", found));
    ASSERT_EQ(env->GetFeatures().size(), 2u);
    // "bloom" comes first although "shadows" was set before it: the features are listed by name,
    // not in the order they were added.
    EXPECT_EQ(env->GetFeatures().begin()->first, "bloom");
}

}  // namespace
