/*
 * Checks which entries of a real directory ListFiles names, in what order, and how it fails.
 */
#include "platform/dir_listing.h"

#include <filesystem>

#include "platform/temp_dir.h"

TEST(DirListingTest, NamesRegularFilesInByteOrder) {
    TempDir dir;
    for (const char* name : {"b.pak", "B.pak", "a.pak", "_x", "z.txt"}) dir.WriteFile(std::string("Res/") + name, name);
    dir.MakeDir("Res/sub.pak");
    std::filesystem::create_symlink(dir.Path("Res/a.pak"), dir.Path("Res/link.pak"));
    std::filesystem::create_symlink(dir.Path("Res/nowhere"), dir.Path("Res/broken.pak"));

    // The directory itself is found case-blind.
    const auto listed = platform::ListFiles(dir.Path("res"));
    ASSERT_FALSE(listed.error);
    // Upper case comes before the underscore and that before lower case (0x42, 0x5F, 0x61). The
    // subdirectory and the broken link are left out despite their .pak names, while a link to a
    // file counts as a file.
    const std::vector<std::string> expected{"B.pak", "_x", "a.pak", "b.pak", "link.pak", "z.txt"};
    EXPECT_EQ(listed.value, expected);
}

TEST(DirListingTest, AMissingDirectoryIsTheMissingFileError) {
    TempDir dir;
    EXPECT_EQ(platform::ListFiles(dir.Path("none")).error.code, platform::kMissingFile);
    dir.WriteFile("file", "x");
    // Listing a plain file fails too.
    EXPECT_TRUE(platform::ListFiles(dir.Path("file")).error);
    EXPECT_TRUE(platform::ListFiles(dir.Root()).value.size() == 1);
}
