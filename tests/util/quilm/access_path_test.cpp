#include "util/quilm/access_path.h"

#include <string>
#include <vector>

#include "util/quilm/report_lines.h"

namespace {

using Lines = std::vector<std::string>;

v3d_CUtilQlmChunkPtr Chunk(const char* info) {
    v3d_CUtilQlmChunkPtr chunk = QlmChunk_New();
    chunk->m_Info = info;
    return chunk;
}

v3d_CUtilQlmField* AddField(v3d_CUtilQlmChunk* chunk, const char* name, const char* info) {
    v3d_CUtilQlmFieldPtr field(new v3d_CUtilQlmField);
    field->m_Name = name;
    field->m_Info = info;
    chunk->m_Fields.PushBack(field);
    return field.Get();
}

// The tree the lookups run on, each element's info naming it:
//   root "R": a "a" [chunk "a0" {b "a0.b", x "a0.x"}, chunk "a1" {b "a1.b", c "a1.c"}], d "d",
//             e "e1", e "e2"
class QlmAccessPathTest : public ::testing::Test {
protected:
    QlmAccessPathTest() {
        v3d_CUtilQlmField* a = AddField(root.Get(), "a", "a");
        for (const char* sub : {"a0", "a1"}) {
            v3d_CUtilQlmChunkPtr chunk = Chunk(sub);
            const std::string s(sub);
            AddField(chunk.Get(), "b", (s + ".b").c_str());
            AddField(chunk.Get(), sub[1] == '0' ? "x" : "c", (s + (sub[1] == '0' ? ".x" : ".c")).c_str());
            a->m_Chunks.PushBack(chunk);
        }
        AddField(root.Get(), "d", "d");
        AddField(root.Get(), "e", "e1");
        AddField(root.Get(), "e", "e2");
    }

