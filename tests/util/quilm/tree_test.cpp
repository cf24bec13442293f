/*
 * Checks the Quilm tree in memory: who keeps chunks alive, how fields are found, added and set,
 * what arrays answer outside their range, which names are valid and how infos are labelled. The
 * tests build small trees with the Add functions, which return plain pointers to fields owned by
 * their chunk, so a local smart pointer has to hold the chunk while such pointers are in use.
 * Reference counts serve as the probe for what a tree still holds.
 */
#include "util/quilm/tree.h"

#include <string>

namespace {

// Gives the caller a reference of its own, so a test can watch the count change as slots take and
// drop the field.
v3d_CUtilQlmFieldPtr MakeField(const char* name) {
    v3d_CUtilQlmFieldPtr field(new v3d_CUtilQlmField);
    field->m_Name = name;
    return field;
}

// Joins the field names with blanks and shows a null slot as "-". A field without a name adds only
// its blank, so "a - a " ends in one and "a - a  b" has two in a row.
std::string Names(const v3d_CUtilQlmChunk& chunk) {
    std::string names;
    for (const v3d_CUtilQlmFieldPtr& field : chunk.m_Fields) {
        if (!names.empty()) names += ' ';
        names += field ? std::string(field->m_Name.View()) : "-";
    }
    return names;
}

}  // namespace

TEST(QlmTreeTest, SharedChunkLivesAsLongAsItsLastHolder) {
    v3d_CUtilQlmChunkPtr shared = QlmChunk_New();
    EXPECT_EQ(shared->GetRefCount(), 1);
    v3d_UtilQlmAddIntField(shared.Get(), "x", 7);
    {
        v3d_CUtilQlmChunkPtr a = QlmChunk_New();
        v3d_CUtilQlmChunkPtr b = QlmChunk_New();
        v3d_UtilQlmAddChunkField(a.Get(), "sub", shared);
        v3d_UtilQlmAddChunkField(b.Get(), "sub", shared);
        v3d_UtilQlmAddChunkField(b.Get(), "again", shared);
        // One reference is the local pointer, one is held by a and two by b: a chunk used twice in
        // the same tree counts twice.
        EXPECT_EQ(shared->GetRefCount(), 4);
    }
    // Both trees are gone; the sub-chunk and its field are still whole.
    EXPECT_EQ(shared->GetRefCount(), 1);
    ASSERT_NE(shared->FindField("x"), nullptr);
    EXPECT_EQ(shared->FindField("x")->m_Ints.GetAt(0), 7);
}

TEST(QlmTreeTest, GetOrAddFieldFindsTheFirstOrAppendsOne) {
    v3d_CUtilQlmChunkPtr chunk = QlmChunk_New();
    v3d_CUtilQlmField* first = v3d_UtilQlmAddIntField(chunk.Get(), "a", 1);
    // A null slot in the middle, which every search by name has to step over.
    chunk->m_Fields.PushBack(nullptr);
    v3d_UtilQlmAddIntField(chunk.Get(), "a", 2);
    v3d_CUtilQlmField* unnamed = v3d_UtilQlmAddIntField(chunk.Get(), "", 3);

    EXPECT_EQ(QlmChunk_GetOrAddField(chunk.Get(), "a"), first);
    EXPECT_EQ(QlmChunk_GetOrAddField(chunk.Get(), v3d_CUtilStr("a")), first);
    // The empty name matches the field named "", not the null slot before it.
    EXPECT_EQ(QlmChunk_GetOrAddField(chunk.Get(), ""), unnamed);
    // Four slots as before: the lookups above found their fields and appended nothing.
    EXPECT_EQ(Names(*chunk), "a - a ");

    const v3d_CUtilStr name("b");
    v3d_CUtilQlmField* added = QlmChunk_GetOrAddField(chunk.Get(), name);
    EXPECT_EQ(Names(*chunk), "a - a  b");
    // The null slot counts as an index, so the new field is the fifth slot.
    EXPECT_EQ(chunk->m_Fields.GetAt(4), added);
    // The field shares the text block of the string passed in instead of making its own copy.
    EXPECT_TRUE(added->m_Name.SharesBlockWith(name));
    EXPECT_TRUE(added->m_Info.IsEmpty());
    EXPECT_EQ(
        added->m_Ints.GetCount() + added->m_Floats.GetCount() + added->m_Strs.GetCount() + added->m_Chunks.GetCount(),
        0);
    // Text in another type finds the field just added, so the count below stays at 5.
    EXPECT_EQ(QlmChunk_GetOrAddField(chunk.Get(), std::string_view("b")), added);
    EXPECT_EQ(chunk->m_Fields.GetCount(), 5);
}

