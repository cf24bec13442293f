/*
 * Checks how a VariableSet is written into the fields of a SaveGame and read back. One test
 * compares the written fields directly and then loads them into a second set, so layout and round
 * trip are checked apart. Another builds its fields by hand to cover the older record lists, their
 * precedence and incomplete entries. The last sends a filled set through the binary chunk format
 * and loads altered and shortened copies of the bytes.
 */
#include "game/world/variable_set.h"

#include <string>

#include "game/world/save_game.h"
#include "support/mutation.h"
#include "util/quilm/binary_tree.h"
#include "util/stream/mem_stream.h"
#include "util/stream/msg_recorder.h"

namespace {

// A missing field gives an empty list, so a comparison with expected numbers fails normally
// instead of following a null pointer.
std::vector<int> Ints(const world::SaveGame& save, const char* name) {
    const v3d_CUtilQlmField* field = save.FindField(name);
    return field != nullptr ? std::vector<int>(field->m_Ints.begin(), field->m_Ints.end()) : std::vector<int>{};
}

// Keeps the order in which the chunk holds its fields, so comparing the result checks the order of
// writing too.
std::vector<std::string> FieldNames(const world::SaveGame& save) {
    std::vector<std::string> names;
    for (const v3d_CUtilQlmFieldPtr& field : save.GetChunk()->m_Fields) names.emplace_back(field->m_Name.View());
    return names;
}

/// A record of the older lists or of "floats"/"strings", written by hand.
v3d_CUtilQlmChunkPtr Record(std::initializer_list<std::pair<const char*, int>> ints) {
    v3d_CUtilQlmChunkPtr record = QlmChunk_New();
    for (const auto& [name, value] : ints) v3d_UtilQlmAddIntField(record.Get(), name, value);
    return record;
}

TEST(VariableSetTest, SavesEachTableInItsFieldsAndLoadsThemBackSorted) {
    world::VariableSet vars;
    const v3d_CUtilPtr<world::SaveGame> fresh = new world::SaveGame(12);
    vars.Save(*fresh);
    EXPECT_FALSE(fresh->HasFields()) << "an empty set writes nothing";

    // The keys are set out of order, 100009 before 100005 and 100004 before 100003, so the
    // ascending lists expected below show that the set sorts them.
    vars.SetBool(100009, true);
    vars.SetBool(100005, true);
    vars.SetBool(100007, false);
    vars.SetInt(100004, -2);
    vars.SetInt(100003, 10);
    vars.floats["chapter"] = 2.5f;
    vars.SetString("Hero", "Ada");
    const v3d_CUtilPtr<world::SaveGame> save = new world::SaveGame(12);
    vars.Save(*save);
    EXPECT_EQ(FieldNames(*save), (std::vector<std::string>{"true", "false", "idint", "floats", "strings"}));
    EXPECT_EQ(Ints(*save, "true"), (std::vector<int>{100005, 100009}));
    EXPECT_EQ(Ints(*save, "false"), (std::vector<int>{100007}));
    // Booleans are saved as bare keys, with the field's name carrying the value. Integers are
    // saved as key and value in turn: 100003 has 10, 100004 has -2.
    EXPECT_EQ(Ints(*save, "idint"), (std::vector<int>{100003, 10, 100004, -2}));

    world::VariableSet loaded;
    loaded.SetBool(100001, true);  // replaced by the load
    loaded.Load(*save);
    EXPECT_EQ(loaded.bools.GetCount(), 3);
    EXPECT_TRUE(loaded.bools.IsSorted());
    EXPECT_TRUE(loaded.ints.IsSorted());
    // Starts as true so that the failed lookup is seen to set it to false. The return value tells
    // whether the key exists: 100007 is found and false, 100001 is not found and also leaves
    // false.
    bool b = true;
    EXPECT_FALSE(loaded.GetBool(100001, b));
    EXPECT_FALSE(b);
    EXPECT_TRUE(loaded.GetBool(100007, b));
    EXPECT_FALSE(b);
    EXPECT_EQ(*loaded.ints.FindValue(100004), -2);
    EXPECT_EQ(*loaded.floats.FindValue("chapter"), 2.5f);
    // Unlike GetBool, a failed GetString leaves the caller's text as it was. The lookup also tells
    // "hero" from "Hero".
    v3d_CUtilStr hero = "kept";
    EXPECT_FALSE(loaded.GetString("hero", hero));
    EXPECT_EQ(hero, "kept");
    EXPECT_TRUE(loaded.GetString("Hero", hero));
    EXPECT_EQ(hero, "Ada");
    // The loaded keys are 100005, 100007 and 100009, so 100006 belongs at index 1.
    loaded.SetBool(100006, true);
    EXPECT_EQ(loaded.bools.begin()[1].key, world::Identity(100006)) << "inserted in key order after the load";
}

TEST(VariableSetTest, OlderListsWinAndDamagedFieldsNeverReadPastTheirValues) {
    const v3d_CUtilPtr<world::SaveGame> save = new world::SaveGame(8);
    save->GetOrAddField("true")->m_Ints.PushBack(100001);
    save->GetOrAddField("idint")->m_Ints.PushBack(100002);
    save->GetOrAddField("idint")->m_Ints.PushBack(20);
    v3d_CUtilQlmField* bools = save->GetOrAddField("bools");
    // Any such nonzero value must read as true; 7 stands in for the usual 1. The key 100001 in
    // "true" is not loaded, because "bools" is present, and the count of 1 checks that.
    bools->m_Chunks.PushBack(Record({{"name", 100011}, {"value", 7}}));
    bools->m_Chunks.PushBack(Record({{"name", 100012}}));  // no value: skipped
    bools->m_Chunks.PushBack(nullptr);
    world::VariableSet vars;
    vars.Load(*save);
    EXPECT_EQ(vars.bools.GetCount(), 1);
    EXPECT_TRUE(*vars.bools.FindValue(100011));
    EXPECT_EQ(vars.ints.GetCount(), 1) << "without \"ints\" the pairs of \"idint\" load";

    const v3d_CUtilPtr<world::SaveGame> odd = new world::SaveGame(12);
    for (int v : {100002, 20, 100003}) odd->GetOrAddField("idint")->m_Ints.PushBack(v);
    v3d_CUtilQlmChunkPtr noValue = QlmChunk_New();
    QlmChunk_GetOrAddField(noValue.Get(), "name")->m_Strs.PushBack("speed");
    odd->GetOrAddField("floats")->m_Chunks.PushBack(noValue);
    // Record writes integers, so this entry has a name and a value but no text in either, and must
    // be skipped.
    odd->GetOrAddField("strings")->m_Chunks.PushBack(Record({{"name", 1}, {"value", 2}}));
    odd->GetOrAddField("ints")->m_Chunks.PushBack(Record({{"value", 3}}));
    // Loads into the set that still holds 100002 from before. Empty tables afterwards show that a
    // load replaces the contents even when it finds no usable entry.
    vars.Load(*odd);
    EXPECT_TRUE(vars.ints.IsEmpty()) << "\"ints\" wins over \"idint\", and its one record has no name";
    EXPECT_TRUE(vars.floats.IsEmpty());
    EXPECT_TRUE(vars.strings.IsEmpty());

    // Renaming takes "ints" out of the lookup, so "idint" counts again. Its three numbers give one
    // pair, 100002 with 20, and leave 100003 without a value.
    odd->FindField("ints")->m_Name = "unused";
    vars.Load(*odd);
    EXPECT_EQ(vars.ints.GetCount(), 1) << "the unpaired last int is skipped";
    EXPECT_EQ(*vars.ints.FindValue(100002), 20);
}

TEST(VariableSetTest, DamagedSavedVariablesLoadWithoutReadingAstray) {
    world::VariableSet vars;
    for (int i = 0; i < 20; ++i) {
        // True for 0, 3, 6 up to 18, so seven keys go to "true" and thirteen to "false", and both
        // fields are present in the image.
        vars.SetBool(100000 + i, i % 3 == 0);
        vars.SetInt(200000 + i, i * 7);
        vars.floats[v3d_CUtilStr(("f" + std::to_string(i)).c_str())] = i * 0.5f;
        vars.SetString(v3d_CUtilStr(("s" + std::to_string(i)).c_str()), "text");
    }
    const v3d_CUtilPtr<world::SaveGame> save = new world::SaveGame(12);
    vars.Save(*save);
    const v3d_CUtilPtr<v3d_CUtilMemStream> out = new v3d_CUtilMemStream(nullptr, "vars", "vars");
    v3d_UtilQlmStoreChunkBinary(nullptr, "vars", out.Get(), false, save->GetChunk());
    const std::vector<std::uint8_t> image(out->GetData().begin(), out->GetData().end());

    // Compares nothing, since damaged bytes may give any content. Each run has its own recorder
    // and stream, so no report or position carries over to the next.
    const auto read = [](std::span<const std::uint8_t> bytes) {
        MsgRecorder rec;
        const v3d_CUtilPtr<v3d_CUtilMemStream> in = new v3d_CUtilMemStream(nullptr, "vars", "vars");
        in->Write(static_cast<int>(bytes.size()), bytes.data());
        // Writing leaves the position at the end; without going back, the loader would find no
        // bytes to read.
        in->SetPos(0);
        v3d_CUtilQlmChunkPtr chunk;
        v3d_UtilQlmLoadChunkBinary(chunk, rec.Handler(), "vars", in.Get(), true, false);
        world::VariableSet loaded;
        // The result of the chunk loader is not checked first, so Load meets whatever was made of
        // the bytes. The temporary pointer keeps the SaveGame alive until the statement ends,
        // after Load has returned.
        loaded.Load(*v3d_CUtilPtr<world::SaveGame>(new world::SaveGame(chunk, 12)));
    };
    const MutationReport mutated = RunMutations(image, 15, 400, read);
    EXPECT_TRUE(mutated.failures.empty()) << mutated.Summary();
    // Shortened images cover what changed bytes may not: data that ends in the middle of a field.
    const MutationReport truncated = RunTruncations(image, read);
    EXPECT_TRUE(truncated.failures.empty()) << truncated.Summary();
}

}  // namespace
