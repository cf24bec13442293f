// The checked stream that saves and states are wrapped in: every block's check, read in uneven pieces
// that cross block ends. Damage must be thrown as the stream's own message.
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "util/stream/checked_stream.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Streams of 0, 1 and a few blocks, written by the stream itself.
    FuzzWriteSeeds([](const auto& put) {
        for (const int size : {0, 20, 29 * 3 + 7}) {
            v3d_CUtilPtr<ByteStream> inner = new ByteStream;
            {
                v3d_CLibStreamChecked checked("fuzz|1", "state", inner.Get(), 29);
                std::vector<std::uint8_t> payload(static_cast<std::size_t>(size));
                for (int i = 0; i < size; ++i) payload[std::size_t(i)] = std::uint8_t(i * 7 + 1);
                if (size > 0) checked.Write(size, payload.data());
                checked.Close();
            }
            put("blocks_" + std::to_string(size), inner->Bytes());
        }
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    v3d_CUtilPtr<ByteStream> inner = FuzzStream(data, size, nullptr);
    try {
        v3d_CLibStreamChecked checked("fuzz|1", "state", inner.Get(), 29);
        std::vector<std::uint8_t> piece(61);
        for (int step = 0; step < 100000; ++step) {
            const int want = 1 + (step * 37) % int(piece.size());
            if (checked.ReadPartial(want, piece.data()) == 0) break;
        }
    } catch (const v3d_CUtilMsg&) {
    }
    return 0;
}
