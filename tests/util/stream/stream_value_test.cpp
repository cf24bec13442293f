/*
 * Feeds known bytes and values through the stream value functions, the plain byte-order helpers
 * and the float bit helpers, and compares exact results. The stream tests make many calls on one
 * memory stream, so a call that moves the position by a wrong width upsets what comes after it.
 * Some floats are compared by their bits, because == cannot tell -0.0 from 0.0.
 */
#include "util/stream/stream_value.h"

#include <cmath>
#include <limits>

#include "util/stream/byte_order.h"
#include "util/stream/float_bits.h"
#include "util/stream/mem_bytes.h"
#include "util/stream/msg_recorder.h"

TEST(StreamValueTest, WritesPutTheBytesInTheirOrder) {
    v3d_CUtilPtr<v3d_CUtilMemStream> s = MemStreamOf(ByteList{});
    v3d_UtilStreamWriteU8(*s, 0xFE);
    v3d_UtilStreamWriteU16BE(*s, 0x0102);
    v3d_UtilStreamWriteU16LE(*s, 0x0102);
    v3d_UtilStreamWriteU32BE(*s, 0x01020304);
    v3d_UtilStreamWriteU64BE(*s, 0x0102030405060708);
    v3d_UtilStreamWriteF32BE(*s, 1.0f);
    // -2.5 is -1.25 * 2^1: sign bit 1, biased exponent 128 and fraction 0.25 give 0xC0200000.
    v3d_UtilStreamWriteF32BE(*s, -2.5f);
    EXPECT_EQ(BytesOf(*s), (ByteList{0xFE, 1,    2, 2, 1,    1,    2, 3, 4, 1, 2, 3, 4, 5, 6, 7, 8,  //
                                     0x3F, 0x80, 0, 0, 0xC0, 0x20, 0, 0}));
}

TEST(StreamValueTest, ReadsTakeTheBytesInTheirOrder) {
    v3d_CUtilPtr<v3d_CUtilMemStream> s =
        MemStreamOf(ByteList{0xFE, 1,    2, 1, 2, 1, 2,    3,   4, 1, 2, 3, 4, 1, 2, 3, 4, 5, 6, 7, 0x88,  //
                             0x3F, 0x80, 0, 0, 0, 0, 0x80, 0x3F});
    EXPECT_EQ(v3d_UtilStreamReadU8(*s), 0xFE);
    EXPECT_EQ(v3d_UtilStreamReadU16BE(*s), 0x0102);
    EXPECT_EQ(v3d_UtilStreamReadU16LE(*s), 0x0201);
    EXPECT_EQ(v3d_UtilStreamReadU32BE(*s), 0x01020304u);
    EXPECT_EQ(v3d_UtilStreamReadU32LE(*s), 0x04030201u);
    // The last byte has its top bit set, so a decoder that sign-extends bytes would spoil the
    // upper digits.
    EXPECT_EQ(v3d_UtilStreamReadU64BE(*s), 0x0102030405060788u);
    EXPECT_EQ(v3d_UtilStreamReadF32BE(*s), 1.0f);
    EXPECT_EQ(v3d_UtilStreamReadF32LE(*s), 1.0f);
    EXPECT_TRUE(s->IsAtEnd());
}

TEST(StreamValueTest, ValueCutShortByTheEndIsCompletedWithZerosAndReported) {
    MsgRecorder rec;
    v3d_CUtilPtr<v3d_CUtilMemStream> s = MemStreamOf(ByteList{0xAB, 0xCD, 0xEF}, rec.Handler());
    // Big-endian puts the missing fourth byte lowest, so AB CD EF reads as if 00 followed.
    EXPECT_EQ(v3d_UtilStreamReadU32BE(*s), 0xABCDEF00u);
    EXPECT_EQ(rec.ErrorCount(), 1);
    EXPECT_EQ(v3d_UtilStreamReadU16LE(*s), 0);
}

