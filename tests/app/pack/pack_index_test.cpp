/*
 * Checks pack name lookup against images held in memory: bytes go through a reader into Load, Find
 * turns a name into an offset and size, and the bytes at that range are compared with the text
 * stored. One group of images comes from the pack writer, with a folding rule written out here by
 * hand as the independent answer to which names must be found. The other group is assembled node
 * by node, to get trie shapes and broken links chosen exactly. The reader views the image without
 * owning it, so each test keeps the bytes in a local beside the index.
 */
#include "app/pack/pack_index.h"

#include <random>
#include <set>

#include "app/pack/pack_images.h"
#include "support/mutation.h"

namespace {

/// The name as the pack compares it: every byte replaced by its class, taken from the table by hand.
std::string Folded(std::string_view name) {
    // Case and slashes are folded before the class test, or capitals and backslashes would fall
    // into the space class. For example "DATA\Main:1" becomes "data/main 1".
    std::string folded;
    for (char c : name) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c == '\\') c = '/';
        // Space is missing from this list because it stands for the shared class: ':', '(', a zero
        // byte and bytes above 127 all become a space too.
        const bool own = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '\n' || c == '\r' ||
                         c == '-' || c == '_' || c == '.';
        folded += own ? c : ' ';
    }
    return folded;
}

/// Builds images by hand in the form where each resource is the code-0 child of the node that covers
/// its whole name.
struct HandPack {
    // One block of 44 entries, a slot for each code from 0 to 43. The root's children sit here at
    // the index equal to their code, so 'a' is entry 1.
    std::vector<PackNode> nodes = std::vector<PackNode>(44);
    // The leading zero byte makes offset 0 an empty label, which nodes without label codes use.
    std::vector<std::uint8_t> blob{0};
    std::vector<std::uint8_t> data{'D', 'A', 'T', 'A'};

    // Appends a zero-terminated label and returns the offset where it starts. On a new pack,
    // Label({3}) returns 1 and leaves the blob as 0, 3, 0.
    std::uint32_t Label(std::initializer_list<std::uint8_t> codes) {
        const auto at = static_cast<std::uint32_t>(blob.size());
        blob.insert(blob.end(), codes);
        blob.push_back(0);
        return at;
    }
    std::vector<std::uint8_t> Image() const {
        // Zero-filled, so the count at offset 16 stays 0 and no trailing table is declared.
        std::vector<std::uint8_t> out(24 + 20 * nodes.size());
        std::copy(kPackMagic.begin(), kPackMagic.end(), out.begin());
        PackFile_PutU32(std::span(out).subspan(12).first<4>(), static_cast<std::uint32_t>(nodes.size()));
        PackFile_PutU32(std::span(out).subspan(20).first<4>(), static_cast<std::uint32_t>(blob.size()));
        for (std::size_t n = 0; n < nodes.size(); ++n) {
            PackFile_EncodeNode(std::span(out).subspan(24 + 20 * n).first<20>(), nodes[n]);
        }
        out.insert(out.end(), blob.begin(), blob.end());
        out.insert(out.end(), data.begin(), data.end());
        return out;
    }
    /// The offset of the data bytes in the image.
    std::uint32_t DataAt() const { return static_cast<std::uint32_t>(24 + 20 * nodes.size() + blob.size()); }
};

}  // namespace

TEST(PackIndexTest, ClassesFoldCaseSlashesAndUnlistedBytes) {
    // Includes the neighbours of the letter ranges ('@', '[', '`', '{'), where a comparison off by
    // one would show. Bytes are held as int so that 200 and 255 can be written as they are,
    // whatever the sign of char.
    const struct {
        int byte;
        int code;
    } cases[] = {{'A', 1},  {'a', 1},  {'Z', 26}, {'z', 26}, {'\\', 27}, {'/', 27}, {'\n', 28}, {'\r', 29},
                 {'-', 30}, {'_', 31}, {':', 32}, {' ', 32}, {'(', 32},  {200, 32}, {0, 32},    {'.', 33},
                 {'0', 34}, {'9', 43}, {'@', 32}, {'[', 32}, {'`', 32},  {'{', 32}, {255, 32}};
    for (const auto& c : cases) EXPECT_EQ(PackFile_ClassCode(static_cast<char>(c.byte)), c.code) << c.byte;
}

