// Server images that send a state through a link made alone, the settings they keep, the received
// client image's clocks and offsets, and the engine factory's links.
#include <gtest/gtest.h>

#include <algorithm>

#include "eng/emp/cmd_stream.h"
#include "eng/interf/emp_recorder.h"
#include "eng/link/scene_fixture.h"
#include "eng/state/module.h"
#include "util/stream/sub_stream.h"

namespace {

/// The bodies of a packet's records.
std::vector<Bytes> Bodies(const Bytes& packet) {
    // A packet is a four-byte checksum followed by records, each a big-endian length and that many
    // bytes. For a 16-byte packet with one typed record, at starts at 4, n is 8, the body is bytes
    // 8 to 15 and at ends at 16. The lengths are taken as they stand, so this suits only
    // well-formed packets; an empty one gives no bodies.
    std::vector<Bytes> bodies;
    for (std::size_t at = 4; at + 4 <= packet.size();) {
        const std::size_t n = GetBE32(packet, at);
        bodies.emplace_back(packet.begin() + static_cast<std::ptrdiff_t>(at + 4),
                            packet.begin() + static_cast<std::ptrdiff_t>(at + 4 + n));
        at += 4 + n;
    }
    return bodies;
}

/// The commands of the state updates (code 6) in a packet, one line each.
std::vector<std::string> SentCommands(const Bytes& packet) {
    EmpRecorder rec;
    for (const Bytes& body : Bodies(packet)) {
        // The size test comes first because GetBE32 reads through at(), which throws on a body
        // shorter than four bytes. The code is at offset 0 and the image id at offset 4, so the
        // commands start at offset 8.
        if (body.size() < 8 || GetBE32(body, 0) != 6) continue;
        const auto stream = StreamOf(std::span(body).subspan(8));
        EngEmp_ReadAllCommands("test", rec, *stream);
    }
    return rec.lines;
}

// Matches by prefix, so "CreatePos 1" would also accept "CreatePos 10"; a test with many objects
// needs a longer start.
bool Has(const std::vector<std::string>& lines, const std::string& start) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(start); });
}

class EngImageTest : public SceneFixture {
protected:
    EngImageTest() {
        // The links come first, then one enabled position at (1,0,0) and one box. Both are held in
        // members so they outlive the updates, and the tests expect each to have id 1 in its own
        // kind.
        MakeAlone();
        pos = state->NewPos("test", "p");
        pos->SetEnable(true);
        pos->SetTransf(Moved(1, 0, 0));
        box = state->NewBox("test", "b");
    }

    /// A received image whose server image exists, with nothing attached.
    v3d_CEngImpClientImage* Connect(v3d_EngImageFlag flags = v3d_EngImageFlag::None) {
        v3d_CEngImpClientImage* image = MakeImage(flags);
        // The first carry brings the client's handshake and its image request, on which the server
        // makes its image; the second brings the server's handshake back. LinkEval attaches a
        // state only when eval.state is set, so a test that calls SetState itself leaves it null.
        Carry(*client, *serv);
        Carry(*serv, *client);
        return image;
    }

    Bytes Step() {
        // Send only queues the update; the flush takes it out of the link. The packet is returned
        // and not delivered, so the client image does not see it.
        eval.images[0]->Send();
        return Flushed(*serv);
    }

    v3d_CUtilPtr<v3d_CEngPos> pos;
    v3d_CUtilPtr<v3d_CEngBox> box;
};

TEST_F(EngImageTest, TheFirstUpdateResetsNamesTheResourcesAndSendsTheWholeState) {
    Connect();
    state->SetRefStateRes("test", "");
    eval.images[0]->SetState(state.Get());
    const std::vector<std::string> sent = SentCommands(Step());
    // An assertion rather than an expectation, because the next lines index the first three
    // commands.
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent[0], "Reset");
    EXPECT_EQ(sent[1], "SetResBase \"base/\"");
    EXPECT_EQ(sent[2], "ExecBlock \"test\" \"\" 0");
    EXPECT_TRUE(Has(sent, "CreatePos 1"));
    EXPECT_TRUE(Has(sent, "CreateBox 1"));
    EXPECT_TRUE(Has(sent, "SetPosTransf 1 (1,0,0|0,0,0,1)"));

    // A step with nothing to send still sends an update, without commands.
    const Bytes idle = Step();
    // One record with code 6 and id 1 and no payload: the eight header bytes are the whole body.
    ASSERT_EQ(Bodies(idle).size(), 1u);
    EXPECT_EQ(Bodies(idle)[0], Typed(6, 1));
}

