// Damaged Quilm text through the load entry point, in every encoding the writer produces: a text as
// a person writes it (comments, "@" and "&" forms, escapes, every kind of number) and the same tree
// as the writer lays it out. Each case must end in reports (or in a thrown message without a
// handler), with a tree no larger than the text can hold, since every field and value takes a byte;
// whatever the reader made of the damage, the writer must write so that it reads back the same.
//
// A load costs about 2.5 ms under the sanitizers, most of it the reader's block buffer, so a case
// loads once with a handler and then, in turn, either without one or written and read back.
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "support/mutation.h"

#include "util/quilm/byte_stream.h"
#include "util/quilm/load_store.h"
#include "util/quilm/tree_dump.h"
#include "util/stream/msg_recorder.h"
#include "util/stream/stream_text.h"

namespace {

using Image = std::vector<std::uint8_t>;

constexpr int kEncodings[] = {1, 3, 4, 5};

// Every construct of the text form; non-ASCII characters stand only in strings and comments, where
// "ascii" writes them as escapes. The die beyond U+FFFF is a surrogate pair in UTF-16.
constexpr const char* kLevelText =
    "# Harbour level, north side.\n"
    "greeting \"gr\xC3\xBC\xC3\x9F"
    "e \xE2\x82\xAC \xF0\x9F\x8E\xB2\"   # gr\xC3\xBC\xC3\x9F"
    "e\r\n"
    "level \"harbour \\\"north\\\"\\tside\"   # behind a value\n"
    "version 2 0x1F -17 017 +5 0 -0x10\n"
    "scale 1.5 -0.25 2. 1e+010 -6.25e-002 2.5e+3 0.0\n"
    "@ debug 1 2 3\n"
    "flags 1 @ 2 3 @ { off 1 } \"kept\" @ \"dropped\"\n"
    "title \"Caf\\u00e9 \" & \"\\x41\\x42\" & \"\\l0001f600 end\\\\\"\n"
    "actor\n"
    "{\n"
    "    name \"door\"\n"
    "    pos 1.0 2.0 3.0\n"
    "    child { name \"hinge\" limits -90 90 { nested { deep { deeper \"bottom\" } } } }\n"
    "    @ child { name \"ghost\" }\n"
    "    events { on_open \"play \\\"creak\\\"\" & \" loud\" 0.5 } { }\n"
    "}\n"
    "empty\n"
    "list { } { } { a 1 } \"\" 7\n"
    "$ nothing here is read { \"\n";

// The tree of that text, worked out by hand.
constexpr const char* kLevelTree =
    "greeting(\"gr\xC3\xBC\xC3\x9F"
    "e \xE2\x82\xAC \xF0\x9F\x8E\xB2\") "
    "level(\"harbour \"north\"\tside\") version(2 31 -17 15 5 0 -16) "
    "scale(1.5f -0.25f 2f 1e+10f -0.0625f 2500f 0f) flags(1 3 \"kept\") "
    "title(\"Caf\xC3\xA9 AB\xF0\x9F\x98\x80 end\\\") "
    "actor({name(\"door\") pos(1f 2f 3f) "
    "child({name(\"hinge\") limits(-90 90 {nested({deep({deeper(\"bottom\")})})})}) "
    "events({on_open(0.5f \"play \"creak\" loud\")} {})}) "
    "empty() list(7 \"\" {} {} {a(1)})";

/// The text in the encoding, with the byte-order mark the store entry point writes.
Image Encoded(int encoding) {
    auto stream = MakeByteStream("");
    v3d_UtilStreamPutBom(stream.Get(), encoding);
    v3d_UtilStreamPutChars(stream.Get(), encoding, kLevelText);
    return Image(stream->bytes.begin(), stream->bytes.end());
}

v3d_CUtilQlmChunkPtr Load(std::string bytes, v3d_CUtilMsgHandler* handler, int piece, int* format = nullptr) {
    v3d_CUtilPtr<ByteStream> stream(new ByteStream(std::move(bytes), "level.qlm", piece));
    int found = -1;
    v3d_CUtilQlmChunkPtr tree;
    v3d_UtilQlmLoadChunk(handler, "load", stream.Get(), true, found, tree);
    if (format != nullptr) *format = found;
    return tree;
}

std::string Store(v3d_CUtilQlmChunk* tree, v3d_CUtilMsgHandler* handler, int format) {
    auto stream = MakeByteStream("");
    v3d_UtilQlmStoreChunk(handler, "store", stream.Get(), false, format, tree);
    return stream->bytes;
}

// Fields, values and sub-chunks of the tree, the root included.
std::int64_t Nodes(const v3d_CUtilQlmChunk& chunk) {
    std::int64_t n = 1;
    for (const v3d_CUtilQlmFieldPtr& field : chunk.m_Fields) {
        n += 1 + field->m_Ints.GetCount() + field->m_Floats.GetCount() + field->m_Strs.GetCount();
        for (const v3d_CUtilQlmChunkPtr& sub : field->m_Chunks) n += Nodes(*sub);
    }
    return n;
}

/// A float written with six significant digits and read back; one that is not finite comes back 0.
bool SameFloat(float stored, float back) {
    if (!std::isfinite(stored)) return back == 0.0f;
    return std::fabs(back - stored) <= 6e-6f * std::fabs(stored) + 1.5e-45f;
}

/// Where the tree read back differs from the stored one; "" where nothing does.
std::string Difference(const v3d_CUtilQlmChunk& stored, const v3d_CUtilQlmChunk& back) {
    if (stored.m_Fields.GetCount() != back.m_Fields.GetCount()) return "field count";
    for (int i = 0; i < stored.m_Fields.GetCount(); ++i) {
        const v3d_CUtilQlmField& s = *stored.m_Fields.GetAt(i);
        const v3d_CUtilQlmField& b = *back.m_Fields.GetAt(i);
        const std::string at = std::string(s.m_Name.View()) + "#" + std::to_string(i);
        if (s.m_Name != b.m_Name) return at + " name";
        if (s.m_Ints.GetCount() != b.m_Ints.GetCount() || s.m_Floats.GetCount() != b.m_Floats.GetCount() ||
            s.m_Strs.GetCount() != b.m_Strs.GetCount() || s.m_Chunks.GetCount() != b.m_Chunks.GetCount())
            return at + " value counts";
        for (int k = 0; k < s.m_Ints.GetCount(); ++k)
            if (s.m_Ints[k] != b.m_Ints[k]) return at + " int " + std::to_string(k);
        for (int k = 0; k < s.m_Floats.GetCount(); ++k)
            if (!SameFloat(s.m_Floats[k], b.m_Floats[k])) return at + " float " + std::to_string(k);
        for (int k = 0; k < s.m_Strs.GetCount(); ++k)
            if (s.m_Strs[k] != b.m_Strs[k]) return at + " string " + std::to_string(k);
        for (int k = 0; k < s.m_Chunks.GetCount(); ++k) {
            const std::string inner = Difference(*s.m_Chunks.GetAt(k), *b.m_Chunks.GetAt(k));
            if (!inner.empty()) return at + " chunk " + std::to_string(k) + ": " + inner;
        }
    }
    return "";
}

struct Counts {
    int cases = 0;
    int reported = 0;
};

/// The reader of every case: a load with a handler, which returns whatever the damage; then either
/// a load without a handler, which throws the first report, or the tree written in the encoding it
/// was found in and read back.
MutationReader DamagedTextReader(Counts& counts) {
    return [&counts](std::span<const std::uint8_t> bytes) {
        const int round = ++counts.cases;
        const std::string text(bytes.begin(), bytes.end());
        // Pieces of a few bytes put block ends inside characters and tokens.
        const int piece = round % 4 < 2 ? 1 << 30 : 5;
        MsgRecorder rec;
        int format = -1;
        v3d_CUtilQlmChunkPtr tree = Load(text, rec.Handler(), piece, &format);
        ASSERT_TRUE(tree) << round;
        EXPECT_LE(Nodes(*tree), static_cast<std::int64_t>(bytes.size()) + 1) << round;
        if (rec.ErrorCount() > 0) ++counts.reported;

        if (round % 2 == 0) {
            Load(text, nullptr, piece);
            return;
        }
        // Damage that makes the text look binary is read as binary; it is written back as text.
        const int encoding = format == v3d_UtilQlmFormatBinary || format == 0 ? 1 : format;
        // Writing and reading back reports nothing but floats that are not finite.
        MsgRecorder again;
        const v3d_CUtilQlmChunkPtr back = Load(Store(tree.Get(), again.Handler(), encoding), again.Handler(), piece);
        EXPECT_EQ(Difference(*tree, *back), "") << round << " " << DumpChunk(tree.Get());
        for (const auto& e : again.errors)
            EXPECT_EQ(e.msg.m_Code, "util/quilm/util_qlm_text.float_not_finite") << round;
    };
}

void ExpectSurvives(const Image& image, std::uint32_t seed, int cases) {
    Counts counts;
    const MutationReport report = RunMutations(image, seed, cases, DamagedTextReader(counts));
    EXPECT_TRUE(report.failures.empty()) << report.Summary();
    // Most damage shows: a handler hears of it, and without one it is thrown.
    EXPECT_GT(counts.reported, cases / 2) << report.Summary();
    EXPECT_GT(report.thrown, cases / 4) << report.Summary();
}

}  // namespace

