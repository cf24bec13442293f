#include "drv/resupdate/res_mgr.h"

#include <deque>

#include "drv/stdres/res_fixture.h"
#include "support/mutation.h"
#include "util/stream/stream_str.h"

namespace {

// Hands over the messages queued with `Push` one per `Receive` and keeps what is sent as "name|payload".
class FakeServer final : public v3d_CDrvResUpdateServerConn {
public:
    bool IsAlive() override { return alive; }
    bool Receive(v3d_CUtilStr& name, v3d_CUtilPtr<v3d_CUtilStream>& payload) override {
        if (pending.empty()) return false;
        name = pending.front().first;
        payload = pending.front().second;
        pending.pop_front();
        return true;
    }
    v3d_CUtilPtr<v3d_CUtilStream> NewMsgStream() override { return new v3d_CUtilMemStream(nullptr, "out", "out"); }
    void Send(const v3d_CUtilStr& name, v3d_CUtilStream* payload) override {
        payload->SetPos(0);
        sent.push_back(std::string(name.View()) + "|" + ReadAll(payload));
    }
    void Close() override { closed = true; }

    /// A message with the bytes as payload; a null payload stream when bytes is null.
    void Push(const char* name, const std::string* bytes) {
        v3d_CUtilPtr<v3d_CUtilStream> payload;
        if (bytes != nullptr) {
            payload = new v3d_CUtilMemStream(nullptr, "in", "in");
            payload->Write(static_cast<int>(bytes->size()), bytes->data());
        }
        pending.emplace_back(v3d_CUtilStr(name), payload);
    }
    void Define(const std::string& name, const std::string& streamName, const std::string& content) {
        const std::string bytes = name + '\0' + streamName + '\0' + content;
        Push(v3d_DrvResUpdateMsgDefine, &bytes);
    }
    void Delete(const std::string& name) {
        const std::string bytes = name + '\0';
        Push(v3d_DrvResUpdateMsgDelete, &bytes);
    }

    bool alive = true;
    bool closed = false;
    std::deque<std::pair<v3d_CUtilStr, v3d_CUtilPtr<v3d_CUtilStream>>> pending;
    std::vector<std::string> sent;
};

class ResUpdateTest : public ResMgrTest {
protected:
    /// An overlay over a fake child that serves the texts, connected to `server` when asked.
    v3d_CUtilPtr<v3d_CDrvResUpdateResMgr> Overlay(std::string_view texts, bool connected = true) {
        const auto mgr = Make<v3d_CDrvResUpdateResMgr>(
            "drv_resupdate.resmgr", "child_type \"test.fake\" child_param { id \"disk\" texts " + std::string(texts) +
                                        " }\naddr \"localhost:7010\" ignore_socket_errors 1 com_buf_size 4096");
        if (mgr && connected) mgr->SetServerConn(server.Get());
        return mgr;
    }
    FakeResMgr& ChildOf(v3d_CDrvResUpdateResMgr& mgr) { return dynamic_cast<FakeResMgr&>(*mgr.GetChild()); }

    v3d_CUtilPtr<FakeServer> server = new FakeServer;
};

}  // namespace

