/*
 * Drives a mod_core.producer actor: a "produce" command asks a factory for an actor, hands the
 * result to a container through insert_actor, sends it the appear command and answers it to the
 * caller. The fixture registers a factory and two probes before a producer is made, since the
 * producer finds them by the names in its parameter text. The first test checks what each party
 * received; the second replaces or drops factory and container between two produces and reads the
 * error codes.
 */
#include "mod/core/producer.h"

#include "mod/core/core_fixture.h"

namespace {

class ProducerTest : public ModCoreTest {
protected:
    ProducerTest() {
        // Make answers a counted pointer that dies at the end of this statement; assigning to the
        // member within the same statement is what keeps the actor alive.
        factory = dynamic_cast<ProbeFactory*>(Make("test.factory", "name \"maker\"").Get());
        bin = dynamic_cast<Probe*>(Make("test.probe", "name \"bin\"").Get());
        other = dynamic_cast<Probe*>(Make("test.probe", "name \"other\"").Get());
    }

    v3d_CUtilPtr<ProbeFactory> factory;
    v3d_CUtilPtr<Probe> bin;
    v3d_CUtilPtr<Probe> other;
};

TEST_F(ProducerTest, EachProduceMakesOneActorPutsItIntoTheContainerAndSendsTheAppearCommand) {
    v3d_FrmActorPtr producer =
        Make("mod_core.producer", "name \"prod\"\nfactory \"maker\"\ncontainer \"bin\"\nappear_cmd \"show\"");
    ASSERT_EQ(rec.ErrorCount(), 0);
    EXPECT_EQ(scope->FindActor("prod"), producer.Get());
    EXPECT_EQ(producer->GetActorState(), v3d_FrmActorState::Deactive);

    const v3d_FrmActorPtr first = producer->actorCall("test", nullptr, "produce");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetName(), "made 1");
    EXPECT_EQ(factory->askedSender, producer.Get());
    EXPECT_EQ(factory->askedScope, scope.Get());
    EXPECT_EQ(factory->askedInfo, "cfg.qlm|2,1");
    EXPECT_EQ(bin->received, std::vector<std::string>{"insert_actor <made 1>"});
    EXPECT_EQ(bin->lastInfo, producer->GetName());
    EXPECT_EQ(bin->lastSender, producer.Get());
    auto* made = static_cast<Probe*>(first.Get());
    EXPECT_EQ(made->received, std::vector<std::string>{"show"});
    EXPECT_EQ(made->lastInfo, "cfg.qlm|2,1");
    EXPECT_EQ(made->lastSender, producer.Get());

    producer->call("test", nullptr, "produce");
    ASSERT_EQ(bin->held.size(), 2U);
    EXPECT_EQ(bin->held[1]->GetName(), "made 2") << "the container owns what a plain call made";
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(ProducerTest, TargetsCanBeReplacedAndDeadOrMissingOnesAreLeftOut) {
    v3d_FrmActorPtr producer = Make("mod_core.producer", "name \"prod\" factory \"maker\" container \"none\"");
    EXPECT_EQ(Codes(), std::vector<std::string>{"frm/actor/frm_admin.name_not_found"});

    // Without container and appear command the actor is still made and answered.
    const v3d_FrmActorPtr lone = producer->actorCall("test", nullptr, "produce");
    ASSERT_TRUE(lone);
    EXPECT_TRUE(static_cast<Probe*>(lone.Get())->received.empty());

    // A replaced container takes effect with the next produce. The name "made 2" shows that the
    // factory also counted the actor made while no container was set.
    producer->callActor("test", nullptr, "set_container", other.Get());
    producer->call("test", nullptr, "produce");
    EXPECT_EQ(other->received, std::vector<std::string>{"insert_actor <made 2>"});

    v3d_FrmLines lines;
    producer->DumpInfo(lines);
    ASSERT_EQ(lines.GetCount(), 2);
    EXPECT_EQ(lines[0], "Factory='" + std::string(factory->GetName().View()) + "'.");
    EXPECT_EQ(lines[1], "Target='" + std::string(other->GetName().View()) + "'.");

    // The fixture held the factory alive, not the producer, so clearing this member is enough to
    // end it. The next produce then answers null instead of an actor.
    factory = nullptr;
    EXPECT_FALSE(producer->actorCall("test", nullptr, "produce")) << "a dead factory makes nothing";
    producer->callActor("test", nullptr, "set_factory", bin.Get());
    EXPECT_FALSE(producer->actorCall("test", nullptr, "produce"));
    EXPECT_EQ(Codes().back(), "frm/actor/frm_actor_.unknown_cmd") << "the probe does not know create";

    producer->call("test", nullptr, "reproduce");
    EXPECT_EQ(Codes().back(), "frm/actor/frm_actor_.unknown_cmd");
    lines.Clear();
    producer->callActor("test", nullptr, "set_container", nullptr);
    producer->DumpInfo(lines);
    EXPECT_EQ(lines[1], "Target=''.");
}

}  // namespace
