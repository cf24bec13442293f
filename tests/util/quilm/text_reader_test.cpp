/*
 * Loads small texts through v3d_UtilQlmTextLoadChunk and compares the resulting tree, flattened to
 * one line by DumpChunk, and the reports, shortened by Reports, with expected strings. Most tests
 * go through Load, which makes the stream and returns the tree with the encoding found. The rest
 * call the entry points directly, to check output arguments that held something before, heap use
 * and the sequential reader.
 */
#include "util/quilm/text_reader.h"

#include <string>
#include <vector>

#include "platform/asan.h"
#include "util/quilm/byte_stream.h"
#include "util/quilm/tree_dump.h"
#include "util/stream/msg_recorder.h"

namespace {

struct Loaded {
    v3d_CUtilQlmChunkPtr root;
    int encoding = -1;
};

// The stream is gone when this returns, so the tree must own its texts. "caller" is only the name
// handed in; positions carry the stream's name, test.qlm.
Loaded Load(std::string_view text, v3d_CUtilMsgHandler* handler, bool keepPositions = false, int piece = 1 << 30) {
    Loaded out;
    auto stream = MakeByteStream(text, piece);
    v3d_UtilQlmTextLoadChunk(handler, "caller", stream.Get(), keepPositions, out.encoding, out.root);
    return out;
}

/// "case@line,column" for every report, in order.
std::vector<std::string> Reports(const MsgRecorder& rec) {
    std::vector<std::string> out;
    for (const auto& e : rec.errors) {
        std::string code(e.msg.m_Code.View());
        const std::string prefix = "quilm.text.lex.";
        if (code.starts_with(prefix)) code.erase(0, prefix.size());
        std::string pos(e.msg.GetArg(0).View());
        // Leaves 1,3 of test.qlm|1,3. Without a bar, find gives npos and adding 1 wraps to 0, so
        // nothing is erased and the argument stays whole.
        pos.erase(0, pos.find('|') + 1);
        out.push_back(code + "@" + pos);
    }
    return out;
}

// Counts the chunks below the root along the first chunk of each first field, so "a{a{" gives 2.
// It loops instead of recursing, so deep trees cost no stack, but nesting elsewhere is not seen.
int Depth(const v3d_CUtilQlmChunk* chunk) {
    int depth = 0;
    while (chunk != nullptr && chunk->m_Fields.GetCount() > 0) {
        const v3d_CUtilQlmField* field = chunk->m_Fields.GetAt(0);
        if (field == nullptr || field->m_Chunks.IsEmpty()) break;
        chunk = field->m_Chunks.GetAt(0);
        ++depth;
    }
    return depth;
}

}  // namespace

TEST(QlmTextReaderTest, FieldHoldsEveryKindOfValue) {
    MsgRecorder rec;
    const Loaded l = Load("a 1 2.5 \"x\" { b 3 }", rec.Handler());
    EXPECT_EQ(DumpChunk(l.root.Get()), "a(1 2.5f \"x\" {b(3)})");
    EXPECT_EQ(l.encoding, 1);
    EXPECT_TRUE(rec.errors.empty());
}

TEST(QlmTextReaderTest, GrammarCasesGiveTreeAndReports) {
    // The dump groups values by kind, so 5 comes before "x" whatever their order in the text. A
    // disable sign drops the next value, or a whole field before a name. A wrong token inside a
    // chunk is reported once, then the rest is skipped up to the matching brace, inner pairs
    // included, and reading goes on behind it. A surplus closing brace at the top stops the
    // reading. A chunk left open is reported at its opening brace.
    const struct {
        const char* text;
        const char* tree;
        std::vector<std::string> reports;
    } cases[] = {
        {"a 1 @ 2 3", "a(1 3)", {}},
        {"@ a 1 b 2", "b(2)", {}},
        {"a @ { b 1 } 2 @ \"s\" @ 1.5", "a(2)", {}},
        {"a 1 @", "a(1)", {"unespect_disable@1,6"}},
        {"a 1 { @ }", "a(1 {})", {"unespect_disable@1,9"}},
        {"a 1 @ @ b 2", "a(1)", {"twice_disable@1,7"}},
        {"@ @", "", {"unespect_disable@1,3", "expect_eos@1,3"}},
        {"a \"x\" & \"y\" & \"z\"", "a(\"xyz\")", {}},
        {"a \"x\" & 5 \"z\"", "a(5 \"x\" \"z\")", {"expect_join_str@1,9"}},
        {"a \"x\" & b 1", "a(\"x\") b(1)", {"expect_join_str@1,9"}},
        {"a \"x\" &", "a(\"x\")", {"expect_join_str@1,8"}},
        {"a @ \"x\" & \"y\" 1", "a(1)", {}},
        {"a 1 $ b 2 } %", "a(1)", {}},
        {"a 1 b", "a(1) b()", {}},
        {"a { b 1", "a({b(1)})", {"unexpected_eos@1,3"}},
        {"a { 5 c 1 } d 2", "a({}) d(2)", {"expect_chunk_end@1,5"}},
        {"a { b 1 & 5 { c { } } e } d 2", "a({b(1)}) d(2)", {"expect_chunk_end@1,9"}},
        {"a { 5 { ", "a({})", {"expect_chunk_end@1,5"}},
        {"} a 1", "", {"unespected_chunk_end@1,1"}},
        {"a 1 } b 2", "a(1)", {"unespected_chunk_end@1,5"}},
        {"a 1 5 b 2", "a(1 5) b(2)", {}},
        {"\"s\" a 1", "", {"expect_eos@1,1"}},
        {"a 12abc", "a(0)", {"number_syntax@1,3"}},
        {"", "", {}},
        {"# only a comment", "", {}},
    };
    for (const auto& c : cases) {
        MsgRecorder rec;
        const Loaded l = Load(c.text, rec.Handler());
        EXPECT_EQ(DumpChunk(l.root.Get()), c.tree) << c.text;
        EXPECT_EQ(Reports(rec), c.reports) << c.text;
    }
}