TEST_F(ResUpdateTest, ADefineReplacesAResourceAndTellsItsWatcherOnceAndADeleteHidesIt) {
    const auto mgr = Overlay("\"cfg\" \"old\"");
    ASSERT_EQ(rec.ErrorCount(), 0);
    CountingWatcher watcher;
    const Answer before = Get(*mgr, "cfg", false, &watcher);
    EXPECT_EQ(before.Text(), "old");
    EXPECT_TRUE(before.final);

    server->Define("cfg", "srv:cfg", "new!");
    FakeResMgr::log.clear();
    mgr->Step();
    EXPECT_EQ(watcher.told, 1);
    EXPECT_EQ(FakeResMgr::log, std::vector<std::string>{"disk step"}) << "the child is stepped, not refreshed";
    mgr->Step();
    EXPECT_EQ(watcher.told, 1) << "told once per change";
    FakeResMgr::log.clear();

    const Answer after = Get(*mgr, "cfg", false, &watcher);
    EXPECT_EQ(after.Text(), "new!");
    EXPECT_EQ(after.Name(), "srv:cfg");
    EXPECT_TRUE(after.final);
    EXPECT_TRUE(FakeResMgr::log.empty()) << "a defined name does not reach the child";
    EXPECT_EQ(InfoTexts(), std::vector<std::string>{"asker: Updaded resource \"srv:cfg\" loaded with 4 bytes. "});

    server->Delete("cfg");
    mgr->Step();
    FakeResMgr::log.clear();
    EXPECT_EQ(watcher.told, 2) << "the reload attached the watcher again";
    ClearReports();
    const Answer hidden = Get(*mgr, "cfg", false, &watcher);
    EXPECT_EQ(hidden.Name(), "<none>");
    EXPECT_TRUE(hidden.final);
    EXPECT_EQ(InfoTexts(), std::vector<std::string>{"asker: Updated resource \"cfg\" not found. "});
    EXPECT_EQ(Get(*mgr, "cfg", true).Name(), "<none>");
    EXPECT_EQ(ErrorCodes(), std::vector<std::string>{"drv_imp/resupdate/drv_resupdate.resource_not_found"});
    EXPECT_TRUE(FakeResMgr::log.empty());
    after.stream->SetPos(0);
    EXPECT_EQ(after.Text(), "new!") << "a stream handed out keeps its bytes";

    server->Define("cfg", "srv:cfg2", "again");
    mgr->Step();
    EXPECT_EQ(watcher.told, 3);
    EXPECT_EQ(Get(*mgr, "cfg").Text(), "again") << "a name defined after its delete is served again";
}

TEST_F(ResUpdateTest, OneStepRefreshesEachChangedNameOnceInNameOrder) {
    const auto mgr = Overlay("\"a\" \"1\" \"b\" \"2\"");
    std::vector<std::string> order;
    CountingWatcher a, b;
    a.onNotify = [&] { order.push_back("a"); };
    b.onNotify = [&] { order.push_back("b"); };
    Get(*mgr, "b", false, &b);
    Get(*mgr, "a", false, &a);
    server->Define("b", "sb", "x");
    server->Define("a", "sa", "y");
    server->Delete("b");
    const std::string other = std::string("a") + '\0';
    server->Push("vorak3d.res_server.other", &other);
    server->Push(v3d_DrvResUpdateMsgDefine, nullptr);
    server->Define("c", "sc", "z");
    mgr->Step();
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Get(*mgr, "b").Name(), "<none>") << "the delete came last";
    EXPECT_EQ(Get(*mgr, "a").Text(), "y") << "other messages are ignored";
    EXPECT_EQ(server->pending.size(), 1u) << "a message without payload ends the step's loop";
    mgr->Step();
    EXPECT_EQ(Get(*mgr, "c").Text(), "z");
}

TEST_F(ResUpdateTest, TwoRequestsReadTheSameBytesIndependently) {
    const auto mgr = Overlay("");
    server->Define("pic", "srv:pic", "0123456789");
    mgr->Step();
    const Answer one = Get(*mgr, "pic");
    const Answer two = Get(*mgr, "pic");
    char head[4] = {};
    one.stream->Read(4, head);
    EXPECT_EQ(std::string(head, 4), "0123");
    EXPECT_EQ(two.Text(), "0123456789");
    EXPECT_EQ(one.Text(), "456789");
}