TEST(QlmTextMutationTest, TheIntactTextReadsTheSameInEveryEncoding) {
    for (const int encoding : kEncodings) {
        MsgRecorder rec;
        int format = -1;
        const Image image = Encoded(encoding);
        EXPECT_EQ(DumpChunk(Load(std::string(image.begin(), image.end()), rec.Handler(), 5, &format).Get()), kLevelTree)
            << encoding;
        EXPECT_EQ(format, encoding);
        EXPECT_EQ(rec.ErrorCount(), 0) << encoding;
    }
}

TEST(QlmTextMutationTest, DamagedHandWrittenTextEndsInReports) {
    for (const int encoding : kEncodings) {
        SCOPED_TRACE(encoding);
        ExpectSurvives(Encoded(encoding), 7000 + static_cast<std::uint32_t>(encoding), 400);
    }
}

TEST(QlmTextMutationTest, DamagedWrittenTextEndsInReports) {
    const Image utf8 = Encoded(3);
    const v3d_CUtilQlmChunkPtr tree = Load(std::string(utf8.begin(), utf8.end()), nullptr, 1 << 30);
    for (const int encoding : kEncodings) {
        SCOPED_TRACE(encoding);
        const std::string text = Store(tree.Get(), nullptr, encoding);
        ExpectSurvives(Image(text.begin(), text.end()), 8000 + static_cast<std::uint32_t>(encoding), 400);
    }
}

TEST(QlmTextMutationTest, EveryCutInsideUtf16CharactersEndsInReports) {
    // The first lines hold characters of two and four bytes, cut everywhere.
    for (const int encoding : {4, 5}) {
        SCOPED_TRACE(encoding);
        const Image image = Encoded(encoding);
        Counts counts;
        const MutationReport report = RunTruncations(std::span(image).first(160), DamagedTextReader(counts));
        EXPECT_TRUE(report.failures.empty()) << report.Summary();
    }
}
