// The saved records of the world's saving actors, as a load hands them over: the input is a save's
// chunk in the binary form, with a record for the position register, the object manager (positioned
// objects, a mode object, a light source, an ambient and a positional sound and a muffler volume), the
// wind, the delta-time modifier, the letterbox, the meta-state engine, a state machine and the sound
// engine. Each record goes to its actor in the world of the test of damaged saves
// (tests/game/world/saved_world_fixture.h); the world then runs a frame. What the actors save after
// that must load back to the same save: a load keeps nothing it would not write, and loses nothing it
// wrote.
#include <cstdlib>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "saved_world_fixture.h"

namespace {

/// The world of the test of damaged saves, as a program of its own.
class SavedWorld final : public SavedWorldTest {
public:
    void TestBody() override {}
    using SavedWorldTest::Frame;
    using SavedWorldTest::Load;
    using SavedWorldTest::Save;
};

}  // namespace

/// One world for every input, set back by loading its own save first: building it takes longer than
/// the loads. It goes before the process's statics do, so that the sound layer's streaming thread is
/// stopped while what it waits on still exists.
SavedWorld& World() {
    static SavedWorld* const made = [] {
        auto* world = new SavedWorld;
        std::atexit([] { delete made; });
        return world;
    }();
    return *made;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The world's own save.
    FuzzWriteSeeds([](const auto& put) {
        SavedWorld world;
        put("world.sav", world.Save());
    });
    // Built here, so that no input's time limit pays for it.
    (void)World();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SavedWorld& world = World();
    static const std::vector<std::uint8_t> intact = world.Save();
    if (!world.Load(intact)) std::abort();
    if (!world.Load(FuzzBytes(data, size))) return 0;
    world.Frame();
    // What the load and a frame left is saved; that save loads back to itself.
    const std::vector<std::uint8_t> saved = world.Save();
    if (!world.Load(saved)) std::abort();
    if (world.Save() != saved) std::abort();
    return 0;
}
