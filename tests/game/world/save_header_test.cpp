/*
 * Builds save files in memory, intact or off in one respect, and checks what ReadSaveHeader and
 * ReadSaveThumbnail make of them. SaveImage turns a Written into bytes and Stream wraps bytes in a
 * rewound stream whose reports are recorded. The header is read first, since ReadSaveThumbnail
 * takes that header along with the same stream. The second test sends mutated and cut copies down
 * the same path, where a thrown logic_error marks a broken rule.
 */
#include "game/world/save_header.h"

#include <string>

#include "game/world/save_game.h"
#include "support/mutation.h"
#include "util/quilm/binary_tree.h"
#include "util/stream/mem_stream.h"
#include "util/stream/msg_recorder.h"

namespace {

/// The header as the save-game manager writes it: the fields in order, the actors, then the pixels.
struct Written {
    // The defaults describe a good save with a 2 x 2 thumbnail, so a case names just what it
    // changes. pixelBytes is separate from the size so that a header can promise more than
    // follows: 256 x 256 needs 262144 bytes and gets 16.
    bool thumbnail = true;
    int sx = 2;
    int sy = 2;
    const char* extra = nullptr;  // a field written before "descid"
    bool version = true;
    int pixelBytes = -1;  // -1: sx x sy x 4
};

std::vector<std::uint8_t> SaveImage(const Written& w) {
    const v3d_CUtilPtr<SaveGame> save = new SaveGame(12);
    if (w.version) save->SetInt(SaveFile::kVersion, 12);
    if (w.thumbnail) save->SetInt(SaveFile::kHasBitmap, 1);
    save->SetInt(SaveFile::kDate, -5);
    save->SetFloat(SaveFile::kChapter, 2.5f);
    save->SetInt(SaveFile::kLocNameId, 100077);
    if (w.extra != nullptr) save->SetInt(w.extra, 1);
    save->SetInt(SaveFile::kDescId, 100088);
    if (w.thumbnail) {
        save->SetInt(SaveFile::kWidth, w.sx);
        save->SetInt(SaveFile::kHeight, w.sy);
    }
    // The actor record stands between the header fields and the pixels, so the pixels do not start
    // right after the height.
    v3d_CUtilQlmChunkPtr actor = QlmChunk_New();
    v3d_UtilQlmAddStrField(actor.Get(), SaveFile::kActorName, "/client/gamestate");
    save->GetOrAddField(SaveFile::kActors)->m_Chunks.PushBack(actor);
    const v3d_CUtilPtr<v3d_CUtilMemStream> out = new v3d_CUtilMemStream(nullptr, "save", "save");
    v3d_UtilQlmStoreChunkBinary(nullptr, "save", out.Get(), false, save->GetChunk());
    std::vector<std::uint8_t> bytes(out->GetData().begin(), out->GetData().end());
    const int pixels = w.pixelBytes >= 0 ? w.pixelBytes : (w.thumbnail ? w.sx * w.sy * 4 : 0);
    // The bytes count up from 0, so a thumbnail read from a wrong offset differs from the expected
    // one.
    for (int i = 0; i < pixels; ++i) bytes.push_back(static_cast<std::uint8_t>(i));
    return bytes;
}

v3d_CUtilPtr<v3d_CUtilMemStream> Stream(MsgRecorder& rec, std::span<const std::uint8_t> bytes) {
    v3d_CUtilPtr<v3d_CUtilMemStream> in = new v3d_CUtilMemStream(rec.Handler(), "save", "velmora_01.sav");
    in->Write(static_cast<int>(bytes.size()), bytes.data());
    // Reading has to start at the first byte, not where the write ended. Callers declare rec
    // before the stream, so it outlives the stream that was given its handler.
    in->SetPos(0);
    return in;
}

TEST(SaveHeaderTest, TheHeaderListsTheSaveAndTellsWhetherAThumbnailFollows) {
    const struct {
        const char* what;
        Written written;
        bool read;
        bool thumbnail;
    } cases[] = {
        {"with a thumbnail", {}, true, true},
        {"without", {.thumbnail = false}, true, false},
        {"wider than 256", {.sx = 300, .pixelBytes = 16}, true, false},
        {"zero high", {.sy = 0, .pixelBytes = 16}, true, false},
        {"negative", {.sx = -2, .pixelBytes = 16}, true, false},
        {"more pixels than the file holds", {.sx = 256, .sy = 256, .pixelBytes = 16}, true, false},
        {"an unknown field before descid", {.extra = "colour"}, false, false},
        {"no version", {.version = false}, true, true},
    };
    for (const auto& c : cases) {
        MsgRecorder rec;
        const std::vector<std::uint8_t> image = SaveImage(c.written);
        const auto stream = Stream(rec, image);
        const SaveHeader header = ReadSaveHeader(stream.Get());
        EXPECT_EQ(header.read, c.read) << c.what;
        EXPECT_EQ(header.hasThumbnail, c.thumbnail) << c.what;
        EXPECT_EQ(rec.ErrorCount(), 0) << c.what;
        if (!c.read) continue;
        EXPECT_EQ(header.hasVersion, c.written.version) << c.what;
        // A missing version does not spoil the header: it still counts as read, with hasVersion
        // false and version 0.
        EXPECT_EQ(header.version, c.written.version ? 12 : 0) << c.what;
        EXPECT_EQ(header.date, -5) << c.what;
        EXPECT_EQ(header.chapter, 2.5f) << c.what;
        EXPECT_EQ(header.locNameId, Identity(100077)) << c.what;
        EXPECT_EQ(header.descId, Identity(100088)) << c.what;
        const std::vector<std::uint8_t> pixels = ReadSaveThumbnail(stream.Get(), header);
        if (c.thumbnail) {
            // The cases that expect a thumbnail keep the 2 x 2 size, so its 2 * 2 * 4 = 16 bytes
            // are the last 16 of the file.
            EXPECT_EQ(pixels, std::vector<std::uint8_t>(image.end() - 16, image.end())) << c.what;
        } else {
            EXPECT_TRUE(pixels.empty()) << c.what;
        }
    }
    EXPECT_FALSE(ReadSaveHeader(nullptr).read);
}

TEST(SaveHeaderTest, ADamagedSaveIsListedWithoutAThumbnailOrNotAtAll) {
    const std::vector<std::uint8_t> image = SaveImage({});
    const auto read = [](std::span<const std::uint8_t> bytes) {
        MsgRecorder rec;
        const auto stream = Stream(rec, bytes);
        const SaveHeader header = ReadSaveHeader(stream.Get());
        const std::vector<std::uint8_t> pixels = ReadSaveThumbnail(stream.Get(), header);
        if (header.hasThumbnail) {
            if (header.width < 1 || header.width > 256 || header.height < 1 || header.height > 256)
                throw std::logic_error("a thumbnail beyond 256 pixels");
            // The range check above comes first, so the product is at most 256 * 256 * 4 = 262144
            // and cannot overflow an int.
            if (pixels.size() != static_cast<std::size_t>(header.width * header.height * 4))
                throw std::logic_error("a thumbnail without its pixels");
        }
    };
    const MutationReport mutated = RunMutations(image, 21, 600, read);
    EXPECT_TRUE(mutated.failures.empty()) << mutated.Summary();
    // A cut file is listed only with its whole header, and nothing reaches the file's own handler.
    const auto readCut = [&](std::span<const std::uint8_t> bytes) {
        MsgRecorder rec;
        const auto stream = Stream(rec, bytes);
        const SaveHeader header = ReadSaveHeader(stream.Get());
        if (rec.ErrorCount() != 0) throw std::logic_error("a report reached the log");
        // Height is the last header field written and descid comes shortly before it, so a header
        // cut short but taken for whole would show a wrong value in one of them.
        if (header.read && (header.descId != Identity(100088) || header.height != 2))
            throw std::logic_error("listed with a cut header");
        if (header.hasThumbnail && bytes.size() < 16) throw std::logic_error("a thumbnail beyond the file");
    };
    const MutationReport truncated = RunTruncations(image, readCut);
    EXPECT_TRUE(truncated.failures.empty()) << truncated.Summary();
}

}  // namespace
