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

}  // namespace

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
