// The motion client: its send rule, acknowledgements and information line, and its prediction over a
// client image that receives the state through a link made alone, with the motions and their
// acknowledgements delayed on the way, against the motion server's authoritative moves.
#include <deque>
#include <string>
#include <vector>

#include "eng/link/scene_fixture.h"
#include "frm/actor/info_collect.h"
#include "mod/entity/entity_fixture.h"
#include "mod/entity/motion_client.h"
#include "mod/entity/motion_server.h"
#include "mod/entity/transf_near.h"

namespace {

using TQ = v3d_FrmTranslQuatf;

TQ Shift(float x, float y, float z) {
    return {{x, y, z}, {0, 0, 0, 1}};
}

/// Answers "get_stateobj", "get_respobj", "get_posobj" and "get_infocollectobj".
class LinkWorld : public Probe {
public:
    v3d_FrmObjPtr objCall(V3D_FRM_SLOT_PARAMS()) override {
        if (cmd == "get_stateobj") return state.Get();
        if (cmd == "get_respobj") return resp.Get();
        if (cmd == "get_posobj") return pos.Get();
        if (cmd == "get_infocollectobj") return collect.Get();
        return Probe::objCall(info, sender, cmd);
    }
    v3d_CUtilPtr<v3d_CEngState> state;
    v3d_CUtilPtr<v3d_CModEngUtilResp> resp;
    v3d_CUtilPtr<v3d_CEngPos> pos;
    v3d_CUtilPtr<v3d_CFrmInfoCollect> collect{new v3d_CFrmInfoCollect};
};

/// The external configuration: "select_field_req", then the int or float of that field.
class ClientConfig : public Probe {
public:
    void callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) override {
        Probe::callStr(info, sender, cmd, param);
        field = std::string(param.View());
    }
    int intCall(V3D_FRM_SLOT_PARAMS()) override {
        Probe::intCall(info, sender, cmd);
        return field == "limit" ? limit : field == "info" ? 1 : 0;
    }
    float floatCall(V3D_FRM_SLOT_PARAMS()) override {
        Probe::floatCall(info, sender, cmd);
        return field == "period" ? period : 0.0f;
    }
    std::string field;
    int limit = 0;
    float period = 0;
};

/// The way between client and server: holds each motion with its number for a while, as a network
/// would, and hands it to the server when asked.
class DelayLink : public Probe {
public:
    void callTranslquatf(V3D_FRM_SLOT_PARAMS(, const v3d_FrmTranslQuatf& param)) override {
        Probe::callTranslquatf(info, sender, cmd, param);
        motions.push_back({param, 0});
    }
    void callInt(V3D_FRM_SLOT_PARAMS(, int param)) override {
        Probe::callInt(info, sender, cmd, param);
        if (!motions.empty()) motions.back().seq = param;
    }
    struct Sent {
        v3d_FrmTranslQuatf motion;
        int seq;
    };
    std::deque<Sent> motions;
};

constexpr v3d_CompTableEntry kClientTestActors[] = {
    v3d_CompEntry<LinkWorld>("world"), v3d_CompEntry<ClientConfig>("config"), v3d_CompEntry<DelayLink>("link")};

v3d_CCompModuleEntry* ClientTestModule(const char* buildTag) {
    static v3d_CCompTableModule module("ctest", kClientTestActors);
    return module.Admit(buildTag);
}

class MotionClientTest : public EntityTest {
protected:
    MotionClientTest() {
        disp->Admit(rec.Handler(), "shell", "ctest", ClientTestModule, nullptr);
        world = Keep<LinkWorld>("ctest.world", "world");
        config = Keep<ClientConfig>("ctest.config", "cfg");
        link = Keep<DelayLink>("ctest.link", "link");
    }

    template <class T>
    T* Keep(const char* type, const char* name) {
        const v3d_CUtilPtr<T> made = MakeAs<T>(type, std::string("name \"") + name + "\"", name);
        probes.push_back(made.Get());
        return made.Get();
    }

    v3d_CUtilPtr<v3d_CModEntityMotionClient> MakeClient() {
        return MakeAs<v3d_CModEntityMotionClient>(
            "mod_entity.motionclient",
            "name \"client\" motion_target \"link\" motion_cmd \"add_perform_motion\" seq_cmd \"seq\" "
            "infocollect \"world\" extconfig_actor \"cfg\" extconfig_entry_info \"info\" "
            "extconfig_entry_period \"period\" extconfig_entry_limit \"limit\"",
            "client");
    }

