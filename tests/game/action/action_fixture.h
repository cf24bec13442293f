// What the action module's tests share: the core module's fixture (recorded reports, probes that log
// every call, configuration as Quilm text), the action module's actors made directly in its scope,
// and the save chunks of the state actors in their binary file form.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "mod/core/mod_fixture.h"
#include "support/byte_stream.h"
#include "util/quilm/load_store.h"

namespace {

class ActionTest : public ModTest {
protected:
    /// A new T named by info, set up in the scope from the configuration text.
    template <class T>
    v3d_CUtilPtr<T> Init(std::string_view config, const char* info = "made") {
        v3d_CUtilPtr<T> actor = new T;
        actor->SetEnv(env.Get());
        actor->SetName(info);
        const v3d_CUtilQlmChunkPtr param = Chunk(config);
        actor->InitActor(scope.Get(), param.Get());
        return actor;
    }

    /// The keys of the errors reported so far, in order, and forgets them.
    std::vector<std::string> TakeCodes() {
        std::vector<std::string> codes = Codes();
        rec.errors.clear();
        return codes;
    }

    /// The chunk in the binary form of save files.
    static std::vector<std::uint8_t> Stored(v3d_CUtilQlmChunk* chunk) {
        v3d_CUtilPtr<ByteStream> out = new ByteStream;
        v3d_UtilQlmStoreChunk(nullptr, "save", out.Get(), false, v3d_UtilQlmFormatBinary, chunk);
        return out->Bytes();
    }
    /// The chunk read back from bytes, reports going to the recorder; null when nothing could be read.
    v3d_CUtilQlmChunkPtr Loaded(std::span<const std::uint8_t> bytes) {
        v3d_CUtilPtr<ByteStream> in = new ByteStream(bytes, rec.Handler());
        return v3d_UtilQlmLoadChunk(rec.Handler(), "save", in.Get(), false);
    }
};

}  // namespace