TEST(QlmTextReaderTest, ManyMistakesGiveEveryReportInOrderAndAUsableTree) {
    const std::string text =
        "num 12abc 0x1e 1E5 3\n"
        "str \"tab\there\" \"bad\\q\" & \"joined\"\n"
        "sub { inner 1 2 } { 5 skipped { deep } } after 7\n"
        "@ gone 1 kept \"\\x4\" @ 8 9\n"
        "open { x \"fine\" bad% 2\n"
        "  ctl\x01 3 }\n"
        "last { y 1 } } never 1\n";
    MsgRecorder rec;
    const Loaded l = Load(text, rec.Handler(), true);
    const std::vector<std::string> expected = {
        "number_syntax@1,5",           "number_syntax@1,16",    "char_lit@2,5",
        "char_lit_syntax_escape@2,16", "expect_chunk_end@3,21", "char_lit_to_missing_hex@4,15",
        "eol_within_string@4,15",      "illegal_char@5,20",     "illegal_char@6,6",
        "unespected_chunk_end@7,14",
    };
    EXPECT_EQ(Reports(rec), expected);
    EXPECT_EQ(DumpChunk(l.root.Get()),
              "num(0 30 0 3) str(\"tabhere\" \"badjoined\") sub({inner(1 2)} {}) after(7) kept(\" @ 8 9\") "
              "open({x(\"fine\") bad(2) ctl(3)}) last({y(1)})");
    ASSERT_EQ(rec.ErrorCount(), 10);
    EXPECT_EQ(rec.errors[0].msg.GetArg(0), "test.qlm|1,5");
    EXPECT_EQ(rec.errors[0].msg.GetArg(1), "12abc");
    EXPECT_EQ(rec.errors[7].msg.GetArg(1), "%");
    EXPECT_EQ(rec.errors[8].msg.GetArg(1), "0x1");
    for (const auto& e : rec.errors) {
        EXPECT_EQ(e.type, typeid(v3d_CUtilQlmError));
        EXPECT_TRUE(e.msg.m_Text.View().starts_with("[0:]")) << e.msg.m_Code.View();
    }
}

TEST(QlmTextReaderTest, PositionsPointAtNamesAndBraces) {
    MsgRecorder rec;
    // Fields get the place of their name and chunks that of their opening brace, so b gives 2,3
    // and its chunk 2,5. The disabled d leaves no entry. Without positions the same six entries
    // are empty, while the root still names the stream.
    const std::string text = "a 1\n  b { c 2 }\n\t@ d { } e {\n}";
    const Loaded kept = Load(text, rec.Handler(), true);
    std::string infos;
    CollectInfos(kept.root.Get(), infos);
    EXPECT_EQ(infos, "test.qlm|1,1\ntest.qlm|2,3\ntest.qlm|2,5\ntest.qlm|2,7\ntest.qlm|3,10\ntest.qlm|3,12\n");
    EXPECT_EQ(kept.root->m_Info, "test.qlm");

    const Loaded bare = Load(text, rec.Handler(), false);
    infos.clear();
    CollectInfos(bare.root.Get(), infos);
    EXPECT_EQ(infos, "\n\n\n\n\n\n");
    EXPECT_EQ(bare.root->m_Info, "test.qlm");
    EXPECT_TRUE(rec.errors.empty());
}

