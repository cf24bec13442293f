// What the tests of the engine object module's trigger and inform actors share: the engine base
// fixture with the module registered, a recorder actor that writes every call it gets into one log
// (actors by name), a state actor that hands out the fixture's engine state and a response registry,
// and a scene actor that selects positions and instances by name.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "eng/interf/eng_inst.h"
#include "eng/interf/eng_mode.h"
#include "eng/interf/eng_pos.h"
#include "frm/actor/call_text.h"
#include "frm/actor/config.h"
#include "frm/eng/ser/eng_ser.h"
#include "mod/engbase/engbase_fixture.h"
#include "mod/engbase/resp_registry.h"
#include "mod/engobj/module.h"

namespace {

/// Every call a recorder received, as "name slot cmd params", in order.
std::vector<std::string>& RecLog() {
    static std::vector<std::string> log;
    return log;
}

inline std::string ParamText(int v) {
    return Text(v);
}
inline std::string ParamText(float v) {
    return Text(v);
}
inline std::string ParamText(const v3d_CUtilStr& v) {
    return "'" + Text(v) + "'";
}
inline std::string ParamText(v3d_CFrmActor* actor) {
    return actor != nullptr ? "@" + Text(v3d_FrmGetActorName(actor)) : "@null";
}
inline std::string ParamText(v3d_CCompObj* obj) {
    if (obj == nullptr) return "obj:null";
    if (auto* pos = dynamic_cast<v3d_CEngPos*>(obj)) return "pos:" + Text(pos->GetName());
    return "obj";
}
template <class T>
std::string ParamText(const T&) {
    return "?";
}

/// Registers under its "name" (its actor name too), logs every call and answers an actor it holds to
/// `actorCall`; it claims the kinds of `kinds` through `HasCmd`.
class Recorder : public v3d_CFrmActor {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override {
        m_scope = scope;
        v3d_CFrmConfig cfg(*this, scope, param);
        cfg.Name().Finish();
        cfg.Register(m_entry);
        SetName(cfg.GetConfigName());
    }
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override {
        SerializeBase(ctx, info);
        v3d_CompSer(ctx, GetName(), m_scope, m_entry);
    }
    bool HasCmd(v3d_CFrmCmd cmd) override {
        for (const std::string& k : kinds)
            if (cmd == k.c_str()) return true;
        return false;
    }
    v3d_FrmActorPtr actorCall(V3D_FRM_SLOT_PARAMS()) override {
        v3d_FrmUnused(info, sender);
        RecLog().push_back(Text(GetName()) + " actorCall " + cmd.GetChars());
        return answer;
    }
    v3d_FrmTranslQuatf translquatfCall(V3D_FRM_SLOT_PARAMS()) override {
        v3d_FrmUnused(info, sender, cmd);
        return transf;
    }

#define REC_SLOT(name, R, params, args, sig)                                                                \
    void name(V3D_FRM_SLOT_PARAMS params) override {                                                        \
        v3d_FrmUnused(info, sender V3D_FRM_EXPAND args);                                                    \
        RecLog().push_back(Text(GetName()) + " " #name " " + cmd.GetChars() + Join(0 V3D_FRM_EXPAND args)); \
        if (onCall) onCall(sender, cmd);                                                                    \
    }
    V3D_FRM_COMMAND_CALLS(REC_SLOT)
#undef REC_SLOT

    template <class... A>
    static std::string Join(int, const A&... args) {
        std::string out;
        ((out += " " + ParamText(args)), ...);
        return out;
    }

    std::vector<std::string> kinds;
    v3d_FrmActorPtr answer;
    v3d_FrmTranslQuatf transf{};
    std::function<void(v3d_CFrmActor*, v3d_CFrmCmd)> onCall;
    v3d_CUtilPtr<v3d_CFrmAdmin> m_scope;
    v3d_CFrmAdminEntry m_entry;
};

/// Answers "get_stateobj", "get_respobj", "get_modeobj" with what it holds, and selects positions and
/// instances by name for "get_posobj" and "get_instobj".
class Holder : public Recorder {
public:
    v3d_FrmObjPtr objCall(V3D_FRM_SLOT_PARAMS()) override {
        v3d_FrmUnused(info, sender);
        if (cmd == "get_stateobj") return state;
        if (cmd == "get_respobj") return resp;
        if (cmd == "get_modeobj") return mode;
        if (cmd == "get_posobj") return positions.count(selected) ? positions[selected] : nullptr;
        if (cmd == "get_instobj") return insts.count(selected) ? insts[selected] : nullptr;
        return other;
    }
    void callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) override {
        if (cmd == "select_pos" || cmd == "select_inst") {
            selected = Text(param);
            return;
        }
        Recorder::callStr(info, sender, cmd, param);
    }

    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override {
        Recorder::Serialize(ctx, info);
        EngSer_PosPtr(ctx, GetName(), keep);
        EngSer_InstPtr(ctx, GetName(), keepInst);
    }

