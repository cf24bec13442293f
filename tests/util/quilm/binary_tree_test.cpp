/*
 * Checks that quilm trees written in the binary form come back with the same names, values and
 * positions. A tree is stored into a memory stream, the stream is rewound, and the loader or a
 * sequential reader takes the tree out again. Both sides are compared as text from one shared
 * dump, so null slots and nesting are judged as a walk meets them. Stream positions are checked as
 * well, since other data may follow a tree in the same stream.
 */
#include "util/quilm/binary_tree.h"

#include <string>

#include "util/quilm/binary_bytes.h"
#include "util/quilm/binary_reader.h"
#include "util/quilm/bytes_stream.h"
#include "util/quilm/scene_tree.h"
#include "util/quilm/seq_read_data.h"
#include "util/quilm/seq_skip_walk.h"
#include "util/stream/mem_stream.h"
#include "util/stream/msg_recorder.h"

namespace {

// Names and values as the sequential walk sees them.
std::string Values(v3d_CUtilQlmChunk* chunk) {
    // The same dump runs here over the tree in memory, giving for example "{a i5}" for one field a
    // that holds the int 5.
    v3d_CUtilQlmSeqReadData reader(nullptr, "tree", chunk);
    return QlmDump(reader);
}

// Every info in walk order, null slots passed over.
void CollectInfos(const v3d_CUtilQlmChunk* chunk, std::vector<std::string>& out) {
    // A chunk's own info goes in before those of its fields, and a field's before those of its
    // sub-chunks, so trees of equal shape give lists that match index by index.
    out.emplace_back(chunk->m_Info.View());
    for (const v3d_CUtilQlmFieldPtr& field : chunk->m_Fields) {
        if (!field) continue;
        out.emplace_back(field->m_Info.View());
        for (const v3d_CUtilQlmChunkPtr& sub : field->m_Chunks)
            if (sub) CollectInfos(sub.Get(), out);
    }
}

std::vector<std::string> Infos(const v3d_CUtilQlmChunk* chunk) {
    std::vector<std::string> out;
    CollectInfos(chunk, out);
    return out;
}

v3d_CUtilPtr<v3d_CUtilMemStream> MemStream(MsgRecorder& rec, const char* name) {
    return v3d_CUtilPtr<v3d_CUtilMemStream>(new v3d_CUtilMemStream(rec.Handler(), "", name));
}

}  // namespace

