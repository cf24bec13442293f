/*
 * Drives the in-memory sequential reader over small hand-built trees and checks the values it
 * returns, the remaining counts and the reports it sends. ReaderFixture ties a recorder, a tree
 * and a reader together, and its Reports() empties the recorder, so each check covers what
 * happened since the one before. Two kinds of outcome are kept apart: running out of data gives an
 * info and a default value, while calling a method in the wrong state gives a usage error whose
 * second argument is a token such as "ReadInt:not_in_field". Without a handler the second kind
 * throws and the first stays silent.
 */
#include "util/quilm/seq_read_data.h"

#include <functional>
#include <string>
#include <typeindex>

#include "util/quilm/seq_skip_walk.h"
#include "util/stream/msg_recorder.h"

namespace {

constexpr const char* kUsage = "util/quilm/util_qlm_seqdata.readdata.usage";

struct ReaderFixture {
    // Members are initialised in declaration order, not in the order written here: rec and root
    // have to be declared before reader, which is built from both.
    explicit ReaderFixture(v3d_CUtilQlmChunkPtr tree)
        : root(std::move(tree)), reader(new v3d_CUtilQlmSeqReadData(rec.Handler(), "reader", root.Get())) {}

    // The keys of the infos and the usage tokens reported since the last call, in order.
    std::string Reports() {
        std::string out;
        // Infos are listed before errors, so the result does not show how the two kinds were
        // interleaved.
        for (const auto& e : rec.infos) out += std::string(e.msg.m_Code.View()) + ";";
        // Argument 0 of a usage error is the position and argument 1 the token.
        for (const auto& e : rec.errors) out += "usage " + std::string(e.msg.GetArg(1).View()) + ";";
        // Emptying both lists invalidates references into them, so a test that looks at an entry
        // itself has to do so before calling Reports().
        rec.infos.clear();
        rec.errors.clear();
        return out;
    }

    MsgRecorder rec;
    v3d_CUtilQlmChunkPtr root;
    v3d_CUtilPtr<v3d_CUtilQlmSeqReadData> reader;
};

// a: ints 1 2 3; b: the string x.
v3d_CUtilQlmChunkPtr IntsThenString() {
    v3d_CUtilQlmChunkPtr root = QlmChunk_New();
    // The last argument becomes the field's info, which the reader later gives as the position of
    // a misuse inside this field.
    v3d_CUtilQlmField* a = v3d_UtilQlmAddIntField(root.Get(), "a", 1, "t|1,1");
    a->m_Ints.PushBack(2);
    a->m_Ints.PushBack(3);
    v3d_UtilQlmAddStrField(root.Get(), "b", "x", "t|2,1");
    return root;
}

}  // namespace

TEST(QlmSeqReadDataTest, ReadsForwardAndSkipsWhatALaterKindPassesOver) {
    ReaderFixture f(IntsThenString());
    v3d_CUtilQlmSeqRead& r = *f.reader;
    EXPECT_EQ(r.GetRemainField(), 2);
    EXPECT_EQ(r.BeginField(), "a");
    EXPECT_EQ(r.GetRemainInt(), 3);
    // Values are read in the order ints, floats, strings, sub-chunks. Asking for a float gives up
    // the three unread ints even though no float follows, so the int count drops from 3 to 0.
    EXPECT_EQ(r.ReadFloat(), 0.0f);
    EXPECT_EQ(f.Reports(), "util/qlm/util_qlm_seqdata.no_more_float;");
    EXPECT_EQ(r.GetRemainInt(), 0);
    EXPECT_EQ(r.ReadInt(), 0);
    EXPECT_EQ(f.Reports(), "util/qlm/util_qlm_seqdata.no_more_int;");
    r.EndField();
    EXPECT_EQ(r.GetRemainField(), 1);
    EXPECT_EQ(r.BeginField(), "b");
    const v3d_CUtilStr x = r.ReadStr();
    // The string comes back sharing the tree's storage, not as a copy of the characters.
    EXPECT_TRUE(x.SharesBlockWith(f.root->m_Fields.GetAt(1)->m_Strs[0]));
    EXPECT_TRUE(r.ReadStr().IsEmpty());
    EXPECT_EQ(f.Reports(), "util/qlm/util_qlm_seqdata.no_more_str;");
    r.EndField();
    EXPECT_FALSE(r.HasRemainField());
    EXPECT_FALSE(r.HasField());
    // A failed BeginField does not enter a field, which is why the ReadInt below is misuse and not
    // just a lack of ints.
    EXPECT_TRUE(r.BeginField().IsEmpty());
    EXPECT_EQ(f.Reports(), "util/qlm/util_qlm_seqdata.no_more_field;");
    // Still outside any field.
    EXPECT_EQ(r.ReadInt(), 0);
    EXPECT_EQ(f.Reports(), "usage ReadInt:not_in_field;");
    r.Finish();
    r.FinishAndClose();
    EXPECT_EQ(f.Reports(), "");
}

