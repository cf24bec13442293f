/*
 * Configures a small actor from a parameter chunk through v3d_CFrmConfig and checks what it reads,
 * what it reports and what it registers. The fixture puts a counting actor into a scope as "bell";
 * a lamp gets its environment and name, then is initialised in that scope with a chunk or with
 * null. When switched on, the lamp finds its target by name in the scope, so the counter's list
 * shows what it sent, and errors are read from the inherited recorder.
 */
#include "frm/actor/config.h"

#include "frm/actor/admin.h"
#include "frm/actor/frm_fixture.h"

namespace {

// The shape of a plain configured actor: three keys besides its name, four commands.
class Lamp final : public v3d_CFrmActor {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override {
        m_scope = scope;
        v3d_CFrmConfig cfg(*this, scope, param);
        // A third argument stands in for a missing key, here "lit" and false. A missing "target"
        // just stays empty without a report, while a key that this chain does not ask for is
        // reported before Register runs.
        cfg.Name().Get("target", m_targetName).Get("on_cmd", m_onCmd, "lit").Get("initial", m_on, false).Finish();
        cfg.Register(m_entry);
        SetActorState(v3d_FrmActorState::Active);
    }
    void call(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) override {
        if (cmd == "on") return Set(true);
        if (cmd == "off") return Set(false);
        if (cmd == "toggle") return Set(!m_on);
        v3d_CFrmActor::call(info, sender, cmd);
    }
    int intCall(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) override {
        if (cmd == "is_on") return m_on;
        return v3d_CFrmActor::intCall(info, sender, cmd);
    }

private:
    // The flag changes before the early return, so a lamp without a scope still switches. The old
    // value is not compared: "on" sent to a burning lamp calls the target again.
    void Set(bool on) {
        m_on = on;
        if (!on || !m_scope) return;
        if (v3d_CFrmActorHold target(m_scope->FindActorReq(GetName(), m_targetName)); target) {
            target->call(GetName(), this, m_onCmd);
        }
    }

    v3d_CUtilPtr<v3d_CFrmAdmin> m_scope;
    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilStr m_targetName;
    v3d_CUtilStr m_onCmd;
    bool m_on = false;
};

// Counts the commands it receives.
class Counter : public v3d_CFrmActor {
public:
    void call(const v3d_CUtilStr& info, v3d_CFrmActor*, v3d_CFrmCmd cmd) override {
        received.emplace_back(std::string(info.View()) + " " + cmd.GetChars());
    }
    std::vector<std::string> received;
};

class FrmConfigTest : public FrmTest {
protected:
    FrmConfigTest() {
        scope->SetEnv(env.Get());
        scope->SetName("room");
        scope->Register("", counterEntry, "bell", &counter);
    }

    // The name set here is what the lamp passes as info to its target; the key it is registered
    // under comes from the chunk's "name" instead.
    v3d_CUtilPtr<Lamp> MakeLamp(v3d_CUtilQlmChunk* param) {
        v3d_CUtilPtr<Lamp> lamp = new Lamp;
        lamp->SetEnv(env.Get());
        lamp->SetName("lamp.qlm|1,1");
        lamp->InitActor(scope.Get(), param);
        return lamp;
    }

    // Members die in reverse order: the entry goes first, then the counter it stands for, then the
    // scope.
    v3d_CUtilPtr<v3d_CFrmAdmin> scope = new v3d_CFrmAdmin;
    Counter counter;
    v3d_CFrmAdminEntry counterEntry;
};

TEST_F(FrmConfigTest, PlainActorReadsItsKeysRegistersAndAnswersItsCommands) {
    v3d_CUtilQlmChunkPtr param = QlmChunk_New();
    param->m_Info = "lamp.qlm|1,1";
    v3d_UtilQlmAddStrField(param.Get(), "name", "lamp", "lamp.qlm|2,3");
    v3d_UtilQlmAddStrField(param.Get(), "target", "bell");
    v3d_UtilQlmAddIntField(param.Get(), "initial", 1);
    v3d_CUtilPtr<Lamp> lamp = MakeLamp(param.Get());
    EXPECT_EQ(rec.ErrorCount(), 0);
    EXPECT_EQ(scope->FindActor("lamp"), lamp.Get());
    EXPECT_TRUE(lamp->IsActive());
    EXPECT_EQ(lamp->intCall("t", nullptr, "is_on"), 1);

    lamp->call("t", nullptr, "off");
    EXPECT_EQ(lamp->intCall("t", nullptr, "is_on"), 0);
    lamp->call("t", nullptr, "toggle");
    lamp->call("t", nullptr, "on");
    // "off" sends nothing; "toggle" and the following "on" each send one "lit".
    EXPECT_EQ(counter.received, (std::vector<std::string>{"lamp.qlm|1,1 lit", "lamp.qlm|1,1 lit"}));
    lamp->call("t", nullptr, "blink");
    EXPECT_EQ(Codes(), std::vector<std::string>{"frm/actor/frm_actor_.unknown_cmd"});
}

TEST_F(FrmConfigTest, MistakesAreReportedAtTheirPositionsAndDefaultsStandIn) {
    v3d_CUtilQlmChunkPtr param = QlmChunk_New();
    param->m_Info = "lamp.qlm|1,1";
    v3d_UtilQlmAddStrField(param.Get(), "name", "bell", "lamp.qlm|2,3");  // taken already
    v3d_UtilQlmAddStrField(param.Get(), "colour", "red", "lamp.qlm|4,3");
    v3d_CUtilPtr<Lamp> lamp = MakeLamp(param.Get());
    ASSERT_EQ(Codes(), (std::vector<std::string>{"util/quilm/util_qlm_extract.field_unknown",
                                                 "frm/actor/frm_admin.name_twice"}));
    EXPECT_EQ(rec.errors[0].msg.GetArg(0), "lamp.qlm|4,3");
    EXPECT_EQ(rec.errors[1].msg.GetArg(0), "lamp.qlm|2,3");
    EXPECT_EQ(scope->FindActor("bell"), &counter);
    EXPECT_EQ(lamp->intCall("t", nullptr, "is_on"), 0);

    // No chunk at all: silent, and nothing to register.
    rec.errors.clear();
    v3d_CUtilPtr<Lamp> bare = MakeLamp(nullptr);
    EXPECT_EQ(rec.ErrorCount(), 0);
    // The one entry is the counter: the first lamp was refused its taken name and the bare one had
    // no name to register.
    EXPECT_EQ(scope->GetCount(), 1);

    // An empty chunk misses its required name.
    v3d_CUtilQlmChunkPtr empty = QlmChunk_New();
    empty->m_Info = "empty.qlm|1,1";
    v3d_CUtilPtr<Lamp> unnamed = MakeLamp(empty.Get());
    ASSERT_EQ(Codes(), std::vector<std::string>{"util/quilm/util_qlm_extract.field_not_found"});
    EXPECT_EQ(rec.errors[0].msg.GetArg(0), "empty.qlm|1,1");
}

}  // namespace