TEST(QlmBinaryTreeTest, OneTreeSurvivesWithItsPositions) {
    MsgRecorder rec;
    const v3d_CUtilQlmChunkPtr tree = QlmSceneTree();
    // Taken before the store, which writes new infos into this very tree when its flag is true.
    const std::string values = Values(tree.Get());
    v3d_CUtilPtr<v3d_CUtilMemStream> stream = MemStream(rec, "data/a.bin");
    v3d_UtilQlmStoreChunkBinary(rec.Handler(), "store", stream.Get(), true, tree.Get());
    EXPECT_EQ(tree->m_Info, "data/a.bin");
    // A position is the stream name, "|@" and the field index counted from zero. In @5[1] the
    // brackets pick the second chunk of field 5. In @6.1.1 the chunks passed through have index 0
    // and leave no bracket, so just three field indices remain.
    EXPECT_EQ(tree->m_Fields.GetAt(1)->m_Info, "data/a.bin|@1");
    EXPECT_EQ(tree->m_Fields.GetAt(5)->m_Chunks.GetAt(1)->m_Info, "data/a.bin|@5[1]");
    EXPECT_EQ(
        tree->m_Fields.GetAt(6)->m_Chunks.GetAt(0)->m_Fields.GetAt(1)->m_Chunks.GetAt(0)->m_Fields.GetAt(1)->m_Info,
        "data/a.bin|@6.1.1");

    stream->SetPos(0);
    v3d_CUtilQlmChunkPtr back;
    v3d_UtilQlmLoadChunkBinary(back, rec.Handler(), "load", stream.Get(), true, false);
    EXPECT_EQ(Values(back.Get()), values);
    EXPECT_EQ(stream->GetPos(), stream->GetSize());
    // Read back, every position is the stream's name; relabelled in turn, they equal the stored ones.
    const std::vector<std::string> named = Infos(back.Get());
    EXPECT_EQ(named, std::vector<std::string>(named.size(), "data/a.bin"));
    EXPECT_EQ(named.size(), Infos(tree.Get()).size());
    v3d_UtilQlmSetInfoTree(back.Get(), "data/a.bin");
    EXPECT_EQ(Infos(back.Get()), Infos(tree.Get()));

    // Without positions the infos stay empty.
    stream->SetPos(0);
    // The pointer still holds the earlier tree; the load replaces it, so none of the old infos may
    // remain.
    v3d_UtilQlmLoadChunkBinary(back, rec.Handler(), "load", stream.Get(), false, false);
    EXPECT_EQ(Infos(back.Get()), std::vector<std::string>(named.size(), ""));
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST(QlmBinaryTreeTest, NullSlotsAndANullTreeAreStoredAsTheWalkSeesThem) {
    // A null field slot is passed over, a null sub-chunk slot becomes an empty chunk.
    v3d_CUtilQlmChunkPtr tree = QlmSceneTree();
    // The added slot stays null, and the field appended below puts it between real fields instead
    // of at the end.
    tree->m_Fields.SetCount(tree->m_Fields.GetCount() + 1);
    tree->m_Fields.GetAt(5)->m_Chunks.PushBack(v3d_CUtilQlmChunkPtr());
    v3d_UtilQlmAddIntField(tree.Get(), "last", 9);
    MsgRecorder rec;
    v3d_CUtilPtr<v3d_CUtilMemStream> stream = MemStream(rec, "s");
    v3d_UtilQlmStoreChunkBinary(rec.Handler(), "store", stream.Get(), false, tree.Get());
    stream->SetPos(0);
    v3d_CUtilQlmChunkPtr back;
    v3d_UtilQlmLoadChunkBinary(back, rec.Handler(), "load", stream.Get(), false, false);
    EXPECT_EQ(Values(back.Get()), Values(tree.Get()));
    EXPECT_EQ(back->m_Fields.GetCount(), tree->m_Fields.GetCount() - 1);

    stream = MemStream(rec, "s");
    v3d_UtilQlmStoreChunkBinary(rec.Handler(), "store", stream.Get(), true, nullptr);
    // A null tree is stored like an empty root: the tag, then a single 00 for no fields.
    EXPECT_EQ(Bytes(stream->GetData().begin(), stream->GetData().end()), QlmBin({0x00}));
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST(QlmBinaryTreeTest, SkippingWalkGivesWhatItGivesOverTheTree) {
    const v3d_CUtilQlmChunkPtr tree = QlmSkipWalkTree();
    MsgRecorder rec;
    v3d_CUtilPtr<v3d_CUtilMemStream> stream = MemStream(rec, "s");
    v3d_UtilQlmStoreChunkBinary(rec.Handler(), "store", stream.Get(), false, tree.Get());
    stream->SetPos(0);
    v3d_CUtilPtr<v3d_CUtilQlmSeqRead> binary;
    v3d_UtilQlmOpenSeqReadBinary(binary, rec.Handler(), "walk", stream.Get(), true, false);
    EXPECT_EQ(QlmSkipWalk(*binary), QlmSkipWalkExpected());
    v3d_CUtilQlmSeqReadData inMemory(rec.Handler(), "walk", tree.Get());
    EXPECT_EQ(QlmSkipWalk(inMemory), QlmSkipWalkExpected());
    // What the walk skips must still be consumed, or the stream would stop short of its end.
    EXPECT_EQ(stream->GetPos(), stream->GetSize());
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST(QlmBinaryTreeTest, ChunkFollowedByRawBytesLeavesTheStreamRightBehindIt) {
    MsgRecorder rec;
    v3d_CUtilPtr<v3d_CUtilMemStream> stream = MemStream(rec, "save");
    const v3d_CUtilQlmChunkPtr first = QlmSceneTree();
    const v3d_CUtilQlmChunkPtr second = QlmSkipWalkTree();
    v3d_UtilQlmStoreChunkBinary(rec.Handler(), "store", stream.Get(), false, first.Get());
    const std::int64_t firstEnd = stream->GetPos();
    v3d_UtilQlmStoreChunkBinary(rec.Handler(), "store", stream.Get(), false, second.Get());
    const std::int64_t secondEnd = stream->GetPos();
    stream->Write(4, "RAW!");

    stream->SetPos(0);
    v3d_CUtilQlmChunkPtr back;
    v3d_UtilQlmLoadChunkBinary(back, rec.Handler(), "load", stream.Get(), false, false);
    EXPECT_EQ(Values(back.Get()), Values(first.Get()));
    // The load must stop here although more bytes follow; the next reader starts from this
    // position without a SetPos.
    EXPECT_EQ(stream->GetPos(), firstEnd);
    // A sequential reader that leaves most of its tree unread stops there as well.
    {
        // One field is opened and closed without taking its values, so Finish has to run over
        // these and the remaining fields before the stream can stand at secondEnd.
        v3d_CUtilQlmBinarySeqRead reader(rec.Handler(), "seq", stream.Get(), false, false);
        reader.BeginField();
        reader.EndField();
        reader.Finish();
    }
    EXPECT_EQ(stream->GetPos(), secondEnd);
    char raw[4] = {};
    stream->Read(4, raw);
    EXPECT_EQ(std::string(raw, 4), "RAW!");
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST(QlmBinaryTreeTest, ProbeTellsBinaryFromTextAndGivesTheLookedAtBytesBack) {
    Bytes binary = QlmBin({0x01, 0x00, 'a', 0x00, 0x01, 0x05});
    Bytes tagWithoutZero = binary;
    // Index 20 is the tag's last byte, its zero; the payload begins at 21.
    tagWithoutZero[20] = 'X';
    const struct {
        const char* what;
        Bytes bytes;
        bool isBinary;
    } cases[] = {
        {"binary", binary, true},
        {"text", Bytes{'a', ' ', '1'}, false},
        {"short", Bytes{'v', 'o', 'r', 'a', 'k', '3', 'd'}, false},
        {"tag without its zero", tagWithoutZero, false},
        {"empty", Bytes{}, false},
    };
    for (const auto& c : cases) {
        MsgRecorder rec;
        v3d_CUtilPtr<BytesStream> stream(new BytesStream(c.bytes, rec.Handler()));
        v3d_CUtilPtr<v3d_CUtilStream> ahead;
        // The out stream is set for either answer. After a yes the tag is used up, which the load
        // below is told by its last argument being true. After a no, the out stream still yields
        // the input from its first byte.
        EXPECT_EQ(v3d_UtilQlmProbeBinary(rec.Handler(), "probe", ahead, stream.Get()), c.isBinary) << c.what;
        ASSERT_TRUE(ahead) << c.what;
        if (c.isBinary) {
            EXPECT_EQ(stream->pos, 21);
            v3d_CUtilQlmChunkPtr tree;
            v3d_UtilQlmLoadChunkBinary(tree, rec.Handler(), "load", stream.Get(), false, true);
            EXPECT_EQ(Values(tree.Get()), "{a i5}");
        } else {
            // One byte more than the input is asked for, so surplus bytes would show up in the
            // result; the empty case asks for one and gets none.
            Bytes seen(c.bytes.size() + 1, 0xEE);
            const int got = ahead->ReadPartial(static_cast<int>(seen.size()), seen.data());
            seen.resize(static_cast<std::size_t>(got));
            EXPECT_EQ(seen, c.bytes) << c.what;
        }
        EXPECT_EQ(rec.ErrorCount(), 0) << c.what;
    }
    v3d_CUtilPtr<v3d_CUtilStream> none;
    // Without a stream the answer is no, and the out pointer stays null.
    EXPECT_FALSE(v3d_UtilQlmProbeBinary(nullptr, "probe", none, nullptr));
    EXPECT_FALSE(none);
}
