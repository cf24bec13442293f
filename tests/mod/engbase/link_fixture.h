// What the tests of the link, image, mark and cursor actors share: the factory fixture with an engine
// factory actor "eng", a state factory "sf" and a state actor "state_world", and sinks that record the
// events and objects a link actor hands its control or receive targets.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "eng/interf/client_image.h"
#include "eng/interf/eng_pos.h"
#include "eng/link/link_make.h"
#include "mod/engbase/factory_fixture.h"
#include "mod/engbase/state_actor.h"

namespace {

/// Registers under its "name"; records "slot cmd args" of every command it gets and keeps the last
/// object given with each object command.
class LinkSink final : public v3d_CFrmActor {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override {
        v3d_CFrmConfig cfg(*this, scope, param);
        cfg.Name().Finish();
        cfg.Register(m_entry);
    }
    void call(V3D_FRM_SLOT_PARAMS()) override { Log("call", info, sender, cmd, ""); }
    void callInt(V3D_FRM_SLOT_PARAMS(, int v)) override { Log("callInt", info, sender, cmd, std::to_string(v)); }
    void callIntInt(V3D_FRM_SLOT_PARAMS(, int a, int b)) override {
        Log("callIntInt", info, sender, cmd, std::to_string(a) + " " + std::to_string(b));
    }
    void callFloat(V3D_FRM_SLOT_PARAMS(, float v)) override { Log("callFloat", info, sender, cmd, std::to_string(v)); }
    void callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& v)) override {
        Log("callStr", info, sender, cmd, "'" + std::string(v.View()) + "'");
    }
    void callVec3f(V3D_FRM_SLOT_PARAMS(, const v3d_FrmVec3f& v)) override {
        Log("callVec3f", info, sender, cmd, Floats(&v.x, 3));
    }
    void callQuatf(V3D_FRM_SLOT_PARAMS(, const v3d_FrmQuatf& v)) override {
        Log("callQuatf", info, sender, cmd, Floats(&v.x, 4));
    }
    void callMat3x3f(V3D_FRM_SLOT_PARAMS(, const v3d_FrmMat3x3f& v)) override {
        Log("callMat3x3f", info, sender, cmd, Floats(&v.m[0], 9));
    }
    void callTranslquatf(V3D_FRM_SLOT_PARAMS(, const v3d_FrmTranslQuatf& v)) override {
        Log("callTranslquatf", info, sender, cmd, Floats(&v.t.x, 3) + " " + Floats(&v.q.x, 4));
    }
    void callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* obj)) override {
        objs[std::string(cmd.View())] = obj;
        Log("callObj", info, sender, cmd, obj != nullptr ? "obj" : "none");
    }

    template <class T>
    T* Obj(const char* cmd) const {
        const auto found = objs.find(cmd);
        return found == objs.end() ? nullptr : dynamic_cast<T*>(found->second.Get());
    }

    std::vector<std::string> log;
    /// The sender's name of each entry of the log.
    std::vector<std::string> senders;
    std::map<std::string, v3d_FrmObjPtr> objs;

private:
    static std::string Floats(const float* f, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += (i > 0 ? " " : "") + std::to_string(f[i]);
        return out;
    }
    void Log(const char* slot, const v3d_CUtilStr&, v3d_CFrmActor* sender, v3d_CFrmCmd cmd, const std::string& args) {
        std::string line = std::string(slot) + " " + cmd.GetChars();
        if (!args.empty()) line += " " + args;
        log.push_back(line);
        senders.emplace_back(v3d_FrmGetActorName(sender).View());
    }

    v3d_CFrmAdminEntry m_entry;
};

constexpr v3d_CompTableEntry kLinkTestActors[] = {
    v3d_CompEntry<LinkSink>("sink"),
};

v3d_CCompModuleEntry* LinkTestModule(const char* buildTag) {
    static v3d_CCompTableModule module("eblink", kLinkTestActors);
    return module.Admit(buildTag);
}

class LinkTest : public FactoryTest {
protected:
    LinkTest() {
        disp->Admit(rec.Handler(), "shell", "eblink", LinkTestModule, nullptr);
        v3d_EngLinkRegisterMakers();
    }

    /// The engine factory "eng", the state factory "sf" without resource factories and the state
    /// actor "state_world".
    void MakeWorld() {
        eng = Make("mod_engbase.engfactory", R"(name "eng" factory_type "eng_imp.eng_factory")");
        sf = Make("mod_engbase.statefactory", R"(name "sf" engfactory "eng" modelfactory "" posgenfactory ""
            physfactory "" shaderfactory "" texfactory "" wavefactory "")");
        world = MakeAs<v3d_CModEngBaseState>(
            "mod_engbase.state", R"(name "state_world" statefactory_actor "sf" statefactory_cmd "create_stateobj")");
    }
    v3d_CEngState* State() const { return world ? world->GetState() : nullptr; }

    LinkSink* AddSink(const char* name) {
        v3d_CUtilPtr<LinkSink> sink = MakeAs<LinkSink>("eblink.sink", std::string("name \"") + name + "\"", name);
        sinks.push_back(sink);
        return sink.Get();
    }

    std::vector<std::string> Codes() const {
        std::vector<std::string> codes;
        for (const auto& e : rec.errors) codes.emplace_back(e.msg.m_Code.View());
        return codes;
    }

    v3d_FrmActorPtr eng;
    v3d_FrmActorPtr sf;
    v3d_CUtilPtr<v3d_CModEngBaseState> world;
    std::vector<v3d_CUtilPtr<LinkSink>> sinks;
};

}  // namespace