    v3d_CUtilQlmChunkPtr root = Chunk("R");
    MsgRecorder rec;
};

TEST_F(QlmAccessPathTest, FieldPathsWalkNamesIndexesAndChunkIndexes) {
    const struct {
        const char* path;
        bool required;
        const char* found;  // the info of the field found; "" for none
        const char* info;   // the out info
        Lines reports;
    } cases[] = {
        {"a.b", true, "a0.b", "a0.b", {}},
        {"a[0].x", true, "a0.x", "a0.x", {}},
        {"a[1].b", true, "a1.b", "a1.b", {}},
        {"a[1].1", true, "a1.c", "a1.c", {}},
        {"0[1].c", true, "a1.c", "a1.c", {}},
        {"1", true, "d", "d", {}},
        {"c", false, "", "R", {}},
        {"c", true, "", "R", {"access_fieldnotfound Q R c"}},
        {"4", true, "", "R", {"access_fieldidx Q R 4"}},
        // Only the first missing element is reported; the out info then comes from a missing chunk.
        {"c.b.q", true, "", "", {"access_fieldnotfound Q R c"}},
        {"a[2].b", true, "", "", {"access_chunkidx Q a 2"}},
        {"d.b", true, "", "", {"access_chunkidx Q d 0"}},
        {"e", false, "e1", "e1", {"access_fieldtwice Q R e"}},
        {"", true, "", "Q", {}},
        // Syntax errors are reported without required too.
        {"a[1]", false, "", "Q", {"syntax_dot Q a[1] 4"}},
        {"a..b", false, "", "Q", {"syntax_fieldstart Q a..b 2"}},
        {"a.", false, "", "Q", {"syntax_fieldstart Q a. 2"}},
        {"a[x]", false, "", "Q", {"syntax_chunkidx Q a[x] 2"}},
        {"a[1", false, "", "Q", {"syntax_chunkidxend Q a[1 3"}},
        {"a[0]b", false, "", "Q", {"syntax_dot Q a[0]b 4"}},
        {"a-b", false, "", "Q", {"syntax_dot Q a-b 1"}},
        {"-1", false, "", "Q", {"syntax_fieldstart Q -1 0"}},
        // An index beyond an int does not wrap (4294967297 would be field 1, 4294967296 chunk 0).
        {"4294967297", true, "", "Q", {"syntax_fieldstart Q 4294967297 0"}},
        {"2147483648", true, "", "Q", {"syntax_fieldstart Q 2147483648 0"}},
        {"a[4294967296].b", true, "", "Q", {"syntax_chunkidx Q a[4294967296].b 2"}},
        {"2147483647", true, "", "R", {"access_fieldidx Q R 2147483647"}},
    };
    for (const auto& c : cases) {
        rec.errors.clear();
        v3d_CUtilQlmFieldPtr field = QlmChunk_GetOrAddField(root.Get(), "d");  // a stale result to drop
        v3d_CUtilStr info = "stale";
        v3d_UtilQlmAccessField(field, info, rec.Handler(), "Q", root.Get(), c.path, c.required, false);
        EXPECT_EQ(v3d_UtilQlmGetInfo(field.Get()), c.found) << c.path;
        EXPECT_EQ(static_cast<bool>(field), *c.found != 0) << c.path;
        EXPECT_EQ(info, c.info) << c.path;
        EXPECT_EQ(ReportLines(rec), c.reports) << c.path;
        EXPECT_EQ(v3d_UtilQlmPathField(nullptr, "Q", root.Get(), "a.x", true, false).Get(),
                  root->m_Fields.GetAt(0)->m_Chunks.GetAt(0)->m_Fields.GetAt(1));
    }
    EXPECT_EQ(root->m_Fields.GetCount(), 4) << "nothing is made without create";

    rec.errors.clear();
    v3d_CUtilQlmFieldPtr field;
    v3d_CUtilStr info;
    v3d_UtilQlmAccessField(field, info, rec.Handler(), "Q", nullptr, "a.b", true, false);
    EXPECT_FALSE(field);
    EXPECT_EQ(info, "");
    EXPECT_TRUE(rec.errors.empty()) << "a missing root is not reported by a field path";
}

TEST_F(QlmAccessPathTest, ChunkPathsNameSubChunksAndTheEmptyPathTheChunkItself) {
    const struct {
        const char* path;
        const char* found;  // the info of the chunk found; "" for none
        const char* info;
        Lines reports;
    } cases[] = {
        {"a", "a0", "a0", {}},
        {"a[1]", "a1", "a1", {}},
        {"0[1]", "a1", "a1", {}},
        {"", "R", "Q", {}},
        {"a[9]", "", "a", {"access_chunkidx Q a 9"}},
        {"a[1].b", "", "a1.b", {"access_chunkidx Q a1.b 0"}},
        {"q", "", "", {"access_fieldnotfound Q R q"}},
        {"q.b", "", "Q", {"access_fieldnotfound Q R q"}},  // the walk ends where the chunk is missing
        {"a[0]b", "", "Q", {"syntax_dot Q a[0]b 4"}},
        {"a[99999999999]", "", "Q", {"syntax_chunkidx Q a[99999999999] 2"}},
    };
    for (const auto& c : cases) {
        rec.errors.clear();
        v3d_CUtilQlmChunkPtr chunk = root;
        v3d_CUtilStr info = "stale";
        v3d_UtilQlmAccessChunk(chunk, info, rec.Handler(), "Q", root.Get(), c.path, true, false);
        EXPECT_EQ(v3d_UtilQlmGetInfo(chunk.Get()), c.found) << c.path;
        EXPECT_EQ(info, c.info) << c.path;
        EXPECT_EQ(ReportLines(rec), c.reports) << c.path;
    }

    const struct {
        bool required;
        bool create;
        Lines reports;
    } empty[] = {{false, false, {}},
                 {true, false, {"access_rootchunk Q"}},
                 {false, true, {"access_rootchunk_create Q"}},
                 {true, true, {"access_rootchunk Q", "access_rootchunk_create Q"}}};
    for (const auto& c : empty) {
        rec.errors.clear();
        v3d_CUtilQlmChunkPtr chunk = root;
        v3d_CUtilStr info;
        v3d_UtilQlmAccessChunk(chunk, info, rec.Handler(), "Q", nullptr, "", c.required, c.create);
        EXPECT_FALSE(chunk);
        EXPECT_EQ(ReportLines(rec), c.reports) << c.required << c.create;
    }
    EXPECT_EQ(rec.errors[0].msg.FormatText(), "Q: Tree is empty.");
    EXPECT_EQ(rec.errors[1].msg.FormatText(), "Q: Tree is empty. Cannot create new tree.");
}

TEST_F(QlmAccessPathTest, ReportsReadAsSpelledOut) {
    v3d_UtilQlmPathField(rec.Handler(), "Q", root.Get(), "a[x]", false, false);
    v3d_UtilQlmPathField(rec.Handler(), "Q", root.Get(), "a[1].b.c", true, false);
    v3d_UtilQlmPathField(rec.Handler(), "Q", root.Get(), "7", true, false);
    v3d_UtilQlmPathField(rec.Handler(), "Q", root.Get(), "e.z", true, false);
    v3d_UtilQlmPathField(rec.Handler(), "Q", root.Get(), "zz", true, false);
    std::vector<std::string> texts;
    for (const MsgRecorder::Entry& e : rec.errors) texts.emplace_back(e.msg.FormatText().View());
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "Q: Syntax error in access path \"a[x]\": Especting chunk index at position 2.",
                         "Q: Field \"a1.b\" has no chunk at index \"0\".",
                         "Q: Chunk \"R\" has no field at index 7.",
                         "Q: Chunk \"R\" contains field \"e\" twice.",
                         "Q: Field \"e1\" has no chunk at index \"0\".",
                         "Q: Chunk \"R\" has no field \"zz\".",
                     }));
    try {
        v3d_UtilQlmPathField(nullptr, "Q", root.Get(), "a.", false, false);
        ADD_FAILURE() << "a syntax error without handler is thrown";
    } catch (const v3d_CUtilMsg& msg) {
        EXPECT_EQ(ReportLine(msg), "syntax_fieldstart Q a. 2");
    }
}

