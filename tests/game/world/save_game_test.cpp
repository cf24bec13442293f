#include "game/world/save_game.h"

namespace {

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
