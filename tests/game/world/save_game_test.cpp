#include "game/world/save_game.h"

#include <algorithm>
#include <string>

#include "game/world/variable_set.h"

namespace {

/// A save chunk's "idnames" as written: ints, then strings.
v3d_CUtilQlmChunkPtr Names(std::initializer_list<std::pair<int, const char*>> pairs) {
    v3d_CUtilQlmChunkPtr chunk = QlmChunk_New();
    v3d_CUtilQlmField* field = QlmChunk_GetOrAddField(chunk.Get(), SaveFile::kIdNames);
    for (const auto& [id, word] : pairs) field->m_Ints.PushBack(id);
    for (const auto& [id, word] : pairs) field->m_Strs.PushBack(word);
    return chunk;
}

TEST(SaveGameTest, WordIdentitiesAreSavedWithTheirWordsAndNumbersAsTheyAre) {
    const Identity word = Identity::FromName("save_game_test_word");
    const Identity other = Identity::FromName("save_game_test_other");
    const v3d_CUtilPtr<SaveGame> save = new SaveGame(3);
    save->SetId("one", word);
    const v3d_CUtilPtr<SaveGame> part = save->NewPart();
    EXPECT_EQ(part->GetVersion(), 3);
    part->AppendId("list", other);
    part->AppendId("list", word);
    part->AppendId("list", 100417);
    part->AppendId("list", kNoIdentity);
    EXPECT_EQ(part->WriteId(other), other.Get()) << "the int written is the identity's own";
    save->WriteNames();

    const v3d_CUtilQlmField* names = save->FindField(SaveFile::kIdNames);
    ASSERT_NE(names, nullptr);
    ASSERT_EQ(names->m_Ints.GetCount(), 2) << "each word once, numbers and null never";
    ASSERT_EQ(names->m_Strs.GetCount(), 2);
    const int first = std::min(word.Get(), other.Get());
    EXPECT_EQ(names->m_Ints[0], first) << "ascending";
    EXPECT_EQ(names->m_Strs[0], Identity::GetName(first));

    // Nothing written as a word: no field at all.
    const v3d_CUtilPtr<SaveGame> plain = new SaveGame(3);
    plain->SetId("n", 100417);
    plain->WriteNames();
    EXPECT_EQ(plain->FindField(SaveFile::kIdNames), nullptr);
}

TEST(SaveGameTest, ALoadMapsSavedWordsToThisRunsIdentitiesAndLeavesOtherIntsAsTheyAre) {
    // As another run wrote it: its words had the numbers 7 and 9 there.
    const v3d_CUtilQlmChunkPtr chunk = Names({{9, "save_game_test_lamp"}, {7, "save_game_test_ferry"}});
    v3d_UtilQlmAddIntField(chunk.Get(), "true", 9);
    v3d_CUtilQlmField* ints = v3d_UtilQlmAddIntField(chunk.Get(), "idint", 7);
    for (const int value : {41, 100417, 5, 8, 6}) ints->m_Ints.PushBack(value);
    const v3d_CUtilPtr<SaveGame> load = new SaveGame(chunk, 3);
    ASSERT_TRUE(load->ReadNames());
    EXPECT_EQ(load->PartOver(chunk)->LoadId(9), Identity::FromName("save_game_test_lamp")) << "parts share the words";

    VariableSet vars;
    vars.Load(*load);
    bool lamp = false;
    EXPECT_TRUE(vars.GetBool(Identity::FromName("save_game_test_lamp"), lamp));
    EXPECT_TRUE(lamp);
    ASSERT_NE(vars.ints.FindValue(Identity::FromName("save_game_test_ferry")), nullptr);
    EXPECT_EQ(*vars.ints.FindValue(Identity::FromName("save_game_test_ferry")), 41);
    ASSERT_NE(vars.ints.FindValue(100417), nullptr) << "a number stands for itself";
    EXPECT_EQ(*vars.ints.FindValue(8), 6) << "an int without a word too";

    Identity out = 55;
    EXPECT_FALSE(load->ReadId("missing", out));
    EXPECT_EQ(out, Identity(55));
    EXPECT_TRUE(load->ReadId("true", out));
    EXPECT_EQ(out, Identity::FromName("save_game_test_lamp"));

    // A save without the field: every int as it stands.
    const v3d_CUtilPtr<SaveGame> old = new SaveGame(chunk, 3);
    EXPECT_EQ(old->LoadId(9), Identity(9));
}

TEST(SaveGameTest, ADamagedNameTableIsRefusedWhole) {
    const int words = Identity::GetWordCount();
    const struct {
        const char* what;
        v3d_CUtilQlmChunkPtr chunk;
    } cases[] = {
        {"a negative int", Names({{-3, "save_game_test_bad_a"}})},
        {"an empty word", Names({{3, ""}})},
        {"a word that reads as a number", Names({{3, " 12"}})},
        {"one int twice", Names({{3, "save_game_test_bad_b"}, {3, "save_game_test_bad_c"}})},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(v3d_CUtilPtr<SaveGame>(new SaveGame(c.chunk, 3))->ReadNames()) << c.what;
    }
    const v3d_CUtilQlmChunkPtr unpaired = Names({{3, "save_game_test_bad_d"}});
    unpaired->FindField(SaveFile::kIdNames)->m_Ints.PushBack(4);
    EXPECT_FALSE(v3d_CUtilPtr<SaveGame>(new SaveGame(unpaired, 3))->ReadNames()) << "an int without its word";
    const v3d_CUtilQlmChunkPtr floats = Names({{3, "save_game_test_bad_e"}});
    floats->FindField(SaveFile::kIdNames)->m_Floats.PushBack(1.0f);
    EXPECT_FALSE(v3d_CUtilPtr<SaveGame>(new SaveGame(floats, 3))->ReadNames()) << "a float in the table";
    EXPECT_EQ(Identity::GetWordCount(), words) << "a refused table interns nothing";
}

TEST(SaveGameTest, ReadersNeverReadPastTheValuesPresent) {
    const v3d_CUtilPtr<SaveGame> save = new SaveGame(12);
    EXPECT_FALSE(save->HasFields());
    save->SetInt("n", 4);
    save->GetOrAddField("n")->m_Ints.PushBack(5);
    save->SetFloat("f", 0.5f);
    save->SetStr("s", "text");
    save->GetOrAddField("c")->m_Chunks.PushBack(QlmChunk_New());
    QlmChunk_GetOrAddField(save->GetChunk(), "empty");
    EXPECT_TRUE(save->HasFields());

    int i = -9;
    EXPECT_TRUE(save->ReadInt("n", i, 1));
    EXPECT_EQ(i, 5);
    for (const auto& [name, index] : {std::pair{"n", 2}, {"n", -1}, {"f", 0}, {"empty", 0}, {"missing", 0}}) {
        i = -9;
        EXPECT_FALSE(save->ReadInt(name, i, index)) << name << " " << index;
        EXPECT_EQ(i, -9) << "out stays as it was";
    }
    float f = 0;
    v3d_CUtilStr s = "kept";
    EXPECT_TRUE(save->ReadFloat("f", f));
    EXPECT_EQ(f, 0.5f);
    EXPECT_FALSE(save->ReadStr("f", s));
    EXPECT_EQ(s, "kept");
    EXPECT_TRUE(save->ReadStr("s", s));
    EXPECT_EQ(s, "text");
    EXPECT_NE(save->ReadChunk("c"), nullptr);
    EXPECT_EQ(save->ReadChunk("c", 1), nullptr);
    EXPECT_EQ(QlmReadChunk(nullptr, "c"), nullptr);
    EXPECT_FALSE(QlmReadInt(nullptr, "n", i));

    save->SetInt("n", 7);
    EXPECT_EQ(save->FindField("n")->m_Ints.GetCount(), 1) << "set replaces the values";
}

TEST(SaveGameTest, LoadingSharesTheChunkAndOnlySavedGamesCountAsSuch) {
    const v3d_CUtilQlmChunkPtr chunk = QlmChunk_New();
    v3d_UtilQlmAddIntField(chunk.Get(), "version", 9);
    const v3d_CUtilPtr<SaveGame> load = new SaveGame(chunk, 9);
    EXPECT_EQ(load->GetChunk(), chunk.Get());
    EXPECT_EQ(load->GetVersion(), 9);
    EXPECT_FALSE(v3d_CUtilPtr<SaveGame>(new SaveGame(nullptr, 1))->HasFields()) << "a null chunk reads as empty";

    EXPECT_EQ(AsSaveGame(load.Get()), load.Get());
    EXPECT_EQ(AsSaveGame(nullptr), nullptr);
    const v3d_CUtilPtr<v3d_CCompObj> other = new v3d_CCompObj;
    EXPECT_EQ(AsSaveGame(other.Get()), nullptr);
}

TEST(SaveGameTest, SlotsAreNumberedFilesAndOnlySlotsOneTo300Exist) {
    const struct {
        int slot;
        const char* name;
    } cases[] = {{1, "velmora_01.sav"},
                 {7, "velmora_07.sav"},
                 {99, "velmora_99.sav"},
                 {150, "velmora_150.sav"},
                 {300, "velmora_300.sav"},
                 {0, ""},
                 {301, ""},
                 {-1, ""}};
    for (const auto& c : cases) EXPECT_EQ(SaveFile::SlotFileName(c.slot), c.name) << c.slot;
}

}  // namespace
