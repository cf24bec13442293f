/*
 * Performs job objects on an actor that records its calls, then compares the recorded lines with
 * expected text. The first test takes its expectations from the shared slot rows, so the values
 * given to the jobs must equal those the rows spell out. The second lets the passed objects go
 * between steps and reads from the recorded lines what each job still holds.
 */
#include "frm/actor/job.h"

#include <gtest/gtest.h>

#include "slot_table.h"

namespace {

// Each job kind, built with the values of its row, performs its own slot.
TEST(FrmActorJobTest, EachKindPerformsItsSlotWithTheHeldValues) {
    SlotValues& v = SlotValues::Get();
    v3d_FrmActorPtr sender = NamedActor("sender");
    v3d_CFrmActor* s = sender.Get();
    v3d_CUtilPtr<v3d_CFrmActorJob> jobs[] = {
        new v3d_CFrmActorJobInt("info", s, "cmd", -3),
        new v3d_CFrmActorJobIntInt("info", s, "cmd", 4, 5),
        new v3d_CFrmActorJobFloat("info", s, "cmd", 0.25f),
        new v3d_CFrmActorJobStr("info", s, "cmd", "text"),
        new v3d_CFrmActorJobChunk("info", s, "cmd", v.paramChunk.Get()),
        new v3d_CFrmActorJobVec3f("info", s, "cmd", {1.5f, 2, 3}),
        new v3d_CFrmActorJobMat3x3f("info", s, "cmd", Mat3(11)),
        new v3d_CFrmActorJobQuatf("info", s, "cmd", {1, 2, 3, 4}),
        new v3d_CFrmActorJobVec4f("info", s, "cmd", {-1, -2, -3, -4}),
        new v3d_CFrmActorJobMat4x4f("info", s, "cmd", Mat4(21)),
        new v3d_CFrmActorJobActor("info", s, "cmd", v.paramActor.Get()),
        new v3d_CFrmActorJobObj("info", s, "cmd", v.scope.Get()),
    };
    // Pairs with `jobs` by position: the recorder's lines come in job order, so a kind added above
    // needs its slot name at the same place here.
    const char* slots[] = {"callInt",     "callIntInt", "callFloat", "callStr",     "callChunk", "callVec3f",
                           "callMat3x3f", "callQuatf",  "callVec4f", "callMat4x4f", "callActor", "callObj"};
    std::vector<std::string> expected;
    for (const char* slot : slots)
        for (const SlotCase& c : SlotCases())
            if (std::string(c.slot) == slot) expected.push_back(Recorded(c, "info", "sender"));

    SlotRecorder a("a");
    for (const auto& job : jobs) {
        job->Perform(&a);
        // With no target nothing may be recorded; an extra line in `a.calls` would break the
        // comparison below.
        job->Perform(nullptr);
    }
    EXPECT_EQ(a.calls, expected);
}

// The job outlives what the broadcaster passed: it keeps its own texts and counted objects, and
// watches the actors, which reach later members as null once they have died.
TEST(FrmActorJobTest, KeepsItsValuesAndDeliversDeadActorsAsNull) {
    v3d_FrmActorPtr sender = NamedActor("sender");
    v3d_FrmActorPtr param = NamedActor("param");
    v3d_CUtilQlmChunkPtr chunk = QlmChunk_New();
    std::string cmd = "first";
    v3d_CFrmActorJobActor actorJob("info", sender.Get(), cmd.c_str(), param.Get());
    v3d_CFrmActorJobChunk chunkJob("info", sender.Get(), cmd.c_str(), chunk.Get());
    // Rewrites the text the jobs were built from; a job that kept only the pointer would no longer
    // record "first".
    cmd = "other";
    const v3d_CUtilQlmChunk* held = chunk.Get();
    chunk = nullptr;

    SlotRecorder a("a");
    actorJob.Perform(&a);
    chunkJob.Perform(&a);
    // Drops the test's own references, so both actors die unless a job holds them; the last
    // recorded line then shows null twice.
    sender = nullptr;
    param = nullptr;
    actorJob.Perform(&a);
    EXPECT_EQ(a.calls,
              (std::vector<std::string>{"callActor info sender first param", "callChunk info sender first chunk",
                                        "callActor info null first null"}));
    EXPECT_EQ(chunkJob.GetInfo(), "info");
    EXPECT_EQ(held->GetRefCount(), 1) << "the job holds the chunk";
}

}  // namespace