    /// "add_motion" then "perform_motion" after a frame of dt.
    void Input(v3d_CModEntityMotionClient& client, const TQ& motion, float dt = 0.1f) {
        client.Action(dt);
        client.callTranslquatf("t", nullptr, "add_motion", motion);
        client.call("t", nullptr, "perform_motion");
    }

    LinkWorld* world = nullptr;
    ClientConfig* config = nullptr;
    DelayLink* link = nullptr;
};

TEST_F(MotionClientTest, SendRuleAcknowledgementsAndInformationLine) {
    config->limit = 2;
    config->period = 0.1f;
    const auto client = MakeClient();
    ASSERT_EQ(rec.ErrorCount(), 0) << rec.LastCode();
    EXPECT_EQ(client->GetLimit(), 2);
    EXPECT_TRUE(client->GetInfo());

    client->call("t", nullptr, "update_info");
    EXPECT_EQ(std::string(world->collect->m_Text.View()), "anti=0   0.0 ms\n");

    // With one pending, a send needs period * limit / (limit - 1) = 0.2 s since the newest.
    Input(*client, Shift(1, 0, 0), 0);
    ASSERT_EQ(link->motions.size(), 1u);
    Input(*client, Shift(1, 0, 0), 0.15f);
    EXPECT_EQ(link->motions.size(), 1u) << "0.15 s is too early";
    Input(*client, Shift(1, 0, 0), 0.06f);
    ASSERT_EQ(link->motions.size(), 2u);
    EXPECT_TRUE(TransfNear(link->motions[1].motion, Shift(2, 0, 0))) << "what waited goes together";
    EXPECT_EQ(link->motions[1].seq, 2);
    for (int i = 0; i < 20; ++i) Input(*client, Shift(1, 0, 0), 0.5f);
    EXPECT_EQ(link->motions.size(), 2u) << "two pending: nothing goes while period > 0";

    world->collect->m_Text.Reset();
    client->call("t", nullptr, "update_info");
    EXPECT_TRUE(std::string(world->collect->m_Text.View()).starts_with("anti=2 ")) << world->collect->m_Text.View();

    client->callInt("t", nullptr, "ack_motion_seq", 0);
    EXPECT_EQ(client->GetPendingCount(), 2) << "older than the oldest pending";
    client->callInt("t", nullptr, "ack_motion_seq", 1);
    EXPECT_EQ(client->GetPendingCount(), 1);
    Input(*client, TQ::Identity(), 0.5f);
    ASSERT_EQ(link->motions.size(), 3u);
    EXPECT_TRUE(TransfNear(link->motions[2].motion, Shift(20, 0, 0)));
    client->callInt("t", nullptr, "ack_motion_seq", 3);
    EXPECT_EQ(client->GetPendingCount(), 0);
}

/// The fake definitions a state for the link is built on.
struct FakeFactories {
    v3d_CUtilPtr<FakeObjFactory> objs{new FakeObjFactory};
    v3d_CUtilPtr<FakeShaderFactory> shaders{new FakeShaderFactory};
    v3d_CUtilPtr<FakeTexFactory> texs{new FakeTexFactory};
    v3d_CUtilPtr<FakeWaveFactory> waves{new FakeWaveFactory};
    v3d_CEngDefFactories Factories() const {
        v3d_CEngDefFactories f;
        f.model = objs.Get();
        f.posGen = objs.Get();
        f.shader = shaders.Get();
        f.tex = texs.Get();
        f.wave = waves.Get();
        return f;
    }
};

/// A state with the body, a link made alone, a received image with interpolation, and a server.
class MotionClientImageTest : public MotionClientTest {
protected:
    MotionClientImageTest() {
        state = new v3d_CEngImpState(nullptr, stack.Get(), nullptr, scene.Factories());
        body = state->NewPos("test", "body");
        body->SetEnable(true);
        body->SetTransf(Shift(0, 0, 0));
        world->state = state.Get();
        world->resp = new v3d_CModEngUtilResp;
        world->resp->SetState(state.Get());
        world->pos = body;

        serv = dynamic_cast<v3d_CEngImpServLink*>(
            v3d_EngLinkMakeServ(nullptr, "serv", stack.Get(), storage.Get(), "game", "base/").Get());
        clientLink = dynamic_cast<v3d_CEngImpClientLink*>(
            v3d_EngLinkMakeClient(nullptr, "client", stack.Get(), storage.Get(), "game").Get());
        eval.state = state;
        serv->SetEval(&eval);
        image = clientLink->CreateImage("image", nullptr, v3d_EngImageFlag::None, scene.Factories());
        Carry(*clientLink, *serv);
        Carry(*serv, *clientLink);
    }

