// The text file's reader against the tools' writer and against files built by hand.
#include <gtest/gtest.h>

#include "game/gui/text_file.h"
#include "support/byte_stream.h"
#include "support/mutation.h"
#include "text_file_writer.h"
#include "util/stream/byte_order.h"
#include "util/stream/msg_recorder.h"

namespace {

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    std::uint8_t b[4];
    v3d_UtilEncodeU32LE(b, v);
    out.insert(out.end(), b, b + 4);
}

// Takes the length from the view, so embedded zero bytes are copied and no terminator is added.
void PutBytes(std::vector<std::uint8_t>& out, std::string_view text) {
    out.insert(out.end(), text.begin(), text.end());
}

/// One language record: the code, the name, the declared counts, then the index pairs and the blob.
std::vector<std::uint8_t> Record(std::string_view code, std::uint32_t count, std::uint32_t blobSize,
                                 const std::vector<std::pair<std::int32_t, std::uint32_t>>& index,
                                 std::string_view blob) {
    std::vector<std::uint8_t> out;
    PutU32(out, static_cast<std::uint32_t>(code.size()));
    PutBytes(out, code);
    PutU32(out, 4);
    PutBytes(out, "Name");
    // Both counts are written as passed, not derived from the index and the blob, so a test can
    // declare sizes that disagree with the bytes that follow.
    PutU32(out, count);
    PutU32(out, blobSize);
    for (const auto& [id, offset] : index) {
        PutU32(out, static_cast<std::uint32_t>(id));
        PutU32(out, offset);
    }
    PutBytes(out, blob);
    return out;
}

// What one load produced; read stays false and the table stays empty when the wanted language is
// not in the list.
struct Loaded {
    std::vector<gui::TextLanguage> languages;
    gui::TextTable table;
    bool read = false;
};

// Reads the list first, because the table needs the record position found there, then loads one
// language from the same stream. An index beyond the list skips the table and is not an error.
Loaded Load(const std::vector<std::uint8_t>& bytes, MsgRecorder& rec, std::size_t language = 0) {
    Loaded loaded;
    ByteStream stream(bytes);
    loaded.languages = gui::TextFile_ReadLanguages(stream, rec.Handler(), "texts.dat");
    if (language < loaded.languages.size()) {
        loaded.read = loaded.table.Read(stream, loaded.languages[language], rec.Handler(), "texts.dat");
    }
    return loaded;
}

TEST(TextFileTest, RoundTripsLanguagesAndTexts) {
    // The ids are out of order, one is negative and one text is empty. The look-up bisects, so the
    // writer has to sort the index for these to be found.
    const std::vector<TextFileLanguage> written = {
        {"en", "English", {{100200, "Save"}, {100100, "Load %s"}, {-7, ""}, {100300, "Gr\xC3\xBC\xC3\x9F"}}},
        {"de", "Deutsch", {{100100, "Laden %s"}}},
    };
    MsgRecorder rec;
    const std::vector<std::uint8_t> bytes = TextFile_Write(written);
    for (std::size_t l = 0; l < written.size(); ++l) {
        const Loaded loaded = Load(bytes, rec, l);
        ASSERT_EQ(loaded.languages.size(), 2u);
        EXPECT_EQ(loaded.languages[l].code, written[l].code);
        EXPECT_EQ(loaded.languages[l].name, written[l].name);
        EXPECT_EQ(loaded.languages[l].textCount, written[l].texts.size());
        ASSERT_TRUE(loaded.read);
        for (const auto& [id, text] : written[l].texts) EXPECT_EQ(loaded.table.Find(id), text) << id;
        // Lies between two ids that English has, so the search ends between neighbours and not
        // past an end.
        EXPECT_EQ(loaded.table.Find(100101), "");
    }
    EXPECT_TRUE(rec.errors.empty());
    // Two texts under one id have no single answer, so the writer refuses them.
    EXPECT_THROW(TextFile_Write({{"en", "English", {{1, "a"}, {1, "b"}}}}), std::invalid_argument);
}

TEST(TextFileTest, ReadsAHandBuiltRecord) {
    // "Oui" starts at offset 0 and "Non" at 4, so the offsets need not rise with the ids. The view
    // is given its length of 9 because it would otherwise stop at the first zero byte.
    std::vector<std::uint8_t> bytes = Record("fr", 2, 9, {{5, 4}, {9, 0}}, std::string_view("Oui\0Non\0\0", 9));
    MsgRecorder rec;
    const Loaded loaded = Load(bytes, rec);
    ASSERT_EQ(loaded.languages.size(), 1u);
    // Code length, code, name length, name and the two counts: the index starts at byte 22.
    EXPECT_EQ(loaded.languages[0].indexPos, 4 + 2 + 4 + 4 + 8);
    EXPECT_EQ(loaded.table.Find(5), "Non");
    EXPECT_EQ(loaded.table.Find(9), "Oui");
}

TEST(TextFileTest, ACutRecordEndsTheListAndIsReportedWhereItStarts) {
    const std::vector<std::uint8_t> first = Record("en", 1, 2, {{1, 0}}, std::string_view("a\0", 2));
    const std::vector<std::uint8_t> second = Record("de", 1, 2, {{1, 0}}, std::string_view("b\0", 2));
    // Starts at 1, since a cut of 0 leaves a whole file with nothing to report, and stops one byte
    // short of the complete record. So the cut falls in turn into the lengths, the strings, the
    // counts, the index and the blob.
    for (std::size_t cut = 1; cut < second.size(); ++cut) {
        std::vector<std::uint8_t> bytes = first;
        bytes.insert(bytes.end(), second.begin(), second.begin() + static_cast<std::ptrdiff_t>(cut));
        MsgRecorder rec;
        const Loaded loaded = Load(bytes, rec);
        ASSERT_EQ(loaded.languages.size(), 1u) << cut;
        EXPECT_EQ(loaded.table.Find(1), "a");
        ASSERT_EQ(rec.ErrorCount(), 1) << cut;
        // The reported position is the start of the cut record, which is the size of the first
        // one, wherever inside the record the bytes ran out.
        EXPECT_EQ(std::string(rec.errors[0].msg.GetArg(1).View()), std::to_string(first.size()));
    }
}