TEST_F(EngImageTest, WithSmartUpdateOnlyWhatWasRequestedOrPreloadedIsSent) {
    Connect();
    v3d_CEngServImage& image = *eval.images[0];
    image.SetSmartUpdate(true);
    image.RequestPos(pos->GetId());  // no state yet: ignored
    image.SetState(state.Get());
    std::vector<std::string> sent = SentCommands(Step());
    EXPECT_TRUE(Has(sent, "ExecBlock"));
    // The request made before SetState has left no trace: the position is still missing here and
    // must be asked for again.
    EXPECT_FALSE(Has(sent, "CreatePos"));
    EXPECT_FALSE(Has(sent, "CreateBox"));

    image.RequestPos(pos->GetId());
    sent = SentCommands(Step());
    EXPECT_TRUE(Has(sent, "CreatePos 1"));
    EXPECT_FALSE(Has(sent, "CreateBox"));

    // Preload covers what has not been sent yet. The box goes out now, while the position went out
    // with the request before and is not repeated.
    image.Preload();
    sent = SentCommands(Step());
    EXPECT_TRUE(Has(sent, "CreateBox 1"));
    EXPECT_FALSE(Has(sent, "CreatePos")) << "already sent";
}

TEST_F(EngImageTest, AnUnlinkedImageSendsNothingButKeepsItsState) {
    Connect();
    eval.images[0]->SetState(state.Get());
    // Dropping the last references closes the client image, which queues a notice that the next
    // carry takes to the server.
    images.clear();
    Carry(*client, *serv);
    EXPECT_FALSE(eval.images[0]->IsConnected());
    // Send adds no record of code 6 for an unlinked image. The single record is code 5 for id 1,
    // queued when the server handled the close.
    EXPECT_EQ(Bodies(Step()), (std::vector<Bytes>{Typed(5, 1)})) << "only the closed notice";
    EXPECT_EQ(static_cast<v3d_CEngImpServImage&>(*eval.images[0]).GetState(), state.Get());
}

TEST_F(EngImageTest, ReceivedImagesKeepTheirOwnLocalClockUnlessItFollowsTheSimulation) {
    // Must be set before Connect, since the evaluator hands the state over at the moment the
    // server image is made.
    eval.state = state;
    v3d_CEngImpClientImage* own = Connect(v3d_EngImageFlag::NoInterp);
    v3d_CEngImpClientImage* following = MakeImage(v3d_EngImageFlag::SimTimeOnly | v3d_EngImageFlag::NoInterp);
    // The second image was requested after Connect had already carried its packets, so it needs a
    // carry of its own before the frames.
    Carry(*client, *serv);
    // Four frames of 0.25 bring the simulation time to 1.0, while the first image's local clock
    // stays at 0 until it is advanced by hand.
    for (int i = 0; i < 4; ++i) Frame(0.25F);
    EXPECT_NEAR(own->GetSimTime(), 1.0, 1e-6);
    EXPECT_EQ(own->GetLocalTime(), 0.0) << "the local clock never travels";
    own->AdvanceLocalTime(0.1F);
    EXPECT_NEAR(own->GetLocalTime(), 0.1, 1e-6);
    EXPECT_NEAR(following->GetLocalTime(), following->GetSimTime(), 1e-6);
    // With SimTimeOnly the local clock mirrors the simulation time, so advancing it by 5 changes
    // nothing.
    following->AdvanceLocalTime(5);
    EXPECT_NEAR(following->GetLocalTime(), following->GetSimTime(), 1e-6);
}

TEST_F(EngImageTest, OffsetsAndDelayNeedTheInterpolation) {
    eval.state = state;
    v3d_CEngImpClientImage* plain = Connect(v3d_EngImageFlag::NoInterp);
    v3d_CEngImpClientImage* smooth = MakeImage();
    Carry(*client, *serv);
    Frame(0.1F);
    Frame(0.1F);
    const int id = pos->GetId();
    ExpectNearTransf(plain->GetPosOffset(id), Transf::Identity());
    // Without interpolation the offset is dropped silently: the next read still gives the
    // identity.
    plain->SetPosOffset(id, Moved(5, 0, 0));
    ExpectNearTransf(plain->GetPosOffset(id), Transf::Identity());
    EXPECT_EQ(plain->GetDelay(), 0.0F);

    ExpectNearTransf(smooth->GetPosOffset(id), Transf::Identity());
    // Position 99 does not exist in the state; the query answers with a default transform instead
    // of failing.
    ExpectNearTransf(smooth->GetPosOffset(99), Transf{});
    smooth->SetPosOffset(id, Moved(5, 0, 0));
    ExpectNearTransf(smooth->GetPosOffset(id), Moved(5, 0, 0));
    // The newest transform is the one received, (1,0,0), without the offset of 5 that was just
    // set.
    ExpectNearTransf(smooth->GetNewestPosTransf(id), Moved(1, 0, 0));
    EXPECT_GE(smooth->GetDelay(), 0.0F);
}

