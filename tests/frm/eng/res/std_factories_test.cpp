/*
 * Checks the two factories that take a name of the form "component|rest", ask the component
 * dispatcher for the module factory named before the bar and hand it the rest. Fakes registered
 * under the module "mod" write each call into one shared log, so the tests see which calls were
 * made, in which order and with which strings. A message recorder collects the errors, which are
 * compared by their codes. SetUp has to clear the log first, since it outlives the single test.
 */
#include "frm/eng/res/std_factories.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "comp/core/factory.h"
#include "comp/util/factory_disp.h"
#include "util/stream/msg_recorder.h"

namespace {

// A module shader factory that answers a definition for every type and logs what it was asked.
class EchoShaderDef final : public v3d_CEngShaderDef {
public:
    void AddNotify(v3d_CUtilNotify*) override {}
    void GetBound(v3d_CUtilVec3<float>&, v3d_CUtilVec3<float>&, v3d_EngParamBlock, v3d_CEngModelDef*, bool) override {}
    std::uint32_t GetMethodMask(v3d_EngParamBlock, v3d_CEngModelDef*, bool) override { return 0; }
    void CreateGfx(v3d_CUtilPtr<v3d_CEngShaderGfx>&, v3d_CUtilNotifyStore*, v3d_CEngGfxEnv*) override {}
};

// The factories that write here are created inside ModFactory, out of the tests' reach, so they
// use this one static log instead of being handed one.
std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

class EchoShaderFactory final : public v3d_CEngShaderFactory {
public:
    void SetEnv(v3d_CEngShaderEnv* env, const v3d_CUtilStr& info) override {
        // The suffix " env" appears just for a non-null environment, so the expected "SetEnv i
        // env" proves both the info string and the pointer.
        Log().push_back("SetEnv " + std::string(info.View()) + (env != nullptr ? " env" : ""));
    }
    void CreateDef(v3d_CUtilPtr<v3d_CEngShaderDef>& result, const v3d_CUtilStr&, const v3d_CUtilStr& resBase,
                   const v3d_CUtilStr& typeName, v3d_CEngShaderFactory*, const v3d_CUtilQlmChunk*) override {
        Log().push_back("CreateDef " + std::string(resBase.View()) + " " + std::string(typeName.View()));
        result = new EchoShaderDef;
    }
};

class EchoObj final : public v3d_CEngObj {};

class EchoObjFactory final : public v3d_CEngObjFactory {
public:
    void SetEnv(const v3d_CEngObjFactoryEnv& env, const v3d_CUtilStr& info) override {
        // The object test fills in no resMgr and therefore expects plain "SetEnv i", without "
        // res".
        Log().push_back("SetEnv " + std::string(info.View()) + (env.resMgr != nullptr ? " res" : ""));
    }
    void CreateObj(v3d_CUtilPtr<v3d_CEngObj>& result, const v3d_CUtilStr&, const v3d_CUtilStr&,
                   const v3d_CUtilStr& name, v3d_CCompObj*, v3d_CCompObj*) override {
        Log().push_back("CreateObj " + std::string(name.View()));
        result = new EchoObj;
    }
};

// Module "mod": "shaders" and "objects" are factories, "other" is a component of neither kind.
class ModFactory final : public v3d_CCompFactory {
public:
    v3d_CUtilPtr<v3d_CCompObj> Create(v3d_CUtilMsgHandler*, const v3d_CUtilStr&, const v3d_CUtilStr& typeName,
                                      const v3d_CUtilStr& buildKey) override {
        // Logged before the type is looked at, so a request that ends in an error leaves an entry
        // too. The typeName is the part after the module: "mod.shaders" arrives as "shaders".
        Log().push_back("Create " + std::string(typeName.View()) + " " + std::string(buildKey.View()));
        if (typeName == "shaders") return new EchoShaderFactory;
        if (typeName == "objects") return new EchoObjFactory;
        // A real object and not null, so that the caller gets as far as checking the class and
        // reports wrong_type.
        if (typeName == "other") return new EchoObj;
        return nullptr;
    }
};

class ShaderEnv final : public v3d_CEngShaderEnv {
public:
    // Both pointers are borrowed. They lead to members of the fixture, which outlive the
    // environment made inside a test.
    ShaderEnv(v3d_CUtilMsgHandler* handler, v3d_CCompFactoryDisp* disp) : m_handler(handler), m_disp(disp) {}
    v3d_CUtilMsgHandler* GetMsgHandler() override { return m_handler; }
    v3d_CCompFactoryDisp* GetFactoryDisp() override { return m_disp; }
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

private:
    v3d_CUtilMsgHandler* m_handler;
    v3d_CCompFactoryDisp* m_disp;
};

class StdFactoriesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log().clear();
        disp->Register(msgs.Handler(), "test", "mod", new ModFactory);
    }
    // The codes in the order they were reported, so a test can compare kinds of error without
    // their texts.
    std::vector<std::string> Codes() const {
        std::vector<std::string> codes;
        for (const auto& e : msgs.errors) codes.emplace_back(e.msg.m_Code.View());
        return codes;
    }

    // Declared before disp and so destroyed after it, because the registration was given this
    // recorder's handler.
    MsgRecorder msgs;
    v3d_CUtilPtr<v3d_CCompFactoryDisp> disp{new v3d_CCompFactoryDisp};
};

