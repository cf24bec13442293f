/*
 * Exercises the save file layer on real files in a temporary folder. A header is put into a chunk,
 * the chunk is written with or without raw thumbnail pixels behind it, and the file is then read
 * back as a list entry, a picture or a whole chunk. These three ways of reading judge the same
 * bytes separately, so a file may be listed and still give no thumbnail. Damage is made either by
 * changing the chunk's fields before the write, which gives a well-formed file with odd content,
 * or by putting altered bytes on disk directly.
 */
#include "game/world/save_file.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include "platform/temp_dir.h"
#include "support/mutation.h"
#include "util/quilm/load_store.h"
#include "util/stream/mem_stream.h"
#include "util/stream/msg_recorder.h"

namespace {

// A file that cannot be opened reads as an empty string, so a comparison with earlier content
// fails rather than stops the test.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Goes straight to the path, without the commit step of SaveFile::Write, so a damaged file can be
// put in place. The stream is a temporary: it is flushed and closed at the end of the statement,
// before a reader opens the path.
void WriteBytes(const std::string& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

/// A bitmap whose every pixel tells its place: x in the low byte, y in the next.
v3d_CUtilPtr<v3d_CUtilBitmap> Numbered(int width, int height) {
    v3d_CUtilPtr<v3d_CUtilBitmap> bitmap = new v3d_CUtilBitmap(width, height);
    // The pixel at x 4, y 2 becomes 0xFF000204. Up to a width of 256 no two pixels are equal, so a
    // flipped or shifted picture cannot pass for the right one.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) bitmap->At(x, y) = 0xFF000000u | static_cast<std::uint32_t>(y << 8 | x);
    return bitmap;
}

/// A save's chunk: the header, then whatever fields follow it.
v3d_CUtilQlmChunkPtr Chunk(const world::SaveHeader& header,
                           std::initializer_list<std::pair<const char*, int>> more = {}) {
    // The save serves only to build the header and goes away on return; the counted pointer that
    // is handed back keeps the chunk alive without it.
    const v3d_CUtilPtr<world::SaveGame> save = new world::SaveGame(header.version);
    world::SaveFile::WriteHeader(*save, header);
    v3d_CUtilQlmChunkPtr chunk = save->GetChunkPtr();
    // The extra fields come between the header and "actors", which is where a reader that goes on
    // past the header would meet them first.
    for (const auto& [name, value] : more) v3d_UtilQlmAddIntField(chunk.Get(), name, value);
    QlmChunk_GetOrAddField(chunk.Get(), world::SaveFile::kActors);
    return chunk;
}

}  // namespace

// The number is padded to at least two digits and not cut: 7 gives "07" and 150 stays "150". Kinds
// other than Slot ignore it, as Checkpoint with 3 shows, and a value outside the enumeration falls
// back to the dummy name.
TEST(SaveFileTest, FileNamesFollowTheKindAndNumber) {
    const struct {
        world::SaveKind kind;
        int number;
        const char* name;
    } cases[] = {
        {world::SaveKind::Slot, 7, "velmora_07.sav"}, {world::SaveKind::Slot, 150, "velmora_150.sav"},
        {world::SaveKind::Slot, 0, "velmora_00.sav"}, {world::SaveKind::Checkpoint, 3, "checkpoint.sav"},
        {world::SaveKind::Restart, 0, "restart.sav"}, {world::SaveKind::Options, 0, "options.cfg"},
        {world::SaveKind::Dummy, 0, "dummy.sav"},     {static_cast<world::SaveKind>(9), 0, "dummy.sav"},
    };
    for (const auto& c : cases) {
        world::SaveSlot slot;
        slot.kind = c.kind;
        slot.number = c.number;
        EXPECT_EQ(slot.GetFileName(), c.name) << c.name;
    }
    world::SaveSlot named;
    named.SetFileName("mine.sav");
    named.number = 4;
    EXPECT_EQ(named.GetFileName(), "mine.sav") << "a name given first stays";
}

// A slash, a backslash or a colon anywhere refuses the name, as do the empty name and the two
// directory names. Dots alone are no reason: "..sav" is an ordinary file name.
TEST(SaveFileTest, OnlyNamesThatStayInsideTheFolderArePlain) {
    const struct {
        const char* name;
        bool plain;
    } cases[] = {
        {"slot.sav", true}, {"..sav", true}, {"a b", true},   {"", false},    {".", false},    {"..", false},
        {"../x", false},    {"a/b", false},  {"a\\b", false}, {"c:x", false}, {"/abs", false},
    };
    for (const auto& c : cases) EXPECT_EQ(world::IsPlainSaveFileName(c.name), c.plain) << c.name;
}

TEST(SaveFileTest, AWrittenSaveIsTheChunkAndExactlyTheThumbnailBehindIt) {
    TempDir dir;
    MsgRecorder rec;
    const auto picture = Numbered(5, 3);
    // The values stand in the order version, date, chapter, location name, description, picture.
    // The date is negative and the chapter has a fraction, so a lost sign or a cut to int would
    // show in the slot below.
    world::SaveHeader header{3, -12345, 2.5f, 100417, 100999, picture.Get()};
    const auto chunk = Chunk(header);
    const std::string path = dir.Path("velmora_01.sav");
    ASSERT_TRUE(world::SaveFile::Write(rec.Handler(), path.c_str(), *chunk, picture.Get()));
    EXPECT_EQ(rec.ErrorCount(), 0);
    EXPECT_EQ(dir.List(), std::set<std::string>{"velmora_01.sav"}) << "no temporary file is left";

    // The chunk reads back whole and the stream stands right at the thumbnail.
    const std::string bytes = ReadBytes(path);
    // The file is replayed through a memory stream because the stream's position after the chunk
    // is what matters: it tells where the chunk's bytes end. Writing leaves the position behind
    // the data, hence the step back to 0.
    const v3d_CUtilPtr<v3d_CUtilMemStream> stream = new v3d_CUtilMemStream(nullptr, "save", "save");
    stream->Write(static_cast<int>(bytes.size()), bytes.data());
    stream->SetPos(0);
    const v3d_CUtilQlmChunkPtr read = v3d_UtilQlmLoadChunk(rec.Handler(), "save", stream.Get(), false);
    // 5 by 3 pixels at 4 bytes each leave 60 bytes. One more or less would mean that the chunk
    // reader and the thumbnail disagree on where the pixels begin.
    EXPECT_EQ(stream->GetRemain(), 5 * 3 * 4);
    // The order is part of the format, since the header is read field by field from the front: the
    // fields up to "descid" are always there, and the sides follow when there is a bitmap.
    const char* order[] = {"version", "hasbitmap", "date", "chapter", "locnameid", "descid", "sx", "sy", "actors"};
    ASSERT_EQ(read->m_Fields.GetCount(), 9);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(read->m_Fields.GetAt(i)->m_Name, order[i]);

    world::SaveSlot slot;
    ASSERT_TRUE(world::SaveFile::ReadHeader(rec.Handler(), path.c_str(), slot));
    EXPECT_EQ(slot.version, 3);
    EXPECT_EQ(slot.date, -12345);
    EXPECT_EQ(slot.chapter, 2.5f);
    EXPECT_EQ(slot.locationName, 100417);
    EXPECT_EQ(slot.description, 100999);
    EXPECT_TRUE(slot.hasThumbnail);
    EXPECT_EQ(slot.thumbnailWidth, 5);
    EXPECT_EQ(slot.thumbnailHeight, 3);
    // The caller passes the sides, normally those that ReadHeader put into the slot; here they are
    // the known 5 and 3.
    const auto thumbnail = world::SaveFile::ReadThumbnail(rec.Handler(), path.c_str(), 5, 3);
    ASSERT_TRUE(thumbnail);
    EXPECT_TRUE(std::ranges::equal(thumbnail->GetPixels(), picture->GetPixels())) << "top row first, as captured";
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST(SaveFileTest, AFileIsCommittedExactlyWhenItWasWrittenWholeAndAFloatThatIsNotFiniteIsAWarning) {
    TempDir dir;
    MsgRecorder rec;
    const std::string path = dir.Path("velmora_01.sav");
    ASSERT_TRUE(world::SaveFile::Write(rec.Handler(), path.c_str(),
                                       *Chunk(world::SaveHeader{3, 1, 1.0f, 100417, -1, nullptr}), nullptr));
    // Kept as the reference for the failed write below, which must leave these bytes alone.
    const std::string earlier = ReadBytes(path);

    // A chunk that the writer reports on is neither committed nor left behind as a temporary file,
    // whether or not there was an earlier file.
    const auto bad = Chunk(world::SaveHeader{3, 2, 2.0f, 100417, -1, nullptr});
    // The spaces make this a name the writer does not accept, so it reports an error while
    // writing. That report is what turns the write into a failure; the disk itself has no problem.
    v3d_UtilQlmAddIntField(bad.Get(), "not a name", 1);
    EXPECT_FALSE(world::SaveFile::Write(rec.Handler(), path.c_str(), *bad, nullptr));
    EXPECT_GT(rec.ErrorCount(), 0);
    EXPECT_EQ(ReadBytes(path), earlier) << "byte for byte";
    // The same chunk for a path with no earlier file: the folder must still hold just the first
    // save, with neither a second save nor a temporary file.
    EXPECT_FALSE(world::SaveFile::Write(rec.Handler(), dir.Path("velmora_02.sav").c_str(), *bad, nullptr));
    EXPECT_EQ(dir.List(), std::set<std::string>{"velmora_01.sav"});

    // Infinity and NaN are written as 0: reported as information, and the file is made.
    rec.errors.clear();
    for (const float odd : {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        rec.infos.clear();
        EXPECT_TRUE(world::SaveFile::Write(rec.Handler(), path.c_str(),
                                           *Chunk(world::SaveHeader{3, 3, odd, 100417, -1, nullptr}), nullptr));
        EXPECT_EQ(rec.ErrorCount(), 0);
        // The chapter is the single float in this chunk, so one value that is not finite gives one
        // message.
        EXPECT_EQ(rec.infos.size(), 1u);
        world::SaveSlot slot;
        ASSERT_TRUE(world::SaveFile::ReadHeader(rec.Handler(), path.c_str(), slot));
        // The first file had date 1, so a 3 proves that this write replaced it.
        EXPECT_EQ(slot.date, 3);
        EXPECT_EQ(slot.chapter, 0.0f);
    }
}

TEST(SaveFileTest, TheHeadersIdentitiesComeBackThroughTheWordsAtTheEndOfTheFile) {
    TempDir dir;
    MsgRecorder rec;
    const std::string path = dir.Path("velmora_01.sav");
    // As another run wrote it, where the location's word had the number 7 and the description's 9.
    const auto chunk = Chunk(world::SaveHeader{3, 1, 1.0f, 7, 9, Numbered(2, 2).Get()});
    v3d_CUtilQlmField* names = QlmChunk_GetOrAddField(chunk.Get(), world::SaveFile::kIdNames);
    // The ints and the words run in parallel: the first int, 7, belongs to the first line of the
    // string and 9 to the second. All words sit in one string, each ended by a line break.
    for (const int id : {7, 9}) names->m_Ints.PushBack(id);
    names->m_Strs.PushBack("save_file_test_place\nsave_file_test_text\n");
    ASSERT_TRUE(world::SaveFile::Write(rec.Handler(), path.c_str(), *chunk, Numbered(2, 2).Get()));
    world::SaveSlot slot;
    ASSERT_TRUE(world::SaveFile::ReadHeader(rec.Handler(), path.c_str(), slot));
    // The 7 from the file must not come out as it is: it is looked up in the table, and the word
    // found there gives the identity that this run uses.
    EXPECT_EQ(slot.locationName, world::Identity::FromName("save_file_test_place"));
    EXPECT_EQ(slot.description, world::Identity::FromName("save_file_test_text"));
    EXPECT_TRUE(slot.hasThumbnail);

    // A damaged table: the entry is listed, but its identities are not to be trusted.
    names->m_Strs.PushBack("save_file_test_second_string\n");
    ASSERT_TRUE(world::SaveFile::Write(rec.Handler(), path.c_str(), *chunk, nullptr));
    world::SaveSlot damaged;
    ASSERT_TRUE(world::SaveFile::ReadHeader(rec.Handler(), path.c_str(), damaged));
    // Both become null instead of keeping 7 and 9, which in this run might belong to quite
    // different words.
    EXPECT_TRUE(damaged.locationName.IsNull());
    EXPECT_TRUE(damaged.description.IsNull());
    EXPECT_EQ(rec.ErrorCount(), 0);
}

// A thumbnail needs sides from 1 to 256 and enough bytes in the file. The "huge" row guards the
// arithmetic: 0x7FFFFFFF times itself times 4 is 4 when cut to 32 bits, a size that any save would
// seem to hold. The last row has allowed sides, but asks for 262144 bytes that were not written.
TEST(SaveFileTest, AHeaderGivesAThumbnailOnlyWhenItsSidesFitTheRuleAndTheFile) {
    TempDir dir;
    MsgRecorder rec;
    const auto picture = Numbered(4, 4);
    const struct {
        const char* what;
        int sx;
        int sy;
        // Whether the 4 by 4 picture is written behind the chunk, whatever the sides in the header
        // say.
        bool pixels;
        bool thumbnail;
    } cases[] = {
        {"as written", 4, 4, true, true},
        {"wider than 256", 300, 4, true, false},
        {"higher than 256", 4, 257, true, false},
        {"zero", 0, 4, true, false},
        {"negative", 4, -16, true, false},
        {"huge", 0x7FFFFFFF, 0x7FFFFFFF, true, false},
        {"more bytes than the file holds", 256, 256, false, false},
    };
    for (const auto& c : cases) {
        const v3d_CUtilPtr<world::SaveGame> save = new world::SaveGame(3);
        world::SaveFile::WriteHeader(*save, world::SaveHeader{3, 0, 0.0f, 1, 2, picture.Get()});
        v3d_CUtilQlmChunk* chunk = save->GetChunk();
        // The header was written from a real picture, so "sx" and "sy" exist and can be
        // overwritten in place without disturbing the field order.
        QlmField_SetInt(chunk->FindField("sx"), c.sx);
        QlmField_SetInt(chunk->FindField("sy"), c.sy);
        const std::string path = dir.Path("case.sav");
        ASSERT_TRUE(world::SaveFile::Write(rec.Handler(), path.c_str(), *chunk, c.pixels ? picture.Get() : nullptr));
        world::SaveSlot slot;
        ASSERT_TRUE(world::SaveFile::ReadHeader(rec.Handler(), path.c_str(), slot)) << c.what << ": still listed";
        EXPECT_EQ(slot.hasThumbnail, c.thumbnail) << c.what;
        // The caller's sides are passed on even where the header was refused a thumbnail, so
        // ReadThumbnail has to make its own check and cannot lean on ReadHeader.
        EXPECT_EQ(world::SaveFile::ReadThumbnail(rec.Handler(), path.c_str(), c.sx, c.sy).Get() != nullptr, c.thumbnail)
            << c.what;
    }
    // A header that promises pixels the file does not hold behind its chunk: listing, which reads only
    // headers, cannot tell, but the thumbnail is never taken from the chunk's own bytes.
    const v3d_CUtilPtr<world::SaveGame> save = new world::SaveGame(3);
    world::SaveFile::WriteHeader(*save, world::SaveHeader{3, 0, 0.0f, 1, 2, picture.Get()});
    v3d_CUtilQlmChunk* chunk = save->GetChunk();
    // A 4 by 4 thumbnail needs 64 bytes. The padding makes the chunk longer than that, so a check
    // against the file size alone would pass and the last 64 bytes of the chunk would be shown as
    // pixels.
    for (int i = 0; i < 40; ++i) v3d_UtilQlmAddIntField(chunk, "padding", i);
    const std::string path = dir.Path("short.sav");
    ASSERT_TRUE(world::SaveFile::Write(rec.Handler(), path.c_str(), *chunk, nullptr));
    EXPECT_EQ(world::SaveFile::ReadThumbnail(rec.Handler(), path.c_str(), 4, 4).Get(), nullptr);
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST(SaveFileTest, HeadersThatCannotBeReadAreNotListedAndMissingFilesSayNothing) {
    TempDir dir;
    MsgRecorder rec;
    world::SaveSlot slot;
    EXPECT_FALSE(world::SaveFile::ReadHeader(rec.Handler(), dir.Path("missing.sav").c_str(), slot));
    EXPECT_TRUE(rec.infos.empty() && rec.errors.empty()) << "listing probes every slot quietly";

    // Uses EXPECT because the fatal ASSERT returns without a value, which does not compile in a
    // lambda that returns the path. Each call overwrites the same file, so a path is good until
    // the next one.
    const auto write = [&](const v3d_CUtilQlmChunkPtr& chunk) {
        const std::string path = dir.Path("case.sav");
        EXPECT_TRUE(world::SaveFile::Write(rec.Handler(), path.c_str(), *chunk, nullptr));
        return path;
    };
    const world::SaveHeader plain{3, 10, 1.0f, 1, 2, nullptr};
    // Without a thumbnail, reading stops after "descid": what follows it is never looked at.
    EXPECT_TRUE(world::SaveFile::ReadHeader(rec.Handler(), write(Chunk(plain, {{"unknown", 1}})).c_str(), slot));
    EXPECT_FALSE(slot.hasThumbnail);

    v3d_CUtilQlmChunkPtr foreign = QlmChunk_New();
    v3d_UtilQlmAddIntField(foreign.Get(), "version", 3);
    // "version" and "descid" are header names, but "texture" stands where "hasbitmap" has to be.
    // Finding some known names is not enough.
    v3d_UtilQlmAddIntField(foreign.Get(), "texture", 3);
    v3d_UtilQlmAddIntField(foreign.Get(), "descid", 3);
    EXPECT_FALSE(world::SaveFile::ReadHeader(rec.Handler(), write(foreign).c_str(), slot)) << "another chunk";
    EXPECT_FALSE(world::SaveFile::ReadHeader(rec.Handler(), write(QlmChunk_New()).c_str(), slot)) << "no field at all";

    v3d_CUtilQlmChunkPtr wrongType = QlmChunk_New();
    v3d_UtilQlmAddStrField(wrongType.Get(), "version", "three");
    EXPECT_FALSE(world::SaveFile::ReadHeader(rec.Handler(), write(wrongType).c_str(), slot))
        << "a version that is no int";

    const std::string good = ReadBytes(write(Chunk(plain)));
    // Nothing at all, a cut near the start and a cut in the middle: each must end as an unreadable
    // header.
    for (const std::size_t keep : {std::size_t{0}, std::size_t{10}, good.size() / 2}) {
        WriteBytes(dir.Path("cut.sav"), std::string_view(good).substr(0, keep));
        EXPECT_FALSE(world::SaveFile::ReadHeader(rec.Handler(), dir.Path("cut.sav").c_str(), slot)) << keep;
    }
    // The recorder was not cleared in this test, so this covers the reads above as well.
    EXPECT_EQ(rec.ErrorCount(), 0) << "damaged headers are told as information";
    EXPECT_FALSE(rec.infos.empty());
}

// Unlike ReadHeader, which is quiet enough for listing, LoadChunk tells an absent file from a
// damaged one and reports damage as an error.
TEST(SaveFileTest, LoadingAChunkRefusesWhatIsDamagedAndReadsTheTextFormToo) {
    TempDir dir;
    MsgRecorder rec;
    const std::string path = dir.Path("s.sav");
    v3d_CUtilQlmChunkPtr chunk;
    EXPECT_EQ(world::SaveFile::LoadChunk(rec.Handler(), path.c_str(), chunk), world::SaveFileLoad::Missing);

    ASSERT_TRUE(world::SaveFile::Write(rec.Handler(), path.c_str(),
                                       *Chunk(world::SaveHeader{3, 1, 0.0f, 1, 2, nullptr}), nullptr));
    EXPECT_EQ(world::SaveFile::LoadChunk(rec.Handler(), path.c_str(), chunk), world::SaveFileLoad::Read);
    ASSERT_TRUE(chunk);
    EXPECT_TRUE(chunk.HasField("actors"));

    const std::string good = ReadBytes(path);
    // Three bytes fewer still leave nearly the whole chunk readable, which makes it a tempting
    // partial result.
    WriteBytes(path, std::string_view(good).substr(0, good.size() - 3));
    EXPECT_EQ(world::SaveFile::LoadChunk(rec.Handler(), path.c_str(), chunk), world::SaveFileLoad::Damaged);
    // The variable still held the good chunk of the read before, so this also shows that a failed
    // load clears it.
    EXPECT_FALSE(chunk) << "nothing of a damaged chunk is handed out";
    EXPECT_GT(rec.ErrorCount(), 0);

    // A chunk in text form loads, but "hasbitmap" does not follow "version", so the same file has
    // no header that could be listed.
    WriteBytes(path, "version 3 date 5 actors { name \"hero\" data { value 4 } }\n");
    EXPECT_EQ(world::SaveFile::LoadChunk(rec.Handler(), path.c_str(), chunk), world::SaveFileLoad::Read);
    world::SaveSlot slot;
    EXPECT_FALSE(world::SaveFile::ReadHeader(rec.Handler(), path.c_str(), slot)) << "no header field may be missing";
}

// Altered and shortened copies of one rich save go through the header, thumbnail, chunk and
// identity readers. Most outcomes are allowed; what counts is that a result that is handed out
// keeps its own promises.
TEST(SaveFileTest, DamagedSavesNeverCrashTheReaders) {
    TempDir dir;
    const auto picture = Numbered(8, 8);
    v3d_CUtilQlmChunkPtr chunk = Chunk(world::SaveHeader{3, 99, 4.0f, 100417, -1, picture.Get()});
    // One actor entry with a nested data chunk, so that changes also strike lengths and types
    // inside nested chunks and not just the header.
    v3d_CUtilQlmChunkPtr entry = QlmChunk_New();
    v3d_UtilQlmAddStrField(entry.Get(), "name", "hero");
    v3d_CUtilQlmChunkPtr data = QlmChunk_New();
    v3d_UtilQlmAddIntField(data.Get(), "value", 12);
    v3d_UtilQlmAddChunkField(entry.Get(), "data", data);
    chunk->FindField("actors")->m_Chunks.PushBack(entry);
    // The words of identities last, as a save keeps them, and as the list reads them for the header.
    v3d_CUtilQlmField* names = QlmChunk_GetOrAddField(chunk.Get(), world::SaveFile::kIdNames);
    for (const int id : {3, 8}) names->m_Ints.PushBack(id);
    names->m_Strs.PushBack("save_file_test_lamp\nsave_file_test_ferry\n");
    const std::string path = dir.Path("m.sav");
    ASSERT_TRUE(world::SaveFile::Write(nullptr, path.c_str(), *chunk, picture.Get()));
    const std::string image = ReadBytes(path);

    const auto reader = [&](std::span<const std::uint8_t> bytes) {
        WriteBytes(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        // A new recorder for each copy keeps messages from piling up over hundreds of runs.
        MsgRecorder rec;
        world::SaveSlot slot;
        // The thumbnail is asked for with the sides the damaged header gave, as the game would do.
        // A null picture is a fair answer; one wider than the limit is not.
        if (world::SaveFile::ReadHeader(rec.Handler(), path.c_str(), slot) && slot.hasThumbnail) {
            const auto thumbnail =
                world::SaveFile::ReadThumbnail(rec.Handler(), path.c_str(), slot.thumbnailWidth, slot.thumbnailHeight);
            if (thumbnail) {
                EXPECT_LE(thumbnail->GetWidth(), world::SaveFile::kMaxThumbnailSide);
            }
        }
        v3d_CUtilQlmChunkPtr read;
        if (world::SaveFile::LoadChunk(rec.Handler(), path.c_str(), read) == world::SaveFileLoad::Damaged) {
            EXPECT_FALSE(read);
        } else if (read) {
            // A table that reads maps every saved int it names, and never to null.
            const v3d_CUtilPtr<world::SaveGame> save = new world::SaveGame(read, 3);
            // False is a fair answer for a damaged table. After true, both ids have to lead to an
            // identity.
            if (save->ReadNames()) {
                for (const int id : {3, 8}) EXPECT_FALSE(save->LoadId(id).IsNull());
            }
        }
    };
    // Views the copy in memory and not the file, which the reader overwrites on each run.
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(image.data()), image.size());
    const MutationReport mutations = RunMutations(bytes, 15, 400, reader);
    EXPECT_TRUE(mutations.failures.empty()) << mutations.Summary();
    const MutationReport truncations = RunTruncations(bytes, reader);
    EXPECT_TRUE(truncations.failures.empty()) << truncations.Summary();
}
