// Client link, server manager, pool and server link: connected locally and over a loop-back driver,
// with command streams both ways, images that follow the state, smart update that sends only what is
// marked, and lost connections that empty the images.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include "eng/interf/eng_box.h"
#include "eng/interf/eng_inst.h"
#include "mod/engbase/client_link.h"
#include "mod/engbase/link_fixture.h"
#include "mod/engbase/loop_net.h"
#include "mod/engbase/mark_actors.h"
#include "mod/engbase/serv_link.h"
#include "mod/engbase/serv_mgr.h"

namespace {

// Configures the factory from which the pool draws server links. The names tie the pieces
// together: "player" is what Player() looks up, "to_client" is the sending actor that Deleg()
// finds, and srv_game and srv_ctrl are sinks the fixture's constructor adds. Only smart_update
// varies, so both update modes run with otherwise equal settings.
std::string ServLinkFactory(int smartUpdate) {
    return R"(name "slf" type "mod_engbase.servlink" param { name "player" send_name "to_client"
        recv_target "srv_game" ctrl_target "srv_ctrl" update_array { state_name "world" smart_update )" +
           std::to_string(smartUpdate) + R"( compact_update 0 relax_time_limit 0.0 preload 0 } })";
}

// ext must point to a string, if only an empty one, since its first character decides whether the
// three config entry keys are filled in. An empty neteng names no network driver and an empty
// localServMgr no local server. Several tests rewrite this text with a regex on infocollect,
// engfactory or name, so a change of spelling or spacing here would make those replacements
// silently do nothing.
std::string ClientLink(const char* neteng, const char* ext, const char* localServMgr) {
    const std::string extKeys = *ext != 0 ? R"(extconfig_entry_info "link.info" extconfig_entry_addr "link.addr"
        extconfig_entry_param "link.param")"
                                          : R"(extconfig_entry_info "" extconfig_entry_addr ""
        extconfig_entry_param "")";
    return std::string(R"(name "link" engfactory "eng" neteng ")") + neteng +
           R"(" protocol "p" modelfactory "" posgenfactory ""
        physfactory "" shaderfactory "" texfactory "" wavefactory "" send_name "to_server" recv_target "cli_game"
        ctrl_target "cli_ctrl" clientimage_cmds "set_clientimageobj" infocollect "" extconfig_actor ")" +
           ext + "\" " + extKeys + R"( local_servmgr ")" + localServMgr + "\"";
}

// Holds both ends of a connection in one process. A test builds the server side, then the client
// side, steps them together with Frame and reads the logs of the sinks.
class LinksTest : public LinkTest {
protected:
    // The world and the sinks come first, because the texts of ServLinkFactory and ClientLink
    // refer to the sinks by name.
    LinksTest() {
        MakeWorld();
        cliCtrl = AddSink("cli_ctrl");
        cliGame = AddSink("cli_game");
        srvCtrl = AddSink("srv_ctrl");
        srvGame = AddSink("srv_game");
    }