TEST_F(StdFactoriesTest, ShaderTypesSplitAtTheFirstBarAndModuleFactoriesAreKept) {
    v3d_CUtilPtr<ShaderEnv> env(new ShaderEnv(msgs.Handler(), disp.Get()));
    v3d_CUtilPtr<v3d_CEngFrmStdShaderFactory> factory(new v3d_CEngFrmStdShaderFactory(env.Get()));
    // Only the first bar splits: "mod.shaders" names the factory and "basic|x" reaches it whole.
    // The second request uses the same component, so the log shows one Create and one SetEnv, with
    // the info "i" of the first request, but two CreateDef entries.
    EXPECT_TRUE(v3d_EngCreateShaderDef(factory.Get(), "i", "b/", "mod.shaders|basic|x", nullptr, nullptr));
    EXPECT_TRUE(v3d_EngCreateShaderDef(factory.Get(), "j", "b/", "mod.shaders|", nullptr, nullptr));
    EXPECT_EQ(Log(), (std::vector<std::string>{"Create shaders cvsds5o_h82m9b", "SetEnv i env", "CreateDef b/ basic|x",
                                               "CreateDef b/ "}));
    EXPECT_TRUE(msgs.errors.empty());

    // Failures keep nothing, so each request tries again; a wrong class is reported as such.
    Log().clear();
    // Had the failed result been remembered, the second request would leave no Create entry and
    // the log would hold one line instead of two.
    EXPECT_FALSE(v3d_EngCreateShaderDef(factory.Get(), "k", "", "mod.other|a", nullptr, nullptr));
    EXPECT_FALSE(v3d_EngCreateShaderDef(factory.Get(), "k", "", "mod.other|a", nullptr, nullptr));
    EXPECT_EQ(Log().size(), 2u);
    EXPECT_EQ(Codes(), (std::vector<std::string>(2, "comp/core/comp_obj.factory.wrong_type")));
    msgs.errors.clear();
    // The bar is there, with nothing in front of it, so this is not the missing separator that the
    // next request reports.
    EXPECT_FALSE(v3d_EngCreateShaderDef(factory.Get(), "k", "", "|a", nullptr, nullptr));
    EXPECT_TRUE(msgs.errors.empty()) << "an empty component type makes nothing";
    EXPECT_FALSE(v3d_EngCreateShaderDef(factory.Get(), "k", "", "nosep", nullptr, nullptr));
    ASSERT_EQ(Codes(), std::vector<std::string>{"eng/frm/eng_frm_stdshaderfactory.no_sep"});
    EXPECT_EQ(msgs.errors[0].msg.FormatText(), "k: Engine shader type \"nosep\" has no separator \"|\". ");
}

TEST_F(StdFactoriesTest, ObjectNamesPassTheExcludePatternThenSplitAtTheFirstBar) {
    v3d_CEngObjFactoryEnv env;
    env.msgHandler = msgs.Handler();
    env.factoryDisp = disp.Get();
    // The last argument is the exclude pattern. It is applied before the separator is looked for:
    // "skip_no_separator" has no bar and still causes no error.
    v3d_CUtilPtr<v3d_CEngFrmStdObjFactory> factory(new v3d_CEngFrmStdObjFactory(env, "objs", "*skip*"));
    EXPECT_FALSE(v3d_EngCreateObj(factory.Get(), "i", "", "skip_no_separator"));
    EXPECT_TRUE(msgs.errors.empty()) << "excluded names are not reported";
    EXPECT_TRUE(Log().empty());
    EXPECT_TRUE(v3d_EngCreateObj(factory.Get(), "i", "", "mod.objects|file.smr#a|b"));
    EXPECT_TRUE(v3d_EngCreateObj(factory.Get(), "i", "", "mod.objects|"));
    EXPECT_EQ(Log(), (std::vector<std::string>{"Create objects cvsds5o_h82m9b", "SetEnv i", "CreateObj file.smr#a|b",
                                               "CreateObj "}));
    // The empty name does not match "*skip*", so it goes on to the separator check and is reported
    // there.
    EXPECT_FALSE(v3d_EngCreateObj(factory.Get(), "i", "", ""));
    // "mod.shaders" does create a component, an EchoShaderFactory, but that is no object factory,
    // hence the second code.
    EXPECT_FALSE(v3d_EngCreateObj(factory.Get(), "i", "", "mod.shaders|x"));
    EXPECT_EQ(Codes(), (std::vector<std::string>{"eng/frm/eng_frm_stdobjfactory.no_sep",
                                                 "comp/core/comp_obj.factory.wrong_type"}));
}

}  // namespace
