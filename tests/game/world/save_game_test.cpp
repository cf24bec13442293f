/*
 * Checks how identities survive a save and a load, how the typed readers answer for absent values,
 * and how slot numbers become file names. On the way out, identities go into fields as plain ints
 * and WriteNames then adds a table that pairs the int of a word identity with its word. On the way
 * in, ReadNames has to accept that table before LoadId and ReadId map its ints to the identities
 * of this run; until then ints come back unchanged.
 */
#include "game/world/save_game.h"

#include <algorithm>
#include <string>

#include "game/world/variable_set.h"

namespace {

/// A save chunk's "idnames" as written: the ints, then one string of the words, each ended by a newline.
v3d_CUtilQlmChunkPtr Names(std::initializer_list<std::pair<int, const char*>> pairs) {
    v3d_CUtilQlmChunkPtr chunk = QlmChunk_New();
    v3d_CUtilQlmField* field = QlmChunk_GetOrAddField(chunk.Get(), world::SaveFile::kIdNames);
    std::string words;
    // Int and word belong together by position alone, as the nth int and the nth line. Words go in
    // raw, unescaped and unchecked, so a test can also build a table that ReadNames has to refuse.
    for (const auto& [id, word] : pairs) {
        field->m_Ints.PushBack(id);
        words += std::string(word) + "\n";
    }
    field->m_Strs.PushBack(v3d_CUtilStr(words));
    return chunk;
}

TEST(SaveGameTest, WordIdentitiesAreSavedWithTheirWordsAndNumbersAsTheyAre) {
    const world::Identity word = world::Identity::FromName("save_game_test_word");
    const world::Identity other = world::Identity::FromName("save_game_test_other");
    const v3d_CUtilPtr<world::SaveGame> save = new world::SaveGame(3);
    save->SetId("one", word);
    // One word is written through the save and the other through a part, while WriteNames is
    // called on the save alone. Both must turn up in its table, so a part collects into the same
    // set.
    const v3d_CUtilPtr<world::SaveGame> part = save->NewPart();
    EXPECT_EQ(part->GetVersion(), 3);
    part->AppendId("list", other);
    part->AppendId("list", word);
    // Neither 100417 nor the null identity has a word, so they are stored as ints without a row.
    // The two words are each written twice and still make two rows.
    part->AppendId("list", 100417);
    part->AppendId("list", world::kNoIdentity);
    EXPECT_EQ(part->WriteId(other), other.Get()) << "the int written is the identity's own";
    save->WriteNames();

    const v3d_CUtilQlmField* names = save->FindField(world::SaveFile::kIdNames);
    ASSERT_NE(names, nullptr);
    ASSERT_EQ(names->m_Ints.GetCount(), 2) << "each word once, numbers and null never";
    ASSERT_EQ(names->m_Strs.GetCount(), 1);
    // Which word has the smaller int depends on what was interned before, so the expected order is
    // worked out from the ints and not from the order of the FromName calls.
    const int first = std::min(word.Get(), other.Get());
    const int second = std::max(word.Get(), other.Get());
    EXPECT_EQ(names->m_Ints[0], first) << "ascending";
    EXPECT_EQ(names->m_Strs[0], std::string(world::Identity::GetName(first)) + "\n" +
                                    std::string(world::Identity::GetName(second)) + "\n");

    // A word holding a newline or a backslash comes back whole, through a save of its own.
    const world::Identity odd = world::Identity::FromName("save game\\test\nword");
    const v3d_CUtilPtr<world::SaveGame> escaped = new world::SaveGame(3);
    escaped->SetId("odd", odd);
    escaped->WriteNames();
    // A raw newline ends a row, so one inside a word is written as a backslash and n, and a
    // backslash is doubled to keep the two apart. One raw newline remains, at the end.
    EXPECT_EQ(escaped->FindField(world::SaveFile::kIdNames)->m_Strs[0], "save game\\\\test\\nword\n");
    const v3d_CUtilPtr<world::SaveGame> back = new world::SaveGame(escaped->GetChunkPtr(), 3);
    ASSERT_TRUE(back->ReadNames());
    world::Identity read;
    ASSERT_TRUE(back->ReadId("odd", read));
    EXPECT_EQ(read, odd);

    // Nothing written as a word: no field at all.
    const v3d_CUtilPtr<world::SaveGame> plain = new world::SaveGame(3);
    plain->SetId("n", 100417);
    plain->WriteNames();
    EXPECT_EQ(plain->FindField(world::SaveFile::kIdNames), nullptr);
}

TEST(SaveGameTest, ALoadMapsSavedWordsToThisRunsIdentitiesAndLeavesOtherIntsAsTheyAre) {
    // As another run wrote it: its words had the numbers 7 and 9 there.
    const v3d_CUtilQlmChunkPtr chunk = Names({{9, "save_game_test_lamp"}, {7, "save_game_test_ferry"}});
    v3d_UtilQlmAddIntField(chunk.Get(), "true", 9);
    v3d_CUtilQlmField* ints = v3d_UtilQlmAddIntField(chunk.Get(), "idint", 7);
    // The field is a flat run of identity and value pairs: 7 with 41, 100417 with 5, 8 with 6. Of
    // these, 7 has a row in the table and becomes the ferry identity; 100417 and 8 keep their
    // ints.
    for (const int value : {41, 100417, 5, 8, 6}) ints->m_Ints.PushBack(value);
    const v3d_CUtilPtr<world::SaveGame> load = new world::SaveGame(chunk, 3);
    ASSERT_TRUE(load->ReadNames());
    EXPECT_EQ(load->PartOver(chunk)->LoadId(9), world::Identity::FromName("save_game_test_lamp"))
        << "parts share the words";

    world::VariableSet vars;
    vars.Load(*load);
    bool lamp = false;
    EXPECT_TRUE(vars.GetBool(world::Identity::FromName("save_game_test_lamp"), lamp));
    EXPECT_TRUE(lamp);
    ASSERT_NE(vars.ints.FindValue(world::Identity::FromName("save_game_test_ferry")), nullptr);
    EXPECT_EQ(*vars.ints.FindValue(world::Identity::FromName("save_game_test_ferry")), 41);
    ASSERT_NE(vars.ints.FindValue(100417), nullptr) << "a number stands for itself";
    EXPECT_EQ(*vars.ints.FindValue(8), 6) << "an int without a word too";

    world::Identity out = 55;
    EXPECT_FALSE(load->ReadId("missing", out));
    EXPECT_EQ(out, world::Identity(55));
    EXPECT_TRUE(load->ReadId("true", out));
    EXPECT_EQ(out, world::Identity::FromName("save_game_test_lamp"));

    // A save without the field: every int as it stands.
    const v3d_CUtilPtr<world::SaveGame> old = new world::SaveGame(chunk, 3);
    // The chunk does hold a table, but ReadNames was not called on this object, so 9 stays 9: the
    // mapping belongs to the SaveGame that read it, not to the chunk.
    EXPECT_EQ(old->LoadId(9), world::Identity(9));
}

TEST(SaveGameTest, ADamagedNameTableIsRefusedWhole) {
    // Compared again after the last refused table and before the intact one, which may add its
    // words. ReadNames has to judge the whole table before it interns a word: with one int twice,
    // the first row alone would pass.
    const int words = world::Identity::GetWordCount();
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
        EXPECT_FALSE(v3d_CUtilPtr<world::SaveGame>(new world::SaveGame(c.chunk, 3))->ReadNames()) << c.what;
    }
    // Returns whether ReadNames takes a fresh two-row table after one change to its field. The
    // call with an empty change proves the starting table good, so a refusal comes from the change
    // alone.
    const auto changed = [](void (*change)(v3d_CUtilQlmField & field)) {
        const v3d_CUtilQlmChunkPtr chunk = Names({{3, "save_game_test_bad_d"}, {4, "save_game_test_bad_e"}});
        change(*chunk->FindField(world::SaveFile::kIdNames));
        return v3d_CUtilPtr<world::SaveGame>(new world::SaveGame(chunk, 3))->ReadNames();
    };
    // Where the string is replaced, the ints 3 and 4 stay, so two rows are expected. The foreign
    // escape and the empty word come with the right two newlines and fail by their content; "a"
    // and "b" without the last newline fail although both words are there.
    const struct {
        const char* what;
        void (*change)(v3d_CUtilQlmField& field);
    } fields[] = {
        {"an int without its word", [](v3d_CUtilQlmField& f) { f.m_Ints.PushBack(5); }},
        {"a word without its int", [](v3d_CUtilQlmField& f) { f.m_Ints.SetCount(1); }},
        {"a float in the table", [](v3d_CUtilQlmField& f) { f.m_Floats.PushBack(1.0f); }},
        {"a second string", [](v3d_CUtilQlmField& f) { f.m_Strs.PushBack("save_game_test_bad_f\n"); }},
        {"no string", [](v3d_CUtilQlmField& f) { f.m_Strs.SetCount(0); }},
        {"no newline after the last word", [](v3d_CUtilQlmField& f) { f.m_Strs[0] = "a\nb"; }},
        {"an escape of another kind", [](v3d_CUtilQlmField& f) { f.m_Strs[0] = "a\\t\nb\n"; }},
        {"a backslash at the end", [](v3d_CUtilQlmField& f) { f.m_Strs[0] = "a\nb\\"; }},
        {"two newlines: an empty word", [](v3d_CUtilQlmField& f) { f.m_Strs[0] = "a\n\n"; }},
    };
    for (const auto& f : fields) EXPECT_FALSE(changed(f.change)) << f.what;
    EXPECT_EQ(world::Identity::GetWordCount(), words) << "a refused table interns nothing";
    EXPECT_TRUE(changed([](v3d_CUtilQlmField&) {})) << "the table as written reads";

