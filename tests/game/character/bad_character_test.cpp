// Damaged saved records of the character and the player's controller are survived (broken
// configuration of every actor is in bad_data_test.cpp).
#include <string>

#include "game/character/character_fixture.h"
#include "support/byte_stream.h"
#include "support/mutation.h"
#include "util/quilm/load_store.h"

namespace {

// Saves a character and its controller into one record, damages the stored bytes in many ways and
// loads each result back into the same two objects. Stored turns the record into binary bytes and
// the read function turns bytes into a record again. The objects are not rebuilt in between, so
// each load starts from what the previous one left.
class BadCharacterTest : public CharacterTest {};

std::vector<std::uint8_t> Stored(v3d_CUtilQlmChunk* chunk) {
    v3d_CUtilPtr<ByteStream> out = new ByteStream;
    v3d_UtilQlmStoreChunk(nullptr, "store", out.Get(), false, v3d_UtilQlmFormatBinary, chunk);
    return out->Bytes();
}

TEST_F(BadCharacterTest, DamagedCharacterAndControllerRecordsAreSurvived) {
    AddProbe("coat");
    const auto hero = FullCharacter(100401, "");
    const auto other = FullCharacter(100402, "");
    hero->ShowMesh(v3d_CUtilStr("coat"));
    const auto controller = MakeAs<character::LevelPlayerController>(
        "mod_engobj_zantor.levelplayercontroller",
        "name \"lpc\" local_deleg_name \"local\" character_deleg \"deleg\" new_main_char_notify_cmd \"n\"", "lpc");
    controller->SetMainChar(hero.Get());
    const v3d_CUtilPtr<world::SaveGame> saved = new world::SaveGame(1);
    hero->Save(*saved);
    controller->Save(*saved);
    const std::vector<std::uint8_t> image = Stored(saved->GetChunk());
    const MutationReader read = [&](std::span<const std::uint8_t> bytes) {
        v3d_CUtilPtr<ByteStream> in = new ByteStream(bytes, rec.Handler());
        const v3d_CUtilQlmChunkPtr chunk = v3d_UtilQlmLoadChunk(rec.Handler(), "save", in.Get(), false);
        const v3d_CUtilPtr<world::SaveGame> load = new world::SaveGame(chunk, 1);
        hero->Load(*load);
        controller->Load(*load);
        // Stepping makes the hero use what it has just loaded, not merely accept it.
        hero->Action(0.02f);
        // Whatever the record says, the controller must not end up without a main character.
        EXPECT_NE(controller->GetMainChar(), nullptr);
    };
    const MutationReport mutated = RunMutations(image, 31, 300, read);
    EXPECT_TRUE(mutated.failures.empty()) << mutated.Summary();
    // Besides altered bytes, shortened images are read by the same function.
    const MutationReport truncated = RunTruncations(image, read);
    EXPECT_TRUE(truncated.failures.empty()) << truncated.Summary();
    controller->DoneActor();
}

}  // namespace
