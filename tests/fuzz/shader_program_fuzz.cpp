// Shader program chunks: the tree in any Quilm form, its description (layouts, fixed constants,
// variants; part files are missing) and each variant's GLSL source as the device would get it.
#include "drv/d3d/prog_desc.h"
#include "drv/d3d/prog_glsl.h"
#include "fuzz/fuzz_input.h"
#include "util/quilm/load_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MsgRecorder rec;
    const v3d_CUtilQlmChunkPtr chunk =
        v3d_UtilQlmLoadChunk(rec.Handler(), "fuzz", FuzzStream(data, size, rec.Handler()).Get(), true);
    if (!chunk) return 0;
    try {
        const v3d_CDrvD3dProgDesc desc = v3d_DrvD3dReadProgDesc(rec.Handler(), nullptr, chunk.Get(), nullptr);
        for (const v3d_CDrvD3dProgVariant& variant : desc.variants) {
            (void)v3d_CDrvD3dGlslProg::Source(variant, true);
            (void)v3d_CDrvD3dGlslProg::Source(variant, false);
        }
    } catch (const v3d_CUtilMsg&) {
    }
    return 0;
}
