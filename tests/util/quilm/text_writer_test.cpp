/*
 * Stores hand-built Quilm trees as text into an in-memory stream and checks the exact bytes, the
 * recorded errors, or the tree that comes back when those bytes are loaded again. Store and Read
 * are the two directions of that path, and the small builders above the tests supply its input. A
 * MsgRecorder gathers the errors of a run, so a test that expects a quiet run checks that its list
 * is empty. Most expected texts rest on the default layout: CR LF line ends, four blanks of indent
 * and a closing "$" with no line end after it.
 */
#include "util/quilm/text_writer.h"

#include <limits>
#include <string>
#include <vector>

#include "util/quilm/byte_stream.h"
#include "util/quilm/text_reader.h"
#include "util/quilm/tree_dump.h"
#include "util/stream/msg_recorder.h"
#include "util/stream/stream_text.h"

namespace {

// Includes its line end, so a test can append the first field directly. It fits encoding 1 and the
// codes that fall back to it; other encodings put another word after "Format:".
const std::string kHeader = "# Automatically generated Vorak 3D Quilm 1x0 Text Stream. Format: ascii.\r\n";

// Returns every byte that reached the stream, including a mark written before the header. With
// relabel set, the writer also changes the infos inside the chunk passed in, so the caller's tree
// is not left as it was.
std::string Store(v3d_CUtilQlmChunk* chunk, v3d_CUtilMsgHandler* handler, int encoding = 1, bool relabel = false,
                  const v3d_UtilQlmTextLayout& layout = {}) {
    auto stream = MakeByteStream("");
    // As the store entry point does: the mark first, for every encoding but "ascii".
    if (encoding != 1) v3d_UtilStreamPutBom(stream.Get(), encoding);
    v3d_UtilQlmTextStoreChunk(handler, "writer", layout, stream.Get(), relabel, encoding, chunk);
    // Checked here so that each test going through Store also proves that the writer flushes the
    // stream.
    EXPECT_GE(stream->flushes, 1);
    return stream->bytes;
}

v3d_CUtilQlmChunkPtr Read(const std::string& bytes, v3d_CUtilMsgHandler* handler, bool keepPositions,
                          int* encoding = nullptr) {
    auto stream = MakeByteStream(bytes);
    // Zero is none of the encodings the round trip compares with, so a loader that left it
    // untouched would fail there.
    int found = 0;
    v3d_CUtilQlmChunkPtr chunk;
    v3d_UtilQlmTextLoadChunk(handler, "reader", stream.Get(), keepPositions, found, chunk);
    if (encoding != nullptr) *encoding = found;
    return chunk;
}

// Appends without looking for an existing field of that name, so duplicates are possible. The
// returned pointer owns nothing: it is good only while the chunk keeps the field.
v3d_CUtilQlmField* AddField(v3d_CUtilQlmChunk* chunk, const char* name) {
    v3d_CUtilQlmFieldPtr field(new v3d_CUtilQlmField);
    field->m_Name = name;
    chunk->m_Fields.PushBack(field);
    return field.Get();
}

v3d_CUtilQlmChunkPtr OneFloat(float value) {
    v3d_CUtilQlmChunkPtr root = QlmChunk_New();
    AddField(root.Get(), "f")->m_Floats.PushBack(value);
    return root;
}

// Cuts at CR LF only and adds whatever follows the last one, even if that is nothing. For example
// "a\r\n$" gives "a" and "$", so stored text has "$" as its last element.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    lines.push_back(text.substr(start));
    return lines;
}