    // Builds in the order of the references: the pool names the factory "slf" and the manager
    // names the pool "players". An empty neteng gives a manager that cannot listen and serves
    // local connections.
    void MakeServer(const char* neteng, int smartUpdate = 0) {
        factory = Make("mod_core.factory", ServLinkFactory(smartUpdate));
        pool = Make("mod_core.pool", R"(name "players" deleg_name "players_all" factory "slf")");
        servMgr = MakeAs<v3d_CModEngBaseServMgr>(
            "mod_engbase.servmgr",
            std::string(R"(name "servmgr" player_producer "players" engfactory "eng" neteng ")") + neteng +
                R"(" protocol "p" extconfig_actor "" extconfig_entry_addr "")");
    }
    // A test that passes a localServMgr builds that manager beforehand, since the text refers to
    // it by name.
    void MakeClient(const char* neteng, const char* ext, const char* localServMgr) {
        link = MakeAs<v3d_CModEngBaseClientLink>("mod_engbase.clientlink", ClientLink(neteng, ext, localServMgr));
    }
    /// The server link actor the pool made, given the state as its control actor would give it.
    v3d_CModEngBaseServLink* Player() {
        // Looked up afresh on each call, since the actor exists only once a connection was
        // accepted. Until then the answer is null, and Frame has to check for it.
        auto* player = dynamic_cast<v3d_CModEngBaseServLink*>(scope->FindActor("player"));
        // The state goes in once, guarded by the flag. select_state picks the update_array entry
        // "world" first, because set_stateobj carries just the object and no name.
        if (player != nullptr && !playerHasState) {
            player->callStr("test", srvCtrl, "select_state", "world");
            player->callObj("test", srvCtrl, "set_stateobj", State());
            playerHasState = true;
        }
        return player;
    }
    /// One frame of both ends in the order a game's control actors give.
    void Frame() {
        // The order lets one Frame carry traffic both ways: the client connects, the manager
        // accepts, the client sends, the server receives and sends, and the client receives last.
        // If the client sent after the server had received, or received before the server had
        // sent, commands could arrive a frame late, and the local test, which checks after a
        // single Frame, would fail.
        link->Action(0.02F);
        servMgr->Action(0.02F);
        link->call("test", cliCtrl, "perform_send");
        if (Player() != nullptr) {
            Player()->call("test", srvCtrl, "perform_recv");
            Player()->call("test", srvCtrl, "perform_send");
        }
        link->call("test", cliCtrl, "perform_recv");
        link->call("test", cliCtrl, "perform_action");
    }
    // Finds a sending actor by its send_name. Commands called on it come out at the recv_target of
    // the other end.
    v3d_CFrmActor* Deleg(const char* name) const { return scope->FindActor(name); }

    /// Sends every command kind under names from first on; answers what the receiver must log.
    static std::vector<std::string> SendAll(v3d_CFrmActor* to, int names, int first = 0) {
        std::vector<std::string> expected;
        for (int i = 0; i < names; ++i) {
            const std::string n = "c" + std::to_string(first + i);
            // The kind follows i and not the number in the name, so SendAll(to, 9, 50) runs from
            // c50 as call to c58 as callTranslquatf. With 300 names it makes 33 full rounds and
            // ends with three more kinds.
            switch (i % 9) {
                case 0:
                    to->call("test", nullptr, n.c_str());
                    expected.push_back("call " + n);
                    break;
                case 1:
                    // The negated number checks that the sign survives: i = 10 must arrive as
                    // "callInt c10 -10".
                    to->callInt("test", nullptr, n.c_str(), -i);
                    expected.push_back("callInt " + n + " " + std::to_string(-i));
                    break;
                case 2:
                    to->callIntInt("test", nullptr, n.c_str(), i, 7);
                    expected.push_back("callIntInt " + n + " " + std::to_string(i) + " 7");
                    break;
                case 3:
                    // The float values here and below are held exactly by a float, so the
                    // six-decimal text of the log can be compared as a string.
                    to->callFloat("test", nullptr, n.c_str(), 0.5F);
                    expected.push_back("callFloat " + n + " 0.500000");
                    break;
                case 4:
                    to->callStr("test", nullptr, n.c_str(), "hi");
                    expected.push_back("callStr " + n + " 'hi'");
                    break;
                case 5:
                    to->callVec3f("test", nullptr, n.c_str(), {1, 2, 3});
                    expected.push_back("callVec3f " + n + " 1.000000 2.000000 3.000000");
                    break;
                case 6:
                    to->callQuatf("test", nullptr, n.c_str(), {0, 0, 0, 1});
                    expected.push_back("callQuatf " + n + " 0.000000 0.000000 0.000000 1.000000");
                    break;
                case 7:
                    to->callMat3x3f("test", nullptr, n.c_str(), v3d_FrmMat3x3f::Identity());
                    expected.push_back("callMat3x3f " + n +
                                       " 1.000000 0.000000 0.000000 0.000000 1.000000 0.000000 0.000000 0.000000 "
                                       "1.000000");
                    break;
                // Remainder 8, the last kind. Its text has three numbers for the translation, then
                // four for the quaternion.
                default:
                    to->callTranslquatf("test", nullptr, n.c_str(), {{1, 0, 0}, {0, 0, 0, 1}});
                    expected.push_back("callTranslquatf " + n +
                                       " 1.000000 0.000000 0.000000 0.000000 0.000000 0.000000 1.000000");
                    break;
            }
        }
        return expected;
    }