TEST(QlmAccessPathCreateTest, CreateBuildsEveryMissingElementWithDerivedPositions) {
    MsgRecorder rec;
    v3d_CUtilQlmChunkPtr root = Chunk("E");
    v3d_CUtilStr info;
    v3d_CUtilQlmFieldPtr c;
    v3d_UtilQlmAccessField(c, info, rec.Handler(), "Q", root.Get(), "a.b.c", true, true);
    ASSERT_TRUE(c);
    EXPECT_EQ(ReportLines(rec), Lines{"access_fieldnotfound Q E a"});
    v3d_CUtilQlmField* a = root->m_Fields.GetAt(0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->m_Name, "a");
    EXPECT_EQ(a->m_Info, "E.0");
    v3d_CUtilQlmChunk* a0 = a->m_Chunks.GetAt(0);
    ASSERT_NE(a0, nullptr);
    EXPECT_EQ(a0->m_Info, "E.0");
    v3d_CUtilQlmField* b = a0->m_Fields.GetAt(0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->m_Info, "E.0.0");
    EXPECT_EQ(b->m_Chunks.GetAt(0)->m_Info, "E.0.0");
    EXPECT_EQ(b->m_Chunks.GetAt(0)->m_Fields.GetAt(0), c.Get());
    EXPECT_EQ(c->m_Name, "c");
    EXPECT_EQ(c->m_Info, "E.0.0.0");
    EXPECT_EQ(info, "E.0.0.0");

    // Found the second time: same field, no report.
    rec.errors.clear();
    EXPECT_EQ(v3d_UtilQlmPathField(rec.Handler(), "Q", root.Get(), "a.b.c", true, true).Get(), c.Get());
    EXPECT_TRUE(rec.errors.empty());

    // A chunk index beyond the end grows the array; the gap stays null.
    v3d_CUtilQlmChunkPtr made;
    v3d_UtilQlmAccessChunk(made, info, rec.Handler(), "Q", root.Get(), "a[2]", false, true);
    ASSERT_EQ(a->m_Chunks.GetCount(), 3);
    EXPECT_EQ(a->m_Chunks.GetAt(1), nullptr);
    EXPECT_EQ(a->m_Chunks.GetAt(2), made.Get());
    EXPECT_EQ(made->m_Info, "E.0[2]");
    EXPECT_EQ(info, "E.0[2]");

    // So does a field index: the new field has no name.
    AddField(root.Get(), "z", "z");
    v3d_CUtilQlmFieldPtr five = v3d_UtilQlmPathField(rec.Handler(), "Q", root.Get(), "5", false, true);
    ASSERT_EQ(root->m_Fields.GetCount(), 6);
    for (int i = 2; i < 5; ++i) EXPECT_EQ(root->m_Fields.GetAt(i), nullptr) << i;
    EXPECT_EQ(root->m_Fields.GetAt(5), five.Get());
    EXPECT_EQ(five->m_Name, "");
    EXPECT_EQ(five->m_Info, "E.5");
    // A field made into a null slot takes the slot.
    v3d_UtilQlmPathField(rec.Handler(), "Q", root.Get(), "3", false, true);
    EXPECT_EQ(root->m_Fields.GetCount(), 6);
    EXPECT_EQ(v3d_UtilQlmGetInfo(root->m_Fields.GetAt(3)), "E.3");
    EXPECT_TRUE(rec.errors.empty());
}