/// Everything the text form carries, in every kind, with texts that need escapes and nesting.
v3d_CUtilQlmChunkPtr RichTree(bool withNullSlots) {
    v3d_CUtilQlmChunkPtr root = QlmChunk_New();
    v3d_CUtilQlmField* ints = AddField(root.Get(), "ints");
    for (const int v : {0, 1, -1, 42, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()})
        ints->m_Ints.PushBack(v);
    v3d_CUtilQlmField* floats = AddField(root.Get(), "floats");
    // Each value has at most six significant digits, so it survives the writer's rounding and the
    // dumps before and after can be equal.
    for (const float v : {0.0f, -0.5f, 100.0f, 0.1f, 1.5e-5f, 1e10f, -3.25e-12f, 123456.0f})
        floats->m_Floats.PushBack(v);
    if (withNullSlots) root->m_Fields.PushBack(v3d_CUtilQlmFieldPtr());
    v3d_CUtilQlmField* strs = AddField(root.Get(), "_Strs9");
    // The characters beyond ASCII take two, three and four bytes in UTF-8, and the last text has a
    // byte order mark in its middle, where it must be kept as content.
    for (const char* s : {"plain", "", "quote \" back \\ apos ' ? # $ & @ { }", "\n\t\r\a\b\v\f\x01\x1f\x7f",
                          "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "mark \xEF\xBB\xBF here"})
        strs->m_Strs.PushBack(s);
    // One field holding all four kinds at once; the reader has to sort the values back into their
    // own arrays.
    v3d_CUtilQlmField* mixed = AddField(root.Get(), "mixed");
    mixed->m_Ints.PushBack(7);
    mixed->m_Floats.PushBack(2.5f);
    mixed->m_Strs.PushBack("s");
    v3d_CUtilQlmChunkPtr inner = QlmChunk_New();
    AddField(inner.Get(), "empty");
    v3d_CUtilQlmChunkPtr deeper = QlmChunk_New();
    AddField(deeper.Get(), "leaf")->m_Strs.PushBack("deep");
    AddField(inner.Get(), "sub")->m_Chunks.PushBack(deeper);
    mixed->m_Chunks.PushBack(inner);
    if (withNullSlots) mixed->m_Chunks.PushBack(v3d_CUtilQlmChunkPtr());
    // A chunk without fields is still a value and must come back as one, unlike the null slot
    // before it.
    mixed->m_Chunks.PushBack(QlmChunk_New());
    v3d_CUtilQlmField* many = AddField(root.Get(), "many");
    // Runs from -10 to 27.25 in steps of 0.25, far too long for one line, so the round trip also
    // covers wrapped values.
    for (int i = 0; i < 150; ++i) many->m_Floats.PushBack(static_cast<float>(i) * 0.25f - 10.0f);
    // A second "ints" without values: it must stay a field of its own and not merge into the
    // first.
    AddField(root.Get(), "ints");
    return root;
}

}  // namespace

TEST(QlmTextWriterTest, LayoutOfASmallTree) {
    MsgRecorder rec;
    v3d_CUtilQlmChunkPtr root = QlmChunk_New();
    v3d_CUtilQlmField* a = AddField(root.Get(), "a");
    a->m_Ints.PushBack(1);
    a->m_Ints.PushBack(2);
    AddField(root.Get(), "s")->m_Strs.PushBack("x y");
    v3d_CUtilQlmChunkPtr sub = QlmChunk_New();
    AddField(sub.Get(), "b")->m_Ints.PushBack(3);
    AddField(root.Get(), "c")->m_Chunks.PushBack(sub);
    AddField(root.Get(), "e");
    // A field without values is its bare name, and a sub-chunk puts its braces on lines of their
    // own with its fields indented by four.
    EXPECT_EQ(Store(root.Get(), rec.Handler()), kHeader + "a 1 2\r\ns \"x y\"\r\nc\r\n{\r\n    b 3\r\n}\r\ne\r\n$");
    EXPECT_TRUE(rec.errors.empty());
}

TEST(QlmTextWriterTest, EmptyAndNullChunksAndNullStream) {
    MsgRecorder rec;
    v3d_CUtilQlmChunkPtr empty = QlmChunk_New();
    EXPECT_EQ(Store(empty.Get(), rec.Handler()), kHeader + "$");
    EXPECT_EQ(Store(nullptr, rec.Handler()), kHeader + "$");
    // Called directly because Store always supplies a stream; the call has to return without
    // reporting anything.
    v3d_UtilQlmTextStoreChunk(rec.Handler(), "writer", {}, nullptr, false, 1, empty.Get());
    EXPECT_TRUE(rec.errors.empty());
}

TEST(QlmTextWriterTest, HeaderNamesTheEncodingAndUnknownCodesWriteAscii) {
    MsgRecorder rec;
    // Store asks for a mark for these codes too, since they are not 1, so the comparison also
    // shows that none is written for them.
    for (const int code : {0, 2, 7, -1}) EXPECT_EQ(Store(nullptr, rec.Handler(), code), kHeader + "$") << code;
    const std::string utf8 = Store(nullptr, rec.Handler(), 3);
    EXPECT_EQ(utf8, "\xEF\xBB\xBF# Automatically generated Vorak 3D Quilm 1x0 Text Stream. Format: utf8.\r\n$");
    v3d_UtilQlmTextLayout layout;
    layout.lineEnd = "\n";
    // Both "[format]" places are filled in. The text has no line break at its end, so the one
    // before "$" comes from the writer.
    layout.header = "# one [format]\n# two [format]";
    EXPECT_EQ(Store(nullptr, rec.Handler(), 1, false, layout), "# one ascii\n# two ascii\n$");
}

TEST(QlmTextWriterTest, FloatsHaveSixDigitsAndAPoint) {
    // A whole number keeps its point, as "100." does, because a bare 100 is how an int is written.
    // 123456 still fits six digits, while 1234567 is rounded to 1.23457 and needs an exponent,
    // which has three digits. Infinities and NaN are written as "0." with one error each.
    const struct {
        float value;
        const char* text;
        bool reported;
    } cases[] = {
        {100.0f, "100.", false},
        {0.0f, "0.", false},
        {-0.5f, "-0.5", false},
        {1234567.0f, "1.23457e+006", false},
        {1.2345678f, "1.23457", false},
        {1e10f, "1e+010", false},
        {1.5e-5f, "1.5e-005", false},
        {123456.0f, "123456.", false},
        {std::numeric_limits<float>::infinity(), "0.", true},
        {-std::numeric_limits<float>::infinity(), "0.", true},
        {std::numeric_limits<float>::quiet_NaN(), "0.", true},
    };
    for (const auto& c : cases) {
        MsgRecorder rec;
        v3d_CUtilQlmChunkPtr root = OneFloat(c.value);
        EXPECT_EQ(Store(root.Get(), rec.Handler()), kHeader + "f " + c.text + "\r\n$") << c.text;
        // Stops the test on a mismatch, because the first error is read right after.
        ASSERT_EQ(rec.ErrorCount(), c.reported ? 1 : 0) << c.text;
        if (c.reported) {
            const v3d_CUtilMsg& msg = rec.errors[0].msg;
            EXPECT_EQ(msg.m_Code, "util/quilm/util_qlm_text.float_not_finite");
            EXPECT_EQ(msg.m_Text, "[0:]Writing text quilm stream \"[1]\": Infinite float value.");
            EXPECT_EQ(msg.GetArg(0), "writer");
            EXPECT_EQ(msg.GetArg(1), "test.qlm");
        }
    }
    MsgRecorder rec;
    v3d_CUtilQlmChunkPtr root = OneFloat(1.2345678f);
    // The digits beyond the sixth are lost for good: 1.2345678 comes back as the float nearest to
    // 1.23457.
    const v3d_CUtilQlmChunkPtr back = Read(Store(root.Get(), rec.Handler()), rec.Handler(), false);
    EXPECT_EQ(back->m_Fields.GetAt(0)->m_Floats[0], 1.23457f);
}

TEST(QlmTextWriterTest, LongValueListsWrapAtTheLineWidth) {
    MsgRecorder rec;
    v3d_CUtilQlmChunkPtr root = QlmChunk_New();
    v3d_CUtilQlmField* a = AddField(root.Get(), "a");
    for (int i = 0; i < 45; ++i) a->m_Ints.PushBack(i % 10);
    std::string first = "a";
    // The name and 39 values of two characters each make 1 + 78 = 79 characters; one more value
    // would make 81. The value with index 39, a 9, therefore opens the next line behind four
    // blanks.
    for (int i = 0; i < 39; ++i) first += " " + std::to_string(i % 10);
    std::string second = "    9";
    for (int i = 40; i < 45; ++i) second += " " + std::to_string(i % 10);
    EXPECT_EQ(Lines(Store(root.Get(), rec.Handler())),
              (std::vector<std::string>{kHeader.substr(0, kHeader.size() - 2), first, second, "$"}));
    EXPECT_EQ(first.size(), 79u);
}

TEST(QlmTextWriterTest, LineFarRightTakesValuesWhileItIsShort) {
    MsgRecorder rec;
    v3d_CUtilQlmChunkPtr sub = QlmChunk_New();
    v3d_CUtilQlmField* b = AddField(sub.Get(), "b");
    for (int i = 0; i < 25; ++i) b->m_Ints.PushBack(i % 10);
    v3d_CUtilQlmChunkPtr root = QlmChunk_New();
    AddField(root.Get(), "c")->m_Chunks.PushBack(sub);
    v3d_UtilQlmTextLayout layout;
    // The indent alone is beyond the usual width. The writer must still put several values on a
    // line instead of one each: every line takes up to 19 characters after its indent, so the 25
    // values split into 9, 10 and 6.
    layout.childIndent = 100;
    const std::vector<std::string> lines = Lines(Store(root.Get(), rec.Handler(), 1, false, layout));
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[3], std::string(100, ' ') + "b 0 1 2 3 4 5 6 7 8");
    // 104 is the child indent of 100 plus the four blanks of a continued line.
    EXPECT_EQ(lines[4], std::string(104, ' ') + "9 0 1 2 3 4 5 6 7 8");
    EXPECT_EQ(lines[5], std::string(104, ' ') + "9 0 1 2 3 4");
    EXPECT_EQ(lines[6], "}");
}