TEST(StreamValueTest, ByteOrderHelpersRoundTrip) {
    std::uint8_t b[8];
    v3d_UtilEncodeU32BE(b, 0xDEADBEEF);
    EXPECT_EQ(b[0], 0xDE);
    EXPECT_EQ(v3d_UtilDecodeU32BE(b), 0xDEADBEEFu);
    EXPECT_EQ(v3d_UtilDecodeU32LE(b), 0xEFBEADDEu);
    v3d_UtilEncodeU64BE(b, 0x8000000000000001);
    EXPECT_EQ(b[0], 0x80);
    EXPECT_EQ(b[7], 0x01);
    EXPECT_EQ(v3d_UtilDecodeU64BE(b), 0x8000000000000001u);
    v3d_UtilEncodeU16LE(b, 0xA1B2);
    // Little-endian stored B2 A1, which big-endian decoding takes as 0xB2A1.
    EXPECT_EQ(v3d_UtilDecodeU16BE(b), 0xB2A1);
    v3d_UtilEncodeU32LE(b, 0xDEADBEEF);
    EXPECT_EQ(b[0], 0xEF);
    EXPECT_EQ(b[3], 0xDE);
    EXPECT_EQ(v3d_UtilDecodeU32LE(b), 0xDEADBEEFu);
}

TEST(FloatBitsTest, SortKeyOrdersLikeTheValues) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    // Neighbours must differ strictly, so -0.0f needs a smaller key than 0.0f although the two
    // compare equal; 1e-40f is a denormal.
    const float ascending[] = {-inf, -3e38f, -2.0f, -1.0f, -1e-40f, -0.0f, 0.0f, 1e-40f, 1.0f, 2.0f, 3e38f, inf};
    for (std::size_t i = 1; i < std::size(ascending); ++i) {
        EXPECT_LT(v3d_UtilFloatSortKey(ascending[i - 1]), v3d_UtilFloatSortKey(ascending[i])) << ascending[i];
    }
}

TEST(FloatBitsTest, LdexpAndFrexpAgreeWithTheLibraryOnNormalValues) {
    for (float x : {1.0f, -1.0f, 0.75f, 3.0f, -123.456f, 1.1754944e-38f, 3.4e38f, 6.02e23f}) {
        for (int n = -40; n <= 40; ++n) {
            const float want = std::ldexp(x, n);
            // Denormal, zero and infinite results are left out; the next test covers what the
            // helper does beyond the normal range.
            if (!std::isnormal(want)) continue;
            EXPECT_EQ(v3d_UtilLdexpF(x, n), want) << x << " " << n;
        }
        float mantissa = 0;
        int exponent = 0;
        v3d_UtilFrexpF(x, mantissa, exponent);
        int libExponent = 0;
        EXPECT_EQ(mantissa, std::frexp(x, &libExponent)) << x;
        EXPECT_EQ(exponent, libExponent) << x;
    }
}

TEST(FloatBitsTest, LdexpSaturatesAndFlushesInsteadOfOverflowing) {
    const float big = v3d_UtilLdexpF(1.0f, 200);
    EXPECT_TRUE(std::isfinite(big));
    // The shift leaves sign and exponent: 254 is a positive sign with the largest exponent of a
    // finite float, while 255 would mean infinity or NaN.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(big) >> 23, 254u);
    EXPECT_EQ(v3d_UtilLdexpF(-1.5f, 1000), -1.5f * 0x1p127f);
    // A flushed result is +0 even for a negative input, while a zero input keeps its sign, as the
    // -0.0f case below shows.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(v3d_UtilLdexpF(-1.0f, -200)), 0u);
    EXPECT_EQ(v3d_UtilLdexpF(1.0f, std::numeric_limits<int>::min()), 0.0f);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(v3d_UtilLdexpF(-0.0f, 5)), 0x80000000u);

    // Both start non-zero, so the zeros expected below must have been written by the call.
    float mantissa = 1;
    int exponent = 1;
    v3d_UtilFrexpF(-0.0f, mantissa, exponent);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(mantissa), 0u);
    EXPECT_EQ(exponent, 0);
    v3d_UtilFrexpF(8.0f, mantissa, exponent);
    EXPECT_EQ(mantissa, 0.5f);
    EXPECT_EQ(exponent, 4);
}
