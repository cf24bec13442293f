/*
 * Stores chunk trees through v3d_UtilQlmStoreChunk and reads them back with v3d_UtilQlmLoadChunk
 * or v3d_UtilQlmOpenSeqRead, in text encodings and in binary. The readers are not told the format;
 * they find it in the stream and return it, and the tests check it along with values and
 * positions. Storing leaves the stream at its end, so each test rewinds before it reads.
 */
#include "util/quilm/load_store.h"

#include <string>
#include <vector>

#include "util/quilm/binary_bytes.h"
#include "util/quilm/scene_tree.h"
#include "util/quilm/seq_read_data.h"
#include "util/quilm/seq_skip_walk.h"
#include "util/stream/mem_stream.h"
#include "util/stream/msg_recorder.h"

namespace {

constexpr int kBinary = v3d_UtilQlmFormatBinary;

// Dumps the tree through the sequential reader, so two trees are equal here when their values are;
// positions are left out and compared through Infos.
std::string Values(v3d_CUtilQlmChunk* chunk) {
    v3d_CUtilQlmSeqReadData reader(nullptr, "tree", chunk);
    return QlmDump(reader);
}

// Every info below the root in walk order.
void CollectInfos(const v3d_CUtilQlmChunk& chunk, std::vector<std::string>& out) {
    // Each field comes before its chunks, and each chunk before its own fields. Pointers are
    // followed unchecked, so the tree must have no null slots.
    for (const v3d_CUtilQlmFieldPtr& field : chunk.m_Fields) {
        out.emplace_back(field->m_Info.View());
        for (const v3d_CUtilQlmChunkPtr& sub : field->m_Chunks) {
            out.emplace_back(sub->m_Info.View());
            CollectInfos(*sub, out);
        }
    }
}

std::vector<std::string> Infos(const v3d_CUtilQlmChunk& chunk) {
    std::vector<std::string> out;
    CollectInfos(chunk, out);
    return out;
}

struct MemFile {
    explicit MemFile(const char* name) : stream(new v3d_CUtilMemStream(rec.Handler(), "", name)) {}

    Bytes Data() const { return Bytes(stream->GetData().begin(), stream->GetData().end()); }

    // Has to stay above `stream`: members are initialised in the order of declaration, and the
    // stream's constructor is given this recorder's handler.
    MsgRecorder rec;
    v3d_CUtilPtr<v3d_CUtilMemStream> stream;
};

}  // namespace

TEST(QlmLoadStoreTest, FormatNamesAreExact) {
    const struct {
        int format;
        const char* name;
    } names[] = {{kBinary, "binary"}, {1, "ascii"}, {3, "utf8"}, {4, "utf16be"}, {5, "utf16le"}};
    for (const auto& n : names) {
        EXPECT_EQ(v3d_UtilQlmFormatToStr(n.format), n.name);
        EXPECT_EQ(v3d_UtilQlmStrToFormat(n.name), n.format);
    }
    // A number that is no format gives an empty name, and a text that is not exactly a format's
    // name gives 0, whether it differs in case, a hyphen or a trailing blank.
    for (int format : {0, 2, 6, -1, kBinary + 1}) EXPECT_EQ(v3d_UtilQlmFormatToStr(format), "") << format;
    for (const char* text : {"Binary", "BINARY", "", "utf-8", "binary "}) EXPECT_EQ(v3d_UtilQlmStrToFormat(text), 0);
}

TEST(QlmLoadStoreTest, OneTreeSurvivesEveryFormWithItsRelabelledPositions) {
    const std::string values = Values(QlmSceneTree().Get());
    for (int format : {1, 3, 4, 5, kBinary}) {
        MemFile file("data/scene.qlm");
        // Made anew for each format because storing writes positions into the tree; those of one
        // round must not carry over into the next.
        v3d_CUtilQlmChunkPtr tree = QlmSceneTree();
        v3d_UtilQlmStoreChunk(file.rec.Handler(), "store", file.stream.Get(), true, format, tree.Get());
        file.stream->SetPos(0);
        int found = -1;
        v3d_CUtilQlmChunkPtr back;
        v3d_UtilQlmLoadChunk(file.rec.Handler(), "load", file.stream.Get(), true, found, back);
        EXPECT_EQ(found, format);
        ASSERT_TRUE(back) << format;
        EXPECT_EQ(Values(back.Get()), values) << format;
        EXPECT_EQ(back->m_Info, "data/scene.qlm") << format;
        // Binary positions are the stream's name; relabelled the same way they are the stored ones.
        if (format == kBinary) v3d_UtilQlmSetInfoTree(back.Get(), "data/scene.qlm");
        // Storing relabelled `tree` with the places written, and loading labels `back` with the
        // places read, so equal lists mean that both count positions alike. The next check makes
        // sure that they name the file at all.
        EXPECT_EQ(Infos(*back), Infos(*tree)) << format;
        EXPECT_NE(Infos(*tree)[0].find("data/scene.qlm|"), std::string::npos) << format;
        EXPECT_EQ(file.rec.ErrorCount(), 0) << format;
    }
}