    /// One frame on the server side and across the link; between receiving and stepping its clock
    /// the image's client may react.
    template <class F>
    void NetFrame(float dt, F onReceived) {
        state->AdvanceTime(dt);
        for (const auto& i : eval.images) i->Send();
        Carry(*serv, *clientLink);
        Carry(*clientLink, *serv);
        onReceived();
        image->AdvanceLocalTime(dt);
    }
    void NetFrame(float dt) {
        NetFrame(dt, [] {});
    }
    v3d_FrmTranslQuatf Shown() { return image->GetPosTotalTransf(body->GetId()); }

    FakeFactories scene;
    v3d_CUtilPtr<v3d_CUtilMemStack> stack{new v3d_CUtilMemStackStd};
    v3d_CUtilPtr<v3d_CUtilStorageMgr> storage{new v3d_CUtilStdStorageMgr(256)};
    v3d_CUtilPtr<v3d_CEngImpState> state;
    v3d_CUtilPtr<v3d_CEngPos> body;
    LinkEval eval;
    v3d_CUtilPtr<v3d_CEngImpServLink> serv;
    v3d_CUtilPtr<v3d_CEngImpClientLink> clientLink;
    v3d_CUtilPtr<v3d_CEngClientImage> image;
};

TEST_F(MotionClientImageTest, TheShownPositionMovesAtOnceAndConvergesOnTheServers) {
    const auto server = MakeAs<v3d_CModEntityMotionServer>(
        "mod_entity.motionserver",
        "name \"server\" state \"world\" pos_actor \"world\" collprec 0.001 maxmoveout 0.5 updir 0. 0. 1. "
        "floor_eps 0.05 floor_step 0.3 squeeze_limit 0.01 squeeze_cmd_begin \"\" squeeze_cmd_end \"\" "
        "inform_cmd_posid \"set_motion_posid\" inform_cmd_boxid \"set_motion_boxid\" "
        "inform_cmd_updir \"set_motion_updir\" inform_cmd_floor_posid \"set_motion_floor_posid\"",
        "server");
    const auto client = MakeClient();
    client->callObj("t", nullptr, "set_clientimageobj", image.Get());
    server->callActor("t", nullptr, "assign_inform", client.Get());
    ASSERT_EQ(rec.ErrorCount(), 0) << rec.LastCode();
    for (int i = 0; i < 5; ++i) NetFrame(0.1f);
    ASSERT_TRUE(TransfNear(Shown(), Shift(0, 0, 0)));

    // Each frame the player asks for 0.1 along x; motions reach the server three frames late, and
    // their acknowledgement comes back with the state that the server sends after the move.
    constexpr int kDelay = 3;
    std::deque<int> acks;
    float asked = 0;
    for (int frame = 0; frame < 30; ++frame) {
        const bool input = frame < 20;
        if (input) {
            const float before = Shown().t.x;
            Input(*client, Shift(0.1f, 0, 0), 0.1f);
            asked += 0.1f;
            EXPECT_NEAR(Shown().t.x, before + 0.1f, 1e-4f) << "frame " << frame << ": shown at once";
            if (frame < kDelay) {
                EXPECT_EQ(body->GetTotalTransf().t.x, 0) << "while the server has not moved";
            }
        }
        if (frame >= kDelay && !link->motions.empty()) {
            server->callTranslquatf("link", link, "add_perform_motion", link->motions.front().motion);
            acks.push_back(link->motions.front().seq);
            link->motions.pop_front();
        }
        NetFrame(0.1f, [&] {
            while (!acks.empty()) {
                client->callInt("link", link, "ack_motion_seq", acks.front());
                acks.pop_front();
            }
            client->call("t", nullptr, "update_anti_raw");
        });
        EXPECT_LE(Shown().t.x, asked + 1e-3f) << "frame " << frame << ": never ahead of what was asked";
    }
    EXPECT_TRUE(link->motions.empty());
    EXPECT_EQ(client->GetPendingCount(), 0);
    EXPECT_NEAR(body->GetTotalTransf().t.x, 2, 1e-4f) << "the server made every move";
    EXPECT_NEAR(Shown().t.x, body->GetTotalTransf().t.x, 1e-3f) << "the shown position converged";
    EXPECT_NEAR(image->GetNewestPosTransf(body->GetId()).t.x, 2, 1e-4f);
}

}  // namespace