    // The ctrl sinks log what a link reports to its control actor and also serve as the sender of
    // the frame calls. The game sinks log the commands that came across.
    LinkSink* cliCtrl = nullptr;
    LinkSink* cliGame = nullptr;
    LinkSink* srvCtrl = nullptr;
    LinkSink* srvGame = nullptr;
    // Declared in the order they are built, so destruction runs backwards: the handle of the
    // client link goes first, then those of the manager, the pool and the factory.
    v3d_FrmActorPtr factory;
    v3d_FrmActorPtr pool;
    v3d_CUtilPtr<v3d_CModEngBaseServMgr> servMgr;
    v3d_CUtilPtr<v3d_CModEngBaseClientLink> link;
    // Set by Player() after it has handed over the state. It belongs to the fixture, not to one
    // player actor.
    bool playerHasState = false;
};

TEST_F(LinksTest, ALocalConnectionCarriesAllNineKindsBothWaysAlsoUnderThreeHundredNames) {
    // With no driver named on either side, the manager called "servmgr" is the client's way to the
    // server.
    MakeServer("");
    MakeClient("", "", "servmgr");
    // The index [0] is not evaluated on an empty list: gtest builds the streamed message only when
    // the check fails, and then there is at least one error. The same pattern is used throughout.
    EXPECT_TRUE(rec.errors.empty()) << ErrorsWithFirstArg()[0];
    // The connection is made in the next step, not at set-up.
    EXPECT_EQ(link->GetLink(), nullptr);
    Frame();
    ASSERT_NE(link->GetLink(), nullptr);
    ASSERT_NE(Player(), nullptr);
    // A local connection has no driver link behind it, so the id stays 0.
    EXPECT_EQ(Player()->GetLinkId(), 0);
    // The image is handed over before the connection is announced, so a control actor that reacts
    // to new_connection already has it.
    EXPECT_EQ(cliCtrl->log, (std::vector<std::string>{"callObj set_clientimageobj obj", "call new_connection"}));

    // The local image shares the state: a change shows at once.
    const auto pos = State()->NewPos("test", "door");
    pos->SetEnable(true);
    pos->SetTransf({{3, 2, 1}, {0, 0, 0, 1}});
    // The sink keeps the object that came with this command, so this is the image as its receiver
    // gets it.
    v3d_CEngClientImage* image = cliCtrl->Obj<v3d_CEngClientImage>("set_clientimageobj");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetPosTotalTransf(pos->GetId()), (v3d_EngTranslQuatf{{3, 2, 1}, {0, 0, 0, 1}}));

    // The second round uses the names of the first again on the same connection and adds fresh
    // ones. 300 names are more than a single byte can number.
    for (const int names : {9, 300}) {
        cliGame->log.clear();
        cliGame->senders.clear();
        srvGame->log.clear();
        srvGame->senders.clear();
        const std::vector<std::string> up = SendAll(Deleg("to_server"), names);
        // Numbering from 1000 keeps the directions apart: a command that came back to its own side
        // would show as a wrong name in the log.
        const std::vector<std::string> down = SendAll(Deleg("to_client"), names, 1000);
        // Both streams wait for this one Frame, which must bring them across complete and in the
        // order sent.
        Frame();
        EXPECT_EQ(srvGame->log, up) << names;
        EXPECT_EQ(cliGame->log, down) << names;
        // Each side's link actor is the sender of what arrives there.
        EXPECT_EQ(srvGame->senders, std::vector<std::string>(up.size(), std::string(Player()->GetName().View())));
        EXPECT_EQ(cliGame->senders, std::vector<std::string>(down.size(), std::string(link->GetName().View())));
    }
    EXPECT_TRUE(rec.errors.empty()) << ErrorsWithFirstArg()[0];

    // A local connection asks to send at every check, once something was received on the server.
    cliCtrl->log.clear();
    srvCtrl->log.clear();
    link->call("test", cliCtrl, "check_send");
    // The server is checked twice, before and after perform_recv, yet its log must hold a single
    // want_send: the first check adds nothing.
    Player()->call("test", srvCtrl, "check_send");
    Player()->call("test", srvCtrl, "perform_recv");
    Player()->call("test", srvCtrl, "check_send");
    EXPECT_EQ(cliCtrl->log, std::vector<std::string>{"call want_send"});
    EXPECT_EQ(srvCtrl->log, std::vector<std::string>{"call want_send"});

    // Afterwards both views are empty: the receiver was given none, and the link itself answers
    // null for image 0. Only the last log entry is compared, since want_send still stands in front
    // of it.
    link->call("test", cliCtrl, "disconnect");
    EXPECT_EQ(cliCtrl->log.back(), "callObj set_clientimageobj none");
    EXPECT_EQ(link->GetImage(0), nullptr);
}