    /// Stored with the holder, so that a loaded scene keeps a position and an instance alive.
    v3d_CUtilPtr<v3d_CEngPos> keep;
    v3d_CUtilPtr<v3d_CEngInst> keepInst;
    v3d_FrmObjPtr state;
    v3d_FrmObjPtr resp;
    v3d_FrmObjPtr mode;
    v3d_FrmObjPtr other;
    std::map<std::string, v3d_FrmObjPtr> positions;
    std::map<std::string, v3d_FrmObjPtr> insts;
    std::string selected;
};

constexpr v3d_CompTableEntry kEngObjTestActors[] = {
    v3d_CompEntry<Recorder>("rec"),
    v3d_CompEntry<Holder>("holder"),
};

v3d_CCompModuleEntry* EngObjTestModule(const char* buildTag) {
    static v3d_CCompTableModule module("eotest", kEngObjTestActors);
    return module.Admit(buildTag);
}

class EngObjInformTest : public EngBaseTest {
protected:
    EngObjInformTest() {
        RecLog().clear();
        disp->Admit(rec.Handler(), "shell", "mod_engobj", v3d_ModEngObjEntry, nullptr);
        disp->Admit(rec.Handler(), "shell", "eotest", EngObjTestModule, nullptr);
        resp = new v3d_CModEngUtilResp;
        resp->SetState(state.Get());
    }

    Recorder* AddRec(const char* name) {
        v3d_CUtilPtr<Recorder> r = MakeAs<Recorder>("eotest.rec", std::string("name \"") + name + "\"", name);
        held.push_back(r.Get());
        return r.Get();
    }
    /// A holder "world" with the fixture's state, registry, position "p" and instance "i".
    Holder* AddWorld(const char* name = "world") {
        v3d_CUtilPtr<Holder> h = MakeAs<Holder>("eotest.holder", std::string("name \"") + name + "\"", name);
        h->state = state.Get();
        h->resp = resp.Get();
        h->positions["p"] = pos.Get();
        h->insts["i"] = inst.Get();
        h->keep = pos;
        h->keepInst = inst;
        held.push_back(h.Get());
        return h.Get();
    }
    v3d_FrmActorPtr Obj(const char* component, const std::string& config, const char* info = "made") {
        const v3d_FrmActorPtr actor = Make((std::string("mod_engobj.") + component).c_str(), config, info);
        EXPECT_NE(actor.Get(), nullptr) << component;
        if (actor) held.push_back(actor);
        return actor;
    }
    static std::vector<std::string> TakeLog() {
        std::vector<std::string> log = RecLog();
        RecLog().clear();
        return log;
    }

    v3d_CUtilPtr<v3d_CModEngUtilResp> resp;
    std::vector<v3d_FrmActorPtr> held;
};

using Log = std::vector<std::string>;

}  // namespace
