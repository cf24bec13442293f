/*
 * Checks the pack writer at three levels: the raw bytes of a one-file image, what the index finds
 * by name in larger images, and the file written from a folder on disk. The in-memory cases add
 * names and contents to a writer and then build it. A build that fails gives an error text and no
 * bytes, and the folder function returns its error as a string, empty on success.
 */
#include "pack_writer.h"

#include <filesystem>

#include "app/pack/pack_images.h"
#include "platform/temp_dir.h"

namespace {

// Reads four bytes, lowest first. The top byte is cast before the shift because as an int a value
// from 0x80 up would reach the sign bit. Nothing checks the range, so the caller must know that at
// + 3 is inside.
std::uint32_t U32At(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

}  // namespace

TEST(PackWriterTest, WritesTheLayoutWorkedOutByHand) {
    // One name "ab" (codes 1, 2) is one node in the root's slot 1 whose label is the code 2; the 44 root
    // slots, a blob of 0, 2, 0 and the three bytes follow the header: 24 + 880 + 3 = 907.
    const std::vector<std::uint8_t> image = PackOf({{"ab", "xyz"}});
    // An assert, since the reads below index the image without a check.
    ASSERT_EQ(image.size(), 910u);
    EXPECT_EQ(std::string(image.begin(), image.begin() + 12), "kvt_pack0001");
    EXPECT_EQ(U32At(image, 12), 44u);
    EXPECT_EQ(U32At(image, 16), 0u);
    EXPECT_EQ(U32At(image, 20), 3u);
    for (std::size_t slot = 0; slot < 44; ++slot) {
        // The slots are 20 bytes each behind the 24-byte header, so slot 1 starts at 44 and the
        // last one ends at 904.
        const std::size_t at = 24 + 20 * slot;
        if (slot == 1) {
            EXPECT_EQ(U32At(image, at), 907u);
            EXPECT_EQ(U32At(image, at + 4), 3u);
            EXPECT_EQ(U32At(image, at + 12), 2u);  // the key's last position is one past the name
            EXPECT_EQ(U32At(image, at + 16), 1u);
        } else {
            EXPECT_EQ(U32At(image, at + 12), 0xFFFFFFFFu) << slot;  // unused slots never match
        }
    }
    EXPECT_EQ(std::vector<std::uint8_t>(image.begin() + 904, image.begin() + 907),
              (std::vector<std::uint8_t>{0, 2, 0}));
    EXPECT_EQ(std::string(image.begin() + 907, image.end()), "xyz");
}

TEST(PackWriterTest, TheSameFilesGiveTheSameBytesInAnyOrder) {
    const PackContents files{{"data/b.txt", "B"}, {"data/a.txt", ""}, {"x", "xx"}, {"data/ab/c", "abc"}};
    PackWriter reversed;
    for (auto it = files.rbegin(); it != files.rend(); ++it) {
        reversed.Add(it->first, std::vector<std::uint8_t>(it->second.begin(), it->second.end()));
    }
    const std::vector<std::uint8_t> image = PackOf(files);
    EXPECT_EQ(reversed.Build().bytes, image);
    // An empty resource still has an offset, so it is told apart from a missing one.
    const auto empty = IndexOf(image).Find("data/a.txt");
    ASSERT_TRUE(empty);
    // Offset 0 is where the header starts, so no stored resource can have it.
    EXPECT_NE(empty->offset, 0u);
    EXPECT_EQ(empty->size, 0u);
}

TEST(PackWriterTest, ALipTrackFollowsItsVoiceLineAndTheRestKeepsNameOrder) {
    const PackContents files{{"v/b.lip", "LB"}, {"v/a.mp3", "MA"}, {"v/b.wav", "WB"}, {"v/a.lip", "LA"},
                             {"v/c.lip", "LC"}, {"v/a.ogg", "OA"}, {"v/b.mp3x", "XB"}};
    const std::vector<std::uint8_t> image = PackOf(files);
    const PackIndex index = IndexOf(image);
    // By name: a.lip a.mp3 a.ogg b.lip b.mp3x b.wav c.lip; each lip with a line moves behind it.
    std::string stored;
    // a.lip goes behind a.mp3, not behind a.ogg, and b.lip passes b.mp3x, which does not count as
    // a voice line. c.lip has no line and keeps its place.
    for (const char* name : {"v/a.mp3", "v/a.lip", "v/a.ogg", "v/b.mp3x", "v/b.wav", "v/b.lip", "v/c.lip"}) {
        const auto span = index.Find(name);
        ASSERT_TRUE(span) << name;
        // Seven files of two bytes make the last 14 bytes of the image, so the third, v/a.ogg, is
        // expected at size - 14 + 4, with no gap between files.
        EXPECT_EQ(span->offset, image.size() - 14 + stored.size()) << name;
        stored.append(image.begin() + span->offset, image.begin() + span->offset + span->size);
    }
    EXPECT_EQ(stored, "MALAOAXBWBLBLC");
}

TEST(PackWriterTest, RefusesNamesThePackCannotTellApart) {
    const struct {
        const char* first;
        // Pairs that differ only in case, in the slash, or in characters the pack's names do not
        // keep apart.
        const char* second;
    } cases[] = {{"Data/Main.cdr", "data/main.CDR"}, {"a/b", "a\\b"}, {"a b", "a(b"}, {"x:y", "x y"}};
    for (const auto& c : cases) {
        PackWriter writer;
        writer.Add(c.first, {1});
        writer.Add(c.second, {2});
        const PackImage image = writer.Build();
        EXPECT_TRUE(image.bytes.empty()) << c.first;
        EXPECT_NE(image.error.find("are the same name"), std::string::npos) << image.error;
    }
    PackWriter empty;
    empty.Add("", {});
    // The empty name is reported by Build, not by Add.
    EXPECT_EQ(empty.Build().error, "a resource has an empty name");
}

TEST(PackWriterTest, PacksAFolderUnderRelativeNamesAndLeavesOutItsOwnOutput) {
    TempDir dir;
    const PackContents files{{"data/config/client/main.cdr", "root"}, {"data/a.txt", "A"}, {"top.bin", "\x01\x02"}};
    for (const auto& [name, text] : files) dir.WriteFile("in/" + name, text);
    dir.MakeDir("in/empty_dir");
    const std::string out = dir.Path("in/res.pak");
    ASSERT_EQ(PackWriter_WriteFolder(dir.Path("in"), out), "");
    const std::string first = dir.ReadFile("in/res.pak");
    // The second run finds the first run's res.pak inside the folder; packing it too would change
    // the bytes.
    ASSERT_EQ(PackWriter_WriteFolder(dir.Path("in"), out), "");
    EXPECT_EQ(dir.ReadFile("in/res.pak"), first);
    // Equality with the in-memory pack also shows that empty_dir adds nothing.
    EXPECT_EQ(std::vector<std::uint8_t>(first.begin(), first.end()), PackOf(files));

    EXPECT_NE(PackWriter_WriteFolder(dir.Path("none"), dir.Path("x.pak")), "");
    EXPECT_FALSE(std::filesystem::exists(dir.Path("x.pak")));
}
