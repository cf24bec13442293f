// What the tests of the engine base module's factory, state and graphics environment actors share:
// the core fixture's environment with a temporary allocator, a storage manager and a resource manager
// over files in memory; the engine base, engine, I/O and Quilm modules registered; configuration
// data actors from Quilm text; a shader module "ebshader" whose one factory ("echo") makes a shader of
// every type and logs it; and source actors that answer object calls with what a test gives
// them, so that a factory actor can be wired to any object, also one of the wrong class.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "eng/interf/shader.h"
#include "eng/state/module.h"
#include "frm/eng/res/res_files.h"
#include "mod/core/mod_fixture.h"
#include "mod/engbase/module.h"
#include "mod/io/module.h"
#include "mod/quilm/module.h"
#include "util/mem/mem_stack.h"
#include "util/stream/storage.h"

namespace {

/// Registers under its "name" and answers each object call in `answers`, or `anyAnswer` when it is set;
/// every other call goes to the actor base.
class ObjSource final : public v3d_CFrmActor {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override {
        v3d_CFrmConfig cfg(*this, scope, param);
        cfg.Name().Finish();
        cfg.Register(m_entry);
    }
    v3d_FrmObjPtr objCall(V3D_FRM_SLOT_PARAMS()) override {
        const auto found = answers.find(std::string(cmd.View()));
        if (found != answers.end()) return found->second;
        if (anyAnswer) return anyAnswer;
        return v3d_CFrmActor::objCall(info, sender, cmd);
    }

    std::map<std::string, v3d_FrmObjPtr> answers;
    /// The answer to every other object call, when set.
    v3d_FrmObjPtr anyAnswer;

private:
    v3d_CFrmAdminEntry m_entry;
};

constexpr v3d_CompTableEntry kFactoryTestActors[] = {
    v3d_CompEntry<ObjSource>("source"),
};

v3d_CCompModuleEntry* FactoryTestModule(const char* buildTag) {
    static v3d_CCompTableModule module("ebtest", kFactoryTestActors);
    return module.Admit(buildTag);
}

/// What the shader module "ebshader" was asked, in order.

std::vector<std::string>& ShaderLog() {
    static std::vector<std::string> log;
    return log;
}

class EchoShaderDef final : public v3d_CEngShaderDef {
public:
    void AddNotify(v3d_CUtilNotify*) override {}
    void GetBound(v3d_CUtilVec3<float>&, v3d_CUtilVec3<float>&, v3d_EngParamBlock, v3d_CEngModelDef*, bool) override {}
    std::uint32_t GetMethodMask(v3d_EngParamBlock, v3d_CEngModelDef*, bool) override { return 0; }
    void CreateGfx(v3d_CUtilPtr<v3d_CEngShaderGfx>&, v3d_CUtilNotifyStore*, v3d_CEngGfxEnv*) override {}
};

class EchoShaderFactory final : public v3d_CEngShaderFactory {
public:
    void SetEnv(v3d_CEngShaderEnv* env, const v3d_CUtilStr&) override {
        lastEnv = env;
        ShaderLog().push_back("SetEnv");
    }
    void CreateDef(v3d_CUtilPtr<v3d_CEngShaderDef>& result, const v3d_CUtilStr&, const v3d_CUtilStr&,
                   const v3d_CUtilStr& typeName, v3d_CEngShaderFactory*, const v3d_CUtilQlmChunk*) override {
        ShaderLog().push_back("CreateDef " + std::string(typeName.View()));
        result = new EchoShaderDef;
    }
    static inline v3d_CEngShaderEnv* lastEnv = nullptr;
};

constexpr v3d_CompTableEntry kShaderModule[] = {
    v3d_CompEntry<EchoShaderFactory>("echo"),
};

v3d_CCompModuleEntry* ShaderModule(const char* buildTag) {
    static v3d_CCompTableModule module("ebshader", kShaderModule);
    return module.Admit(buildTag);
}

/// An object of no class any factory actor asks for.
class Stranger final : public v3d_CCompObj {};

class FactoryTest : public ModTest {
protected:
    FactoryTest() {
        disp->Admit(rec.Handler(), "shell", "eng_imp", v3d_EngImpEntry, nullptr);
        disp->Admit(rec.Handler(), "shell", "mod_io", v3d_ModIoEntry, nullptr);
        disp->Admit(rec.Handler(), "shell", "mod_engbase", v3d_ModEngBaseEntry, nullptr);
        disp->Admit(rec.Handler(), "shell", "mod_qlm", v3d_ModQlmEntry, nullptr);
        disp->Admit(rec.Handler(), "shell", "ebtest", FactoryTestModule, nullptr);
        disp->Admit(rec.Handler(), "shell", "ebshader", ShaderModule, nullptr);
        ShaderLog().clear();
        EchoShaderFactory::lastEnv = nullptr;
        env->SetMemStack(v3d_CUtilPtr<v3d_CUtilMemStack>(new v3d_CUtilMemStackStd).Get());
        env->SetStorageMgr(v3d_CUtilPtr<v3d_CUtilStorageMgr>(new v3d_CUtilStdStorageMgr).Get());
        env->SetResMgr(files.Get());
    }

    /// A source actor "name" in the scope answering cmd with obj.
    ObjSource* AddSource(const char* name, const char* cmd, v3d_CCompObj* obj) {
        v3d_CUtilPtr<ObjSource> source = MakeAs<ObjSource>("ebtest.source", std::string("name \"") + name + "\"");
        source->answers[cmd] = obj;
        sources.push_back(source);
        return source.Get();
    }

    /// A configuration data actor "cfg" in the scope holding the text's tree.
    v3d_FrmActorPtr Config(std::string_view text) {
        config = nullptr;
        config = Make("mod_qlm.data", "name \"cfg\"", "cfg");
        config->callChunk("test", nullptr, "set_root", Chunk(text).Get());
        return config;
    }

    /// The object the actor answers to cmd, as a T (null for none or another class).
    template <class T>
    static T* ObjOf(v3d_CFrmActor* actor, const char* cmd) {
        return dynamic_cast<T*>(actor->objCall("test", nullptr, cmd).Get());
    }

    /// The first argument of each error, which is where it was reported.
    std::vector<std::string> ErrorPlaces() const {
        std::vector<std::string> places;
        for (const auto& e : rec.errors) places.emplace_back(e.msg.GetArgCount() > 0 ? e.msg.GetArg(0).View() : "");
        return places;
    }
    /// "key arg1" of each error, for errors about a name.
    std::vector<std::string> ErrorsWithFirstArg() const {
        std::vector<std::string> out;
        for (const auto& e : rec.errors)
            out.push_back(std::string(e.msg.m_Code.View()) + " " +
                          (e.msg.GetArgCount() > 1 ? std::string(e.msg.GetArg(1).View()) : std::string()));
        return out;
    }

    v3d_CUtilPtr<ResFiles> files{new ResFiles};
    v3d_FrmActorPtr config;
    std::vector<v3d_CUtilPtr<ObjSource>> sources;
};

}  // namespace