TEST(QlmAccessPathCreateTest, IndexesBeyondAnIntCreateNothingOutOfBounds) {
    MsgRecorder rec;
    v3d_CUtilQlmChunkPtr root = Chunk("E");
    // 4294967295 would wrap to -1, and 2147483647 has no count to grow to.
    for (const char* path : {"4294967295", "2147483647"})
        EXPECT_FALSE(v3d_UtilQlmPathField(rec.Handler(), "Q", root.Get(), path, false, true)) << path;
    EXPECT_EQ(root->m_Fields.GetCount(), 0);
    EXPECT_EQ(ReportLines(rec), (Lines{"syntax_fieldstart Q 4294967295 0", "syntax_fieldstart Q 2147483647 0"}));

    // What was made before the syntax error stays.
    rec.errors.clear();
    EXPECT_FALSE(v3d_UtilQlmPathChunkTree(rec.Handler(), "Q", root, "a[4294967295]", false, true));
    ASSERT_EQ(root->m_Fields.GetCount(), 1);
    EXPECT_EQ(root->m_Fields.GetAt(0)->m_Chunks.GetCount(), 0);
    EXPECT_EQ(ReportLines(rec), Lines{"syntax_chunkidx Q a[4294967295] 2"});
}

TEST(QlmAccessPathCreateTest, AnIndexFarBeyondTheEndIsRefusedInsteadOfGrowingTheArray) {
    MsgRecorder rec;
    v3d_CUtilQlmChunkPtr root = Chunk("E");
    // Data can name any index: growing to two billion entries would ask for gigabytes.
    EXPECT_FALSE(v3d_UtilQlmPathField(rec.Handler(), "Q", root.Get(), "a.2000000000", false, true));
    EXPECT_FALSE(v3d_UtilQlmPathChunkTree(rec.Handler(), "Q", root, "a[65538]", false, true));
    EXPECT_EQ(ReportLines(rec), (Lines{"syntax_fieldstart Q a.2000000000 2", "syntax_chunkidx Q a[65538] 2"}));
    const v3d_CUtilQlmField* a = root->m_Fields.GetAt(0);
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->m_Chunks.GetCount(), 1);
    EXPECT_EQ(a->m_Chunks.GetAt(0)->m_Fields.GetCount(), 0);

    // Up to 65,536 past the end (of one chunk) still grows.
    rec.errors.clear();
    EXPECT_TRUE(v3d_UtilQlmPathChunkTree(rec.Handler(), "Q", root, "a[65537]", false, true));
    EXPECT_EQ(root->m_Fields.GetAt(0)->m_Chunks.GetCount(), 65538);
    EXPECT_TRUE(rec.errors.empty());
}

TEST(QlmAccessPathCreateTest, TreeFormsMakeAMissingRootOnlyWithCreate) {
    v3d_CUtilQlmChunkPtr root;
    EXPECT_FALSE(v3d_UtilQlmPathFieldTree(nullptr, "Q", root, "a", false, false));
    EXPECT_FALSE(root);
    v3d_CUtilQlmFieldPtr a = v3d_UtilQlmPathFieldTree(nullptr, "Q", root, "a", false, true);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->m_Info, "");
    EXPECT_EQ(root->m_Fields.GetAt(0), a.Get());

    v3d_CUtilQlmChunkPtr other;
    v3d_CUtilQlmChunkPtr sub = v3d_UtilQlmPathChunkTree(nullptr, "Q", other, "x[1]", false, true);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->m_Fields.GetAt(0)->m_Chunks.GetAt(1), sub.Get());
    v3d_CUtilQlmChunkPtr empty;
    const v3d_CUtilQlmChunkPtr named = v3d_UtilQlmPathChunkTree(nullptr, "Q", empty, "", false, true);
    EXPECT_EQ(named.Get(), empty.Get()) << "the tree form makes the root before the empty path names it";
    EXPECT_TRUE(empty);
}

// Walking down in place: the result pointer may be what holds the chunk walked from.
TEST(QlmAccessPathCreateTest, TheResultMayHoldTheStartingChunk) {
    v3d_CUtilQlmChunkPtr current = Chunk("R");
    v3d_CUtilQlmChunk* start = current.Get();
    v3d_CUtilStr info;
    v3d_UtilQlmAccessChunk(current, info, nullptr, "Q", start, "a.b", false, true);
    ASSERT_TRUE(current);
    EXPECT_EQ(current->m_Info, "R.0.0");  // the root is gone now; its descendants live on in current

    v3d_CUtilQlmFieldPtr field(new v3d_CUtilQlmField);
    field->m_Chunks.PushBack(Chunk("S"));
    v3d_UtilQlmAccessField(field, info, nullptr, "Q", field->m_Chunks.GetAt(0), "k", false, true);
    ASSERT_TRUE(field);
    EXPECT_EQ(field->m_Info, "S.0");
}

}  // namespace
