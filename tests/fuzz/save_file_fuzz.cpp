// Saves as the list and the load read them: the header, the thumbnail behind the chunk, the chunk.
// The readers take a path, so the input is written to a file of this process first.
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_input.h"
#include "game/world/save_file.h"
#include "game/world/save_slot.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = "save_fuzz_" + std::to_string(getpid()) + ".sav";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return 0;
    if (size != 0) std::fwrite(data, 1, size, file);
    std::fclose(file);
    MsgRecorder rec;
    SaveSlot slot;
    if (SaveFile::ReadHeader(rec.Handler(), path.c_str(), slot) && slot.thumbnailWidth > 0)
        SaveFile::ReadThumbnail(rec.Handler(), path.c_str(), slot.thumbnailWidth, slot.thumbnailHeight);
    v3d_CUtilQlmChunkPtr chunk;
    if (SaveFile::LoadChunk(rec.Handler(), path.c_str(), chunk) == SaveFileLoad::Damaged && chunk) std::abort();
    return 0;
}
