/*
 * Checks how code points become bytes and are read back, for ASCII with escapes, UTF-8 and both
 * byte orders of UTF-16. Writing skips what is invalid, whereas reading answers -1. The reader
 * takes the encoding by reference: 0 asks it to work the encoding out from the first bytes and
 * store it there, so callers pass the same variable again for the next read.
 */
#include "util/stream/stream_text.h"

#include "util/base/text_encoding.h"
#include "util/stream/mem_bytes.h"
#include "util/stream/msg_recorder.h"

namespace {

constexpr int kAscii = v3d_kEncodingAscii;
constexpr int kUtf8 = v3d_kEncodingUtf8;
constexpr int kBe = v3d_kEncodingUtf16Be;
constexpr int kLe = v3d_kEncodingUtf16Le;

// Uses a new stream for each call, so the answer holds the bytes of this one code point.
ByteList Put(int encoding, int c) {
    v3d_CUtilPtr<v3d_CUtilMemStream> s = MemStreamOf(ByteList{});
    v3d_UtilStreamPutCodePoint(s.Get(), encoding, c);
    return BytesOf(*s);
}

// Leaves out the terminator and stops at the first zero byte, so expected bytes containing 0 must
// be given as a ByteList.
ByteList Text(const char* text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    return ByteList(bytes, bytes + std::strlen(text));
}

}  // namespace

// The values sit on both sides of each change in length. ASCII escapes use two hex digits up to
// 0xFF, four up to 0xFFFF and eight above. In UTF-16, 0x1F600 less 0x10000 is 0xF600; its upper
// ten bits, 0x3D, give 0xD83D and its lower ten, 0x200, give 0xDE00.
TEST(StreamTextTest, PutCodePointWritesEachEncoding) {
    const struct {
        int encoding;
        int c;
        ByteList bytes;
    } cases[] = {
        {kAscii, 'A', {0x41}},
        {kAscii, 0x07, {0x07}},
        {kAscii, 0x7F, {0x7F}},
        {kAscii, 0x80, Text("\\x80")},
        {kAscii, 0xE9, Text("\\xe9")},
        {kAscii, 0x100, Text("\\u0100")},
        {kAscii, 0x20AC, Text("\\u20ac")},
        {kAscii, 0xFFFF, Text("\\uffff")},
        {kAscii, 0x1F600, Text("\\l0001f600")},
        {kAscii, 0x10FFFF, Text("\\l0010ffff")},
        {kUtf8, 0, {0x00}},
        {kUtf8, 0x7F, {0x7F}},
        {kUtf8, 0x80, {0xC2, 0x80}},
        {kUtf8, 0x7FF, {0xDF, 0xBF}},
        {kUtf8, 0x800, {0xE0, 0xA0, 0x80}},
        {kUtf8, 0xFFFF, {0xEF, 0xBF, 0xBF}},
        {kUtf8, 0x10000, {0xF0, 0x90, 0x80, 0x80}},
        {kUtf8, 0x10FFFF, {0xF4, 0x8F, 0xBF, 0xBF}},
        {kBe, 0xE9, {0x00, 0xE9}},
        {kLe, 0xE9, {0xE9, 0x00}},
        {kBe, 0x1F600, {0xD8, 0x3D, 0xDE, 0x00}},
        {kLe, 0x1F600, {0x3D, 0xD8, 0x00, 0xDE}},
        {kLe, 0x10FFFF, {0xFF, 0xDB, 0xFF, 0xDF}},
        {kLe, 0xFFFD, {0xFD, 0xFF}},
    };
    for (const auto& c : cases) EXPECT_EQ(Put(c.encoding, c.c), c.bytes) << c.encoding << " " << c.c;
}