TEST_F(LinksTest, OverALoopBackDriverTheImageFollowsTheStateAndACutGivesConnectionLost) {
    v3d_CUtilPtr<LoopNet> net = new LoopNet;
    // Offers the driver under the name "net", which the neteng keys refer to.
    AddSource("net", "get_netengobj", net.Get());
    // Feeds the client: "link.info", "link.addr" and "link.param" in ClientLink point at these
    // three parts, so the client finds the address loop:1 without being told by a call.
    Config(R"(link { info 0 addr "loop:1" param { simtime 0 nointerp 1 noreduce 0 } })");
    MakeServer("net");
    // Listening has to start before the client's first step. LoopNet's Connect searches the
    // listeners at the moment of the call and gives a failed link when none has the address.
    servMgr->callStr("test", srvCtrl, "create_listen", "loop:1");
    const int listenId = servMgr->GetListenId();
    EXPECT_GT(listenId, 0);
    MakeClient("net", "cfg", "");
    EXPECT_TRUE(rec.errors.empty()) << ErrorsWithFirstArg()[0];

    const auto pos = State()->NewPos("test", "door");
    pos->SetEnable(true);
    pos->SetTransf({{1, 2, 3}, {0, 0, 0, 1}});
    // Six frames leave room for the connection and the first updates; how many are really needed
    // is not checked.
    for (int i = 0; i < 6; ++i) Frame();
    ASSERT_NE(Player(), nullptr);
    // Unlike in the local case both ends now hold driver ids, which LoopNet counts from 1.
    EXPECT_GT(Player()->GetLinkId(), 0);
    EXPECT_GT(link->GetLinkId(), 0);
    v3d_CEngClientImage* image = link->GetImage(0);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetPosTotalTransf(pos->GetId()), (v3d_EngTranslQuatf{{1, 2, 3}, {0, 0, 0, 1}}));
    // Received, not shared: a change reaches the image only with the next packets.
    pos->SetTransf({{-5, 0, 2}, {0, 0, 1, 0}});
    EXPECT_EQ(image->GetPosTotalTransf(pos->GetId()), (v3d_EngTranslQuatf{{1, 2, 3}, {0, 0, 0, 1}}));
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(image->GetPosTotalTransf(pos->GetId()), (v3d_EngTranslQuatf{{-5, 0, 2}, {0, 0, 1, 0}}));

    // Commands travel inside the link packets too.
    const std::vector<std::string> up = SendAll(Deleg("to_server"), 9);
    const std::vector<std::string> down = SendAll(Deleg("to_client"), 9, 50);
    for (int i = 0; i < 3; ++i) Frame();
    // Neither game log was cleared before, so equality also shows that no other command has
    // arrived since the test began.
    EXPECT_EQ(srvGame->log, up);
    EXPECT_EQ(cliGame->log, down);
    // The statistics line shows the driver's words of this connection.
    v3d_CUtilPtr<v3d_CFrmInfoCollect> collect = new v3d_CFrmInfoCollect;
    AddSource("info", "get_infocollectobj", collect.Get());
    // Each word gets its own index plus 100, so a number in the line tells which word it came
    // from: sp=100 is word 0, sb=106 is word 6 and li=116 is word 16.
    for (int w = 0; w < 24; ++w) net->stats.words[w] = 100 + w;
    // Words 20 to 22 are shown as floats, so their bits are stored; a plain assignment would turn
    // 0.0425 into 0. The line shows this one times 1000, as ping 42.5.
    net->stats.words[20] = std::bit_cast<std::int32_t>(0.0425F);
    net->stats.words[21] = std::bit_cast<std::int32_t>(2.0F);
    net->stats.words[22] = std::bit_cast<std::int32_t>(0.25F);
    // One digit instead of 118 makes the padding of this column visible, as "wi= 7".
    net->stats.words[18] = 7;
    // No config actor is named for this link, so its address comes from the connect_net call
    // below.
    const std::string infoConfig =
        std::regex_replace(ClientLink("net", "", ""), std::regex(R"(infocollect "")"), R"(infocollect "info")");
    // A second link under its own name leaves the first connection untouched for the checks that
    // follow.
    const auto statsLink = MakeAs<v3d_CModEngBaseClientLink>(
        "mod_engbase.clientlink", std::regex_replace(infoConfig, std::regex(R"(name "link")"), R"(name "link2")"));
    statsLink->callStr("test", cliCtrl, "connect_net", "loop:1");
    // One step is enough for an id, even before the server has accepted, because LoopNet's Connect
    // answers with the client's id at once.
    statsLink->Action(0.02F);
    ASSERT_GT(statsLink->GetLinkId(), 0);
    statsLink->call("test", nullptr, "set_info_on");
    statsLink->call("test", nullptr, "update_info");
    EXPECT_EQ(std::string(collect->m_Text.View()),
              "ping= 42.5\n sp=100 si=102 sb=106 rp=108 ri=110 rb=114 li=116 wi= 7 r=    2. a= 0.25\n");

    // LoopNet builds a peer address from the id at the other end, so the client must answer with
    // the id of the server's link.
    EXPECT_EQ(link->strCall("test", nullptr, "get_peer_addr"),
              v3d_CUtilStr(("loop#" + std::to_string(Player()->GetLinkId())).c_str()));

    // Cleared only now, because link2 reports to the same cli_ctrl sink and may have left entries
    // there.
    cliCtrl->log.clear();
    srvCtrl->log.clear();
    // Kept in advance, since the link sets its id back to 0 when it finds the connection lost.
    const int clientId = link->GetLinkId();
    // Cut just marks both ends as failed. Each side learns of it from the driver during the next
    // Frame.
    net->Cut(clientId);
    Frame();
    // The image is withdrawn before the loss is reported, so its receiver no longer holds it when
    // connection_lost arrives.
    EXPECT_EQ(cliCtrl->log, (std::vector<std::string>{"callObj set_clientimageobj none", "call connection_lost"}));
    EXPECT_EQ(link->GetImage(0), nullptr);
    EXPECT_EQ(link->GetLinkId(), 0);
    // The lost link must still be closed at the driver, and exactly once.
    EXPECT_EQ(net->closedLinks[clientId], 1);
    EXPECT_EQ(srvCtrl->log, std::vector<std::string>{"call connection_lost"});
    EXPECT_EQ(Player()->GetLinkId(), 0);
}