TEST_F(EngImageTest, ADirectImageHasNoClockInterpolationOrReceiving) {
    v3d_CUtilPtr<v3d_CEngServLink> s;
    v3d_CUtilPtr<v3d_CEngClientLink> c;
    v3d_EngLinkMakeJoined(nullptr, "local", stack.Get(), storage.Get(), "", s, c);
    LinkEval local;
    local.state = state;
    // The evaluator and its state have to be in place before CreateImage, because between joined
    // links the server image is made at once, with no packet carried.
    s->SetEval(&local);
    const auto image = c->CreateImage("image", nullptr, v3d_EngImageFlag::None, Factories());
    auto& imp = static_cast<v3d_CEngImpClientImage&>(*image);
    state->AdvanceTime(1);
    // A direct image reads the state's own clock. The state was advanced by 1, so the local time
    // below is 1.0 and the 3 given here has no effect.
    imp.AdvanceLocalTime(3);
    imp.Snap();
    EXPECT_EQ(imp.GetDelay(), 0.0F);
    ExpectNearTransf(imp.GetPosOffset(pos->GetId()), Transf::Identity());
    // Two bytes that form no valid update; a direct image leaves them alone, so its clock is
    // unchanged afterwards.
    const auto junk = StreamOf(Bytes{0xFF, 0xFF});
    imp.Receive(*junk);
    EXPECT_DOUBLE_EQ(imp.GetLocalTime(), 1.0);
    // A flush without records still writes the checksum, which is 0 for no bytes.
    EXPECT_EQ(Flushed(*s), (Bytes{0, 0, 0, 0})) << "a direct image sends nothing";
    local.images[0]->Send();
    EXPECT_EQ(Flushed(*s), (Bytes{0, 0, 0, 0}));
}

TEST(EngLinkMakersTest, TheEngineFactoryMakesTheseLinksOnceTheyAreRegistered) {
    v3d_CEngImpFactory factory;
    // The makers are shared by all factories in the process, so they are cleared first: the null
    // link below must not depend on which tests ran earlier.
    v3d_EngImpSetLinkMakers({});
    EXPECT_FALSE(factory.CreateServLink(nullptr, "s", nullptr, nullptr, "", ""));
    v3d_EngLinkRegisterMakers();

    const auto serv = factory.CreateServLink(nullptr, "s", nullptr, nullptr, "game", "");
    const auto client = factory.CreateClientLink(nullptr, "c", nullptr, nullptr, "game");
    ASSERT_TRUE(serv && client);
    // Each carry delivers one end's handshake, so both directions are needed before both ends
    // count as connected.
    Carry(*serv, *client);
    Carry(*client, *serv);
    EXPECT_EQ(dynamic_cast<v3d_CEngImpServLink&>(*serv).GetEnd().GetState(), v3d_EngLinkState::Connected);
    EXPECT_EQ(dynamic_cast<v3d_CEngImpClientLink&>(*client).GetEnd().GetState(), v3d_EngLinkState::Connected);

    v3d_CUtilPtr<v3d_CEngServLink> joinedServ;
    v3d_CUtilPtr<v3d_CEngClientLink> joinedClient;
    factory.CreateServAndClient(nullptr, "j", nullptr, nullptr, "game", joinedServ, joinedClient);
    ASSERT_TRUE(joinedServ && joinedClient);
    EXPECT_EQ(dynamic_cast<v3d_CEngImpClientLink&>(*joinedClient).GetJoinedServer(), joinedServ.Get());
    EXPECT_EQ(dynamic_cast<v3d_CEngImpServLink&>(*joinedServ).GetJoinedClient(), joinedClient.Get());
    // Leaves the shared makers empty again for the tests that follow.
    v3d_EngImpSetLinkMakers({});
}

}  // namespace
