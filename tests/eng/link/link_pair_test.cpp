// A server link and a client link joined in one process: direct requests, images that read the
// state itself, ids, and binary channels that deliver at once.
#include <gtest/gtest.h>

#include "eng/link/scene_fixture.h"

namespace {

// Joins both links before the test body runs, so a test can go straight to MakeImage or
// CreateBinary. The fixture's state is not shown on an image until a test sets eval.state or calls
// SetState on the server image.
class EngLinkPairTest : public SceneFixture {
protected:
    EngLinkPairTest() { MakeJoined(); }
};

TEST_F(EngLinkPairTest, AStateAttachedInsideOnImageCreatedReachesTheImageAndItsChangesShowAtOnce) {
    const auto pos = state->NewPos("test", "p");
    pos->SetEnable(true);
    pos->SetTransf(Moved(1, 2, 3));
    // Has to come before MakeImage, because the server image gets its state while it is being
    // made.
    eval.state = state;

    v3d_CEngImpClientImage* image = MakeImage();
    ASSERT_EQ(eval.images.size(), 1u);
    auto* servImage = dynamic_cast<v3d_CEngImpServImage*>(eval.images[0].Get());
    ASSERT_NE(servImage, nullptr);
    EXPECT_TRUE(servImage->IsDirect());
    EXPECT_EQ(servImage->GetId(), image->GetId());
    EXPECT_EQ(serv->FindImage(image->GetId()), servImage);
    EXPECT_EQ(image->GetAttachedState(), state.Get());

    ExpectNearTransf(image->GetPosTotalTransf(pos->GetId()), Moved(1, 2, 3));
    EXPECT_EQ(image->GetPosName(pos->GetId()), "p");

    // No send and no copy: the image reads the state's own stages.
    pos->SetTransf(Moved(4, 5, 6));
    const auto mode = state->NewMode("test", "m");
    // Half a second is exact as a float and as a double, so the simulation time below can be
    // compared without a tolerance.
    state->AdvanceTime(0.5F);
    ExpectNearTransf(image->GetPosTotalTransf(pos->GetId()), Moved(4, 5, 6));
    EXPECT_EQ(image->GetModeName(mode->GetId()), "m");
    EXPECT_DOUBLE_EQ(image->GetSimTime(), 0.5);
    ExpectNearTransf(image->GetNewestPosTransf(pos->GetId()), Moved(4, 5, 6));
}

TEST_F(EngLinkPairTest, DetachingTheStateEmptiesTheImageAndTheSameStateTwiceChangesNothing) {
    const auto pos = state->NewPos("test", "p");
    pos->SetTransf(Moved(1, 0, 0));
    v3d_CEngImpClientImage* image = MakeImage();
    ASSERT_EQ(eval.images.size(), 1u);
    v3d_CEngServImage& servImage = *eval.images[0];
    // The state already holds the position, but eval.state was left unset, so the image finds
    // nothing under that id and gives an empty name.
    EXPECT_EQ(image->GetPosName(pos->GetId()), "");

    servImage.SetState(state.Get());
    servImage.SetState(state.Get());
    EXPECT_EQ(image->GetPosName(pos->GetId()), "p");

    const auto other = MakeState();
    const auto otherPos = other->NewPos("test", "q");
    // Goes from one state to the next without detaching in between, so the image has to let go of
    // the first by itself.
    servImage.SetState(other.Get());
    EXPECT_EQ(image->GetPosName(otherPos->GetId()), "q");
    EXPECT_EQ(image->GetAttachedState(), other.Get());

    servImage.SetState(nullptr);
    EXPECT_EQ(image->GetPosName(otherPos->GetId()), "");
    // With no state attached, a lookup by id falls back to the identity transform instead of
    // failing.
    ExpectNearTransf(image->GetPosTotalTransf(pos->GetId()), Transf{});
    EXPECT_EQ(image->GetSimTime(), 0.0);
    EXPECT_EQ(image->GetAttachedState(), nullptr);
}

TEST_F(EngLinkPairTest, AStateThatDiesLeavesTheImage) {
    auto doomed = MakeState();
    v3d_CEngImpClientImage* image = MakeImage();
    eval.images[0]->SetState(doomed.Get());
    ASSERT_EQ(image->GetAttachedState(), doomed.Get());
    // Drops the hold this test has on the state. Attaching did not keep the state alive, and the
    // image must forget it here, or GetAttachedState would return a dangling pointer.
    doomed.Reset();
    EXPECT_EQ(image->GetAttachedState(), nullptr);
    EXPECT_EQ(image->GetSimTime(), 0.0);
}

TEST_F(EngLinkPairTest, TwoImagesGetIds1And2AndIdsAreNotReused) {
    eval.state = state;
    const auto pos = state->NewPos("test", "p");
    v3d_CEngImpClientImage* first = MakeImage();
    v3d_CEngImpClientImage* second = MakeImage();
    EXPECT_EQ(first->GetId(), 1);
    EXPECT_EQ(second->GetId(), 2);
    EXPECT_EQ(first->GetPosName(pos->GetId()), "p");
    EXPECT_EQ(second->GetPosName(pos->GetId()), "p");

    // Releases the client images only. The server images stay in eval.images, which is why the
    // first one can still be asked whether it is connected, though the link no longer finds it by
    // id.
    images.clear();
    EXPECT_EQ(serv->FindImage(1), nullptr);
    EXPECT_FALSE(eval.images[0]->IsConnected());
    // Ids 1 and 2 are free by now, yet the count goes on to 3, so a late reference to an old id
    // cannot reach a new image.
    EXPECT_EQ(MakeImage()->GetId(), 3);
}

TEST_F(EngLinkPairTest, BinaryChannelsDeliverBothWaysAtOnce) {
    v3d_CUtilPtr<v3d_CEngClientBinary> binary = client->CreateBinary();
    ASSERT_EQ(eval.binaries.size(), 1u);
    const v3d_CUtilPtr<BlockRecorder> atClient(new BlockRecorder);
    binary->SetTargetEye(atClient.Get());

    const Bytes up{1, 2, 3};
    const auto upStream = StreamOf(up);
    // Leaves the stream at byte 2 of 3. All three bytes must still arrive, so Send takes the whole
    // block and not just the rest after the position.
    upStream->SetPos(2);
    binary->Send(*upStream);
    ASSERT_EQ(eval.received->blocks.size(), 1u);
    EXPECT_EQ(eval.received->blocks[0], up);

    const Bytes down{9, 8};
    eval.binaries[0]->Send(*StreamOf(down));
    ASSERT_EQ(atClient->blocks.size(), 1u);
    EXPECT_EQ(atClient->blocks[0], down);

    // Closing tells the server binary, which sends its closed notice into the server's packet.
    v3d_CEngServBinary& servBinary = *eval.binaries[0];
    // The server's binary outlives this, being held in eval.binaries, so the reference taken above
    // stays valid for the checks that follow.
    binary.Reset();
    EXPECT_FALSE(servBinary.IsConnected());
    EXPECT_EQ(Flushed(*serv), MakePacket({Typed(2, 1)}));
    // Sending on a closed channel is dropped without an error: the next flush holds four zero
    // bytes and nothing of the block 9, 8.
    servBinary.Send(*StreamOf(down));
    EXPECT_EQ(Flushed(*serv), (Bytes{0, 0, 0, 0}));
}

}  // namespace
