/*
 * Runs the model check on the memory stream and the storage stream, then turns it on itself with
 * streams that are wrong on purpose. A run answers an empty string on success, so comparing with
 * "" puts the first divergence and its operations into the test output. Each stream kind needs the
 * StreamErrors mode that fits its way of reporting, or the check fails on a correct stream.
 */
#include "util/stream/stream_model.h"

#include "util/stream/mem_stream.h"
#include "util/stream/storage.h"

namespace {

v3d_CUtilPtr<v3d_CUtilStream> NewMemStream(v3d_CUtilMsgHandler* handler) {
    return new v3d_CUtilMemStream(handler, "model", "mem");
}

/// A memory stream with one planted fault, to show that the model check notices it.
class FaultyStream final : public v3d_CUtilMemStream {
public:
    enum class Fault { None, LosesByteAtEdge, TruncateIgnored, BadSetPosMoves, StaleRemain, SilentShortRead };

    FaultyStream(v3d_CUtilMsgHandler* handler, Fault fault)
        : v3d_CUtilMemStream(handler, "", "faulty"), m_fault(fault) {}

    // Reads in full, then takes one byte back if the read reached another 64-byte block. From
    // position 60, a read of 10 ends at 70, so 9 is answered and the position becomes 69. Reads of
    // one byte are spared, so a loop that reads until 0 still advances.
    int ReadPartial(int size, void* dest) override {
        const std::int64_t pos = GetPos();
        const int n = v3d_CUtilMemStream::ReadPartial(size, dest);
        const bool crossesEdge = pos / 64 != (pos + n) / 64;
        if (m_fault == Fault::LosesByteAtEdge && n > 1 && crossesEdge) {
            SetPos(pos + n - 1);
            return n - 1;
        }
        return n;
    }
    void Read(int size, void* dest) override {
        if (m_fault == Fault::SilentShortRead && size > GetRemain()) {
            // Zeros and the end position are the normal fallback; what gives the fault away is the
            // missing report, as the check expects exactly one for the first failure.
            std::memset(dest, 0, static_cast<std::size_t>(size));
            SetPos(GetSize());
            return;
        }
        v3d_CUtilMemStream::Read(size, dest);
    }
    void Truncate() override {
        if (m_fault != Fault::TruncateIgnored) v3d_CUtilMemStream::Truncate();
    }
    void SetPos(std::int64_t pos) override {
        // The second call still fails in the base class as usual, so only the position, which a
        // failed SetPos must leave unchanged, betrays the fault.
        if (m_fault == Fault::BadSetPosMoves && pos > GetSize()) {
            v3d_CUtilMemStream::SetPos(GetSize());
            v3d_CUtilMemStream::SetPos(pos);
            return;
        }
        v3d_CUtilMemStream::SetPos(pos);
    }
    std::int64_t GetRemain() override {
        const std::int64_t remain = v3d_CUtilMemStream::GetRemain();
        // Shows only above 1000 bytes, so it is found only if the random steps let the stream grow
        // that far.
        return m_fault == Fault::StaleRemain && GetSize() > 1000 ? remain + 1 : remain;
    }

private:
    Fault m_fault;
};

}  // namespace

TEST(StreamModelTest, MemoryStreamMatchesTheByteArray) {
    for (std::uint32_t seed : {1u, 2u, 3u}) {
        StreamModelConfig config;
        config.seed = seed;
        config.grain = 64;
        EXPECT_EQ(RunStreamModel(NewMemStream, config), "");
        // The memory stream reports its first failure only and is not open afterwards, which is
        // what this mode expects.
        config.errors = StreamErrors::ReportedFirst;
        EXPECT_EQ(RunStreamModel(NewMemStream, config), "");
    }
}

TEST(StreamModelTest, ReopeningKeepsTheBytes) {
    StreamModelConfig config;
    config.reopen = [](v3d_CUtilPtr<v3d_CUtilStream> old) -> v3d_CUtilPtr<v3d_CUtilStream> {
        auto* mem = dynamic_cast<v3d_CUtilMemStream*>(old.Get());
        v3d_CUtilPtr<v3d_CUtilMemStream> copy = new v3d_CUtilMemStream(nullptr, "model", "copy");
        copy->Write(static_cast<int>(mem->GetData().size()), mem->GetData().data());
        // Write leaves the position at the end, but the check assumes 0 after reopening.
        copy->SetPos(0);
        return copy;
    };
    config.truncate = false;
    EXPECT_EQ(RunStreamModel(NewMemStream, config), "");
}

TEST(StreamModelTest, StorageStreamMatchesTheByteArrayForEveryBlockSize) {
    for (int blockSize : {1, 7, 64, 4096}) {
        v3d_CUtilPtr<v3d_CUtilStdStorageMgr> mgr = new v3d_CUtilStdStorageMgr(blockSize);
        StreamModelConfig config;
        config.seed = static_cast<std::uint32_t>(blockSize);
        config.grain = blockSize;
        // Lets one transfer span several blocks: for 4096 the limit is 12288, while for 64 it
        // stays at 300.
        config.maxTransfer = std::max(300, 3 * blockSize);
        config.errors = StreamErrors::ReportedEach;
        const auto make = [&](v3d_CUtilMsgHandler* handler) { return mgr->CreateStream(handler, "model", "storage"); };
        EXPECT_EQ(RunStreamModel(make, config), "") << blockSize;

        // Without a handler every failure throws; the reused stream object starts afresh.
        config.errors = StreamErrors::Thrown;
        config.seed += 100;
        // Drops the check's handler on purpose, as a null handler is what makes the stream throw.
        const auto quiet = [&](v3d_CUtilMsgHandler*) { return mgr->CreateStream(nullptr, "model", "storage"); };
        EXPECT_EQ(RunStreamModel(quiet, config), "") << blockSize;
        // The checker and its stream are gone once RunStreamModel returns, so blocks still counted
        // here would be leaked.
        EXPECT_EQ(mgr->GetCurrentStats().inUse, 0);
        EXPECT_EQ(mgr->GetCurrentStats().data, 0);
    }
}

TEST(StreamModelTest, PlantedFaultsAreFound) {
    using Fault = FaultyStream::Fault;
    for (Fault fault : {Fault::None, Fault::LosesByteAtEdge, Fault::TruncateIgnored, Fault::BadSetPosMoves,
                        Fault::StaleRemain, Fault::SilentShortRead}) {
        StreamModelConfig config;
        config.grain = 64;
        config.errors = StreamErrors::ReportedFirst;
        const auto make = [&](v3d_CUtilMsgHandler* handler) -> v3d_CUtilPtr<v3d_CUtilStream> {
            return new FaultyStream(handler, fault);
        };
        EXPECT_EQ(RunStreamModel(make, config).empty(), fault == Fault::None) << static_cast<int>(fault);
    }
}
