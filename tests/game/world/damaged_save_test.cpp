// A saved positioned world, damaged in every way the mutation harness knows, loads without harm:
// the position register, positioned and mode objects through the object manager, the wind and the
// time modifier each read what is left of their record.

#include <string>
#include <vector>

#include "game/base/globals.h"
#include "game/world/delta_time_modifier.h"
#include "game/world/mode_base.h"
#include "game/world/positions_fixture.h"
#include "game/world/wind_manager.h"
#include "support/mutation.h"
#include "util/quilm/load_store.h"
#include "util/stream/mem_stream.h"

namespace {

class DamagedSaveTest : public PositionsTest {
protected:
    /// The actors that save, each under the name of its record.
    struct Saver {
        const char* record;
        v3d_CFrmActor* actor;
    };
    std::vector<Saver> Savers() const {
        return {{"positions", &*PositionRegister::Get()},
                {"objects", manager.Get()},
                {"wind", WindManager::Get()},
                {"modifier", modifier.Get()}};
    }

    std::vector<std::uint8_t> SaveFile() {
        const v3d_CUtilPtr<SaveGame> file = new SaveGame(1);
        for (const Saver& saver : Savers()) {
            const v3d_CUtilPtr<SaveGame> record = new SaveGame(1);
            saver.actor->callObj("test", nullptr, "save", record.Get());
            v3d_UtilQlmAddChunkField(file->GetChunk(), saver.record, record->GetChunkPtr());
        }
        v3d_CUtilPtr<v3d_CUtilMemStream> stream = new v3d_CUtilMemStream(nullptr, "save", "save");
        v3d_UtilQlmStoreChunk(rec.Handler(), "save", stream.Get(), false, v3d_UtilQlmFormatBinary, file->GetChunk());
        return {stream->GetData().begin(), stream->GetData().end()};
    }

    void LoadFile(std::span<const std::uint8_t> bytes) {
        v3d_CUtilPtr<v3d_CUtilMemStream> stream = new v3d_CUtilMemStream(nullptr, "save", "save");
        stream->Write(static_cast<int>(bytes.size()), bytes.data());
        stream->SetPos(0);
        const v3d_CUtilQlmChunkPtr file = v3d_UtilQlmLoadChunk(rec.Handler(), "load", stream.Get(), false);
        for (const Saver& saver : Savers()) {
            const v3d_CUtilPtr<SaveGame> record = new SaveGame(QlmReadChunk(file.Get(), saver.record), 1);
            saver.actor->callObj("test", nullptr, "load", record.Get());
        }
    }

    v3d_FrmActorPtr modifier;
};

TEST_F(DamagedSaveTest, EveryDamagedSaveLoads) {
    modifier = Make("mod_engobj_zantor.deltatimemodifier", "name \"deltatimemodifier\"");
    std::vector<Pos> positions;
    std::vector<v3d_FrmActorPtr> holders;
    for (int i = 0; i < 4; ++i) {
        positions.push_back(NewPos("p", static_cast<float>(i)));
        const std::string holder = "h" + std::to_string(i);
        holders.push_back(Holder(holder.c_str(), positions.back().Get()));
        Positioned(100001 + i, holder.c_str())->SetAlpha(0.5f);
    }
    made.push_back(Make("mod_engobj.mode", "name \"m\" state \"world\" vel 0.5 cyclic 1", "m"));
    made.push_back(Make("mod_engobj_zantor.modebase", "id 100100 mode_actor \"m\""));
    WindManager::Get()->forceMax = {1, 0, 0};
    WindManager::Get()->Action(1.0f);
    Globals().timeAdjustment = 0.5f;
    // Moved, disabled, re-parented and detached, so that every kind of record is saved.
    positions[1]->SetTransf(Moved(7, 0, 0));
    positions[2]->SetEnable(false);
    positions[3]->SetParentAt(0, positions[0].Get());
    holders[1]->callObj("test", nullptr, "set_posobj", positions[2].Get());
    const std::vector<std::uint8_t> image = SaveFile();
    ASSERT_EQ(rec.ErrorCount(), 0);

    // The intact file loads back what was saved.
    positions[1]->SetTransf(Moved(0, 0, 0));
    holders[1]->callObj("test", nullptr, "set_posobj", positions[1].Get());
    Globals().timeAdjustment = 0.0f;
    LoadFile(image);
    EXPECT_EQ(positions[1]->GetTransf().t.x, 7.0f);
    EXPECT_EQ(holders[1]->objCall("test", nullptr, "get_posobj").Get(), positions[2].Get());
    EXPECT_EQ(Globals().timeAdjustment, 0.5f);
    EXPECT_EQ(rec.ErrorCount(), 0);

    const auto load = [&](std::span<const std::uint8_t> bytes) {
        LoadFile(bytes);
        for (v3d_FrmActorPtr& actor : made) actor->Action(0.02f);
        WindManager::Get()->Action(0.02f);
        (void)SaveFile();
    };
    const MutationReport mutations = RunMutations(image, 15, 1500, load);
    EXPECT_TRUE(mutations.failures.empty()) << mutations.Summary();
    const MutationReport truncations = RunTruncations(image, load);
    EXPECT_TRUE(truncations.failures.empty()) << truncations.Summary();
}

}  // namespace