TEST(QlmTextReaderTest, EqualTextsShareOneBlock) {
    MsgRecorder rec;
    // Sharing must hold between names and string values, and for the "xy" joined from two literals
    // as well as the one written whole.
    const Loaded l = Load("a \"x\" \"xy\"\na \"x\" \"x\" & \"y\"\nx \"a\"", rec.Handler());
    const auto& f = l.root->m_Fields;
    ASSERT_EQ(f.GetCount(), 3);
    EXPECT_TRUE(f.GetAt(0)->m_Name.SharesBlockWith(f.GetAt(1)->m_Name));
    EXPECT_TRUE(f.GetAt(0)->m_Strs[0].SharesBlockWith(f.GetAt(1)->m_Strs[0]));
    EXPECT_TRUE(f.GetAt(0)->m_Strs[1].SharesBlockWith(f.GetAt(1)->m_Strs[1]));
    EXPECT_TRUE(f.GetAt(0)->m_Strs[0].SharesBlockWith(f.GetAt(2)->m_Name));
    EXPECT_TRUE(f.GetAt(0)->m_Name.SharesBlockWith(f.GetAt(2)->m_Strs[0]));
}

TEST(QlmTextReaderTest, NullStreamEmptyStreamAndMissingHandler) {
    MsgRecorder rec;
    // The 9 and the new chunk are there to be overwritten: a null stream must clear both outputs.
    int encoding = 9;
    v3d_CUtilQlmChunkPtr chunk = QlmChunk_New();
    v3d_UtilQlmTextLoadChunk(rec.Handler(), "caller", nullptr, true, encoding, chunk);
    EXPECT_EQ(chunk.Get(), nullptr);
    EXPECT_EQ(encoding, 0);

    const Loaded empty = Load("", rec.Handler());
    ASSERT_NE(empty.root.Get(), nullptr);
    EXPECT_EQ(empty.root->m_Fields.GetCount(), 0);
    EXPECT_EQ(empty.encoding, 0);
    EXPECT_TRUE(rec.errors.empty());

    auto stream = MakeByteStream("a 1 } b");
    // The field a has already been read when the surplus brace throws, yet the output must end up
    // null, neither the old chunk nor half a tree.
    chunk = QlmChunk_New();
    try {
        v3d_UtilQlmTextLoadChunk(nullptr, "caller", stream.Get(), false, encoding, chunk);
        FAIL() << "nothing thrown";
    } catch (const v3d_CUtilMsg& msg) {
        EXPECT_EQ(msg.m_Code, "quilm.text.lex.unespected_chunk_end");
    }
    EXPECT_EQ(chunk.Get(), nullptr);
}

TEST(QlmTextReaderTest, NestingBeyondTheLimitIsOneReportAndStopsReading) {
    // Nesting of exactly the limit is allowed, and the reader must still find z behind it.
    std::string atLimit;
    for (int i = 0; i < v3d_UtilQlmMaxDepth; ++i) atLimit += "a{";
    atLimit += std::string(v3d_UtilQlmMaxDepth, '}');
    {
        MsgRecorder rec;
        const Loaded l = Load(atLimit + " z 1", rec.Handler());
        EXPECT_TRUE(rec.errors.empty());
        EXPECT_EQ(Depth(l.root.Get()), v3d_UtilQlmMaxDepth);
        EXPECT_EQ(l.root->m_Fields.GetCount(), 2);
    }
    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += "a{";
    {
        MsgRecorder rec;
        const Loaded l = Load(deep + " z 1", rec.Handler());
        // Each "a{" takes two columns, so brace number n stands at column 2n and the first one too
        // many at 2 * (limit + 1). The chunks still open bring no further reports, and z is not
        // read.
        const int column = 2 * (v3d_UtilQlmMaxDepth + 1);
        EXPECT_EQ(Reports(rec), std::vector<std::string>{"too_deep@1," + std::to_string(column)});
        ASSERT_EQ(rec.ErrorCount(), 1);
        EXPECT_EQ(rec.errors[0].msg.GetArg(1), std::to_string(v3d_UtilQlmMaxDepth));
        EXPECT_EQ(Depth(l.root.Get()), v3d_UtilQlmMaxDepth);
        EXPECT_EQ(l.root->m_Fields.GetCount(), 1);
    }
    const struct {
        std::string text;
        std::vector<std::string> reports;
    } braces[] = {
        {std::string(100000, '{'), {"expect_eos@1,1"}},
        {"a" + std::string(100000, '{'), {"expect_chunk_end@1,3"}},
        {"a{" + std::string(100000, '}'), {"unespected_chunk_end@1,4"}},
    };
    for (const auto& c : braces) {
        MsgRecorder rec;
        const Loaded l = Load(c.text, rec.Handler());
        EXPECT_EQ(Reports(rec), c.reports);
        EXPECT_NE(l.root.Get(), nullptr);
    }
}

