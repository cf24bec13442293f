// What every fuzz target shares: the input as bytes and as a stream, and a handler that takes every
// report, so that a reader's refusals are answers, not failures. A target fails only by a crash, a
// sanitizer report, a leak, a hang or an exception other than a report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "support/byte_stream.h"
#include "util/base/ptr.h"
#include "util/stream/msg_recorder.h"

inline std::span<const std::uint8_t> FuzzBytes(const std::uint8_t* data, std::size_t size) {
    return {data, size};
}

inline v3d_CUtilPtr<ByteStream> FuzzStream(const std::uint8_t* data, std::size_t size, v3d_CUtilMsgHandler* handler) {
    return new ByteStream(FuzzBytes(data, size), handler);
}

/// Seeds for a target whose files the sample does not have: tests/fuzz/run.sh starts the target with
/// VORAK_FUZZ_SEEDS naming a folder, and the target's LLVMFuzzerInitialize calls this, which hands
/// `write` a function that stores one seed there under a name, then ends the process. Without the
/// variable it does nothing.
template <class Write>
void FuzzWriteSeeds(Write&& write) {
    const char* folder = std::getenv("VORAK_FUZZ_SEEDS");
    if (folder == nullptr || *folder == 0) return;
    const auto put = [folder](const std::string& name, std::span<const std::uint8_t> bytes) {
        if (std::FILE* file = std::fopen((std::string(folder) + "/" + name).c_str(), "wb")) {
            if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
            std::fclose(file);
        }
    };
    write(put);
    std::exit(0);
}

inline std::span<const std::uint8_t> FuzzTextBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}