TEST_F(ResUpdateTest, EveryRequestIsReportedToTheServerWhileItIsAlive) {
    const auto mgr = Overlay("\"cfg\" \"old\"");
    server->Define("pic", "srv:pic", "p");
    server->Delete("gone");
    mgr->Step();
    Get(*mgr, "cfg");
    Get(*mgr, "pic");
    Get(*mgr, "gone");
    Get(*mgr, "none");
    EXPECT_EQ(server->sent, (std::vector<std::string>{
                                "vorak3d.res_client.add_watch|disk:cfg",
                                "vorak3d.res_client.add_watch|srv:pic",
                                "vorak3d.res_client.add_watch|",
                                "vorak3d.res_client.add_watch|",
                            }));
    mgr->Done();
    EXPECT_TRUE(server->closed);
    EXPECT_EQ(FakeResMgr::log.back(), "disk get none") << "Done stays with the overlay";

    server->alive = false;
    server->Define("pic", "srv:pic2", "q");
    mgr->Step();
    EXPECT_EQ(mgr->GetServerConn(), nullptr) << "a dead connection is dropped";
    EXPECT_EQ(Get(*mgr, "pic").Text(), "p") << "and the overlay keeps what it had";
    EXPECT_EQ(server->sent.size(), 4u);
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(ResUpdateTest, TheChildsNewsAndRefreshesReachTheCallerThroughTheWatch) {
    const auto mgr = Overlay("\"cfg\" \"old\"", false);
    FakeResMgr& child = ChildOf(*mgr);
    CountingWatcher watcher;
    const Answer got = Get(*mgr, "cfg", false, &watcher);
    EXPECT_EQ(got.Text(), "old");
    const v3d_CDrvResUpdateWatch* watch = mgr->GetWatchTable().Find("cfg");
    ASSERT_NE(watch, nullptr);
    EXPECT_TRUE(watch->IsWatchedBy(&watcher));
    EXPECT_NE(child.lastWatcher, &watcher) << "the child is given the watch's own observer";

    child.Change("cfg");
    EXPECT_EQ(watcher.told, 1);
    EXPECT_EQ(mgr->GetWatchTable().Find("cfg"), nullptr) << "an unwatched watch goes";

    Get(*mgr, "cfg", false, &watcher);
    FakeResMgr::log.clear();
    mgr->Refresh("root", "cfg");
    EXPECT_EQ(watcher.told, 2);
    mgr->RefreshAll();
    mgr->Done();
    mgr->Step();
    EXPECT_EQ(FakeResMgr::log, std::vector<std::string>{"disk step"}) << "only Step reaches the child";
}

TEST_F(ResUpdateTest, RefreshAllEmptiesTheTableAndAWatcherThatReloadsIsAttachedAgain) {
    const auto mgr = Overlay("\"a\" \"1\" \"b\" \"2\"");
    CountingWatcher once, again;
    again.onNotify = [&] { Get(*mgr, "b", false, &again); };
    Get(*mgr, "a", false, &once);
    Get(*mgr, "b", false, &again);
    EXPECT_EQ(mgr->GetWatchTable().GetCount(), 2);
    mgr->RefreshAll();
    EXPECT_EQ(once.told, 1);
    EXPECT_EQ(again.told, 1);
    EXPECT_FALSE(once.IsAttached());
    ASSERT_EQ(mgr->GetWatchTable().GetCount(), 1);
    EXPECT_TRUE(mgr->GetWatchTable().Find("b")->IsWatchedBy(&again));
    mgr->Refresh("root", "b");
    EXPECT_EQ(again.told, 2);
    EXPECT_EQ(once.told, 1);
}

TEST_F(ResUpdateTest, WithoutAChildOnlyTheOverlayIsServedAndNothingIsFinal) {
    const auto mgr = Make<v3d_CDrvResUpdateResMgr>(
        "drv_resupdate.resmgr",
        "child_type \"test.nothing\" child_param { } addr \"\" ignore_socket_errors 0 com_buf_size 0");
    EXPECT_EQ(ErrorCodes().front(), "comp/core/comp_obj.factory.unknown_type");
    mgr->SetServerConn(server.Get());
    CountingWatcher watcher;
    v3d_CUtilPtr<v3d_CUtilStream> stream = new v3d_CUtilMemStream(nullptr, "stale", "stale");
    bool final = true;
    mgr->GetResource(stream, final, &watcher, "asker", "cfg", true, v3d_DrvResGenerosity::WantFinal);
    EXPECT_EQ(stream, nullptr);
    EXPECT_FALSE(final) << "it may still arrive from the server";
    EXPECT_FALSE(watcher.IsAttached());
    server->Define("cfg", "srv:cfg", "late");
    mgr->Step();
    EXPECT_EQ(Get(*mgr, "cfg").Text(), "late");
    mgr->RefreshAll();
    mgr->Step();
}

TEST_F(ResUpdateTest, EverySettingIsRequired) {
    Make<v3d_CDrvResUpdateResMgr>("drv_resupdate.resmgr", "child_type \"test.fake\" child_param { }");
    EXPECT_EQ(ErrorCodes(), (std::vector<std::string>(3, "util/quilm/util_qlm_extract.field_not_found")));
    ClearReports();
    const auto mgr = Overlay("");
    EXPECT_EQ(mgr->GetServerAddr(), "localhost:7010");
    EXPECT_TRUE(mgr->IgnoresSocketErrors());
    EXPECT_EQ(mgr->GetComBufSize(), 4096);
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(ResUpdateTest, MalformedServerMessagesAreReportedAndSurvived) {
    const std::string noTerminator = "cfg";
    const std::string noStreamName = std::string("cfg") + '\0' + "srv";
    const std::string empty;
    const auto mgr = Overlay("\"cfg\" \"old\"");
    server->Push(v3d_DrvResUpdateMsgDelete, &noTerminator);
    server->Push(v3d_DrvResUpdateMsgDefine, &noStreamName);
    server->Push(v3d_DrvResUpdateMsgDefine, &empty);
    mgr->Step();
    EXPECT_EQ(ErrorCodes(), (std::vector<std::string>(3, "drv_imp/resupdate/drv_resupdate.bad_message")));
    EXPECT_EQ(rec.errors.at(0).msg.FormatText(),
              "mgr.qlm: Message \"vorak3d.res_server.delete\" from the resource server ends inside a name.");
    EXPECT_EQ(Get(*mgr, "cfg").Text(), "old");

    const std::string define = std::string("data/a.cdr") + '\0' + "srv:a" + '\0' + "payload bytes";
    const auto read = [&](std::span<const std::uint8_t> bytes) {
        MsgRecorder quiet;
        const v3d_CUtilPtr<v3d_CDrvResUpdateResMgr> overlay = new v3d_CDrvResUpdateResMgr;
        overlay->Init(quiet.Handler(), "m", nullptr, nullptr, nullptr, nullptr, nullptr);
        const v3d_CUtilPtr<FakeServer> fake = new FakeServer;
        const std::string copy(bytes.begin(), bytes.end());
        fake->Push(v3d_DrvResUpdateMsgDefine, &copy);
        fake->Push(v3d_DrvResUpdateMsgDelete, &copy);
        overlay->SetServerConn(fake.Get());
        overlay->Step();
        v3d_CUtilPtr<v3d_CUtilStream> stream;
        bool final = false;
        overlay->GetResource(stream, final, nullptr, "m", "data/a.cdr", false, v3d_DrvResGenerosity::WantFinal);
        if (stream) ReadAll(stream.Get());
    };
    const auto* image = reinterpret_cast<const std::uint8_t*>(define.data());
    const MutationReport mutated = RunMutations({image, define.size()}, 23, 500, read);
    EXPECT_TRUE(mutated.failures.empty()) << mutated.Summary();
    const MutationReport truncated = RunTruncations({image, define.size()}, read);
    EXPECT_TRUE(truncated.failures.empty()) << truncated.Summary();
}

TEST_F(ResUpdateTest, TheModuleKnowsOneManager) {
    EXPECT_EQ(v3d_DrvResUpdateEntry("cvsds5o_h82m9b"), nullptr);
    ASSERT_NE(v3d_DrvResUpdateEntry("cvsds5o_h82m9b_fwin32vc7x1release"), nullptr);
    EXPECT_EQ(v3d_DrvResUpdateEntry("cvsds5o_h82m9b_fwin32vc7x1release")->GetModuleName(), "drv_resupdate");
    EXPECT_EQ(disp->Create(rec.Handler(), "t", "drv_resupdate.resmgr_file", v3d_CompBuildKey), nullptr);
    EXPECT_EQ(ErrorCodes().front(), "comp/core/comp_obj.factory.unknown_type");
}
