// What the entity module's tests share: the core test environment with mod_entity admitted, and test
// actors that stand for the neighbours of the module's actors: a mover with a settable transformation
// that applies the motions it is sent, a configuration actor with float fields, and an actor whose
// object calls answer an object of no engine class.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "mod/core/mod_fixture.h"
#include "mod/entity/module.h"

namespace {

/// A probe whose total transformation is `transf` and that claims the commands of `understood`; "add_motion" composes
/// the motion onto it (the motion in the mover's own frame), and every command is logged as a probe logs it.
class Mover : public Probe {
public:
    v3d_FrmTranslQuatf translquatfCall(V3D_FRM_SLOT_PARAMS()) override {
        if (cmd == "get_totaltransf" || cmd == "get_transf") return transf;
        return Probe::translquatfCall(info, sender, cmd);
    }
    v3d_FrmActorPtr actorCall(V3D_FRM_SLOT_PARAMS()) override {
        if (cmd == "get_actor") return answerActor;
        return Probe::actorCall(info, sender, cmd);
    }
    bool HasCmd(v3d_CFrmCmd cmd) override {
        for (const std::string& known : understood)
            if (cmd == known.c_str()) return true;
        return false;
    }
    void callTranslquatf(V3D_FRM_SLOT_PARAMS(, const v3d_FrmTranslQuatf& param)) override {
        if (cmd == "add_motion") transf = transf.Concat(param);
        Probe::callTranslquatf(info, sender, cmd, param);
    }

    v3d_FrmTranslQuatf transf = v3d_FrmTranslQuatf::Identity();
    v3d_FrmActorPtr answerActor;
    std::vector<std::string> understood;
};

/// Answers "select_field_req" and "field_access_float" from `fields`; an unknown field reads 0.
class FloatConfig : public Probe {
public:
    void callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) override {
        if (cmd == "select_field_req") selected = std::string(param.View());
        Probe::callStr(info, sender, cmd, param);
    }
    float floatCall(V3D_FRM_SLOT_PARAMS()) override {
        if (cmd == "field_access_float") return fields.count(selected) != 0 ? fields[selected] : 0.0f;
        return Probe::floatCall(info, sender, cmd);
    }

    std::map<std::string, float> fields;
    std::string selected;
};

/// Answers every object call with a plain component object, which no engine class is.
class WrongObj : public Probe {
public:
    v3d_FrmObjPtr objCall(V3D_FRM_SLOT_PARAMS()) override {
        Probe::objCall(info, sender, cmd);
        return new v3d_CCompObj;
    }
};

constexpr v3d_CompTableEntry kEntityTestActors[] = {
    v3d_CompEntry<Mover>("mover"),
    v3d_CompEntry<FloatConfig>("config"),
    v3d_CompEntry<WrongObj>("wrong"),
};

v3d_CCompModuleEntry* EntityTestModule(const char* buildTag) {
    static v3d_CCompTableModule module("etest", kEntityTestActors);
    return module.Admit(buildTag);
}

class EntityTest : public ModTest {
protected:
    EntityTest() {
        disp->Admit(rec.Handler(), "shell", "mod_entity", v3d_ModEntityEntry, nullptr);
        disp->Admit(rec.Handler(), "shell", "etest", EntityTestModule, nullptr);
    }

    /// A test actor of the kind ("mover", "config", "wrong") registered under the name, held here.
    template <class T>
    T* Add(const char* kind, const char* name) {
        const std::string config = std::string("name \"") + name + "\"";
        v3d_CUtilPtr<T> actor = MakeAs<T>((std::string("etest.") + kind).c_str(), config, name);
        probes.push_back(actor.Get());
        return actor.Get();
    }
    Mover* AddMover(const char* name) { return Add<Mover>("mover", name); }
};

}  // namespace
