// Damaged checked streams: a file the stream wrote, cut, changed and spliced by the shared harness,
// is read back in pieces, whole and at sought positions. Each case ends or throws a message, and a
// damaged file never hands out a wrong byte: whatever is read, before a throw too, is the payload
// at that position. A caller that catches the message and goes on finds an empty stream.
#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "support/mutation.h"

#include "util/base/msg.h"
#include "util/stream/checked_bytes.h"
#include "util/stream/checked_stream.h"
#include "util/stream/mem_stream.h"

namespace {

Bytes Payload(int size) {
    Bytes bytes(static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 7 + i / 251);
    return bytes;
}

/// The bytes read at the position must be the payload's there.
void ExpectPayloadAt(const Bytes& payload, std::int64_t pos, std::span<const std::uint8_t> got) {
    ASSERT_LE(pos + static_cast<std::int64_t>(got.size()), static_cast<std::int64_t>(payload.size())) << pos;
    EXPECT_TRUE(std::equal(got.begin(), got.end(), payload.begin() + pos)) << pos;
}

/// The stream after a throw: every read gives nothing, and a read that wants bytes throws again.
void ExpectEmptyAfterThrow(v3d_CLibStreamChecked& checked) {
    EXPECT_FALSE(checked.IsOpen());
    std::uint8_t byte = 0x55;
    EXPECT_EQ(checked.ReadPartial(1, &byte), 0);
    EXPECT_EQ(checked.GetRemain(), 0);
    EXPECT_THROW(checked.Read(1, &byte), v3d_CUtilMsg);
    EXPECT_EQ(byte, 0);
}

MutationReader DamagedReader(const Bytes& payload, int blockSize) {
    return [&payload, blockSize](std::span<const std::uint8_t> bytes) {
        v3d_CUtilPtr<v3d_CUtilMemStream> inner = new v3d_CUtilMemStream(nullptr, "", "inner");
        inner->Write(static_cast<int>(bytes.size()), bytes.data());
        inner->SetPos(0);
        // Block 0 is checked here already.
        v3d_CLibStreamChecked checked("save|1", "state", inner.Get(), blockSize);
        const std::int64_t size = checked.GetSize();
        EXPECT_LE(size, static_cast<std::int64_t>(bytes.size()));
        try {
            // In uneven pieces, so that reads cross block ends.
            std::vector<std::uint8_t> piece(static_cast<std::size_t>(blockSize) * 2 + 3);
            std::int64_t pos = 0;
            for (int step = 0;; ++step) {
                const int want = 1 + (step * 37) % static_cast<int>(piece.size());
                const int got = checked.ReadPartial(want, piece.data());
                ExpectPayloadAt(payload, pos, std::span(piece).first(static_cast<std::size_t>(got)));
                pos += got;
                if (got < want) break;
            }
            EXPECT_EQ(pos, size);
            EXPECT_EQ(checked.GetRemain(), 0);
            // Whole, then backwards from sought positions.
            checked.SetPos(0);
            Bytes all(static_cast<std::size_t>(size));
            checked.Read(static_cast<int>(size), all.data());
            ExpectPayloadAt(payload, 0, all);
            for (std::int64_t at = size; at >= 0; at -= blockSize + 5) {
                checked.SetPos(at);
                const int want = static_cast<int>(std::min<std::int64_t>(checked.GetRemain(), 9));
                checked.Read(want, piece.data());
                ExpectPayloadAt(payload, at, std::span(piece).first(static_cast<std::size_t>(want)));
            }
        } catch (const v3d_CUtilMsg&) {
            ExpectEmptyAfterThrow(checked);
            throw;
        }
    };
}

}  // namespace

TEST(CheckedStreamMutationTest, DamagedFilesThrowAndNeverGiveWrongBytes) {
    const struct {
        int blockSize;
        int payloadSize;
        std::uint32_t seed;
    } files[] = {
        {v3d_CLibStreamChecked::kDefaultBlockSize, 3 * 4092 + 1000, 41},  // the state files' block size
        {29, 1510, 42},                                                   // many blocks in a small file
        {29, 25 * 20, 43},                                                // ends on a block boundary
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.blockSize);
        const Bytes payload = Payload(f.payloadSize);
        const Bytes stored = CheckedStore(payload, f.blockSize);
        const MutationReport report = RunMutations(stored, f.seed, 3000, DamagedReader(payload, f.blockSize));
        EXPECT_TRUE(report.failures.empty()) << report.Summary();
        // Only the intact file and the rare harmless edit (a cut at a block boundary, a byte set to its
        // own value) read through.
        EXPECT_GT(report.thrown, report.cases * 9 / 10) << report.Summary();
    }
}

TEST(CheckedStreamMutationTest, EveryTruncationReadsAPrefixOrThrows) {
    const Bytes payload = Payload(300);
    const Bytes stored = CheckedStore(payload, 29);
    const MutationReport report = RunTruncations(stored, DamagedReader(payload, 29));
    EXPECT_TRUE(report.failures.empty()) << report.Summary();
    // A cut that keeps whole blocks (or at most 4 bytes beyond) reads the shorter payload.
    int whole = 0;
    for (std::size_t n = 0; n < stored.size(); ++n) whole += static_cast<int>(n % 29 <= 4);
    EXPECT_EQ(report.returned, whole) << report.Summary();
}
