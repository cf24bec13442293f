/*
 * Tests the two functions that walk whole trees, one writing a tree to a sequential writer and one
 * building a tree from a sequential reader. Writing is checked through RecordingWriter, which
 * turns the calls it gets into one line of words. Reading is checked by comparing Dump texts of
 * source and copy, or by ChainDepth where nesting depth matters. A fake reader with negative
 * counts covers input that a real tree cannot produce.
 */
#include "util/quilm/seq.h"

#include <string>

#include "util/base/number_text.h"
#include "util/quilm/seq_read_data.h"
#include "util/quilm/seq_skip_walk.h"
#include "util/stream/msg_recorder.h"

namespace {

// Writes every call it gets as a word, values with a kind letter.
class RecordingWriter final : public v3d_CUtilQlmSeqWrite {
public:
    RecordingWriter() : v3d_CUtilQlmSeqWrite(nullptr, "rec") {}

    using v3d_CUtilQlmSeqWrite::BeginField;
    // Overriding this overload hides the base class's other BeginField, so the using-declaration
    // above is what keeps the v3d_CUtilStr form callable on this class.
    void BeginField(const char* name) override { Put(std::string("F:") + name); }
    void EndField() override { Put("E"); }
    // Kept out of calls, so the expected call text shows just the written stream. Each call adds
    // one sign: "+" for a field, "-" for null.
    void SetFieldSource(const v3d_CUtilQlmField* field) override { sources += field == nullptr ? "-" : "+"; }
    void WriteInt(int value) override { Put("i" + std::to_string(value)); }
    void WriteFloat(float value) override { Put("f" + std::string(v3d_UtilFloatToStr(value).View())); }
    void WriteStr(const v3d_CUtilStr& value) override { Put("s" + std::string(value.View())); }
    void BeginChunk() override { Put("{"); }
    void EndChunk() override { Put("}"); }
    void Finish() override { Put("done"); }
    void FinishAndClose() override { Put("closed"); }

    std::string calls;
    std::string sources;

private:
    void Put(const std::string& word) { calls += calls.empty() ? word : " " + word; }
};

// Names, values in kind order, infos and the shape below, for comparing two trees.
std::string Dump(const v3d_CUtilQlmChunk* chunk) {
    // A null sub-chunk and an empty one must look different, since reading turns the first into
    // the second. Null field slots show as "-" for the same reason.
    if (chunk == nullptr) return "null";
    std::string out = "<" + std::string(chunk->m_Info.View()) + ">{";
    for (const v3d_CUtilQlmFieldPtr& field : chunk->m_Fields) {
        if (!field) {
            out += " -";
            continue;
        }
        out += " " + std::string(field->m_Name.View()) + "<" + std::string(field->m_Info.View()) + ">";
        for (int v : field->m_Ints) out += " i" + std::to_string(v);
        for (float v : field->m_Floats) out += " f" + std::string(v3d_UtilFloatToStr(v).View());
        for (const v3d_CUtilStr& v : field->m_Strs) out += " s" + std::string(v.View());
        for (const v3d_CUtilQlmChunkPtr& sub : field->m_Chunks) out += " " + Dump(sub.Get());
    }
    // For example, a chunk with info "r" and a field x without info holding the int 1 gives "<r>{
    // x<> i1 }".
    return out + " }";
}

// A chain of depth chunks below the root: each chunk has the field "d" holding the next one; the
// innermost holds the field "end" with the int 1.
v3d_CUtilQlmChunkPtr Chain(int depth) {
    v3d_CUtilQlmChunkPtr inner = QlmChunk_New();
    v3d_UtilQlmAddIntField(inner.Get(), "end", 1);
    // Built from the inside out, each round wrapping the chain so far. Chain(0) is just the chunk
    // with "end"; Chain(2) is a root whose "d" leads to a chunk whose "d" leads to that one.
    for (int i = 0; i < depth; ++i) {
        v3d_CUtilQlmChunkPtr outer = QlmChunk_New();
        v3d_UtilQlmAddChunkField(outer.Get(), "d", inner);
        inner = outer;
    }
    return inner;
}

// Counts links by following the first sub-chunk of each "d", so ChainDepth of Chain(n) is n. The
// chunk passed in must not be null.
int ChainDepth(const v3d_CUtilQlmChunk* chunk) {
    int depth = 0;
    for (;;) {
        const v3d_CUtilQlmField* link = chunk->FindField("d");
        if (link == nullptr || link->m_Chunks.GetAt(0) == nullptr) return depth;
        chunk = link->m_Chunks.GetAt(0);
        ++depth;
    }
}

}  // namespace

