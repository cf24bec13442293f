// Damaged binary files: every truncation and every single-byte change of a small stored tree, and
// the shared harness's seeded damage, must end in reports (or a thrown message without a handler):
// no crash, no hang, no huge block, and no tree larger than the file can hold, since every field and
// value takes a byte.
#include <span>
#include <string>

#include "support/mutation.h"

#include "util/quilm/binary_bytes.h"
#include "util/quilm/binary_reader.h"
#include "util/quilm/binary_tree.h"
#include "util/quilm/bytes_stream.h"
#include "util/quilm/scene_tree.h"
#include "util/quilm/seq_skip_walk.h"
#include "util/quilm/tree_dump.h"
#include "util/stream/msg_recorder.h"

namespace {

Bytes Stored(const v3d_CUtilQlmChunkPtr& tree) {
    v3d_CUtilPtr<BytesStream> stream(new BytesStream);
    v3d_UtilQlmStoreChunkBinary(nullptr, "store", stream.Get(), false, tree.Get());
    return stream->bytes;
}

// Every part of the format in few bytes, for trying every value of every byte:
//   a 1 -200 1.5 "x" "a" { b 3 "x" } { }   c "x" { d { } }
Bytes StoredSmall() {
    v3d_CUtilQlmChunkPtr root = QlmChunk_New();
    v3d_CUtilQlmField* a = v3d_UtilQlmAddIntField(root.Get(), "a", 1);
    a->m_Ints.PushBack(-200);
    a->m_Floats.PushBack(1.5f);
    a->m_Strs.PushBack("x");
    a->m_Strs.PushBack("a");
    v3d_CUtilQlmChunkPtr b = QlmIntChunk("b", 3);
    b->m_Fields.GetAt(0)->m_Strs.PushBack("x");
    a->m_Chunks.PushBack(b);
    a->m_Chunks.PushBack(QlmChunk_New());
    v3d_CUtilQlmField* c = v3d_UtilQlmAddStrField(root.Get(), "c", "x");
    v3d_CUtilQlmChunkPtr d = QlmChunk_New();
    v3d_UtilQlmAddChunkField(d.Get(), "d", QlmChunk_New());
    c->m_Chunks.PushBack(d);
    return Stored(root);
}

// Fields, values and sub-chunks of the tree, the root included.
std::int64_t Nodes(const v3d_CUtilQlmChunk& chunk) {
    std::int64_t n = 1;
    for (const v3d_CUtilQlmFieldPtr& field : chunk.m_Fields) {
        if (!field) continue;
        n += 1 + field->m_Ints.GetCount() + field->m_Floats.GetCount() + field->m_Strs.GetCount();
        for (const v3d_CUtilQlmChunkPtr& sub : field->m_Chunks) n += sub ? Nodes(*sub) : 1;
    }
    return n;
}

struct Outcome {
    int reports = 0;
    std::int64_t nodes = 0;
};

// Loads the whole tree, then walks the file again skipping most of it; a file that closes itself
// after an error is the other kind of stream readers meet.
Outcome Load(const Bytes& bytes, bool closesOnError) {
    MsgRecorder rec;
    Outcome out;
    {
        v3d_CUtilPtr<BytesStream> stream(new BytesStream(bytes, rec.Handler(), closesOnError));
        v3d_CUtilQlmChunkPtr tree;
        v3d_UtilQlmLoadChunkBinary(tree, rec.Handler(), "m", stream.Get(), true, false);
        out.nodes = Nodes(*tree);
        out.reports = rec.ErrorCount();
    }
    v3d_CUtilPtr<BytesStream> stream(new BytesStream(bytes, rec.Handler(), closesOnError));
    v3d_CUtilQlmBinarySeqRead reader(rec.Handler(), "m", stream.Get(), false, false);
    QlmSkipWalk(reader);
    return out;
}

// Passes every call on to the binary reader but the one-call field read, so that the tree walk takes
// each field apart value by value, as it does over a reader without its own.
class ValueByValue final : public v3d_CUtilQlmSeqRead {
public:
    explicit ValueByValue(v3d_CUtilQlmSeqRead& inner)
        : v3d_CUtilQlmSeqRead(inner.GetMsgHandler(), {}), m_inner(inner) {}