TEST_F(LinksTest, SmartUpdateSendsOnlyTheMarkedRegion) {
    v3d_CUtilPtr<LoopNet> net = new LoopNet;
    AddSource("net", "get_netengobj", net.Get());
    Config(R"(link { info 0 addr "loop:1" param { simtime 0 nointerp 1 noreduce 0 } })");
    MakeServer("net", 1);
    servMgr->callStr("test", srvCtrl, "create_listen", "loop:1");
    MakeClient("net", "cfg", "");
    // Works on the state name "world", the same that the server link's update_array uses.
    const auto mark = Make("mod_engbase.markposregion", R"(name "mark" state_name "world" range 10.0 prec 0.0)");

    // A player, a box near it with a bound and one far away; an unmarked position elsewhere.
    const auto player = State()->NewPos("test", "player");
    player->SetEnable(true);
    player->SetTransf({{0, 0, 0}, {0, 0, 0, 1}});
    const auto near = State()->NewPos("test", "near");
    near->SetEnable(true);
    near->SetTransf({{4, 0, 0}, {0, 0, 0, 1}});
    const auto far = State()->NewPos("test", "far");
    far->SetEnable(true);
    far->SetTransf({{40, 0, 0}, {0, 0, 0, 1}});
    const auto nearBox = State()->NewBox("test", "near_box");
    nearBox->SetPos(near.Get());
    nearBox->SetBounds({0, 0, 0}, {1, 1, 1});
    const auto farBox = State()->NewBox("test", "far_box");
    farBox->SetPos(far.Get());
    farBox->SetBounds({0, 0, 0}, {1, 1, 1});
    // Makes the player the centre of the region. With a range of 10, near at distance 4 lies
    // inside and far at distance 40 outside.
    mark->callInt("test", nullptr, "set_posid", player->GetId());

    for (int i = 0; i < 4; ++i) {
        Frame();
        // Runs after Frame, so its marks can take effect in the next frame's perform_send at the
        // earliest; one round would not be enough.
        if (Player() != nullptr) mark->call("test", Player(), "perform_mark");
    }
    ASSERT_NE(link->GetImage(0), nullptr);
    v3d_CEngClientImage* image = link->GetImage(0);
    EXPECT_TRUE(image->IsPosValid(player->GetId()));
    // The box in range came with the position it stands on; the one beyond did not.
    EXPECT_EQ(image->GetBoxPos(nearBox->GetId()), near->GetId());
    EXPECT_TRUE(image->IsPosValid(near->GetId()));
    // 0 is the image's answer for a box without a position, so the far box did not come across
    // with one.
    EXPECT_EQ(image->GetBoxPos(farBox->GetId()), 0);
    EXPECT_FALSE(image->IsPosValid(far->GetId()));
    EXPECT_TRUE(rec.errors.empty()) << ErrorsWithFirstArg()[0];
}

}  // namespace

