// Damaged binary files: every truncation and every single-byte change of a small stored tree, and
// seeded random damage, must end in reports (or a thrown message without a handler): no crash, no
// hang, and no tree larger than the file can hold, since every field and value takes a byte.
#include <random>
#include <string>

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

// One random kind of damage: a flipped bit, a new byte, a huge or negative count, a copied or
// removed block, or a cut.
void Damage(Bytes& bytes, std::mt19937& rng) {
    if (bytes.empty()) return;
    auto at = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    const std::size_t pos = at(bytes.size());
    switch (rng() % 6) {
        case 0: bytes[pos] ^= static_cast<std::uint8_t>(1u << (rng() % 8)); break;
        case 1: bytes[pos] = static_cast<std::uint8_t>(rng()); break;
        case 2: {
            static const Bytes counts[] = {{0xFF, 0xFF, 0xFF, 0xFF, 0x07},
                                           {0x80, 0x80, 0x80, 0x80, 0x78},
                                           {0xFF, 0xFF, 0x03},
                                           {0x7F},
                                           {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
            const Bytes& count = counts[rng() % std::size(counts)];
            bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(pos), count.begin(), count.end());
            break;
        }
        case 3: {
            const std::size_t from = at(bytes.size());
            const std::size_t n = std::min<std::size_t>(1 + at(16), bytes.size() - from);
            const Bytes block(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                              bytes.begin() + static_cast<std::ptrdiff_t>(from + n));
            bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(pos), block.begin(), block.end());
            break;
        }
        case 4: {
            const std::size_t n = std::min<std::size_t>(1 + at(8), bytes.size() - pos);
            bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(pos),
                        bytes.begin() + static_cast<std::ptrdiff_t>(pos + n));
            break;
        }
        default: bytes.resize(pos); break;
    }
}

}  // namespace

TEST(QlmBinaryMutationTest, EveryTruncationIsReported) {
    const Bytes file = Stored(QlmSceneTree());
    ASSERT_GT(file.size(), 100u);
    for (std::size_t n = 0; n < file.size(); ++n) {
        const Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
        for (bool closes : {false, true}) {
            const Outcome o = Load(cut, closes);
            EXPECT_GE(o.reports, 1) << n;
            EXPECT_LE(o.nodes, static_cast<std::int64_t>(n) + 1) << n;
        }
        // Without a handler the first report is thrown, and nothing leaks.
        v3d_CUtilPtr<BytesStream> stream(new BytesStream(cut));
        v3d_CUtilQlmChunkPtr tree;
        EXPECT_THROW(v3d_UtilQlmLoadChunkBinary(tree, nullptr, "m", stream.Get(), false, false), v3d_CUtilMsg) << n;
    }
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
    const Bytes file = Stored(QlmSceneTree());
    std::mt19937 rng(20240611);
    for (int round = 0; round < 3000; ++round) {
        Bytes bytes = file;
        for (int n = 1 + static_cast<int>(rng() % 4); n > 0; --n) Damage(bytes, rng);
        const Outcome o = Load(bytes, round % 2 == 1);
        EXPECT_LE(o.nodes, static_cast<std::int64_t>(bytes.size()) + 1) << round;
    }
}