TEST(QlmTreeTest, HasFieldLooksWithoutAdding) {
    v3d_CUtilQlmChunkPtr chunk = QlmChunk_New();
    EXPECT_FALSE(chunk.HasField("a"));
    EXPECT_FALSE(chunk.HasField(""));
    chunk->m_Fields.PushBack(nullptr);
    v3d_UtilQlmAddStrField(chunk.Get(), "ab", "x");
    // Only the whole name matches: neither its beginning "a" nor the longer "abc" is taken for
    // "ab".
    EXPECT_TRUE(chunk.HasField("ab"));
    EXPECT_FALSE(chunk.HasField("a"));
    EXPECT_FALSE(chunk.HasField("abc"));
    EXPECT_FALSE(chunk.HasField(""));
    EXPECT_EQ(chunk->m_Fields.GetCount(), 2);
}

TEST(QlmTreeTest, AddFieldAlwaysAppendsWithItsInfoAndANullChunkDoesNothing) {
    v3d_CUtilQlmChunkPtr chunk = QlmChunk_New();
    v3d_UtilQlmAddIntField(chunk.Get(), "n", 1, "f.qlm|1,1");
    // A second "n" is appended although one exists; this is the difference from
    // QlmChunk_GetOrAddField.
    v3d_UtilQlmAddIntField(chunk.Get(), "n", 2, "f.qlm|2,1");
    v3d_UtilQlmAddStrField(chunk.Get(), "s", "text");
    v3d_CUtilQlmChunkPtr sub = QlmChunk_New();
    v3d_UtilQlmAddChunkField(chunk.Get(), "c", sub);
    ASSERT_EQ(Names(*chunk), "n n s c");
    EXPECT_EQ(chunk->m_Fields.GetAt(1)->m_Ints.GetAt(0), 2);
    EXPECT_EQ(chunk->m_Fields.GetAt(1)->m_Info, "f.qlm|2,1");
    EXPECT_EQ(chunk->m_Fields.GetAt(2)->m_Strs.GetAt(0), "text");
    EXPECT_EQ(chunk->m_Fields.GetAt(3)->m_Chunks.GetAt(0), sub.Get());

    EXPECT_EQ(v3d_UtilQlmAddIntField(nullptr, "n", 1), nullptr);
    EXPECT_EQ(v3d_UtilQlmAddStrField(nullptr, "s", "x"), nullptr);
    EXPECT_EQ(v3d_UtilQlmAddChunkField(nullptr, "c", sub), nullptr);
    // The local pointer and field "c" hold the chunk; the refused call on the null chunk above
    // kept no reference.
    EXPECT_EQ(sub->GetRefCount(), 2);
}

TEST(QlmTreeTest, SettersLeaveExactlyTheNewValue) {
    v3d_CUtilQlmChunkPtr chunk = QlmChunk_New();
    v3d_CUtilQlmChunkPtr old = QlmChunk_New();
    v3d_CUtilQlmField* field = QlmChunk_GetOrAddField(chunk.Get(), "v");
    // Puts values of all four kinds into the field, so that a setter which forgot one kind would
    // show up in counts. Clearing first makes each round start from the same state.
    auto fill = [&] {
        QlmField_Clear(field);
        field->m_Ints.PushBack(1);
        field->m_Ints.PushBack(2);
        field->m_Floats.PushBack(0.5f);
        field->m_Strs.PushBack("s");
        field->m_Chunks.PushBack(old);
    };
    // One digit per kind in the order ints, floats, strings, chunks; "0100" means a single float
    // and nothing else.
    auto counts = [&] {
        return std::to_string(field->m_Ints.GetCount()) + std::to_string(field->m_Floats.GetCount()) +
               std::to_string(field->m_Strs.GetCount()) + std::to_string(field->m_Chunks.GetCount());
    };

    fill();
    QlmField_SetInt(QlmChunk_GetOrAddField(chunk.Get(), "v"), 5);
    EXPECT_EQ(counts(), "1000");
    EXPECT_EQ(field->m_Ints.GetAt(0), 5);
    // Back to the local reference alone, so setting an int has also released the sub-chunk that
    // fill had added.
    EXPECT_EQ(old->GetRefCount(), 1);

    fill();
    QlmField_SetFloat(QlmChunk_GetOrAddField(chunk.Get(), "v"), 2.5f);
    EXPECT_EQ(counts(), "0100");
    EXPECT_EQ(field->m_Floats.GetAt(0), 2.5f);

    fill();
    v3d_CUtilQlmChunkPtr fresh = QlmChunk_New();
    QlmField_SetChunk(field, fresh);
    EXPECT_EQ(counts(), "0001");
    EXPECT_EQ(field->m_Chunks.GetAt(0), fresh.Get());
    EXPECT_EQ(fresh->GetRefCount(), 2);

    // The field's own sub-chunk survives being set again although clearing releases it first.
    v3d_CUtilQlmChunk* own = field->m_Chunks.GetAt(0);
    // Leaves the field as the only holder. From here the chunk lives through the next call only if
    // the setter takes a reference before it clears.
    fresh.Reset();
    QlmField_SetChunk(field, own);
    EXPECT_EQ(field->m_Chunks.GetAt(0), own);
    EXPECT_EQ(own->GetRefCount(), 1);

    QlmField_Clear(field);
    EXPECT_EQ(counts(), "0000");
    // Clearing removes the values, while the field itself stays in its chunk.
    EXPECT_EQ(chunk->m_Fields.GetCount(), 1);
}