TEST(QlmSeqWalkTest, WritingFollowsKindOrderAndWritesANullSubChunkEmpty) {
    v3d_CUtilQlmChunkPtr root = QlmChunk_New();
    v3d_CUtilQlmField* a = v3d_UtilQlmAddStrField(root.Get(), "a", "x");
    a->m_Chunks.PushBack(nullptr);
    v3d_CUtilQlmChunkPtr sub = QlmChunk_New();
    v3d_UtilQlmAddIntField(sub.Get(), "n", 3);
    a->m_Chunks.PushBack(sub);
    // Floats and ints are added after the string and the sub-chunks, so the expected text can come
    // out right only if the writing goes by kind and not by order of insertion.
    a->m_Floats.PushBack(0.5f);
    a->m_Ints.PushBack(-2);
    a->m_Ints.PushBack(7);
    root->m_Fields.PushBack(nullptr);
    QlmChunk_GetOrAddField(root.Get(), "empty");

    RecordingWriter writer;
    v3d_UtilQlmWriteTreeSeq(writer, root.Get());
    // The null sub-chunk is written as "{ }", while the null field slot before "empty" leaves no
    // trace. There is no "done" either: finishing the writer is left to the caller.
    EXPECT_EQ(writer.calls, "F:a i-2 i7 f0.5 sx { } { F:n i3 E } E F:empty E");
    // One source for each of the fields a, n and empty.
    EXPECT_EQ(writer.sources, "+++");

    RecordingWriter none;
    v3d_UtilQlmWriteTreeSeq(none, nullptr);
    EXPECT_EQ(none.calls, "");
}

TEST(QlmSeqWalkTest, WriteFieldHelpersBeginWriteAndEnd) {
    RecordingWriter writer;
    writer.WriteIntField("i", 4);
    writer.WriteFloatField("f", 1.5f);
    writer.WriteStrField("s", "t");
    // Reaches the override through the base class's string overload. Nothing ends this field, so
    // the expected text stops at "F:named".
    writer.BeginField(v3d_CUtilStr("named"));
    EXPECT_EQ(writer.calls, "F:i i4 E F:f f1.5 E F:s st E F:named");
    EXPECT_EQ(writer.GetInfo(), "rec");
    EXPECT_EQ(writer.GetMsgHandler(), nullptr);
}

TEST(QlmSeqWalkTest, ReadingThroughATreeReaderCopiesNamesValuesOrderAndInfos) {
    v3d_CUtilQlmChunkPtr source = QlmSkipWalkTree();
    // Gives the source infos of its own, so the comparison below also checks that they are copied.
    v3d_UtilQlmSetInfoTree(source.Get(), "src");
    // Goes after { q 9 } in field "a".
    source->m_Fields.GetAt(0)->m_Chunks.PushBack(nullptr);
    MsgRecorder rec;
    v3d_CUtilQlmSeqReadData reader(rec.Handler(), "reader", source.Get());
    v3d_CUtilQlmChunkPtr copy = QlmChunk_New();
    v3d_UtilQlmReadTreeSeq(copy, reader);

    // The null sub-chunk slot comes back as an empty chunk at the reader's own position.
    const std::string expected = Dump(source.Get());
    ASSERT_NE(copy.Get(), source.Get());
    std::string got = Dump(copy.Get());
    const std::string nullAsEmpty = "<reader>{ }";
    const std::size_t at = got.find(nullAsEmpty);
    // Asserted because the replace below needs a valid offset.
    ASSERT_NE(at, std::string::npos) << got;
    // With this one difference undone, the two texts have to match completely.
    got.replace(at, nullAsEmpty.size(), "null");
    EXPECT_EQ(got, expected);
    EXPECT_NE(copy->m_Fields.GetAt(0), source->m_Fields.GetAt(0));
    // Fields are new objects, but their strings share storage with the source.
    EXPECT_TRUE(copy->m_Fields.GetAt(0)->m_Strs[0].SharesBlockWith(source->m_Fields.GetAt(0)->m_Strs[0]));
    EXPECT_EQ(rec.infos.size() + rec.errors.size(), 0u);
    EXPECT_FALSE(reader.HasRemainField());
}

TEST(QlmSeqWalkTest, ReadingPassesOverNullFieldSlots) {
    v3d_CUtilQlmChunkPtr source = QlmChunk_New();
    source->m_Fields.SetCount(1);
    v3d_CUtilQlmChunkPtr sub = QlmChunk_New();
    v3d_UtilQlmAddIntField(sub.Get(), "x", 1);
    // Leaves two null slots behind "x". With those before and after "a", both levels have gaps,
    // and the copy must have none.
    sub->m_Fields.SetCount(3);
    v3d_UtilQlmAddChunkField(source.Get(), "a", sub);
    source->m_Fields.SetCount(4);
    v3d_CUtilQlmSeqReadData reader(nullptr, "r", source.Get());
    const v3d_CUtilQlmChunkPtr copy = v3d_UtilQlmReadTreeSeq(reader);
    // The infos stay empty: a chunk that exists gives its own info, even an empty one, and the
    // reader's name "r" is not put in its place.
    EXPECT_EQ(Dump(copy.Get()), "<>{ a<> <>{ x<> i1 } }");
}

