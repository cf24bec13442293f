// A damaged saved record of the motion manager is survived (broken configuration of every actor is in
// bad_data_test.cpp).
#include <string>

#include "game/character/motion_fixture.h"
#include "game/world/save_game.h"
#include "support/byte_stream.h"
#include "support/mutation.h"
#include "util/quilm/load_store.h"

namespace {

// The floor and the hero's body are made in the constructor because the manager's configuration
// names "hero" as both its position and its box actor, so the body has to be in the scope before
// the test creates the manager.
class MotionBadDataTest : public MotionTest {
protected:
    MotionBadDataTest() {
        Floor();
        hero = Body("hero", {2, 2, 0});
    }
    v3d_CUtilPtr<HandleActor> hero;
};

std::vector<std::uint8_t> Stored(v3d_CUtilQlmChunk* chunk) {
    // The smart pointer owns the stream for the length of the call; the bytes are returned by
    // value, so they outlive it.
    v3d_CUtilPtr<ByteStream> out = new ByteStream;
    v3d_UtilQlmStoreChunk(nullptr, "store", out.Get(), false, v3d_UtilQlmFormatBinary, chunk);
    return out->Bytes();
}

TEST_F(MotionBadDataTest, ADamagedSavedRecordIsSurvivedAndLoadsOnlyKnownValues) {
    const v3d_CUtilPtr<HandleActor> goal = Body("goal", {2, 8, 0}, false);
    const v3d_CUtilPtr<character::NewMotionManager> m = Manager("hero_motion", "hero");
    ASSERT_TRUE(m->WalkTo(goal.Get(), character::FindPathMode::Dynamic, true, false, 0, 0, false, 1.0f, false));
    // Ten frames of walking put the record in the middle of a walk, so the damaged fields describe
    // a path in progress and not a manager at rest.
    for (int i = 0; i < 10; ++i) Frame(*m);
    world::SaveGame saved(0);
    m->Save(saved);
    const std::vector<std::uint8_t> image = Stored(saved.GetChunk());
    const MutationReader read = [&](std::span<const std::uint8_t> bytes) {
        // The reader captures the one manager and hero by reference, so each damaged record is
        // loaded over whatever the records before it left behind.
        v3d_CUtilPtr<ByteStream> in = new ByteStream(bytes, rec.Handler());
        const v3d_CUtilQlmChunkPtr chunk = v3d_UtilQlmLoadChunk(rec.Handler(), "save", in.Get(), false);
        m->Load(world::SaveGame(chunk, 0));
        const int type = m->GetMovementType();
        // Types 1 and 3 are the ones a manager passes through on a ladder. No ladder path was set
        // here, so a damaged type field must not end in either.
        EXPECT_TRUE(type != 1 && type != 3) << type;
        // A bad number that the load let through shows only once it is used, so a few updates run
        // before the position is checked for infinities and NaN.
        for (int i = 0; i < 3; ++i) Frame(*m);
        EXPECT_TRUE(hero->pos->GetTransf().IsFinite());
    };
    const MutationReport mutated = RunMutations(image, 31, 300, read);
    EXPECT_TRUE(mutated.failures.empty()) << mutated.Summary();
    const MutationReport truncated = RunTruncations(image, read);
    EXPECT_TRUE(truncated.failures.empty()) << truncated.Summary();
}

}  // namespace