    // Tables of this run's own words, which a load reads without mapping, are judged the same way.
    const world::Identity a = world::Identity::FromName("save_game_test_own_a");
    const world::Identity b = world::Identity::FromName("save_game_test_own_b");
    // True needs both an accepted table and a and b loading as themselves. extra is glued to the
    // end of the string without adding an int, so it can leave a word too many or an unfinished
    // line.
    const auto own = [&](std::initializer_list<std::pair<int, const char*>> rows, const char* extra) {
        const v3d_CUtilQlmChunkPtr chunk = Names(rows);
        v3d_CUtilQlmField* field = chunk->FindField(world::SaveFile::kIdNames);
        field->m_Strs[0] = v3d_CUtilStr(std::string(field->m_Strs[0].View()) + extra);
        const v3d_CUtilPtr<world::SaveGame> load = new world::SaveGame(chunk, 3);
        return load->ReadNames() && load->LoadId(a.Get()) == a && load->LoadId(b.Get()) == b;
    };
    EXPECT_TRUE(own({{a.Get(), "save_game_test_own_a"}, {b.Get(), "save_game_test_own_b"}}, ""));
    EXPECT_TRUE(own({{b.Get(), "save_game_test_own_b"}, {a.Get(), "save_game_test_own_a"}}, "")) << "any order";
    EXPECT_FALSE(own({{a.Get(), "save_game_test_own_a"}, {a.Get(), "save_game_test_own_a"}}, "")) << "one int twice";
    EXPECT_FALSE(own({{a.Get(), "save_game_test_own_a"}}, "save_game_test_own_b\n")) << "a word without its int";
    EXPECT_FALSE(own({{a.Get(), "save_game_test_own_a"}}, "b")) << "no newline after the last word";
}