TEST(QlmSeqReadDataTest, MisuseIsReportedWithItsTokenAndChangesNothing) {
    ReaderFixture f(IntsThenString());
    v3d_CUtilQlmSeqRead& r = *f.reader;
    // Starting from 5 shows that the array reads overwrite the whole target with zeros even when
    // they are misused.
    int ints[2] = {5, 5};
    float floats[2] = {5, 5};
    const struct {
        const char* token;
        std::function<bool()> call;  // true when the result is the default
    } outside[] = {
        {"EndField:not_in_field", [&] { return r.EndField(), true; }},
        {"GetRemainInt:not_in_field", [&] { return r.GetRemainInt() == 0; }},
        {"GetRemainFloat:not_in_field", [&] { return r.GetRemainFloat() == 0; }},
        {"GetRemainStr:not_in_field", [&] { return r.GetRemainStr() == 0; }},
        {"GetRemainChunk:not_in_field", [&] { return r.GetRemainChunk() == 0; }},
        {"ReadInt:not_in_field", [&] { return r.ReadInt() == 0; }},
        {"ReadFloat:not_in_field", [&] { return r.ReadFloat() == 0.0f; }},
        {"ReadFloat:not_in_field", [&] { return r.ReadIntArray(ints, 2), ints[0] == 0 && ints[1] == 0; }},
        {"ReadFloat:not_in_field", [&] { return r.ReadFloatArray(floats, 2), floats[0] == 0 && floats[1] == 0; }},
        {"ReadStr:not_in_field", [&] { return r.ReadStr().IsEmpty(); }},
        {"BeginChunk:not_in_field", [&] { return r.BeginChunk(), true; }},
        {"EndChunk:in_top_lebel_chunk", [&] { return r.EndChunk(), true; }},
    };
    // Calls without a result end in ", true", so for them the report is the whole check.
    for (const auto& c : outside) {
        EXPECT_TRUE(c.call()) << c.token;
        // Asserted, not expected, because errors[0] below needs an entry to exist.
        ASSERT_EQ(f.rec.ErrorCount(), 1) << c.token;
        const MsgRecorder::Entry& e = f.rec.errors[0];
        EXPECT_EQ(e.msg.m_Code, kUsage);
        EXPECT_EQ(e.type, std::type_index(typeid(v3d_CUtilQlmError)));
        EXPECT_EQ(e.msg.GetArg(0), "reader") << c.token;
        EXPECT_EQ(e.msg.GetArg(1), c.token);
        // Comes last in the loop: it clears the list that e refers into and leaves exactly one
        // error for the next case to add.
        EXPECT_EQ(f.Reports(), std::string("usage ") + c.token + ";");
    }
    // After all the misuse above, both fields are still unread.
    EXPECT_EQ(r.GetRemainField(), 2);

    ASSERT_EQ(r.BeginField(), "a");
    EXPECT_TRUE(r.BeginField().IsEmpty());
    ASSERT_EQ(f.rec.ErrorCount(), 1);
    EXPECT_EQ(f.rec.errors[0].msg.GetArg(0), "t|1,1");  // the field's own position
    EXPECT_EQ(f.rec.errors[0].msg.FormatText(),
              "t|1,1: Qlm sequential read interface usage error \"BeginField:not_in_chunk\".");
    EXPECT_EQ(f.Reports(), "usage BeginField:not_in_chunk;");
    // Inside a field the token is not_in_chunk; at the root, outside any field, it was
    // in_top_lebel_chunk.
    r.EndChunk();
    EXPECT_EQ(f.Reports(), "usage EndChunk:not_in_chunk;");
    // The first int is still there, so neither misuse inside the field consumed anything.
    EXPECT_EQ(r.ReadInt(), 1);
}

