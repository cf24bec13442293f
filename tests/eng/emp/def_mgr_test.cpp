/*
 * Checks how the definition managers fill, share and empty the slots they keep by id. A create
 * command either stores the object handed over or asks the manager's factory for one, and GetAt
 * then shows what the slot holds. The fake factories log their requests, and a MsgRecorder
 * collects what the managers report through their handler, so a test can see both how an object
 * was made and how a failure was told. The last test chains two managers: the model definitions
 * must be in place before an instance can be made from them.
 */
#include "eng/emp/def_mgr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eng/emp/fake_defs.h"
#include "util/stream/msg_recorder.h"

namespace {

constexpr const char* kOutOfRange = "util/cont/util_array.idx_out_of_range";

// Gives the code of the message that command throws, or an empty one if it ends normally, so that
// a quiet return can be tested by comparing with an empty string. Exceptions of other types pass
// through to the test.
v3d_CUtilStr ThrownCode(const std::function<void()>& command) {
    try {
        command();
    } catch (const v3d_CUtilMsg& msg) {
        return msg.m_Code;
    }
    return {};
}

TEST(DefMgrTest, ReadyObjectIsStoredAsItIsAndShared) {
    v3d_CUtilPtr<FakeShaderFactory> factory(new FakeShaderFactory);
    v3d_CEngEmpShaderDefMgr state(nullptr, factory.Get()), image(nullptr, factory.Get());
    v3d_CUtilPtr<v3d_CEngShaderDef> def(new FakeShaderDef);
    state.CreateShader(3, "ctx", "glass", def.Get());
    image.CreateShader(3, "ctx", "glass", def.Get());
    EXPECT_EQ(state.GetAt(3), def.Get());
    EXPECT_EQ(image.GetAt(3), def.Get());
    // Three holders: the local pointer, state and image. A manager that kept a bare pointer would
    // leave the count lower.
    EXPECT_EQ(def->GetRefCount(), 3);
    EXPECT_TRUE(factory->requests.empty());
    state.Reset();
    EXPECT_EQ(def->GetRefCount(), 2) << "lives while the image holds it";
    EXPECT_EQ(state.GetAt(3), nullptr);
}

TEST(DefMgrTest, WithoutObjectTheFactoryMakesItFromContextBaseAndName) {
    v3d_CUtilPtr<FakeShaderFactory> shaders(new FakeShaderFactory);
    v3d_CUtilPtr<FakeTexFactory> texs(new FakeTexFactory);
    v3d_CUtilPtr<FakeWaveFactory> waves(new FakeWaveFactory);
    v3d_CEngEmpShaderDefMgr shaderMgr(nullptr, shaders.Get());
    v3d_CEngEmpTexDefMgr texMgr(nullptr, texs.Get());
    v3d_CEngEmpWaveDataMgr waveMgr(nullptr, waves.Get());
    // Each manager is sent the commands of all three kinds, and the request lists below show that
    // it acts on its own kind alone.
    for (v3d_CEngEmpBase* mgr : {static_cast<v3d_CEngEmpBase*>(&shaderMgr), static_cast<v3d_CEngEmpBase*>(&texMgr),
                                 static_cast<v3d_CEngEmpBase*>(&waveMgr)}) {
        mgr->SetResBase("levels/a");
        mgr->CreateShader(1, "c1", "s", nullptr);
        mgr->CreateTex(2, "c2", "t", nullptr);
        mgr->CreateWave(3, "c3", "w", nullptr);
        // Besides the slots, Reset clears the resource base, which is why the later requests have
        // nothing between the two bars, as in c4||s2.
        mgr->Reset();
        mgr->CreateShader(4, "c4", "s2", nullptr);
        mgr->CreateTex(4, "c4", "t2", nullptr);
        mgr->CreateWave(4, "c4", "w2", nullptr);
    }
    EXPECT_EQ(shaders->requests, (std::vector<std::string>{"c1|levels/a|s", "c4||s2"}));
    EXPECT_EQ(texs->requests, (std::vector<std::string>{"c2|levels/a|t", "c4||t2"}));
    EXPECT_EQ(waves->requests, (std::vector<std::string>{"c3|levels/a|w", "c4||w2"}));
    EXPECT_NE(shaderMgr.GetAt(4), nullptr);
    EXPECT_EQ(shaderMgr.GetAt(1), nullptr) << "Reset released it";
    EXPECT_NE(texMgr.GetAt(4), nullptr);
    EXPECT_NE(waveMgr.GetAt(4), nullptr);
    EXPECT_EQ(texMgr.GetResBase(), v3d_CUtilStr());
}

TEST(DefMgrTest, FactoryThatGivesNothingLeavesTheSlotEmpty) {
    v3d_CUtilPtr<FakeShaderFactory> factory(new FakeShaderFactory);
    v3d_CEngEmpShaderDefMgr mgr(nullptr, factory.Get());
    mgr.CreateShader(2, "c", "s", nullptr);
    mgr.CreateShader(2, "c", "", nullptr);
    EXPECT_EQ(mgr.GetAt(2), nullptr);
    v3d_CEngEmpShaderDefMgr none(nullptr, nullptr);
    none.CreateShader(2, "c", "s", nullptr);
    EXPECT_EQ(none.GetAt(2), nullptr);
    // Reading outside the array gives null for a negative and for a too large index, whereas
    // DestroyShader(5) further down throws.
    EXPECT_EQ(none.GetAt(-1), nullptr);
    EXPECT_EQ(none.GetAt(99), nullptr);
}

TEST(DefMgrTest, ModelAndPosGenManagersCheckTheClass) {
    MsgRecorder msgs;
    v3d_CUtilPtr<FakeObjFactory> factory(new FakeObjFactory);
    v3d_CEngEmpModelDefMgr models(msgs.Handler(), factory.Get());
    v3d_CEngEmpPosGenDefMgr posGens(msgs.Handler(), factory.Get());
    // The results show how the fake picks a class by the name: m1 passes as a model and g1 as a
    // position generator, while x2 is neither.
    models.CreateModel(1, "here", "m1", nullptr);
    posGens.CreatePosGen(1, "here", "g1");
    EXPECT_NE(models.GetAt(1), nullptr);
    EXPECT_NE(posGens.GetAt(1), nullptr);
    EXPECT_EQ(msgs.ErrorCount(), 0);

    models.CreateModel(2, "here", "x2", nullptr);
    ASSERT_EQ(msgs.ErrorCount(), 1);
    EXPECT_EQ(models.GetAt(2), nullptr);
    const v3d_CUtilMsg& msg = msgs.errors[0].msg;
    EXPECT_EQ(msg.m_Code, v3d_CUtilStr("comp/core/comp_obj.factory.wrong_type"));
    EXPECT_EQ(msg.GetArg(0), v3d_CUtilStr("here"));
    EXPECT_EQ(msg.GetArg(1), v3d_CUtilStr());
    // Arguments 2 and 3 name the class that was found and the one that was needed; FindStr gives
    // -1 when the text is absent.
    EXPECT_NE(msg.GetArg(2).FindStr("OtherObj"), -1);
    EXPECT_NE(msg.GetArg(3).FindStr("v3d_CEngModelDef"), -1);

    posGens.CreatePosGen(3, "here", "m3");  // a model is no position generator
    EXPECT_EQ(msgs.ErrorCount(), 2);
    EXPECT_EQ(posGens.GetAt(3), nullptr);
    EXPECT_EQ(factory->requests.size(), 4u) << "position generators always come from the factory";
}

/// A factory whose every file is damaged: its reader throws the report.
class DamagedFileFactory final : public v3d_CEngObjFactory {
public:
    void SetEnv(const v3d_CEngObjFactoryEnv&, const v3d_CUtilStr&) override {}
    // Throws before the object pointer is touched, so the caller has nothing to store. The message
    // carries the context as argument 0 and the name as argument 1, which the test reads back.
    void CreateObj(v3d_CUtilPtr<v3d_CEngObj>&, const v3d_CUtilStr& info, const v3d_CUtilStr&, const v3d_CUtilStr& name,
                   v3d_CCompObj*, v3d_CCompObj*) override {
        v3d_CUtilMsg msg;
        msg.m_Code = "test.damaged";
        msg.AddArg(info);
        msg.AddArg(name);
        throw msg;
    }
};

TEST(DefMgrTest, ADamagedFileIsReportedAndLeavesTheSlotEmpty) {
    MsgRecorder msgs;
    v3d_CUtilPtr<DamagedFileFactory> factory(new DamagedFileFactory);
    v3d_CEngEmpModelDefMgr models(msgs.Handler(), factory.Get());
    v3d_CEngEmpPosGenDefMgr posGens(msgs.Handler(), factory.Get());
    // Neither call is wrapped in a try: the managers must catch the message themselves and hand it
    // to the handler, or the test would end here.
    models.CreateModel(1, "here", "m1", nullptr);
    posGens.CreatePosGen(2, "there", "g2");
    EXPECT_EQ(models.GetAt(1), nullptr);
    EXPECT_EQ(posGens.GetAt(2), nullptr);
    ASSERT_EQ(msgs.ErrorCount(), 2);
    EXPECT_EQ(msgs.errors[0].msg.m_Code, v3d_CUtilStr("test.damaged"));
    EXPECT_EQ(msgs.errors[1].msg.GetArg(0), v3d_CUtilStr("there"));
    EXPECT_EQ(msgs.errors[1].msg.GetArg(1), v3d_CUtilStr("g2"));
}

TEST(DefMgrTest, DestroyBeyondTheArrayThrowsExceptForModels) {
    v3d_CUtilPtr<FakeObjFactory> factory(new FakeObjFactory);
    v3d_CEngEmpShaderDefMgr shaders(nullptr, nullptr);
    v3d_CEngEmpTexDefMgr texs(nullptr, nullptr);
    v3d_CEngEmpWaveDataMgr waves(nullptr, nullptr);
    v3d_CEngEmpPosGenDefMgr posGens(nullptr, factory.Get());
    v3d_CEngEmpModelDefMgr models(nullptr, factory.Get());
    EXPECT_EQ(ThrownCode([&] { shaders.DestroyShader(5); }), v3d_CUtilStr(kOutOfRange));
    EXPECT_EQ(ThrownCode([&] { texs.DestroyTex(5); }), v3d_CUtilStr(kOutOfRange));
    EXPECT_EQ(ThrownCode([&] { waves.DestroyWave(5); }), v3d_CUtilStr(kOutOfRange));
    EXPECT_EQ(ThrownCode([&] { posGens.DestroyPosGen(5); }), v3d_CUtilStr(kOutOfRange));
    // Models ignore an index past the end but still refuse a negative one.
    EXPECT_EQ(ThrownCode([&] { models.DestroyModel(5); }), v3d_CUtilStr());
    EXPECT_EQ(ThrownCode([&] { models.DestroyModel(-1); }), v3d_CUtilStr(kOutOfRange));
    EXPECT_EQ(ThrownCode([&] { models.CreateModel(-1, "", "m", nullptr); }), v3d_CUtilStr(kOutOfRange));
    posGens.CreatePosGen(5, "", "g");
    posGens.DestroyPosGen(5);
    EXPECT_EQ(posGens.GetAt(5), nullptr);
}

TEST(DefMgrTest, ModelInstancesFollowTheInstancesModel) {
    v3d_CUtilPtr<v3d_CEngEmpModelDefMgr> models(new v3d_CEngEmpModelDefMgr(nullptr, nullptr));
    v3d_CEngEmpModelInstMgr insts(nullptr, models.Get());
    v3d_CUtilPtr<FakeModelDef> def(new FakeModelDef);
    models->CreateModel(7, "", "m", def.Get());
    // An instance has no object until a model is set, since the definition is what makes it.
    insts.CreateInst(1, "", "i");
    EXPECT_EQ(insts.GetAt(1), nullptr);
    insts.SetInstModel(1, 7);
    // Holding the first instance keeps its memory in use, so the second cannot get the same
    // address and the comparison below is reliable.
    v3d_CUtilPtr<v3d_CEngModelInst> first(insts.GetAt(1));
    EXPECT_NE(first, nullptr);
    insts.SetInstModel(1, 7);
    EXPECT_NE(insts.GetAt(1), first.Get()) << "a new instance each time";
    EXPECT_EQ(def->instsMade, 2);
    insts.SetInstModel(1, 8);
    EXPECT_EQ(insts.GetAt(1), nullptr) << "a model without definition";
    insts.SetInstModel(1, 7);
    insts.DestroyInst(1);
    EXPECT_EQ(insts.GetAt(1), nullptr);
    insts.SetInstModel(2, 7);
    insts.Reset();
    EXPECT_EQ(insts.GetAt(2), nullptr);
}

}  // namespace
