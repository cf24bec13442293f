// Two links made alone, their packets carried by hand: the handshake, a moving scene mirrored into
// a received client image, binary data both ways, failures, and damaged packets from either side.
#include <gtest/gtest.h>

#include <cstddef>

#include "eng/link/scene_fixture.h"
#include "support/mutation.h"

namespace {

/// The bodies of a packet's records.
std::vector<Bytes> Bodies(const Bytes& packet) {
    // Reading starts at 4, behind the checksum, and each step moves on by the length field and the
    // body, so an eight-byte body advances at by 12.
    std::vector<Bytes> bodies;
    for (std::size_t at = 4; at + 4 <= packet.size();) {
        const std::size_t n = GetBE32(packet, at);
        bodies.emplace_back(packet.begin() + static_cast<std::ptrdiff_t>(at + 4),
                            packet.begin() + static_cast<std::ptrdiff_t>(at + 4 + n));
        at += 4 + n;
    }
    return bodies;
}

class EngLinkAloneTest : public SceneFixture {
protected:
    /// A scene with a moving mode, a generated position, a child of it and an instance with a
    /// parameter block.
    void BuildScene() {
        // The mode gains 2 per unit of time towards a target of 100. The tests run for little more
        // than one unit, so the phase keeps moving throughout and every frame has something new to
        // mirror.
        mode = state->NewMode("test", "m");
        mode->SetEnable(true);
        mode->SetVel(2);
        mode->SetTarget(100);
        gen = state->GetPosGen("test", "gmove");
        parent = state->NewPos("test", "parent");
        parent->SetEnable(true);
        parent->SetTransf(Moved(0, 1, 0));
        parent->SetPosGen(gen.Get());
        // The count makes the slot that the next line fills, so it has to come first; the same
        // holds for the child's parent and the instance's parameter size below.
        parent->SetModeCount(1);
        parent->SetModeAt(0, mode.Get());
        child = state->NewPos("test", "child");
        child->SetEnable(true);
        child->SetTransf(Moved(0, 0, 5));
        child->SetParentCount(1);
        // The child's total transform includes that of the moving parent, so comparing it checks
        // the whole chain and not just the values sent for the child itself.
        child->SetParentAt(0, parent.Get());
        inst = state->NewInst("test", "i");
        inst->SetPos(child.Get());
        inst->SetParamSize(3);
        const std::byte params[] = {std::byte{1}, std::byte{2}, std::byte{3}};
        inst->SetParamData(0, params);
    }

    void ExpectMirrored(v3d_CEngClientImage& image, const char* when) {
        // The image is asked with the ids of the server's state, because a mirrored object keeps
        // its id. Times and phases are compared with a tolerance, and the text names the frame
        // when a check fails.
        EXPECT_NEAR(image.GetSimTime(), state->GetSimTime(), 1e-5) << when;
        EXPECT_NEAR(image.GetModePhase(mode->GetId()), state->GetModePhase(mode->GetId()), 1e-4F) << when;
        ExpectNearTransf(image.GetPosTotalTransf(child->GetId()), state->GetPosTotalTransf(child->GetId()), when);
        ExpectNearTransf(image.GetPosTotalTransf(parent->GetId()), state->GetPosTotalTransf(parent->GetId()), when);
    }