TEST(PackIndexTest, FindsExactlyTheStoredNamesAmongPrefixesAndNearMisses) {
    // Names with long shared prefixes, names that are prefixes of others and every class of byte.
    std::mt19937 rng(5);
    const std::string alphabet = "abAB/\\_-.09 :(x";
    std::set<std::string> folded;
    PackContents files;
    for (const char* name : {"a", "ab", "abc", "data/", "data/main.cdr", "DATA/Main.cdrx", "zz", "x-y_z.0"}) {
        // Names that fold alike are one name to the index, so just the first is stored; a second
        // would make the expected text ambiguous.
        if (folded.insert(Folded(name)).second) files[name] = name;
    }
    while (files.size() < 400) {
        std::string name = "data/" + std::string(1 + rng() % 3, 'q');
        for (std::size_t n = rng() % 12; n > 0; --n) name += alphabet[rng() % alphabet.size()];
        // The text repeats the name, so a lookup that lands on another resource shows up as a
        // wrong text.
        if (folded.insert(Folded(name)).second) files[name] = "#" + name;
    }
    const std::vector<std::uint8_t> image = PackOf(files);
    const PackIndex index = IndexOf(image);
    std::map<std::string, std::string> byFolded;
    for (const auto& [name, text] : files) byFolded[Folded(name)] = text;

    // Every stored name and every edit of one: found exactly when its folded form was stored.
    std::set<std::string> probes{"", "d", "data", "zdata/", "zzz", "b"};
    for (const auto& [name, text] : files) {
        probes.insert(name);
        for (std::size_t cut = 0; cut < name.size(); ++cut) probes.insert(name.substr(0, cut));
        for (char extra : {'a', '/', ' ', '\0'}) probes.insert(name + extra);
        for (std::size_t at = 0; at < name.size(); ++at) {
            std::string changed = name;
            // A 'q' becomes 'r' and anything else 'q', so the edit always changes the byte. The
            // result may still be another stored name, which the folded map decides.
            changed[at] = changed[at] == 'q' ? 'r' : 'q';
            probes.insert(changed);
            // Changes one byte to its other spelling, which leaves the folded form alone, so this
            // probe must still be found.
            std::string upper = name;
            if (upper[at] >= 'a' && upper[at] <= 'z') upper[at] = static_cast<char>(upper[at] - 32);
            if (upper[at] == '/') upper[at] = '\\';
            probes.insert(upper);
        }
    }
    int found = 0;
    for (const std::string& probe : probes) {
        const auto expected = byFolded.find(Folded(probe));
        const auto span = index.Find(probe);
        // A zero byte folds to a space, so "ab" plus a zero byte could match a stored "ab ". Find
        // must refuse it all the same, hence the separate test.
        if (expected == byFolded.end() || probe.find('\0') != std::string::npos) {
            EXPECT_FALSE(span) << '"' << probe << '"';
        } else {
            ASSERT_TRUE(span) << '"' << probe << '"';
            EXPECT_EQ(TextAt(image, *span), expected->second);
            ++found;
        }
    }
    // The 400 stored names account for 400 hits by themselves; going beyond that proves that
    // respelled names were found too.
    EXPECT_GT(found, 400);
    EXPECT_EQ(PackFile_Lookup(index, "zdata/"), 0u);
    const auto main = index.Find("DATA\\MAIN.CDR");
    ASSERT_TRUE(main);
    // The offset fills the low 32 bits and the size the high 32. The text here is the 13-byte
    // name, so the value is 13 * 2^32 plus the offset; a missing name gives 0.
    EXPECT_EQ(PackFile_Lookup(index, "data/main.cdr"), std::uint64_t{main->offset} | std::uint64_t{main->size} << 32);
}

TEST(PackIndexTest, ReadsTriesWhoseResourcesHangUnderCodeZero) {
    // "ab": the root's slot 1 holds the key "ab" (label code 2, last position 1); its code-0 child at
    // 44 holds the resource. "a" ends under code 0 of a node whose key is "a" alone.
    HandPack pack;
    pack.nodes.resize(88);
    // A child sits at its parent's base plus its code. "a" takes slot 1, then the end of the name,
    // code 0, leads to 44 + 0. "ab" goes from slot 1 to 44 + 2 = 46, then to 66 + 0.
    pack.nodes[1] = {0, 0, 44, 0, 0};                    // key "a"
    pack.nodes[44] = {0, 0, 0, 1, 0};                    // "a" itself, placed below
    pack.nodes[44 + 2] = {0, 0, 66, 1, 0};               // key "ab"
    pack.nodes[66] = {0, 0, 0, 2, 0};                    // "ab"
    pack.nodes[67] = {0, 0, 0, -1, 0};                   // unused
    pack.nodes[1 + 25] = {0, 0, 0, 2, pack.Label({3})};  // key "yc" with no children: matches nothing
    // Set after the resize and the label, since both move the data: 24 + 20 * 88 + 3 puts it at
    // 1787.
    pack.nodes[44].dataOffset = pack.DataAt();
    pack.nodes[44].dataSize = 1;
    pack.nodes[66].dataOffset = pack.DataAt() + 1;
    pack.nodes[66].dataSize = 3;
    const std::vector<std::uint8_t> image = pack.Image();
    const PackIndex index = IndexOf(image);
    ASSERT_TRUE(index.Find("A"));
    EXPECT_EQ(TextAt(image, *index.Find("A")), "D");
    ASSERT_TRUE(index.Find("aB"));
    EXPECT_EQ(TextAt(image, *index.Find("aB")), "ATA");
    for (const char* miss : {"", "abc", "aa", "b", "yc", "y", "ac"}) EXPECT_FALSE(index.Find(miss)) << miss;
}