TEST(QlmTreeTest, ArraysAnswerNullOrTheFallbackOutsideTheirRange) {
    v3d_CUtilQlmChunkPtr chunk = QlmChunk_New();
    v3d_CUtilQlmField* field = v3d_UtilQlmAddIntField(chunk.Get(), "a", 4);
    // Below the range, one past the single element, and far beyond it. Arrays of pointers answer
    // null, while plain values need a fallback from the caller; -9 cannot be mistaken for the
    // stored 4.
    for (int i : {-1, 1, 1000}) {
        EXPECT_EQ(chunk->m_Fields.GetAt(i), nullptr) << i;
        EXPECT_EQ(field->m_Chunks.GetAt(i), nullptr) << i;
        EXPECT_EQ(v3d_UtilQlmGetAt(field->m_Ints, i, -9), -9) << i;
    }
    EXPECT_EQ(chunk->m_Fields.GetAt(0), field);
    EXPECT_EQ(v3d_UtilQlmGetAt(field->m_Ints, 0, -9), 4);

    // Growing fills the new slots with null and keeps the existing field.
    chunk->m_Fields.SetCount(3);
    EXPECT_EQ(Names(*chunk), "a - -");
    v3d_CUtilQlmFieldPtr b = MakeField("b");
    chunk->m_Fields.SetAt(2, b);
    EXPECT_EQ(b->GetRefCount(), 2);
    // Overwriting a slot drops its reference at once, which brings the count back to the local
    // one.
    chunk->m_Fields.SetAt(2, nullptr);
    EXPECT_EQ(b->GetRefCount(), 1);
    // A negative count acts like zero.
    chunk->m_Fields.SetCount(-4);
    EXPECT_EQ(chunk->m_Fields.GetCount(), 0);
    chunk->m_Fields.PushBack(b);
    // Gives back the memory as well as the references, hence the capacity of 0.
    chunk->m_Fields.RemoveAll();
    EXPECT_EQ(chunk->m_Fields.GetCapacity(), 0);
    EXPECT_EQ(b->GetRefCount(), 1);
}

