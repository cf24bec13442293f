#include "util/stream/checked_stream.h"

#include <numeric>
#include <string>
#include <vector>

#include "util/stream/checked_bytes.h"
#include "util/stream/mem_bytes.h"
#include "util/stream/stream_model.h"

namespace {

Bytes Pattern(int size) {
    Bytes bytes(static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 13 + i / 256);
    return bytes;
}

v3d_CUtilPtr<v3d_CUtilMemStream> InnerOf(const Bytes& stored) {
    v3d_CUtilPtr<v3d_CUtilMemStream> inner = new v3d_CUtilMemStream(nullptr, "", "inner");
    inner->Write(static_cast<int>(stored.size()), stored.data());
    inner->SetPos(0);
    return inner;
}

/// Reads the whole stream back; empty with the message key when it threw.
std::string ReadBack(const Bytes& stored, int blockSize, Bytes* out = nullptr) {
    try {
        auto inner = InnerOf(stored);
        v3d_CLibStreamChecked checked("save|1", "state", inner.Get(), blockSize);
        Bytes got(static_cast<std::size_t>(checked.GetSize()));
        checked.Read(static_cast<int>(got.size()), got.data());
        if (out != nullptr) *out = got;
        return "";
    } catch (const v3d_CUtilMsg& msg) {
        return std::string(msg.m_Code.View());
    }
}

/// Adler-32 by its definition, started from given sums: a brute-force check of the fast one.
std::uint32_t AdlerByDefinition(std::uint32_t a, std::uint32_t b, const Bytes& bytes) {
    for (const std::uint8_t byte : bytes) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return b << 16 | a;
}

constexpr const char* kInvalid = "util/stream/util_checkedstream.invalud";

}  // namespace

TEST(CheckedStreamTest, AdlerSumsStartFromTheGivenValue) {
    // By hand: "abc" is 97, 98, 99; from 0 the sums run a = 97, 195, 294 and b = 97, 292, 586.
    const Bytes abc = {97, 98, 99};
    EXPECT_EQ(v3d_UtilAdler32(0, abc), 586u << 16 | 294u);
    EXPECT_EQ(v3d_UtilAdler32(1, abc), 0x024D0127u);  // the usual start: the well-known value of "abc"
    EXPECT_EQ(v3d_UtilAdler32(7, {}), 7u);
    // Long runs of high bytes, where the sums must be reduced before they overflow.
    const Bytes ones(100000, 0xFF);
    for (const std::uint32_t start : {0u, 1u, 0x0001FFF0u, 0xFFF0FFF0u}) {
        EXPECT_EQ(v3d_UtilAdler32(start, ones),
                  AdlerByDefinition((start & 0xFFFF) % 65521, (start >> 16) % 65521, ones))
            << start;
    }
}

TEST(CheckedStreamTest, StoredBytesAreBlocksOfSubstitutedPayloadAndBigEndianChecksums) {
    const Bytes stored = CheckedStore({'a', 'b', 'c'}, 4096);
    // The table's entries for "a", "b" and "c"; saved files rely on them never changing.
    const Bytes expected = {0x79, 0xD8, 0x4D, 0x02, 0x4A, 0x01, 0x26};
    EXPECT_EQ(stored, expected);

    // 5000 bytes: a full block of 4092 payload bytes with its checksum, then 908 with theirs.
    const Bytes payload = Pattern(5000);
    const Bytes big = CheckedStore(payload, 4096);
    ASSERT_EQ(big.size(), 4096u + 912u);
    const Bytes block1(payload.begin() + 4092, payload.end());
    const std::uint32_t sum1 = AdlerByDefinition(1, 0, block1);
    EXPECT_EQ(Bytes(big.end() - 4, big.end()),
              (Bytes{static_cast<std::uint8_t>(sum1 >> 24), static_cast<std::uint8_t>(sum1 >> 16),
                     static_cast<std::uint8_t>(sum1 >> 8), static_cast<std::uint8_t>(sum1)}));
    // The same payload byte is stored the same way wherever it stands.
    EXPECT_EQ(big[4096], CheckedStore({payload[4092]}, 4096)[0]);
    Bytes back;
    EXPECT_EQ(ReadBack(big, 4096, &back), "");
    EXPECT_EQ(back, payload);
}