TEST(QlmTextReaderTest, SmallReadPiecesGiveTheSameTree) {
    // Unmarked, the two bytes of \xC3\xA9 are two characters; marked, they are one that small
    // pieces cut in half.
    for (const char* mark : {"", "\xEF\xBB\xBF"}) {
        std::string text = mark;
        for (int i = 0; i < 300; ++i) {
            text += "field_" + std::to_string(i % 17) + " " + std::to_string(i) + " -" + std::to_string(i) +
                    ".25 \"s\xC3\xA9" + std::to_string(i % 5) + "\" { n " + std::to_string(i * 3) + " }\n";
        }
        MsgRecorder rec;
        const std::string whole = DumpChunk(Load(text, rec.Handler(), false).root.Get());
        for (const int piece : {1, 2, 7, 4093}) {
            const Loaded l = Load(text, rec.Handler(), false, piece);
            EXPECT_EQ(DumpChunk(l.root.Get()), whole) << piece;
            EXPECT_EQ(l.encoding, *mark != 0 ? 3 : 1);
        }
        EXPECT_TRUE(rec.errors.empty());
    }
}

TEST(QlmTextReaderTest, AllocationsGrowWithFieldsNotWithCharacters) {
    if (!platform::CanCountHeapAllocations()) GTEST_SKIP() << "heap blocks are not counted in this build";
    std::string text = "# " + std::string(50000, 'c') + "\nvalues";
    for (int i = 0; i < 20000; ++i) text += " " + std::to_string(i) + " 0." + std::to_string(i);
    text += " \"" + std::string(50000, 's') + "\"";
    for (int i = 0; i < 100; ++i) text += "\nname \"same\" { inner " + std::to_string(i) + " }";
    MsgRecorder rec;
    auto stream = MakeByteStream(text);
    int encoding = 0;
    v3d_CUtilQlmChunkPtr root;
    // The text and the stream are built before this count, so only the load is measured. With 101
    // fields, a dozen blocks each makes 1212, which leaves room for buffers below 1500, while one
    // block per value would exceed 40000.
    const long long before = platform::HeapAllocationCount();
    v3d_UtilQlmTextLoadChunk(rec.Handler(), "caller", stream.Get(), true, encoding, root);
    const long long blocks = platform::HeapAllocationCount() - before;
    ASSERT_EQ(root->m_Fields.GetCount(), 101);
    EXPECT_EQ(root->m_Fields.GetAt(0)->m_Floats.GetCount(), 20000);
    // About a dozen blocks per field (field, arrays, chunk, positions), a few dozen for buffers
    // that double; never one per character or per value.
    EXPECT_LT(blocks, 1500) << blocks;
}

TEST(QlmTextReaderTest, SequentialReaderWalksTheTreeRead) {
    MsgRecorder rec;
    // The value 2 is left unread on purpose or not, the walk goes on: BeginChunk finds the chunk
    // behind it, and EndField brings no report. The inner field and chunk are closed before a is,
    // and only then does BeginField reach c.
    auto stream = MakeByteStream("a 1 2 { b \"x\" }\nc 3.5");
    int encoding = 0;
    v3d_CUtilPtr<v3d_CUtilQlmSeqRead> reader;
    v3d_UtilQlmTextOpenSeqRead(rec.Handler(), "caller", stream.Get(), true, encoding, reader);
    ASSERT_NE(reader.Get(), nullptr);
    EXPECT_EQ(encoding, 1);
    EXPECT_EQ(reader->GetInfo(), "caller");
    EXPECT_EQ(reader->BeginField(), "a");
    EXPECT_EQ(reader->GetCurInfo(), "test.qlm|1,1");
    EXPECT_EQ(reader->ReadInt(), 1);
    reader->BeginChunk();
    EXPECT_EQ(reader->BeginField(), "b");
    EXPECT_EQ(reader->ReadStr(), "x");
    reader->EndField();
    reader->EndChunk();
    reader->EndField();
    EXPECT_EQ(reader->BeginField(), "c");
    EXPECT_EQ(reader->ReadFloat(), 3.5f);
    EXPECT_TRUE(rec.errors.empty());
}
