// Quilm trees in any text encoding (or binary, which the same entry point detects), then written back
// as text and read again: whatever the reader made of the input must survive the writer.
#include "fuzz/fuzz_input.h"
#include "util/quilm/load_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MsgRecorder rec;
    int format = -1;
    v3d_CUtilQlmChunkPtr tree;
    v3d_UtilQlmLoadChunk(rec.Handler(), "fuzz", FuzzStream(data, size, rec.Handler()).Get(), true, format, tree);
    if (!tree) return 0;
    v3d_CUtilPtr<ByteStream> out = new ByteStream(rec.Handler());
    v3d_UtilQlmStoreChunk(rec.Handler(), "fuzz", out.Get(), false, 1, tree.Get());
    out->SetPos(0);
    v3d_UtilQlmLoadChunk(rec.Handler(), "again", out.Get(), false);
    return 0;
}