TEST(QlmTreeTest, NamesAreValidOnlyAsIdentifiers) {
    // A name starts with an ASCII letter or underscore and goes on with letters, digits or
    // underscores. Bytes beyond ASCII are refused in any place, so "a\xC3\xA9" fails although its
    // first character is fine.
    const struct {
        const char* name;
        bool valid;
    } cases[] = {
        {"_a1", true},  {"A_9", true},  {"_", true},    {"z", true},         {"1a", false},        {"", false},
        {"a-b", false}, {"a b", false}, {"a.b", false}, {"\xC3\xA9", false}, {"a\xC3\xA9", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(v3d_UtilQlmIsValidName(c.name), c.valid) << c.name;
        EXPECT_EQ(v3d_UtilQlmIsValidName(v3d_CUtilStr(c.name)), c.valid) << c.name;
    }
    EXPECT_FALSE(v3d_UtilQlmIsValidName(static_cast<const char*>(nullptr)));
    // The explicit length of 4 keeps the zero byte inside the name. A check that stopped at that
    // byte would see only "ab" and accept it.
    EXPECT_FALSE(v3d_UtilQlmIsValidName(std::string_view("ab\0c", 4)));
}

TEST(QlmTreeTest, GetInfoCopiesOrGivesEmpty) {
    v3d_CUtilQlmChunkPtr chunk = QlmChunk_New();
    chunk->m_Info = "data/a.qlm";
    v3d_CUtilQlmField* field = v3d_UtilQlmAddIntField(chunk.Get(), "a", 1, "data/a.qlm|3,5");
    EXPECT_EQ(v3d_UtilQlmGetInfo(chunk.Get()), "data/a.qlm");
    EXPECT_EQ(v3d_UtilQlmGetInfo(field), "data/a.qlm|3,5");
    // The casts choose between the chunk and the field overload, which a bare nullptr could not
    // do.
    EXPECT_TRUE(v3d_UtilQlmGetInfo(static_cast<const v3d_CUtilQlmChunk*>(nullptr)).IsEmpty());
    EXPECT_TRUE(v3d_UtilQlmGetInfo(static_cast<const v3d_CUtilQlmField*>(nullptr)).IsEmpty());
}

// Root fields: 0 "a" with one sub-chunk {x, -, y}; 1 null; 2 "b" with sub-chunks {z}, null, {w{q}};
// 3 "c" with sub-chunks null, {r}.
TEST(QlmTreeTest, InfoTreeLabelsByIndexCountingNullSlots) {
    v3d_CUtilQlmChunkPtr root = QlmChunk_New();
    v3d_CUtilQlmChunkPtr a0 = QlmChunk_New();
    v3d_CUtilQlmField* x = v3d_UtilQlmAddIntField(a0.Get(), "x", 1);
    a0->m_Fields.PushBack(nullptr);
    v3d_CUtilQlmField* y = v3d_UtilQlmAddIntField(a0.Get(), "y", 1);
    v3d_CUtilQlmField* a = v3d_UtilQlmAddChunkField(root.Get(), "a", a0);
    root->m_Fields.PushBack(nullptr);
    v3d_CUtilQlmChunkPtr b0 = QlmChunk_New();
    v3d_CUtilQlmChunkPtr b2 = QlmChunk_New();
    v3d_CUtilQlmChunkPtr w0 = QlmChunk_New();
    v3d_CUtilQlmField* z = v3d_UtilQlmAddIntField(b0.Get(), "z", 1);
    v3d_CUtilQlmField* w = v3d_UtilQlmAddChunkField(b2.Get(), "w", w0);
    v3d_CUtilQlmField* q = v3d_UtilQlmAddIntField(w0.Get(), "q", 1);
    v3d_CUtilQlmField* b = v3d_UtilQlmAddChunkField(root.Get(), "b", b0);
    b->m_Chunks.PushBack(nullptr);
    b->m_Chunks.PushBack(b2);
    v3d_CUtilQlmChunkPtr c1 = QlmChunk_New();
    v3d_CUtilQlmField* r = v3d_UtilQlmAddIntField(c1.Get(), "r", 1);
    // A null chunk still takes up a slot here, so c1, pushed next, gets index 1.
    v3d_CUtilQlmField* c = v3d_UtilQlmAddChunkField(root.Get(), "c", nullptr);
    c->m_Chunks.PushBack(c1);

    // Has to come after the tree is complete, since the labels depend on the position of each slot
    // and on how many slots a field has.
    v3d_UtilQlmSetInfoTree(root.Get(), "data/a.bin");
    // A field adds its index, and a sub-chunk adds its own in brackets only when its field has
    // more than one slot, so a0 has the same label as a. For q the path is root field 2, sub-chunk
    // 2, field 0, that field's only sub-chunk without brackets, then field 0: "@2[2].0.0".
    const struct {
        const v3d_CUtilStr& info;
        const char* expected;
    } cases[] = {
        {root->m_Info, "data/a.bin"},      {a->m_Info, "data/a.bin|@0"},       {a0->m_Info, "data/a.bin|@0"},
        {x->m_Info, "data/a.bin|@0.0"},    {y->m_Info, "data/a.bin|@0.2"},     {b->m_Info, "data/a.bin|@2"},
        {b0->m_Info, "data/a.bin|@2[0]"},  {z->m_Info, "data/a.bin|@2[0].0"},  {b2->m_Info, "data/a.bin|@2[2]"},
        {w->m_Info, "data/a.bin|@2[2].0"}, {w0->m_Info, "data/a.bin|@2[2].0"}, {q->m_Info, "data/a.bin|@2[2].0.0"},
        {c->m_Info, "data/a.bin|@3"},      {c1->m_Info, "data/a.bin|@3[1]"},   {r->m_Info, "data/a.bin|@3[1].0"},
    };
    for (const auto& e : cases) EXPECT_EQ(e.info, e.expected);

    // Labelling again replaces the earlier labels. Without a source name the "|@" goes too and the
    // bare path remains.
    v3d_UtilQlmSetInfoTree(root.Get(), "");
    EXPECT_TRUE(root->m_Info.IsEmpty());
    EXPECT_EQ(b->m_Info, "2");
    EXPECT_EQ(q->m_Info, "2[2].0.0");
    // A null root is accepted and nothing is labelled.
    v3d_UtilQlmSetInfoTree(nullptr, "x");
}
