/*
 * Checks the pack scan and the process-wide tables it fills: which installations are refused and
 * with which message box, which files count as packs, and how voice packs are grouped into
 * languages and opened. The tests write files through PackDir, scan, then query the PackFile
 * functions. PackDir keeps the boxes instead of showing them and resets the pack state when it
 * goes, so one case does not see the packs of another.
 */
#include "app/pack/pack_file.h"

#include "app/pack/pack_dir.h"

TEST(PackFileTest, ABrokenInstallationIsRefusedWithItsBox) {
    const std::string broken = "Pack files expected in 'bin\\res\\', but not found.";
    std::vector<std::uint8_t> cut = PackOf({{"data/config/client/main.cdr", std::string(3000, 'x')}});
    // Cuts a pack with 3000 bytes of content down to 500, so that it is refused for its index and
    // not as foreign or too short, which are cases of their own below.
    cut.resize(500);
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
        const char* caption;
        // The test's directory stands in the middle of the text and changes from run to run, so
        // only the start and the end are compared. An empty textEnd matches any text.
        std::string textStart;
        std::string textEnd;
    } cases[] = {
        {"no packs", {{"readme.txt", {'x'}}}, "Broken installation", broken, ""},
        {"no init.pak", {{"common.pak", PackOf({{"a", "1"}})}}, "Broken installation", broken, ""},
        {"truncated init.pak",
         {{"init.pak", cut}},
         "File access error",
         "Error opening ",
         "init.pak: the pack file is damaged: its index runs past the end of the file"},
        {"foreign init.pak",
         {{"init.pak", std::vector<std::uint8_t>(100, 'z')}},
         "File access error",
         "Error opening ",
         "init.pak: not a pack file"},
        {"tiny init.pak",
         {{"init.pak", {'k', 'v', 't'}}},
         "File access error",
         "Error opening ",
         "init.pak: the file is too short to be a pack file"},
    };
    for (const auto& c : cases) {
        // Made anew for each case: its constructor empties the list of boxes, which the check for
        // exactly one box relies on.
        PackDir dir;
        for (const auto& [name, bytes] : c.files) dir.Bytes(name, bytes);
        EXPECT_EQ(dir.Scan(), 0) << c.what;
        ASSERT_EQ(ShownBoxes().size(), 1u) << c.what;
        EXPECT_EQ(ShownBoxes()[0].caption, c.caption);
        EXPECT_EQ(ShownBoxes()[0].text.rfind(c.textStart, 0), 0u) << ShownBoxes()[0].text;
        EXPECT_TRUE(ShownBoxes()[0].text.ends_with(c.textEnd)) << ShownBoxes()[0].text;
    }
    PackDir missing;
    // A directory that does not exist gets the same box as one without packs.
    EXPECT_EQ(PackFile_ScanPacksIn(missing.Path("nowhere")), 0);
    EXPECT_EQ(ShownBoxes().at(0).text, broken);
}

TEST(PackFileTest, ScanOpensEveryPackCaseBlindInSortedOrder) {
    PackDir dir;
    dir.Pack("init.pak", {{"a", "1"}});
    dir.Pack("B.PAK", {{"b", "2"}});
    dir.Pack("c.Pak", {{"c", "3"}});
    dir.Loose("notes.txt", "not a pack");
    EXPECT_EQ(dir.Scan(), 3);
    EXPECT_TRUE(ShownBoxes().empty());
    EXPECT_EQ(PackFile_GetPackDir(), dir.Path());
    EXPECT_NE(PackFile_FindPack("B.PAK"), nullptr);
    EXPECT_EQ(PackFile_FindPack("b.pak"), nullptr);  // the pack table itself compares exactly
    EXPECT_EQ(PackFile_FindPack("notes.txt"), nullptr);
}