TEST(QlmSeqReadDataTest, UsageErrorsThrowWithoutAHandlerButInformationDoesNot) {
    v3d_CUtilQlmChunkPtr root = IntsThenString();
    v3d_CUtilQlmSeqReadData r(nullptr, "reader", root.Get());
    EXPECT_THROW(r.ReadInt(), v3d_CUtilMsg);
    EXPECT_EQ(r.BeginField(), "a");
    // The field holds ints alone, so this runs out of strings, which is an info and must not
    // throw.
    EXPECT_EQ(r.ReadStr(), v3d_CUtilStr());
    // There is no sub-chunk to enter, yet the reader goes into an empty one. The EndChunk below is
    // therefore a matching call and not misuse.
    EXPECT_NO_THROW(r.BeginChunk());
    EXPECT_NO_THROW(r.EndChunk());
    r.EndField();
}

TEST(QlmSeqReadDataTest, NullFieldSlotsArePassedOverAndNotCounted) {
    v3d_CUtilQlmChunkPtr root = QlmChunk_New();
    // Growing the count leaves null slots: two before "a", two between "a" and "b", and one after
    // "b".
    root->m_Fields.SetCount(2);
    v3d_UtilQlmAddIntField(root.Get(), "a", 1);
    root->m_Fields.SetCount(5);
    v3d_UtilQlmAddIntField(root.Get(), "b", 2);
    root->m_Fields.SetCount(7);
    ReaderFixture f(root);
    v3d_CUtilQlmSeqRead& r = *f.reader;
    EXPECT_EQ(r.GetRemainField(), 2);
    EXPECT_EQ(r.BeginField(), "a");
    r.EndField();
    EXPECT_EQ(r.GetRemainField(), 1);
    EXPECT_TRUE(r.HasRemainField());
    EXPECT_EQ(r.BeginField(), "b");
    EXPECT_EQ(r.ReadInt(), 2);
    r.EndField();
    EXPECT_EQ(r.GetRemainField(), 0);
    // The trailing null slot must not count as a remaining field, or a loop on HasRemainField
    // would begin a field that is not there.
    EXPECT_FALSE(r.HasRemainField());
    EXPECT_TRUE(r.BeginField().IsEmpty());
    EXPECT_EQ(f.Reports(), "util/qlm/util_qlm_seqdata.no_more_field;");

    v3d_CUtilQlmChunkPtr gaps = QlmChunk_New();
    gaps->m_Fields.SetCount(3);
    ReaderFixture g(gaps);
    EXPECT_EQ(g.reader->GetRemainField(), 0);
    EXPECT_TRUE(g.reader->BeginField().IsEmpty());
    EXPECT_EQ(g.Reports(), "util/qlm/util_qlm_seqdata.no_more_field;");
}