    // These references keep the scene's objects alive in the state. A test releases inst to make
    // the state drop the instance.
    v3d_CUtilPtr<v3d_CEngMode> mode;
    v3d_CUtilPtr<v3d_CEngPosGen> gen;
    v3d_CUtilPtr<v3d_CEngPos> parent;
    v3d_CUtilPtr<v3d_CEngPos> child;
    v3d_CUtilPtr<v3d_CEngInst> inst;
};

TEST_F(EngLinkAloneTest, ShakeHandsMirrorAMovingSceneAndCarryBinaryDataBothWays) {
    MakeAlone();
    BuildScene();
    eval.state = state;
    // Without interpolation the image has no delay, so each frame can be compared directly with
    // the state as it is now.
    v3d_CEngImpClientImage* image = MakeImage(v3d_EngImageFlag::NoInterp);
    EXPECT_FALSE(image->IsDirect());
    const v3d_CUtilPtr<v3d_CEngClientBinary> binary = client->CreateBinary();
    const v3d_CUtilPtr<BlockRecorder> atClient(new BlockRecorder);
    binary->SetTargetEye(atClient.Get());

    // One packet holds the handshake and both creation requests, so after this single carry the
    // server is connected and has its image and its binary. The client's own connection is checked
    // after the frames.
    Carry(*client, *serv);
    EXPECT_EQ(serv->GetEnd().GetState(), v3d_EngLinkState::Connected);
    ASSERT_EQ(eval.images.size(), 1u);
    ASSERT_EQ(eval.binaries.size(), 1u);

    for (int frame = 0; frame < 12; ++frame) {
        // Halfway through, the instance goes away and the child jumps to the other side, so the
        // later frames also prove that changes to a scene already sent arrive.
        if (frame == 6) {
            inst.Reset();
            child->SetTransf(Moved(0, 0, -5));
        }
        Frame(0.1F);
        ExpectMirrored(*image, ("frame " + std::to_string(frame)).c_str());
    }
    EXPECT_EQ(client->GetEnd().GetState(), v3d_EngLinkState::Connected);
    // Twelve frames of 0.1 at velocity 2 give a phase of 2.4.
    EXPECT_NEAR(image->GetModePhase(mode->GetId()), 2.4F, 1e-4F);

    const Bytes up{1, 2, 3, 4};
    binary->Send(*StreamOf(up));
    const Bytes down{7};
    eval.binaries[0]->Send(*StreamOf(down));
    // One frame carries both blocks, one in each direction; each has to arrive exactly once and
    // with its bytes unchanged.
    Frame(0.1F);
    ASSERT_EQ(eval.received->blocks.size(), 1u);
    EXPECT_EQ(eval.received->blocks[0], up);
    ASSERT_EQ(atClient->blocks.size(), 1u);
    EXPECT_EQ(atClient->blocks[0], down);
}

TEST_F(EngLinkAloneTest, AnImageMirrorsTheParameterBlockAndDropsWhatTheStateDrops) {
    MakeAlone();
    BuildScene();
    eval.state = state;
    v3d_CEngImpClientImage* image = MakeImage(v3d_EngImageFlag::NoInterp);
    Carry(*client, *serv);
    Frame(0.1F);
    // Taken now because inst is null after the reset below, while the image is still asked about
    // the old id.
    const int instId = inst->GetId();
    std::byte got[5];
    // Reads five bytes from offset -1 of a three-byte block. Offsets -1 and 3 lie outside and read
    // as 0, so the result is 0, 1, 2, 3, 0.
    image->GetInstParamData(instId, -1, got);
    EXPECT_EQ(got[0], std::byte{0});
    EXPECT_EQ(got[1], std::byte{1});
    EXPECT_EQ(got[3], std::byte{3});
    EXPECT_EQ(got[4], std::byte{0});
    EXPECT_EQ(image->GetInstPos(instId), child->GetId());

    inst.Reset();
    Frame(0.1F);
    // The id of a dropped instance is still allowed in a query; it gives an empty name and a size
    // of 0.
    EXPECT_EQ(image->GetInstName(instId), "");
    EXPECT_EQ(image->GetInstParamSize(instId), 0);
}

TEST_F(EngLinkAloneTest, ClosingAnImageTellsTheServerAndTheIdReturnsWithTheNotice) {
    MakeAlone();
    EXPECT_EQ(MakeImage()->GetId(), 1);
    Carry(*client, *serv);
    ASSERT_EQ(eval.images.size(), 1u);
    images.clear();
    // Id 1 is closed on the client but the server has not confirmed it. If it were handed out
    // again now, an update for the old image that was still under way could reach the new one.
    EXPECT_EQ(MakeImage()->GetId(), 2) << "the id stays taken until the server's notice";
    // This packet holds the close of image 1 as well as the request for image 2, so the server
    // ends up with one unlinked and one connected image.
    Carry(*client, *serv);
    EXPECT_FALSE(eval.images[0]->IsConnected());
    EXPECT_TRUE(eval.images[1]->IsConnected());
    // Brings the server's notice for image 1, which makes its id free for the next image.
    Carry(*serv, *client);
    EXPECT_EQ(MakeImage()->GetId(), 1);
}

TEST_F(EngLinkAloneTest, ClosingABinaryTellsTheServerWhoseNoticeFreesTheId) {
    MakeAlone();
    v3d_CUtilPtr<v3d_CEngClientBinary> binary = client->CreateBinary();
    Carry(*client, *serv);
    ASSERT_EQ(eval.binaries.size(), 1u);
    binary.Reset();
    // The flush empties the client's queue, and the packet goes only into this comparison. The
    // server has therefore not been told yet, and the same record is built by hand below to tell
    // it.
    EXPECT_EQ(Bodies(Flushed(*client)), (std::vector<Bytes>{Typed(2, 1)}));
    // Id 1 is still waiting for the notice, so a new binary gets 2.
    EXPECT_EQ(static_cast<v3d_CEngImpClientBinary&>(*client->CreateBinary()).GetId(), 2);
    Deliver(*serv, MakePacket({Typed(2, 1)}));
    EXPECT_FALSE(eval.binaries[0]->IsConnected());
    Carry(*serv, *client);
    EXPECT_EQ(static_cast<v3d_CEngImpClientBinary&>(*client->CreateBinary()).GetId(), 1);
}

TEST_F(EngLinkAloneTest, AnotherProtocolTextFailsBothEndsWithTheStatedMessage) {
    MakeAlone("velmora 1", "velmora 2");
    // Each end's first packet leaves before the peer's arrives.
    const Bytes fromServer = Flushed(*serv);
    const Bytes fromClient = Flushed(*client);
    // Both packets had to be taken before this delivery: an end that has failed flushes nothing,
    // and the server would never have seen the client's text.
    Deliver(*client, fromServer);
    Deliver(*serv, fromClient);
    const char* text =
        "Incompatible server-client game protocol. Server version is \"velmora 1\". Client version is "
        "\"velmora 2\".";
    EXPECT_FALSE(serv->IsConnected());
    EXPECT_FALSE(client->IsConnected());
    // Both ends give the same sentence, the server's text first, whichever end reports it.
    EXPECT_EQ(serv->GetErrorMsg().FormatText(), text);
    EXPECT_EQ(client->GetErrorMsg().FormatText(), text);
}

TEST_F(EngLinkAloneTest, OneFlippedByteInAServerPacketFailsTheClient) {
    MakeAlone();
    BuildScene();
    eval.state = state;
    v3d_CEngImpClientImage* image = MakeImage(v3d_EngImageFlag::NoInterp);
    Carry(*client, *serv);
    state->AdvanceTime(0.1F);
    eval.images[0]->Send();
    // The server has not flushed before, so this packet holds its handshake together with the
    // first update of the scene.
    Bytes packet = Flushed(*serv);
    // Flips one bit in the middle, well behind the checksum field, so it is the content that no
    // longer fits the stored sum.
    packet[packet.size() / 2] ^= 0x20;
    Deliver(*client, packet);
    EXPECT_FALSE(client->IsConnected());
    EXPECT_EQ(client->GetErrorMsg().FormatText(), "Checksum error in server-client game packet.");
    // The checksum covers the whole packet and is tested before any record is handled, so no part
    // of the update was applied.
    EXPECT_EQ(image->GetModeName(mode->GetId()), "") << "nothing of the damaged packet arrived";
}

/// The packet with its checksum made right again, so that damage reaches the records behind it.
Bytes Resealed(std::span<const std::uint8_t> bytes) {
    Bytes packet(bytes.begin(), bytes.end());
    // Too short to hold a checksum, so the bytes go to the link as they are.
    if (packet.size() < 4) return packet;
    const std::uint32_t sum = FoldByHand(0, std::span(packet).subspan(4));
    // Writes the sum with its highest byte first: 0x12345678 becomes 12 34 56 78, using shifts of
    // 24, 16, 8 and 0.
    for (int i = 0; i < 4; ++i) packet[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(sum >> (24 - 8 * i));
    return packet;
}

TEST_F(EngLinkAloneTest, DamagedPacketsFailTheLinkOrThrowAMessageOnBothSides) {
    MakeAlone();
    BuildScene();
    eval.state = state;
    MakeImage(v3d_EngImageFlag::NoInterp);
    const v3d_CUtilPtr<v3d_CEngClientBinary> binary = client->CreateBinary();
    binary->Send(*StreamOf(Bytes{5, 6, 7}));
    // Holds the handshake, the requests for the image and the binary, and the binary's block, so
    // the damage can hit each kind of record.
    const Bytes toServer = Flushed(*client);
    Deliver(*serv, toServer);
    state->AdvanceTime(0.25F);
    eval.images[0]->Send();
    eval.binaries[0]->Send(*StreamOf(Bytes{1, 2}));
    const Bytes toClient = Flushed(*serv);
    // Makes sure the packet really carries the scene; a nearly empty one would leave the mutations
    // little to damage.
    ASSERT_GT(toClient.size(), 200u);

    // Each run gets a link of its own, since a link that failed on one damaged packet would ignore
    // the next.
    const MutationReader readAsClient = [&](std::span<const std::uint8_t> bytes) {
        // The maker's temporary pointer lives until the end of this statement, so the link is
        // still alive when fresh takes its own reference.
        const v3d_CUtilPtr<v3d_CEngImpClientLink> fresh(dynamic_cast<v3d_CEngImpClientLink*>(
            v3d_EngLinkMakeClient(nullptr, "c", stack.Get(), storage.Get(), "game").Get()));
        // The image and the binary are made before the delivery, so the ids named in the captured
        // packet find a receiver.
        const v3d_CUtilPtr<v3d_CEngClientImage> freshImage =
            fresh->CreateImage("image", nullptr, v3d_EngImageFlag::None, Factories());
        const v3d_CUtilPtr<v3d_CEngClientBinary> freshBinary = fresh->CreateBinary();
        Deliver(*fresh, Resealed(bytes));
        // Damage that was accepted may only show when the image is used, so its clock is advanced
        // and a position evaluated.
        freshImage->AdvanceLocalTime(0.1F);
        freshImage->GetPosTotalTransf(2);
    };
    const MutationReader readAsServer = [&](std::span<const std::uint8_t> bytes) {
        // Declared before the link and thus destroyed after it, so the link's evaluator outlives
        // it.
        LinkEval freshEval;
        freshEval.state = state;
        const v3d_CUtilPtr<v3d_CEngServLink> fresh =
            v3d_EngLinkMakeServ(nullptr, "s", stack.Get(), storage.Get(), "game", "");
        fresh->SetEval(&freshEval);
        Deliver(*fresh, Resealed(bytes));
        // Sending from each image that the damaged packet created also tests what the accepted
        // records left behind.
        for (const auto& image : freshEval.images) image->Send();
        fresh->Flush(nullptr);
    };
    for (const auto& [what, packet, read] :
         {std::tuple{"to client", toClient, readAsClient}, std::tuple{"to server", toServer, readAsServer}}) {
        const MutationReport report = RunMutations(packet, 61, 600, read);
        EXPECT_TRUE(report.failures.empty()) << what << ": " << report.Summary();
        // Both outcomes have to occur: with no normal return, no damaged packet would get through
        // to the end, and with no throw, none would reach a check that answers with a message.
        EXPECT_GT(report.returned, 0) << what;
        EXPECT_GT(report.thrown, 0) << what;
        const MutationReport cut = RunTruncations(packet, read);
        EXPECT_TRUE(cut.failures.empty()) << what << ": " << cut.Summary();
    }
}

}  // namespace
