// The local image actor: a joined pair of links whose image shows the state as it changes, handed to
// its receiver at set-up and on request, and no links or image without an engine factory.
#include <gtest/gtest.h>

#include "mod/engbase/link_fixture.h"
#include "mod/engbase/local_image.h"

namespace {

// Keys that are the same for each image here: no resource factories, and "vc" as the receiver, so
// a sink of that name sees the hand-overs.
constexpr const char* kImageKeys = R"(modelfactory "" posgenfactory "" physfactory "" shaderfactory ""
    texfactory "" wavefactory "" clientimage_target "vc")";

class LocalImageTest : public LinkTest {
protected:
    // An empty state name leaves the image without a state. The arguments go into the config text
    // as they are, so they must not contain quotes.
    v3d_CUtilPtr<v3d_CModEngBaseLocalImage> MakeImage(const char* engfactory, const char* cmd,
                                                      const char* state = "state_world") {
        const std::string config = std::string(R"(name "img" engfactory ")") + engfactory + R"(" state ")" + state +
                                   "\" " + kImageKeys + R"( clientimage_cmd ")" + cmd + "\"";
        return MakeAs<v3d_CModEngBaseLocalImage>("mod_engbase.localimage", config);
    }
};

TEST_F(LocalImageTest, TheImageShowsEachStateChangeAtOnceAndIsHandedOverOnRequest) {
    MakeWorld();
    LinkSink* vc = AddSink("vc");
    const auto img = MakeImage("eng", "set_clientimageobj");
    EXPECT_TRUE(rec.errors.empty()) << ErrorsWithFirstArg()[0];
    EXPECT_TRUE(img->IsActive());
    ASSERT_NE(img->GetClientImage(), nullptr);
    // The first hand-over happened inside MakeImage, so the sink has to exist before the image is
    // made.
    EXPECT_EQ(vc->log, std::vector<std::string>{"callObj set_clientimageobj obj"});
    EXPECT_EQ(vc->senders, std::vector<std::string>{"made"});
    EXPECT_EQ(vc->Obj<v3d_CEngClientImage>("set_clientimageobj"), img->GetClientImage());

    // A position made and moved after the image exists shows in it with no step in between.
    const auto pos = State()->NewPos("test", "door");
    pos->SetEnable(true);
    const v3d_EngTranslQuatf at{{1, 2, 3}, {0, 0, 0, 1}};
    pos->SetTransf(at);
    v3d_CEngClientImage* image = img->GetClientImage();
    EXPECT_EQ(image->GetPosTotalTransf(pos->GetId()), at);
    // A float holds these values exactly, so the comparison needs no tolerance.
    const v3d_EngTranslQuatf moved{{-4, 0, 0.5F}, {0, 0, 1, 0}};
    pos->SetTransf(moved);
    EXPECT_EQ(image->GetPosTotalTransf(pos->GetId()), moved);
    img->Action(0.5F);
    EXPECT_EQ(image->GetPosTotalTransf(pos->GetId()), moved);

    // Withdraws the image from the receiver only. The actor keeps it, and the last check finds the
    // same object again.
    img->call("test", nullptr, "send_no_image");
    EXPECT_EQ(vc->Obj<v3d_CEngClientImage>("set_clientimageobj"), nullptr);
    img->call("test", nullptr, "send_image");
    // Asked twice, sent twice: a repeated request is not filtered out.
    img->call("test", nullptr, "send_image");
    EXPECT_EQ(vc->log, (std::vector<std::string>{"callObj set_clientimageobj obj", "callObj set_clientimageobj none",
                                                 "callObj set_clientimageobj obj", "callObj set_clientimageobj obj"}));
    EXPECT_EQ(vc->Obj<v3d_CEngClientImage>("set_clientimageobj"), image);
}

TEST_F(LocalImageTest, WithoutAnEngineFactoryTheActorReportsItAndHandsNoImageOver) {
    MakeWorld();
    LinkSink* vc = AddSink("vc");
    AddSource("wrong", "get_engfactoryobj", new Stranger);
    // Three ways to lack a factory: no name, a name that no actor has, and an actor that answers
    // with an object of another class.
    for (const char* factory : {"", "nobody", "wrong"}) {
        rec.errors.clear();
        vc->log.clear();
        auto img = MakeImage(factory, "set_clientimageobj");
        EXPECT_EQ(img->GetClientImage(), nullptr) << factory;
        EXPECT_EQ(img->GetServImage(), nullptr) << factory;
        ASSERT_FALSE(Codes().empty()) << factory;
        // Only the last code is compared, which leaves room for other reports in front of it.
        EXPECT_EQ(Codes().back(), "mod/eng/mod_engbase_localimage.no_engfactory") << factory;
        // The set-up still ends and the actor survives its commands.
        EXPECT_TRUE(img->IsActive());
        img->Action(0.1F);
        img->call("test", nullptr, "send_image");
        // Set-up hands over none and so does send_image, so the receiver is told both times;
        // Action adds nothing.
        EXPECT_EQ(vc->log,
                  (std::vector<std::string>{"callObj set_clientimageobj none", "callObj set_clientimageobj none"}))
            << factory;
        // Released before the next round makes another "img".
        img = nullptr;
    }
}

TEST_F(LocalImageTest, AnEmptyCommandOrAMissingReceiverHandsNothingOver) {
    MakeWorld();
    LinkSink* vc = AddSink("vc");
    // With an empty command nothing is called at the receiver, neither at set-up nor on request,
    // and this is not an error.
    auto quiet = MakeImage("eng", "");
    quiet->call("test", nullptr, "send_image");
    quiet->call("test", nullptr, "send_no_image");
    EXPECT_TRUE(vc->log.empty());
    EXPECT_TRUE(rec.errors.empty());
    quiet = nullptr;

    // Without a state the image exists but shows nothing.
    const auto stateless = MakeImage("eng", "set_clientimageobj", "");
    ASSERT_NE(stateless->GetClientImage(), nullptr);
    EXPECT_TRUE(rec.errors.empty()) << ErrorsWithFirstArg()[0];
    const auto pos = State()->NewPos("test", "door");
    pos->SetTransf({{1, 2, 3}, {0, 0, 0, 1}});
    // For a position it knows nothing of, the image answers the default transform and not the one
    // set above.
    EXPECT_EQ(stateless->GetClientImage()->GetPosTotalTransf(pos->GetId()), v3d_EngTranslQuatf{});
}

}  // namespace