TEST(QlmTextWriterTest, StringsAreEscapedWhereTheEncodingOrTheReaderNeedIt) {
    const struct {
        int encoding;
        const char* value;
        const char* written;
    } cases[] = {
        {1, "\n\t\"\\", R"("\n\t\"\\")"},
        {1, "' ? # $", R"("' ? # $")"},
        {1, "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", R"("\xe9\u20ac\l0001f600")"},
        {3, "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\""},
        {1, "\x7f", R"("\x7f")"},
        {3, "\x7f|\xEF\xBB\xBF", R"("\x7f|\ufeff")"},
        {1, "\xEF\xBB\xBF", R"("\ufeff")"},
        {3,
         "a\x01"
         "b",
         R"("a\x01b")"},
        {3, "bad \xFF byte", R"("bad  byte")"},
    };
    for (const auto& c : cases) {
        MsgRecorder rec;
        v3d_CUtilQlmChunkPtr root = QlmChunk_New();
        AddField(root.Get(), "s")->m_Strs.PushBack(c.value);
        const std::string text = Store(root.Get(), rec.Handler(), c.encoding);
        // Searches for the whole line, with the line end before it and the "$" after it, because
        // the header and mark differ between encodings.
        EXPECT_NE(text.find(std::string("\r\ns ") + c.written + "\r\n$"), std::string::npos) << c.written << text;
        EXPECT_TRUE(rec.errors.empty());
    }
}

TEST(QlmTextWriterTest, InvalidFieldNamesAreReportedAndLeftOut) {
    MsgRecorder rec;
    v3d_CUtilQlmChunkPtr root = QlmChunk_New();
    AddField(root.Get(), "ok")->m_Ints.PushBack(1);
    AddField(root.Get(), "1a")->m_Ints.PushBack(2);
    AddField(root.Get(), "");
    AddField(root.Get(), "a-b");
    // Valid again after three rejected names, which shows that writing goes on after an error.
    AddField(root.Get(), "_9")->m_Ints.PushBack(3);
    EXPECT_EQ(Store(root.Get(), rec.Handler()), kHeader + "ok 1\r\n_9 3\r\n$");
    // One error per rejected field, in field order; the value 2 of "1a" must vanish together with
    // its name.
    ASSERT_EQ(rec.ErrorCount(), 3);
    const v3d_CUtilMsg& msg = rec.errors[0].msg;
    EXPECT_EQ(msg.m_Code, "util/quilm/util_qlm_text.illegal_field_name");
    EXPECT_EQ(msg.m_Text, "[0:]Writing text quilm stream \"[1]\": Illegal field name \"[2]\".");
    EXPECT_EQ(msg.GetArg(0), "writer");
    EXPECT_EQ(msg.GetArg(1), "test.qlm");
    EXPECT_EQ(msg.GetArg(2), "1a");
    EXPECT_EQ(rec.errors[0].type, typeid(v3d_CUtilQlmError));
    EXPECT_EQ(rec.errors[1].msg.GetArg(2), "");
    EXPECT_EQ(rec.errors[2].msg.GetArg(2), "a-b");
}

TEST(QlmTextWriterTest, TreeSurvivesEveryEncodingAndRelabelledPositionsAreReadBack) {
    // Null slots are not written, so what comes back is the tree without them.
    const v3d_CUtilQlmChunkPtr withoutNulls = RichTree(false);
    const std::string expected = DumpChunk(withoutNulls.Get());
    for (const int encoding : {1, 3, 4, 5}) {
        MsgRecorder rec;
        // Built anew for each encoding, because storing with relabel writes positions into the
        // tree.
        v3d_CUtilQlmChunkPtr tree = RichTree(true);
        const std::string text = Store(tree.Get(), rec.Handler(), encoding, true);
        int found = 0;
        const v3d_CUtilQlmChunkPtr back = Read(text, rec.Handler(), true, &found);
        EXPECT_EQ(found, encoding);
        EXPECT_EQ(DumpChunk(back.Get()), expected) << encoding;
        std::string written;
        std::string read;
        // CollectInfos passes over null slots, so the stored tree lists the same entries as the
        // one read back, which has none.
        CollectInfos(tree.Get(), written);
        CollectInfos(back.Get(), read);
        EXPECT_EQ(read, written) << encoding;
        EXPECT_NE(written.find("test.qlm|2,1\n"), std::string::npos);
        EXPECT_TRUE(rec.errors.empty()) << encoding;
    }
}
