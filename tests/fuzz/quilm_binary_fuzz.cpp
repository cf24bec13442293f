// Binary Quilm trees: loaded whole, and walked sequentially skipping what the walk leaves unread.
#include "fuzz/fuzz_input.h"
#include "util/quilm/binary_reader.h"
#include "util/quilm/binary_tree.h"
#include "util/quilm/seq_skip_walk.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MsgRecorder rec;
    v3d_CUtilQlmChunkPtr tree;
    v3d_UtilQlmLoadChunkBinary(tree, rec.Handler(), "fuzz", FuzzStream(data, size, rec.Handler()).Get(), true, false);
    v3d_CUtilPtr<ByteStream> again = FuzzStream(data, size, rec.Handler());
    v3d_CUtilQlmBinarySeqRead reader(rec.Handler(), "fuzz", again.Get(), false, false);
    QlmSkipWalk(reader);
    return 0;
}