TEST(StreamTextTest, InvalidCodePointsAndUnknownEncodingsWriteNothing) {
    for (int encoding : {kAscii, kUtf8, kBe, kLe}) {
        // Surrogates, 0xD800 to 0xDFFF, are no code points of their own, and the range ends at
        // 0x10FFFF.
        for (int c : {0xD800, 0xDBFF, 0xDC00, 0xDE00, 0xDFFF, -1, 0x110000, 0x7FFFFFFF}) {
            EXPECT_EQ(Put(encoding, c), ByteList{}) << encoding << " " << c;
        }
    }
    // Encoding 0 has a meaning only for reading; a writer has nothing to detect it from.
    for (int encoding : {0, 2, 6, -1}) EXPECT_EQ(Put(encoding, 'A'), ByteList{}) << encoding;
    v3d_UtilStreamPutCodePoint(nullptr, kUtf8, 'A');
}

TEST(StreamTextTest, BomIsWrittenOnlyForTheUnicodeEncodings) {
    const struct {
        int encoding;
        ByteList bytes;
    } cases[] = {
        {0, {}}, {kAscii, {}}, {2, {}}, {kUtf8, {0xEF, 0xBB, 0xBF}}, {kBe, {0xFE, 0xFF}}, {kLe, {0xFF, 0xFE}},
    };
    for (const auto& c : cases) {
        v3d_CUtilPtr<v3d_CUtilMemStream> s = MemStreamOf(ByteList{});
        v3d_UtilStreamPutBom(s.Get(), c.encoding);
        EXPECT_EQ(BytesOf(*s), c.bytes) << c.encoding;
    }
}

TEST(StreamTextTest, PutCharsSkipsInvalidBytesAndStopsAtTheTerminator) {
    v3d_CUtilPtr<v3d_CUtilMemStream> s = MemStreamOf(ByteList{});
    // The literal is split because "\xFFb" would be taken as one hex escape, 'b' being a hex
    // digit. The byte 0xFF never occurs in UTF-8 and is skipped.
    v3d_UtilStreamPutChars(s.Get(), kAscii,
                           "a\xC3\xA9\xFF"
                           "b\xE2\x82\xAC");
    v3d_UtilStreamPutStr(s.Get(), kAscii, v3d_CUtilStr("\xF0\x9F\x98\x80!"));
    v3d_UtilStreamPutChars(s.Get(), kAscii, nullptr);
    // A character cut off by the terminator writes nothing, and the zero must not be read as part
    // of it.
    v3d_UtilStreamPutChars(s.Get(), kAscii, "\xE2\x82");
    EXPECT_EQ(BytesOf(*s), Text("a\\xe9b\\u20ac\\l0001f600!"));
}

TEST(StreamTextTest, LongTextsArriveWhole) {
    std::string text;
    // Seven characters take nine bytes, 3858 in all, so the edge of any internal buffer may fall
    // inside a three-byte character.
    for (int i = 0; i < 3000; ++i) text += i % 7 == 0 ? "\xE2\x82\xAC" : "x";
    v3d_CUtilPtr<v3d_CUtilMemStream> s = MemStreamOf(ByteList{});
    v3d_UtilStreamPutChars(s.Get(), kUtf8, text.c_str());
    EXPECT_EQ(BytesOf(*s), Text(text.c_str()));
}

TEST(StreamTextTest, CodePointsReadBackInEveryUnicodeEncoding) {
    // Includes 0, which must not be taken for the end, the neighbours of the surrogate range, and
    // 0xFEFF, which reads as an ordinary code point once the encoding is known.
    const int points[] = {'A',    0,      0x7F,   0x80,   0xE9,    0x7FF,   0x800,
                          0xD7FF, 0xE000, 0xFEFF, 0xFFFF, 0x10000, 0x1F600, 0x10FFFF};
    // ASCII is left out because its escapes turn one code point into several characters.
    for (int encoding : {kUtf8, kBe, kLe}) {
        v3d_CUtilPtr<v3d_CUtilMemStream> s = MemStreamOf(ByteList{});
        for (int c : points) v3d_UtilStreamPutCodePoint(s.Get(), encoding, c);
        s->SetPos(0);
        for (int c : points) {
            int used = encoding;
            EXPECT_EQ(v3d_UtilStreamGetCodePoint(s.Get(), used), c) << encoding;
            EXPECT_EQ(used, encoding);
        }
        EXPECT_TRUE(s->IsAtEnd());
    }
}

