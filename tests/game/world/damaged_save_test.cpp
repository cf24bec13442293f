// A saved world, damaged in every way the mutation harness knows, loads without harm: each saving
// actor of the saved world (the position register, positioned, mode, light and sound objects through
// the object manager, the wind, the time modifier, the letterbox, the meta-state engine, a state
// machine and the sound engine) reads what is left of its record.

#include <vector>

#include "saved_world_fixture.h"
#include "support/mutation.h"

namespace {

class DamagedSaveTest : public SavedWorldTest {};

TEST_F(DamagedSaveTest, EveryDamagedSaveLoads) {
    const std::vector<std::uint8_t> image = Save();
    ASSERT_EQ(rec.ErrorCount(), 0) << rec.errors.front().msg.FormatText().View();

    // The intact file loads back what was saved.
    positions[1]->SetTransf(Moved(0, 0, 0));
    holders[1]->callObj("test", nullptr, "set_posobj", positions[1].Get());
    base::Globals().timeAdjustment = 0.0f;
    ASSERT_TRUE(Load(image));
    EXPECT_EQ(positions[1]->GetTransf().t.x, 7.0f);
    EXPECT_EQ(holders[1]->objCall("test", nullptr, "get_posobj").Get(), positions[2].Get());
    EXPECT_EQ(base::Globals().timeAdjustment, 0.5f);
    EXPECT_EQ(rec.ErrorCount(), 0);
    EXPECT_EQ(Save(), image) << "a load keeps what it read";

    const auto load = [&](std::span<const std::uint8_t> bytes) {
        Load(bytes);
        Frame();
        (void)Save();
    };
    const MutationReport mutations = RunMutations(image, 15, 1500, load);
    EXPECT_TRUE(mutations.failures.empty()) << mutations.Summary();
    const MutationReport truncations = RunTruncations(image, load);
    EXPECT_TRUE(truncations.failures.empty()) << truncations.Summary();
}

}  // namespace