TEST(PackFileTest, VoiceLanguagesLoadNumberedPacksUntilOneIsMissing) {
    PackDir dir;
    dir.Pack("init.pak", {{"a", "1"}});
    dir.Pack("vox_en_00.pak", {{"v0", "en0"}});
    dir.Pack("vox_en_01.pak", {{"v1", "en1"}});
    dir.Pack("vox_en_03.pak", {{"v3", "en3"}});
    dir.Bytes("vox_de_00.pak", std::vector<std::uint8_t>(64, 'x'));
    dir.Pack("VOX_fr_00.pak", {{"f", "fr"}});
    // Six includes vox_de_00.pak, although its bytes are not a pack; that shows only when the
    // language is selected.
    ASSERT_EQ(dir.Scan(), 6);
    PackFile_ScanVoiceLanguages();
    const std::vector<std::string> languages(PackFile_GetVoiceLanguages().begin(), PackFile_GetVoiceLanguages().end());
    // A language is listed once however many packs it has. "fr" comes first because the capitals
    // of VOX_fr_00.pak sort before small letters.
    EXPECT_EQ(languages, (std::vector<std::string>{"fr", "de", "en"}));

    EXPECT_TRUE(PackFile_SelectVoiceLanguage("en"));
    // Packs 00 and 01 are opened; 02 is missing, which ends the search, so 03 is not reached.
    // Selecting "en" a second time must leave these two and not add them again.
    ASSERT_EQ(PackFile_GetVoicePacks().size(), 2u);
    EXPECT_EQ(PackFile_GetVoicePacks()[1].pack, PackFile_FindPack("vox_en_01.pak"));
    EXPECT_TRUE(PackFile_GetVoicePacks()[1].index.Find("V1"));
    EXPECT_TRUE(PackFile_SelectVoiceLanguage("en"));
    EXPECT_EQ(PackFile_GetVoicePacks().size(), 2u);
    EXPECT_FALSE(PackFile_SelectVoiceLanguage(""));

    // A language without a usable pack is not recorded, so asking again does not pretend it loaded.
    EXPECT_FALSE(PackFile_SelectVoiceLanguage("de"));
    EXPECT_FALSE(PackFile_SelectVoiceLanguage("de"));
    EXPECT_EQ(PackFile_GetVoiceLanguage(), "");
    EXPECT_TRUE(PackFile_GetVoicePacks().empty());
    EXPECT_FALSE(PackFile_SelectVoiceLanguage("fr"));  // listed case-blind, but opened by its exact name
}

TEST(PackFileTest, NoFixedTableBoundsThePacksTheLanguagesOrTheNames) {
    PackDir dir;
    const std::string longName = "data/" + std::string(600, 'n') + "/" + std::string(300, 'm') + ".txt";
    dir.Pack("init.pak", {{longName, "long"}, {longName + "x", "longer"}});
    for (int i = 0; i < 300; ++i) dir.Pack("level" + std::to_string(i) + ".pak", {{"l", std::to_string(i)}});
    std::vector<std::string> codes;
    for (char c = 'a'; c < 'a' + 20; ++c) {
        codes.push_back(std::string{c, 'q'});
        dir.Pack("vox_" + codes.back() + "_00.pak", {{"v", codes.back()}});
    }
    // One init.pak, 300 level packs and 20 voice packs, whose languages run from "aq" to "tq".
    ASSERT_EQ(dir.Scan(), 321);
    EXPECT_TRUE(ShownBoxes().empty());
    PackFile_ScanVoiceLanguages();
    EXPECT_EQ(std::vector<std::string>(PackFile_GetVoiceLanguages().begin(), PackFile_GetVoiceLanguages().end()),
              codes);
    ASSERT_TRUE(PackFile_SelectVoiceLanguage(codes.back()));
    ASSERT_EQ(PackFile_GetVoicePacks().size(), 1u);
    EXPECT_EQ(PackFile_GetVoicePacks()[0].pack, PackFile_FindPack("vox_tq_00.pak"));

    ASSERT_TRUE(PackFile_SetLevelPackage("level299.pak"));
    EXPECT_TRUE(PackFile_GetLevelIndex().Find("L"));
    ASSERT_TRUE(PackFile_SetLevelPackage("init.pak"));
    // The name has 910 characters. The two names in the pack differ only by a final "x", so the
    // sizes 4 and 6 show which was found, and a name one character short must not match as a
    // prefix.
    const auto found = PackFile_GetLevelIndex().Find(longName);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->size, 4u);
    EXPECT_EQ(PackFile_GetLevelIndex().Find(longName + "x")->size, 6u);
    EXPECT_FALSE(PackFile_GetLevelIndex().Find(longName.substr(0, longName.size() - 1)));
}