namespace {

TEST_F(LinksTest, EveryCloseOfTheListeningSetsTheListenIdBackToZero) {
    v3d_CUtilPtr<LoopNet> net = new LoopNet;
    AddSource("net", "get_netengobj", net.Get());
    MakeServer("net");
    // Each case closes the listening in its own way but takes the same arguments, so the loop can
    // treat them alike. Lambdas without captures convert to the plain function pointer.
    const struct {
        const char* what;
        void (*close)(v3d_CModEngBaseServMgr&, LoopNet&, int);
    } cases[] = {
        {"destroy_listen", [](v3d_CModEngBaseServMgr& m, LoopNet&, int) { m.call("test", nullptr, "destroy_listen"); }},
        {"empty address",
         [](v3d_CModEngBaseServMgr& m, LoopNet&, int) { m.callStr("test", nullptr, "create_listen", ""); }},
        {"failure",
         [](v3d_CModEngBaseServMgr& m, LoopNet& n, int id) {
             // The driver only flags the failure and the manager finds it in its next step, so
             // that step is part of the case.
             n.FailListen(id);
             m.Action(0.02F);
         }},
    };
    for (const auto& c : cases) {
        // Each round gets a fresh id, because LoopNet does not reuse ids, so the counters per id
        // start from zero.
        servMgr->callStr("test", nullptr, "create_listen", "loop:7");
        const int id = servMgr->GetListenId();
        ASSERT_GT(id, 0) << c.what;
        c.close(*servMgr, *net, id);
        EXPECT_EQ(servMgr->GetListenId(), 0) << c.what;
        EXPECT_EQ(net->closedListens[id], 1) << c.what;
        // The closed id is neither polled nor closed again.
        const int accepts = net->accepts[id];
        // Three steps and one more destroy_listen could touch the old id; both counters must stand
        // still.
        for (int i = 0; i < 3; ++i) servMgr->Action(0.02F);
        servMgr->call("test", nullptr, "destroy_listen");
        EXPECT_EQ(net->accepts[id], accepts) << c.what;
        EXPECT_EQ(net->closedListens[id], 1) << c.what;
    }
    // Listening without a driver is reported.
    rec.errors.clear();
    // Lets the old manager go before another one named "servmgr" is made.
    servMgr = nullptr;
    MakeServer("");
    servMgr->callStr("test", srvCtrl, "create_listen", "loop:7");
    // Guards back(), which is undefined on an empty vector.
    ASSERT_FALSE(Codes().empty());
    EXPECT_EQ(Codes().back(), "mod/eng/mod_engbase_servmgr.no_neteng");
    EXPECT_EQ(servMgr->GetListenId(), 0);
}

TEST_F(LinksTest, WithoutAnEngineFactoryNoLinkIsMadeAndTheClientCannotConnect) {
    v3d_CUtilPtr<LoopNet> net = new LoopNet;
    AddSource("net", "get_netengobj", net.Get());
    // The name "noeng" leads to an actor, but that actor answers with no factory.
    AddSource("noeng", "get_engfactoryobj", nullptr);
    Config(R"(link { info 0 addr "loop:1" param { simtime 0 nointerp 1 noreduce 0 } })");
    // Provides the factory and the pool. Its manager is replaced at once by one that uses the same
    // pool but asks "noeng" for the engine.
    MakeServer("net");
    servMgr = MakeAs<v3d_CModEngBaseServMgr>("mod_engbase.servmgr",
                                             R"(name "servmgr2" player_producer "players" engfactory "noeng"
        neteng "net" protocol "p" extconfig_actor "" extconfig_entry_addr "")");
    servMgr->callStr("test", srvCtrl, "create_listen", "loop:1");
    const std::string config =
        std::regex_replace(ClientLink("net", "cfg", ""), std::regex(R"(engfactory "eng")"), R"(engfactory "noeng")");
    link = MakeAs<v3d_CModEngBaseClientLink>("mod_engbase.clientlink", config);
    // Drops what the set-up reported, so the exact comparison of codes below covers just the steps
    // that follow.
    rec.errors.clear();

    // The network link opened is closed again and the control actor learns the failure.
    link->Action(0.02F);
    EXPECT_EQ(link->GetLink(), nullptr);
    EXPECT_EQ(link->GetLinkId(), 0);
    EXPECT_EQ(cliCtrl->log, (std::vector<std::string>{"callObj set_clientimageobj none", "call cannot_connect"}));
    // One entry, closed once: the client's end. The server end still waits at the listener,
    // because CloseLink drops just the end it is called for.
    ASSERT_EQ(net->closedLinks.size(), 1U);
    EXPECT_EQ(net->closedLinks.begin()->second, 1);

    // The server side accepts the waiting connection but cannot serve it: reported, closed, no player.
    servMgr->Action(0.02F);
    EXPECT_EQ(Codes(), std::vector<std::string>{"mod/eng/mod_engbase_servmgr.no_engfactory"});
    // The second entry is the server end accepted in this step.
    EXPECT_EQ(net->closedLinks.size(), 2U);
    EXPECT_EQ(scope->FindActor("player"), nullptr);

    // Locally too: nothing to connect with, so the client cannot connect.
    cliCtrl->log.clear();
    // Hands the manager over by a call, where the first test names it in the local_servmgr key.
    link->callActor("test", cliCtrl, "connect_local", servMgr.Get());
    link->Action(0.02F);
    EXPECT_EQ(cliCtrl->log, (std::vector<std::string>{"callObj set_clientimageobj none", "call cannot_connect"}));
    EXPECT_EQ(scope->FindActor("player"), nullptr);
}

TEST_F(LinksTest, TheStatisticsLineShowsTheDriversWords) {
    v3d_CUtilPtr<v3d_CFrmInfoCollect> collect = new v3d_CFrmInfoCollect;
    AddSource("info", "get_infocollectobj", collect.Get());
    const std::string config =
        std::regex_replace(ClientLink("", "", ""), std::regex(R"(infocollect "")"), R"(infocollect "info")");
    link = MakeAs<v3d_CModEngBaseClientLink>("mod_engbase.clientlink", config);
    EXPECT_TRUE(rec.errors.empty()) << ErrorsWithFirstArg()[0];
    // Until set_info_on is called an update writes nothing, as the empty text shows.
    link->call("test", nullptr, "update_info");
    EXPECT_EQ(std::string(collect->m_Text.View()), "");
    link->call("test", nullptr, "set_info_on");
    link->call("test", nullptr, "update_info");
    // Without a driver link the line keeps its layout and shows zeros; ping stays five characters
    // wide, as 42.5 does over the driver.
    EXPECT_EQ(std::string(collect->m_Text.View()),
              "ping=  0.0\n sp=0 si=0 sb=0 rp=0 ri=0 rb=0 li=0 wi= 0 r=    0. a=    0.\n");
}

}  // namespace