    int GetRemainField() override { return m_inner.GetRemainField(); }
    bool HasRemainField() override { return m_inner.HasRemainField(); }
    v3d_CUtilStr BeginField() override { return m_inner.BeginField(); }
    void EndField() override { m_inner.EndField(); }
    v3d_CUtilStr GetCurInfo() override { return m_inner.GetCurInfo(); }
    int GetRemainInt() override { return m_inner.GetRemainInt(); }
    int GetRemainFloat() override { return m_inner.GetRemainFloat(); }
    int GetRemainStr() override { return m_inner.GetRemainStr(); }
    int GetRemainChunk() override { return m_inner.GetRemainChunk(); }
    int ReadInt() override { return m_inner.ReadInt(); }
    float ReadFloat() override { return m_inner.ReadFloat(); }
    using v3d_CUtilQlmSeqRead::ReadFloatArray;
    using v3d_CUtilQlmSeqRead::ReadIntArray;
    void ReadIntArray(int* out, int n) override { m_inner.ReadIntArray(out, n); }
    void ReadFloatArray(float* out, int n) override { m_inner.ReadFloatArray(out, n); }
    v3d_CUtilStr ReadStr() override { return m_inner.ReadStr(); }
    void BeginChunk() override { m_inner.BeginChunk(); }
    void EndChunk() override { m_inner.EndChunk(); }
    void Finish() override { m_inner.Finish(); }
    void FinishAndClose() override { m_inner.FinishAndClose(); }

private:
    v3d_CUtilQlmSeqRead& m_inner;
};

// The tree, its infos and the codes of the reports: all that a load gives.
std::string Picture(const Bytes& bytes, bool closesOnError, bool valueByValue) {
    MsgRecorder rec;
    v3d_CUtilPtr<BytesStream> stream(new BytesStream(bytes, rec.Handler(), closesOnError));
    v3d_CUtilPtr<v3d_CUtilQlmBinarySeqRead> reader(
        new v3d_CUtilQlmBinarySeqRead(rec.Handler(), "m", stream.Get(), true, false));
    v3d_CUtilQlmChunkPtr tree;
    if (valueByValue) {
        v3d_CUtilPtr<ValueByValue> outer(new ValueByValue(*reader));
        v3d_UtilQlmReadTreeSeq(tree, *outer);
    } else {
        v3d_UtilQlmReadTreeSeq(tree, *reader);
    }
    reader->Finish();
    std::string out = DumpChunk(tree.Get()) + "\n";
    CollectInfos(tree.Get(), out);
    for (const auto& e : rec.errors) out += std::string(e.msg.m_Code.View()) + "\n";
    out += std::to_string(stream->pos);
    return out;
}

}  // namespace

TEST(QlmBinaryMutationTest, OneCallFieldReadsGiveWhatValueByValueReadsGive) {
    const Bytes scene = Stored(QlmSceneTree());
    const MutationReport report = RunTruncations(scene, [&](std::span<const std::uint8_t> bytes) {
        const Bytes cut(bytes.begin(), bytes.end());
        for (bool closes : {false, true})
            EXPECT_EQ(Picture(cut, closes, false), Picture(cut, closes, true)) << cut.size();
    });
    EXPECT_TRUE(report.failures.empty()) << report.Summary();
    EXPECT_EQ(Picture(scene, false, false), Picture(scene, false, true));

    const Bytes small = StoredSmall();
    for (std::size_t pos = 0; pos < small.size(); ++pos) {
        for (int value = 0; value < 256; ++value) {
            Bytes changed = small;
            changed[pos] = static_cast<std::uint8_t>(value);
            const bool closes = value % 2 == 1;
            EXPECT_EQ(Picture(changed, closes, false), Picture(changed, closes, true)) << pos << " " << value;
        }
    }
}

TEST(QlmBinaryMutationTest, EveryTruncationIsReported) {
    const Bytes file = Stored(QlmSceneTree());
    ASSERT_GT(file.size(), 100u);
    for (bool closes : {false, true}) {
        const MutationReport report = RunTruncations(file, [&](std::span<const std::uint8_t> bytes) {
            const Outcome o = Load(Bytes(bytes.begin(), bytes.end()), closes);
            EXPECT_GE(o.reports, 1) << bytes.size();
            EXPECT_LE(o.nodes, static_cast<std::int64_t>(bytes.size()) + 1) << bytes.size();
        });
        EXPECT_TRUE(report.failures.empty()) << report.Summary();
        EXPECT_EQ(report.returned, static_cast<int>(file.size()));
    }
    // Without a handler the first report is thrown, and nothing leaks.
    const MutationReport thrown = RunTruncations(file, [](std::span<const std::uint8_t> bytes) {
        v3d_CUtilPtr<BytesStream> stream(new BytesStream(Bytes(bytes.begin(), bytes.end())));
        v3d_CUtilQlmChunkPtr tree;
        v3d_UtilQlmLoadChunkBinary(tree, nullptr, "m", stream.Get(), false, false);
    });
    EXPECT_TRUE(thrown.failures.empty()) << thrown.Summary();
    EXPECT_EQ(thrown.thrown, static_cast<int>(file.size()));
}

TEST(QlmBinaryMutationTest, EverySingleByteChangeEndsWithinTheFilesSize) {
    const Bytes file = StoredSmall();
    ASSERT_EQ(file.size(), 25u + 38u);  // counted by hand
    for (std::size_t pos = 0; pos < file.size(); ++pos) {
        for (int value = 0; value < 256; ++value) {
            if (value == file[pos]) continue;
            Bytes changed = file;
            changed[pos] = static_cast<std::uint8_t>(value);
            const Outcome o = Load(changed, value % 2 == 1);
            EXPECT_LE(o.nodes, static_cast<std::int64_t>(file.size()) + 1) << pos << " " << value;
        }
    }
}

TEST(QlmBinaryMutationTest, SeededRandomDamageEndsWithinTheFilesSize) {
    int round = 0;
    const MutationReport report =
        RunMutations(Stored(QlmSceneTree()), 20240611, 3000, [&](std::span<const std::uint8_t> bytes) {
            const Outcome o = Load(Bytes(bytes.begin(), bytes.end()), ++round % 2 == 0);
            EXPECT_LE(o.nodes, static_cast<std::int64_t>(bytes.size()) + 1) << round;
        });
    EXPECT_TRUE(report.failures.empty()) << report.Summary();
}