TEST(CheckedStreamTest, SizeComesFromTheInnerSizeWithoutChecksumsOrATrailingPiece) {
    const struct {
        int payload;
        int blockSize;
        int trailing;  // bytes behind the stored blocks
        int innerSize;
    } cases[] = {
        {0, 4096, 0, 0},       {0, 4096, 4, 4},       {1, 4096, 0, 5}, {4092, 4096, 0, 4096}, {4092, 4096, 3, 4099},
        {4092, 4096, 4, 4100}, {5000, 4096, 0, 5008}, {39, 16, 0, 55}, {36, 16, 2, 50},
    };
    for (const auto& c : cases) {
        Bytes stored = CheckedStore(Pattern(c.payload), c.blockSize);
        stored.resize(stored.size() + static_cast<std::size_t>(c.trailing), 0xEE);
        ASSERT_EQ(stored.size(), static_cast<std::size_t>(c.innerSize)) << c.payload;
        auto inner = InnerOf(stored);
        v3d_CLibStreamChecked checked("", "", inner.Get(), c.blockSize);
        EXPECT_EQ(checked.GetSize(), c.payload) << c.innerSize;
        EXPECT_TRUE(checked.IsOpen());
    }
}

TEST(CheckedStreamTest, RandomUseMatchesAByteArrayAcrossReopening) {
    for (const int blockSize : {6, 20, 67}) {
        for (const std::uint32_t seed : {1u, 2u}) {
            v3d_CUtilPtr<v3d_CUtilMemStream> inner;
            StreamModelConfig config;
            config.seed = seed;
            config.grain = blockSize - 4;
            config.truncate = false;
            config.errors = StreamErrors::Thrown;
            config.reopen = [&inner, blockSize](v3d_CUtilPtr<v3d_CUtilStream> old) -> v3d_CUtilPtr<v3d_CUtilStream> {
                old->Close();
                inner->SetPos(0);
                return new v3d_CLibStreamChecked("model", "", inner.Get(), blockSize);
            };
            const auto make = [&inner, blockSize](v3d_CUtilMsgHandler* handler) -> v3d_CUtilPtr<v3d_CUtilStream> {
                inner = new v3d_CUtilMemStream(handler, "", "inner");
                return new v3d_CLibStreamChecked("model", "", inner.Get(), blockSize);
            };
            EXPECT_EQ(RunStreamModel(make, config), "") << "block size " << blockSize;
        }
    }
}

TEST(CheckedStreamTest, EveryFlippedByteMakesTheReadThrow) {
    const int blockSize = 16;
    const Bytes stored = CheckedStore(Pattern(40), blockSize);  // blocks of 12, 12, 12 and 4 payload bytes
    ASSERT_EQ(stored.size(), 3u * 16u + 8u);
    ASSERT_EQ(ReadBack(stored, blockSize), "");
    for (std::size_t i = 0; i < stored.size(); ++i) {
        for (const std::uint8_t flip : {0x01, 0x80, 0xFF}) {
            Bytes damaged = stored;
            damaged[i] ^= flip;
            EXPECT_EQ(ReadBack(damaged, blockSize), kInvalid) << "byte " << i << " flipped by " << int{flip};
        }
    }
}

