// What the tests of groups, external children and the small position actors share: the positioned
// world's set-up with the resource manager over files held in memory, and a test actor ("loctest.step",
// serializable) that ends its set-up in the configured "state", logs each step with its frame time
// and runs the case's own code inside its step.
//
//     class MyTest : public LocationsTest {};
//     TEST_F(MyTest, Steps) { Res("a.qlm", "actor_type \"loctest.step\" actor_param { name \"a\" }"); ... }
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "frm/actor/actor_ser.h"
#include "frm/actor/admin_ser.h"
#include "frm/eng/res/res_files.h"
#include "game/world/positions_fixture.h"

namespace {

/// Every step of the test actors, as "name dt".
std::vector<std::string>& StepLog() {
    static std::vector<std::string> log;
    return log;
}

class Stepper final : public v3d_CFrmActor {
public:
    Stepper() { ++alive; }
    ~Stepper() override { --alive; }

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override {
        m_scope = scope;
        v3d_CFrmConfig cfg(*this, scope, param);
        int state = 1;
        cfg.Name().Get("state", state, 1).Finish();
        cfg.Register(m_entry);
        SetActorState(static_cast<v3d_FrmActorState>(state));
    }
    void DoneActor() override { StepLog().push_back(Label() + " done"); }
    void Action(float frameTime) override {
        char text[32];
        std::snprintf(text, sizeof text, " %g", frameTime);
        StepLog().push_back(Label() + text);
        if (onAction) onAction(*this);
        // Touches the object once more after the case's code, which may have let it go.
        ++steps;
    }
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override {
        SerializeBase(ctx, info);
        v3d_CompSer(ctx, GetName(), m_scope, m_entry, steps);
    }
    std::string Label() const { return std::string(m_entry.GetName().View()); }

    static inline int alive = 0;
    int steps = 0;
    std::function<void(Stepper&)> onAction;

private:
    v3d_CUtilPtr<v3d_CFrmAdmin> m_scope;
    v3d_CFrmAdminEntry m_entry;
};

constexpr v3d_CompTableEntry kLocTestComps[] = {
    v3d_CompEntry<Stepper>("step"),
};

v3d_CCompModuleEntry* LocTestModule(const char* buildTag) {
    static v3d_CCompTableModule module("loctest", kLocTestComps);
    return module.Admit(buildTag);
}

class LocationsTest : public PositionsTest {
protected:
    LocationsTest() {
        StepLog().clear();
        disp->Admit(rec.Handler(), "shell", "loctest", LocTestModule, nullptr);
        env->SetResMgr(files.Get());
    }
    ~LocationsTest() override { env->SetResMgr(nullptr); }

    void Res(const char* name, std::string_view text) { files->files[name] = ResText(text); }
    template <class T>
    T* As(const v3d_FrmActorPtr& actor) {
        return dynamic_cast<T*>(actor.Get());
    }
    Stepper* Step(const char* name) { return dynamic_cast<Stepper*>(scope->FindActor(name)); }
};

}  // namespace