TEST(QlmSeqReadDataTest, SubChunksNestAndReturnToTheirField) {
    // f: the int 4, sub-chunks {x 1}, null, {y 2}; the root is at "t" and {y 2} at "t|5,3".
    v3d_CUtilQlmChunkPtr root = QlmChunk_New();
    root->m_Info = "t";
    v3d_CUtilQlmField* field = v3d_UtilQlmAddIntField(root.Get(), "f", 4, "t|1,1");
    v3d_CUtilQlmChunkPtr first = QlmChunk_New();
    v3d_UtilQlmAddIntField(first.Get(), "x", 1, "t|2,3");
    v3d_CUtilQlmChunkPtr last = QlmChunk_New();
    last->m_Info = "t|5,3";
    v3d_UtilQlmAddIntField(last.Get(), "y", 2);
    field->m_Chunks.PushBack(first);
    field->m_Chunks.PushBack(nullptr);
    field->m_Chunks.PushBack(last);
    ReaderFixture f(root);
    v3d_CUtilQlmSeqRead& r = *f.reader;

    EXPECT_EQ(r.GetCurInfo(), "t");
    ASSERT_EQ(r.BeginField(), "f");
    EXPECT_EQ(r.GetCurInfo(), "t|1,1");
    r.BeginChunk();  // passes over the int
    EXPECT_EQ(r.GetRemainField(), 1);
    EXPECT_EQ(r.BeginField(), "x");
    EXPECT_EQ(r.GetCurInfo(), "t|2,3");
    r.EndField();
    // Leaving the sub-chunk returns to "f" with its place kept: the int was passed over on entry,
    // and two of the three chunk slots remain.
    r.EndChunk();
    EXPECT_EQ(r.GetRemainInt(), 0);
    EXPECT_EQ(r.GetRemainChunk(), 2);

    r.BeginChunk();  // the null slot reads as a chunk without fields, at the reader's position
    EXPECT_EQ(r.GetRemainField(), 0);
    EXPECT_EQ(r.GetCurInfo(), "reader");
    // This is the source of the single no_more_field info checked after the third sub-chunk.
    EXPECT_TRUE(r.BeginField().IsEmpty());
    r.EndChunk();
    EXPECT_EQ(r.GetRemainChunk(), 1);

    r.BeginChunk();
    EXPECT_EQ(r.GetCurInfo(), "t|5,3");
    EXPECT_EQ(r.BeginField(), "y");
    EXPECT_EQ(r.ReadInt(), 2);
    r.EndField();
    r.EndChunk();
    EXPECT_EQ(f.Reports(), "util/qlm/util_qlm_seqdata.no_more_field;");

    r.BeginChunk();  // none left: entered all the same, as an empty chunk
    EXPECT_EQ(f.Reports(), "util/qlm/util_qlm_seqdata.no_more_chunk;");
    EXPECT_EQ(r.GetRemainField(), 0);
    r.EndChunk();
    EXPECT_EQ(r.GetRemainChunk(), 0);
    r.EndField();
    // The reader is back at the root, so one more EndChunk is misuse. This shows that the null and
    // the missing sub-chunk were each entered and left exactly once.
    r.EndChunk();
    EXPECT_EQ(f.Reports(), "usage EndChunk:in_top_lebel_chunk;");
}

TEST(QlmSeqReadDataTest, ArrayReadsTakeExactlyTheCountAsked) {
    v3d_CUtilQlmChunkPtr root = QlmChunk_New();
    v3d_CUtilQlmField* field = v3d_UtilQlmAddIntField(root.Get(), "v", 10);
    field->m_Ints.PushBack(20);
    field->m_Ints.PushBack(30);
    field->m_Floats.PushBack(0.5f);
    ReaderFixture f(root);
    v3d_CUtilQlmSeqRead& r = *f.reader;
    r.BeginField();
    int ints[4] = {-1, -1, -1, -1};
    // A count of zero reads nothing and passes over nothing.
    r.ReadIntArray(ints, 0);
    EXPECT_EQ(r.GetRemainInt(), 3);
    r.ReadIntArray(std::span<int>(ints, 3));
    EXPECT_EQ(ints[0], 10);
    EXPECT_EQ(ints[2], 30);
    // The span covers three elements, so the fourth keeps its marker.
    EXPECT_EQ(ints[3], -1);
    EXPECT_EQ(f.Reports(), "");
    float floats[2] = {-1, -1};
    // Two floats are asked for and one exists: the result is 0.5 and then the default 0, with one
    // info for the missing value.
    r.ReadFloatArray(floats, 2);
    EXPECT_EQ(floats[0], 0.5f);
    EXPECT_EQ(floats[1], 0.0f);
    EXPECT_EQ(f.Reports(), "util/qlm/util_qlm_seqdata.no_more_float;");
}

TEST(QlmSeqReadDataTest, SkippingWalkSeesWhatTheRulesPromise) {
    ReaderFixture f(QlmSkipWalkTree());
    EXPECT_EQ(QlmSkipWalk(*f.reader), QlmSkipWalkExpected());
    // The walk asks for no more than the counts promise, so even an info here would mean that a
    // count and the data disagree.
    EXPECT_EQ(f.Reports(), "");
}

TEST(QlmSeqReadDataTest, NullRootReadsAsEmpty) {
    MsgRecorder rec;
    v3d_CUtilQlmSeqReadData r(rec.Handler(), "nothing", nullptr);
    EXPECT_EQ(r.GetRemainField(), 0);
    // With no chunk to take a position from, the reader falls back to the name it was given, and
    // its infos carry that name too.
    EXPECT_EQ(r.GetCurInfo(), "nothing");
    EXPECT_TRUE(r.BeginField().IsEmpty());
    EXPECT_EQ(rec.infos.size(), 1u);
    EXPECT_EQ(rec.infos[0].msg.GetArg(0), "nothing");
    EXPECT_EQ(rec.infos[0].msg.FormatText(), "nothing: No more field. ");
}