TEST(SaveGameTest, ReadersNeverReadPastTheValuesPresent) {
    const v3d_CUtilPtr<world::SaveGame> save = new world::SaveGame(12);
    EXPECT_FALSE(save->HasFields());
    save->SetInt("n", 4);
    // The field now holds 4 and 5, so index 1 is the last one present, and 2 and -1 lie just
    // outside.
    save->GetOrAddField("n")->m_Ints.PushBack(5);
    save->SetFloat("f", 0.5f);
    save->SetStr("s", "text");
    save->GetOrAddField("c")->m_Chunks.PushBack(QlmChunk_New());
    QlmChunk_GetOrAddField(save->GetChunk(), "empty");
    EXPECT_TRUE(save->HasFields());

    int i = -9;
    EXPECT_TRUE(save->ReadInt("n", i, 1));
    EXPECT_EQ(i, 5);
    // "f" has a float but no int, "empty" exists without values and "missing" does not exist;
    // ReadInt refuses all three alike and converts nothing.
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
    EXPECT_EQ(world::QlmReadChunk(nullptr, "c"), nullptr);
    EXPECT_FALSE(world::QlmReadInt(nullptr, "n", i));

    save->SetInt("n", 7);
    EXPECT_EQ(save->FindField("n")->m_Ints.GetCount(), 1) << "set replaces the values";
}

TEST(SaveGameTest, LoadingSharesTheChunkAndOnlySavedGamesCountAsSuch) {
    const v3d_CUtilQlmChunkPtr chunk = QlmChunk_New();
    v3d_UtilQlmAddIntField(chunk.Get(), "version", 9);
    const v3d_CUtilPtr<world::SaveGame> load = new world::SaveGame(chunk, 9);
    EXPECT_EQ(load->GetChunk(), chunk.Get());
    EXPECT_EQ(load->GetVersion(), 9);
    EXPECT_FALSE(v3d_CUtilPtr<world::SaveGame>(new world::SaveGame(nullptr, 1))->HasFields())
        << "a null chunk reads as empty";

    EXPECT_EQ(world::AsSaveGame(load.Get()), load.Get());
    EXPECT_EQ(world::AsSaveGame(nullptr), nullptr);
    // A live object of another type separates the type check from the null check above.
    const v3d_CUtilPtr<v3d_CCompObj> other = new v3d_CCompObj;
    EXPECT_EQ(world::AsSaveGame(other.Get()), nullptr);
}

TEST(SaveGameTest, SlotsAreNumberedFilesAndOnlySlotsOneTo300Exist) {
    // Numbers are padded to two digits, so 7 gives 07 while 150 stays as it is. 0 and 301 sit just
    // beyond the two ends.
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
    for (const auto& c : cases) EXPECT_EQ(world::SaveFile::SlotFileName(c.slot), c.name) << c.slot;
}

}  // namespace