TEST(QlmSeqWalkTest, TreeAsDeepAsAllowedIsReadWhole) {
    // The limit itself is still allowed, so this is the deepest chain that reads without an error.
    v3d_CUtilQlmChunkPtr source = Chain(v3d_UtilQlmMaxDepth);
    MsgRecorder rec;
    v3d_CUtilQlmSeqReadData reader(rec.Handler(), "r", source.Get());
    const v3d_CUtilQlmChunkPtr copy = v3d_UtilQlmReadTreeSeq(reader);
    EXPECT_EQ(ChainDepth(copy.Get()), v3d_UtilQlmMaxDepth);
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST(QlmSeqWalkTest, DeeperTreeIsReportedOnceAndReadingStops) {
    // The root holds the chain, then a field that is never reached.
    v3d_CUtilQlmChunkPtr source = Chain(v3d_UtilQlmMaxDepth + 5);
    // Added behind "d", so it is met only if reading goes on after the limit was hit.
    v3d_UtilQlmAddIntField(source.Get(), "after", 1);
    MsgRecorder rec;
    v3d_CUtilQlmSeqReadData reader(rec.Handler(), "r", source.Get());
    const v3d_CUtilQlmChunkPtr copy = v3d_UtilQlmReadTreeSeq(reader);

    // One error in total also means that backing out of the nested chunks caused no usage error.
    ASSERT_EQ(rec.ErrorCount(), 1);
    EXPECT_EQ(rec.errors[0].msg.m_Code, "util/quilm/util_qlm_seq.too_deep");
    EXPECT_EQ(rec.errors[0].msg.FormatText(), "Quilm chunks are nested deeper than 1000 levels.");
    // What was read down to the limit is kept, and the levels below it are dropped.
    EXPECT_EQ(ChainDepth(copy.Get()), v3d_UtilQlmMaxDepth);
    EXPECT_EQ(copy->m_Fields.GetCount(), 1);
    // The reader was led back to the root, outside any field, with the rest left unread.
    EXPECT_EQ(reader.GetRemainField(), 1);
    // The token tells where the reader stands: inside a field it would be EndChunk:not_in_chunk,
    // and in a sub-chunk there would be no error.
    reader.EndChunk();
    EXPECT_EQ(rec.errors.back().msg.GetArg(1), "EndChunk:in_top_lebel_chunk");

    // One level past the limit is already too deep, and with no handler the error is thrown.
    const v3d_CUtilQlmChunkPtr deep = Chain(v3d_UtilQlmMaxDepth + 1);
    v3d_CUtilQlmSeqReadData thrower(nullptr, "r", deep.Get());
    EXPECT_THROW(v3d_UtilQlmReadTreeSeq(thrower), v3d_CUtilMsg);
}

namespace {

// A reader whose counts are all negative, as a corrupt source could make them.
class NegativeCountReader final : public v3d_CUtilQlmSeqRead {
public:
    NegativeCountReader() : v3d_CUtilQlmSeqRead(nullptr, "neg") {}

    int GetRemainField() override { return -3; }
    // Stays true for good, so a walk that looped on this instead of on the count would never end.
    bool HasRemainField() override { return true; }
    v3d_CUtilStr BeginField() override { return Call("BeginField"), v3d_CUtilStr("f"); }
    void EndField() override { Call("EndField"); }
    v3d_CUtilStr GetCurInfo() override { return "neg"; }
    int GetRemainInt() override { return -1; }
    int GetRemainFloat() override { return -1; }
    int GetRemainStr() override { return -1; }
    int GetRemainChunk() override { return -1; }
    int ReadInt() override { return Call("ReadInt"), 0; }
    float ReadFloat() override { return Call("ReadFloat"), 0.0f; }
    void ReadIntArray(int*, int) override { Call("ReadIntArray"); }
    void ReadFloatArray(float*, int) override { Call("ReadFloatArray"); }
    v3d_CUtilStr ReadStr() override { return Call("ReadStr"), v3d_CUtilStr(); }
    void BeginChunk() override { Call("BeginChunk"); }
    void EndChunk() override { Call("EndChunk"); }
    void Finish() override {}
    void FinishAndClose() override {}

    std::string calls;

private:
    // Names are joined without a separator, as the test just checks that there are none.
    void Call(const char* name) { calls += name; }
};

}  // namespace

TEST(QlmSeqWalkTest, NegativeCountsReadAsNone) {
    NegativeCountReader reader;
    const v3d_CUtilQlmChunkPtr chunk = v3d_UtilQlmReadTreeSeq(reader);
    ASSERT_TRUE(chunk);
    EXPECT_EQ(chunk->m_Fields.GetCount(), 0);
    // The chunk still takes its info from GetCurInfo, although it has no fields.
    EXPECT_EQ(chunk->m_Info, "neg");
    // A field count of -3 has to stop the walk before BeginField; taken as a size or an unsigned
    // number, it would be huge.
    EXPECT_EQ(reader.calls, "");
}