TEST(QlmLoadStoreTest, SkippingWalkGivesTheSameOverTextAndBinary) {
    // One single-byte text, one UTF-16 text and binary must all give the same walk, including the
    // parts it skips.
    for (int format : {1, 5, kBinary}) {
        MemFile file("walk.qlm");
        v3d_UtilQlmStoreChunk(file.rec.Handler(), "store", file.stream.Get(), false, format, QlmSkipWalkTree().Get());
        file.stream->SetPos(0);
        int found = -1;
        v3d_CUtilPtr<v3d_CUtilQlmSeqRead> reader;
        v3d_UtilQlmOpenSeqRead(file.rec.Handler(), "walk", file.stream.Get(), false, found, reader);
        EXPECT_EQ(found, format);
        ASSERT_TRUE(reader);
        EXPECT_EQ(QlmSkipWalk(*reader), QlmSkipWalkExpected()) << format;
        EXPECT_EQ(file.rec.ErrorCount(), 0) << format;
    }
}

TEST(QlmLoadStoreTest, BinaryChunkFollowedByRawBytesLeavesTheStreamRightBehindIt) {
    MemFile file("save.bin");
    v3d_UtilQlmStoreChunk(file.rec.Handler(), "store", file.stream.Get(), false, kBinary, QlmSceneTree().Get());
    // Where the chunk ends and the foreign bytes begin. Loading must stop exactly here, even if it
    // has read further in between, or the "PIX" below would come out short or shifted.
    const std::int64_t end = file.stream->GetPos();
    file.stream->Write(3, "PIX");
    file.stream->SetPos(0);
    const v3d_CUtilQlmChunkPtr back = v3d_UtilQlmLoadChunk(file.rec.Handler(), "load", file.stream.Get(), false);
    EXPECT_EQ(Values(back.Get()), Values(QlmSceneTree().Get()));
    EXPECT_EQ(file.stream->GetPos(), end);
    char pixels[3] = {};
    file.stream->Read(3, pixels);
    EXPECT_EQ(std::string(pixels, 3), "PIX");
    EXPECT_EQ(file.rec.ErrorCount(), 0);
}

TEST(QlmLoadStoreTest, TextStoreWritesItsMarkOnlyForTheUnicodeEncodings) {
    // The header comment's "#" follows the mark; what is no encoding writes "ascii".
    const struct {
        // The format asked for, while `read` is the one found on loading. They differ for 0, 2, 7
        // and -1, which are written as ascii and so are read back as 1.
        int format;
        Bytes start;
        int read;
    } cases[] = {{0, {'#'}, 1},
                 {7, {'#'}, 1},
                 {-1, {'#'}, 1},
                 {2, {'#'}, 1},
                 {1, {'#'}, 1},
                 {3, {0xEF, 0xBB, 0xBF, '#'}, 3},
                 {4, {0xFE, 0xFF, 0x00, '#'}, 4},
                 {5, {0xFF, 0xFE, '#', 0x00}, 5}};
    for (const auto& c : cases) {
        MemFile file("t.qlm");
        v3d_UtilQlmStoreChunk(file.rec.Handler(), "store", file.stream.Get(), false, c.format, QlmSceneTree().Get());
        const Bytes data = file.Data();
        // Stops the test here if the file is too short, since the next line would otherwise step
        // past the end of the data.
        ASSERT_GE(data.size(), c.start.size());
        EXPECT_EQ(Bytes(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(c.start.size())), c.start) << c.format;
        file.stream->SetPos(0);
        int found = -1;
        v3d_CUtilQlmChunkPtr back;
        v3d_UtilQlmLoadChunk(file.rec.Handler(), "load", file.stream.Get(), false, found, back);
        EXPECT_EQ(found, c.read) << c.format;
        EXPECT_EQ(file.rec.ErrorCount(), 0) << c.format;
    }
}

TEST(QlmLoadStoreTest, ShortTextIsReadWholeAndANullStreamGivesNothing) {
    MemFile file("short.qlm");
    // Five bytes are enough to settle the format as ascii and to read the one field.
    file.stream->Write(5, "a 1 $");
    file.stream->SetPos(0);
    int found = -1;
    v3d_CUtilQlmChunkPtr back;
    v3d_UtilQlmLoadChunk(file.rec.Handler(), "load", file.stream.Get(), false, found, back);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(Values(back.Get()), "{a i1}");

    // `found` and `back` still hold the results of the load above, so 0 and null show that a null
    // stream overwrites both.
    v3d_UtilQlmLoadChunk(file.rec.Handler(), "load", nullptr, true, found, back);
    EXPECT_EQ(found, 0);
    EXPECT_FALSE(back);
    v3d_CUtilPtr<v3d_CUtilQlmSeqRead> reader;
    v3d_UtilQlmOpenSeqRead(file.rec.Handler(), "load", nullptr, true, found, reader);
    EXPECT_EQ(found, 0);
    // Unlike the chunk, the reader is never null: a caller may loop over its fields without a
    // check and finds none.
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->GetRemainField(), 0);
    EXPECT_EQ(file.rec.ErrorCount(), 0);
}