TEST(StreamTextTest, UnknownEncodingIsTakenFromTheByteOrderMark) {
    // A complete mark is itself answered as 0xFEFF and sets the encoding. A first byte that begins
    // no mark, such as 'x', selects ASCII and is answered as it is.
    const struct {
        ByteList bytes;
        int first;
        int encoding;
        int second;
    } cases[] = {
        {{0xEF, 0xBB, 0xBF, 0xC3, 0xA9}, 0xFEFF, kUtf8, 0xE9},
        {{0xFE, 0xFF, 0x20, 0xAC}, 0xFEFF, kBe, 0x20AC},
        {{0xFF, 0xFE, 0xAC, 0x20}, 0xFEFF, kLe, 0x20AC},
        {{'x', 0xE9}, 'x', kAscii, 0xE9},
        // A mark begun but broken off consumes the byte that breaks it, and no more.
        {{0xEF, 0xBB, 'a', 'b'}, -1, 0, 'b'},
        {{0xEF, 'a', 'b'}, -1, 0, 'b'},
        {{0xFE, 'a', 'b'}, -1, 0, 'b'},
        {{0xFF, 0xFF, 'a'}, -1, 0, 'a'},
    };
    for (const auto& c : cases) {
        v3d_CUtilPtr<v3d_CUtilMemStream> s = MemStreamOf(c.bytes);
        int encoding = 0;
        EXPECT_EQ(v3d_UtilStreamGetCodePoint(s.Get(), encoding), c.first) << c.bytes[0];
        EXPECT_EQ(encoding, c.encoding) << c.bytes[0];
        // After a broken mark the encoding is still 0; ASCII makes the next read answer a single
        // byte, which shows where the stream stands.
        if (encoding == 0) encoding = kAscii;
        EXPECT_EQ(v3d_UtilStreamGetCodePoint(s.Get(), encoding), c.second) << c.bytes[0];
    }
}

TEST(StreamTextTest, BrokenSequencesReadAsInvalid) {
    // In order: a continuation byte without a lead, a lead without its continuation, a low
    // surrogate alone, a high one followed by 'A', and two high ones.
    const struct {
        int encoding;
        ByteList bytes;
    } cases[] = {
        {kUtf8, {0x80}},
        {kUtf8, {0xC3, 'a'}},
        {kBe, {0xDC, 0x00}},
        {kBe, {0xD8, 0x3D, 0x00, 0x41}},
        {kLe, {0x3D, 0xD8, 0x3D, 0xD8}},
    };
    for (const auto& c : cases) {
        v3d_CUtilPtr<v3d_CUtilMemStream> s = MemStreamOf(c.bytes);
        int encoding = c.encoding;
        EXPECT_EQ(v3d_UtilStreamGetCodePoint(s.Get(), encoding), -1) << c.encoding << " " << c.bytes[0];
    }
    int encoding = kUtf8;
    EXPECT_EQ(v3d_UtilStreamGetCodePoint(nullptr, encoding), -1);
}

TEST(StreamTextTest, SequenceCutByTheEndIsInvalidAndReported) {
    MsgRecorder rec;
    v3d_CUtilPtr<v3d_CUtilMemStream> s = MemStreamOf(ByteList{0xE2, 0x82}, rec.Handler());
    int encoding = kUtf8;
    EXPECT_EQ(v3d_UtilStreamGetCodePoint(s.Get(), encoding), -1);
    // 0xE2 announces three bytes, so the search for the third runs past the end. That is a failure
    // of the stream too, hence the report besides the -1.
    EXPECT_EQ(rec.ErrorCount(), 1);
    EXPECT_TRUE(s->IsAtEnd());
}

TEST(StreamTextTest, Put8SinkWritesTheLowByte) {
    v3d_CUtilPtr<v3d_CUtilMemStream> s = MemStreamOf(ByteList{});
    v3d_CUtilUnicodeStreamPut8 sink(s.Get());
    // 0x1FF does not fit a byte and loses its upper bit, leaving 0xFF.
    for (int v : {0x41, 0x1FF, 0}) sink.Put(v);
    EXPECT_EQ(BytesOf(*s), (ByteList{0x41, 0xFF, 0}));
    v3d_CUtilUnicodeStreamPut8(nullptr).Put('x');
}