TEST(CheckedStreamTest, SwappedBlocksOfEqualContentMakeTheReadThrow) {
    const int blockSize = 4096;
    const Bytes stored = CheckedStore(Bytes(3 * 4092, 0x5A), blockSize);
    ASSERT_EQ(ReadBack(stored, blockSize), "");
    Bytes swapped = stored;
    std::swap_ranges(swapped.begin(), swapped.begin() + 4096, swapped.begin() + 4096);
    ASSERT_NE(swapped, stored);  // equal payloads, but the checksums differ by their index
    EXPECT_EQ(ReadBack(swapped, blockSize), kInvalid);

    // The first access to the damaged block throws, with the stream's info and name; the block before
    // it reads well.
    Bytes damaged = stored;
    damaged[4096 + 100] ^= 1;
    auto inner = InnerOf(damaged);
    v3d_CLibStreamChecked checked("save|1", "state", inner.Get(), blockSize);
    std::vector<std::uint8_t> first(4092);
    checked.Read(4092, first.data());
    EXPECT_EQ(first, Bytes(4092, 0x5A));
    try {
        checked.SetPos(5000);
        FAIL() << "nothing thrown";
    } catch (const v3d_CUtilMsg& msg) {
        EXPECT_EQ(msg.m_Code, kInvalid);
        EXPECT_EQ(msg.FormatText(), "save|1: Checked stream \"state\" is invalid.");
    }
    EXPECT_FALSE(checked.IsOpen());
}

TEST(CheckedStreamTest, AFullBlockStaysUnstoredUntilFlushCloseOrStoreBlock) {
    const Bytes payload = Pattern(4092);
    for (const char* end : {"destroy", "flush", "close", "store"}) {
        v3d_CUtilPtr<v3d_CUtilMemStream> inner = new v3d_CUtilMemStream(nullptr, "", "inner");
        {
            v3d_CLibStreamChecked checked("", "", inner.Get(), 4096);
            checked.Write(4092, payload.data());
            EXPECT_EQ(inner->GetSize(), 0) << end;
            const std::string e = end;
            if (e == "flush") checked.Flush();
            if (e == "close") checked.Close();
            if (e == "store") checked.StoreBlock();
            EXPECT_EQ(checked.IsOpen(), e != "close") << end;
        }
        EXPECT_EQ(inner->GetSize(), std::string(end) == "destroy" ? 0 : 4096) << end;
    }
}

TEST(CheckedStreamTest, PositionsBeyondTheSizeAndTruncationThrow) {
    const Bytes stored = CheckedStore(Pattern(24), 16);  // exactly two full blocks
    auto inner = InnerOf(stored);
    v3d_CLibStreamChecked checked("", "state", inner.Get(), 16);
    EXPECT_EQ(checked.GetSize(), 24);
    checked.SetPos(24);  // an empty third block
    EXPECT_TRUE(checked.IsAtEnd());
    EXPECT_EQ(checked.GetRemain(), 0);
    checked.SetPos(13);
    EXPECT_EQ(checked.GetRemain(), 11);
    const auto codeOf = [&](auto&& call) -> std::string {
        try {
            call();
        } catch (const v3d_CUtilMsg& msg) {
            return std::string(msg.m_Code.View());
        }
        return "";
    };
    EXPECT_EQ(codeOf([&] { checked.SetPos(25); }), "util/stream/util_checkedstream.setpos_range");
    EXPECT_EQ(codeOf([&] { checked.SetPos(-1); }), "util/stream/util_checkedstream.setpos_range");
    EXPECT_EQ(checked.GetPos(), 13);
    EXPECT_EQ(codeOf([&] { checked.Truncate(); }), "util/stream/util_checkedstream.truncate");
    std::uint8_t rest[20];
    EXPECT_EQ(codeOf([&] { checked.Read(20, rest); }), "util/stream/util_checkedstream.eos");
    const Bytes payload = Pattern(24);
    EXPECT_EQ(Bytes(rest, rest + 11), Bytes(payload.begin() + 13, payload.end()));
    EXPECT_EQ(Bytes(rest + 11, rest + 20), Bytes(9, 0));
}

TEST(CheckedStreamTest, WithoutAnOpenInnerStreamItReadsAsEmpty) {
    v3d_CLibStreamChecked none("where", "", nullptr, 0);
    EXPECT_FALSE(none.IsOpen());
    EXPECT_EQ(none.GetBlockSize(), 4096);
    EXPECT_EQ(none.GetName(), "");
    std::uint8_t byte = 0;
    EXPECT_EQ(none.ReadPartial(1, &byte), 0);
    EXPECT_THROW(none.Read(1, &byte), v3d_CUtilMsg);
}