TEST(PackIndexTest, RefusesPacksWhoseHeaderDoesNotFitTheFile) {
    const std::vector<std::uint8_t> good = PackOf({{"a", "1"}});
    // Damages one 32-bit header field of a fresh copy, so each case has a single reason to be
    // refused.
    auto withCount = [&](std::size_t at, std::uint32_t value) {
        std::vector<std::uint8_t> bad = good;
        PackFile_PutU32(std::span(bad).subspan(at).first<4>(), value);
        return bad;
    };
    std::vector<std::uint8_t> foreign = good;
    foreign[11] = '2';
    // The header takes 24 bytes, and 904 is 24 + 20 * 44, which leaves nothing for the blob. The
    // huge counts catch sums made in 32 bits: 24 + 20 * 0xFFFFFFFF would wrap to 4 and seem to
    // fit.
    const struct {
        const char* what;
        std::vector<std::uint8_t> image;
        PackIndexFault fault;
    } cases[] = {
        {"empty", {}, PackIndexFault::TooShort},
        {"header only half", std::vector<std::uint8_t>(good.begin(), good.begin() + 20), PackIndexFault::TooShort},
        {"other magic", foreign, PackIndexFault::WrongMagic},
        {"cut after the nodes", std::vector<std::uint8_t>(good.begin(), good.begin() + 904),
         PackIndexFault::TablesPastEnd},
        {"huge node count", withCount(12, 0xFFFFFFFFu), PackIndexFault::TablesPastEnd},
        {"huge trailing table", withCount(16, 0x40000000u), PackIndexFault::TablesPastEnd},
        {"huge blob", withCount(20, 0xFFFFFFF0u), PackIndexFault::TablesPastEnd},
    };
    for (const auto& c : cases) {
        PackIndex index;
        EXPECT_EQ(index.Load(ReaderOf(c.image), c.image.size()), c.fault) << c.what;
        EXPECT_FALSE(index.IsLoaded());
        EXPECT_FALSE(index.Find("a"));
        EXPECT_NE(std::string(PackFile_IndexFaultText(c.fault)), "");
    }
    // The claimed size of 1000 is enough for a header, so the refusal comes from the reader and
    // not from the length.
    PackIndex failing;
    EXPECT_EQ(failing.Load([](std::uint64_t, std::span<std::uint8_t>) { return false; }, 1000),
              PackIndexFault::ReadFailed);
}

// Loading accepts this pack, as IndexOf expects no fault, so the bad links have to be caught
// during lookup.
TEST(PackIndexTest, ANodeThatLeadsOutsideThePackIsNotFound) {
    HandPack pack;
    pack.nodes[1] = {0, 0, -1000, 0, 0};       // "a": children below entry 0
    pack.nodes[2] = {0, 0, 0, 1, 9999};        // "b?": label beyond the blob
    pack.nodes[3] = {1, 4000, 0, 1, 0};        // "c": data past the end of the file
    // For "dz" the child would be 0x7FFFFFFF + 26, beyond a signed 32-bit index.
    pack.nodes[4] = {0, 0, 0x7FFFFFFF, 0, 0};  // "d": the child index overflows 32 bits
    pack.nodes[5] = {0, 0, 0, 3, static_cast<std::uint32_t>(pack.blob.size() - 1)};  // "e": label too short
    // Must follow entry 5, which took the offset of the old last byte. Code 7 is 'g', so "fg"
    // matches up to the blob's end, where no zero follows.
    pack.blob.push_back(7);                                                          // a label that never ends
    pack.nodes[6] = {0, 0, 0, 1, static_cast<std::uint32_t>(pack.blob.size() - 1)};
    const std::vector<std::uint8_t> image = pack.Image();
    const PackIndex index = IndexOf(image);
    for (const char* name : {"a", "ab", "bx", "c", "dz", "d9", "eabc", "fg"}) EXPECT_FALSE(index.Find(name)) << name;
}

TEST(PackIndexTest, SurvivesDamagedImages) {
    PackContents files;
    // Sizes run from 0 to 59 bytes, so an empty resource is among them.
    for (int i = 0; i < 60; ++i)
        files["data/dir" + std::to_string(i % 7) + "/file" + std::to_string(i)] = std::string(i, 'x');
    const std::vector<std::uint8_t> image = PackOf(files);
    const MutationReport report = RunMutations(image, 11, 3000, [&](std::span<const std::uint8_t> bytes) {
        PackIndex index;
        if (index.Load(ReaderOf(bytes), bytes.size()) != PackIndexFault::None) return;
        for (const auto& entry : files) {
            // Damage may lose a name or lead it to other bytes, and both are accepted. The sum is
            // made in 64 bits so that a large offset cannot wrap round and pass.
            if (const auto span = index.Find(entry.first)) {
                // A found range lies inside the file, whatever the damage.
                ASSERT_LE(std::uint64_t{span->offset} + span->size, bytes.size());
            }
        }
    });
    EXPECT_TRUE(report.failures.empty()) << report.Summary();
    EXPECT_GT(report.returned, 0);
}