TEST(TextFileTest, SizesThatWrapIn32BitsAreCutShort) {
    // 8 x 0x20000000 is 2^32: in 32 bits the index would take no room at all.
    std::vector<std::uint8_t> bytes = Record("en", 0x20000000u, 2, {}, std::string_view("a\0", 2));
    MsgRecorder rec;
    EXPECT_TRUE(Load(bytes, rec).languages.empty());
    // The blob would start at byte 22, and 22 + 4294967295 wraps to 21 in 32 bits, which would
    // look as if it fitted the file.
    bytes = Record("en", 0, 0xFFFFFFFFu, {}, "");
    EXPECT_TRUE(Load(bytes, rec).languages.empty());
    std::vector<std::uint8_t> hugeCode;
    // A code length close to 4 GiB with two bytes behind it; taken as a signed number it would be
    // -16.
    PutU32(hugeCode, 0xFFFFFFF0u);
    PutBytes(hugeCode, "en");
    EXPECT_TRUE(Load(hugeCode, rec).languages.empty());
}

TEST(TextFileTest, KeepsSixteenLanguages) {
    std::vector<TextFileLanguage> many;
    for (int i = 0; i < 18; ++i) many.push_back({"l" + std::to_string(i), "Language", {{1, std::to_string(i)}}});
    MsgRecorder rec;
    // Index 15 is the last language kept of the 18 written. The image and the stream are both gone
    // when Find runs below, so the table has to hold its texts itself.
    const Loaded loaded = Load(TextFile_Write(many), rec, 15);
    ASSERT_EQ(loaded.languages.size(), 16u);
    EXPECT_EQ(loaded.languages[15].code, "l15");
    EXPECT_EQ(loaded.table.Find(1), "15");
    EXPECT_EQ(rec.LastCode(), "game/gui/text_file.too_many");
}

TEST(TextFileTest, OffsetsOutsideTheBlobGiveEmptyTextsAndTheLastTextIsTerminated) {
    // The blob has 6 bytes. Offset 3 reaches "cde", which runs to the blob's end; offset 6 is the
    // first one outside, and 0xFFFFFFFF is far beyond it.
    const std::vector<std::uint8_t> bytes =
        Record("en", 4, 6, {{1, 0}, {2, 3}, {3, 6}, {4, 0xFFFFFFFFu}}, std::string_view("ab\0cde", 6));
    MsgRecorder rec;
    const Loaded loaded = Load(bytes, rec);
    EXPECT_EQ(loaded.table.Find(1), "ab");
    EXPECT_EQ(loaded.table.Find(2), "cde") << "the blob's last text has no terminator of its own";
    EXPECT_EQ(loaded.table.Find(3), "");
    EXPECT_EQ(loaded.table.Find(4), "");
}

TEST(TextFileTest, AnIndexOutOfOrderMissesTexts) {
    const std::vector<std::uint8_t> bytes =
        Record("en", 3, 6, {{30, 0}, {10, 2}, {20, 4}}, std::string_view("a\0b\0c\0", 6));
    MsgRecorder rec;
    const Loaded loaded = Load(bytes, rec);
    // The search probes the middle entry, 10, and goes right, where 20 lies. For 30 it goes right
    // as well, away from the first slot where 30 was put.
    EXPECT_EQ(loaded.table.Find(20), "c");
    EXPECT_EQ(loaded.table.Find(30), "") << "bisection does not find an id placed out of order";
}

TEST(TextFileTest, DamagedFilesAreReadInsideTheirBytes) {
    std::vector<TextFileLanguage> languages = {
        {"en", "English", {{100087, "Slot %d"}, {100136, "Saved %s"}, {100001, "\xE2\x82\xAC"}}},
        {"de", "Deutsch", {{100087, "Platz %d"}}},
    };
    const std::vector<std::uint8_t> image = TextFile_Write(languages);
    // Returns nothing because the ASSERT macros need a void function; a failed one leaves this
    // call alone, not the whole test. The result of table.Read is ignored, since a damaged file
    // may be refused, but the look-ups must still work afterwards.
    const auto read = [](std::span<const std::uint8_t> bytes) {
        MsgRecorder rec;
        ByteStream stream(bytes);
        const std::vector<gui::TextLanguage> list = gui::TextFile_ReadLanguages(stream, rec.Handler(), "texts.dat");
        ASSERT_EQ(stream.ReadsPastEnd(), 0);
        for (const gui::TextLanguage& language : list) {
            gui::TextTable table;
            table.Read(stream, language, rec.Handler(), "texts.dat");
            ASSERT_EQ(stream.ReadsPastEnd(), 0);
            // Asking for the size makes the look-up run without judging the text, which damage may
            // have changed. Id 0 is not in the image, so a miss is tried too.
            for (const std::int32_t id : {100087, 100136, 100001, 0}) (void)table.Find(id).size();
        }
    };
    const MutationReport mutations = RunMutations(image, 106, 3000, read);
    EXPECT_TRUE(mutations.failures.empty()) << mutations.Summary();
    const MutationReport truncations = RunTruncations(image, read);
    EXPECT_TRUE(truncations.failures.empty()) << truncations.Summary();
}

}  // namespace
