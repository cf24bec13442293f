// Saves as the list and the load read them: the header, the thumbnail behind the chunk, the chunk.
// The readers take a path, so the input is written to a file of this process first: one in memory,
// so that a busy disk slows no case.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "game/world/save_file.h"
#include "game/world/save_game.h"
#include "game/world/save_slot.h"
#include "util/quilm/tree.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Saves as the game writes them: a header with and without a thumbnail, and a few fields after it.
    FuzzWriteSeeds([](const auto& put) {
        MsgRecorder rec;
        const v3d_CUtilPtr<v3d_CUtilBitmap> picture = new v3d_CUtilBitmap(4, 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) picture->At(x, y) = 0xFF000000u | std::uint32_t(y << 8 | x);
        for (const bool thumbnail : {false, true}) {
            const v3d_CUtilPtr<world::SaveGame> save = new world::SaveGame(3);
            world::SaveFile::WriteHeader(
                *save, world::SaveHeader{3, 20260101, 2.5f, 100417, 100999, thumbnail ? picture.Get() : nullptr});
            v3d_CUtilQlmChunkPtr chunk = save->GetChunkPtr();
            QlmChunk_GetOrAddField(chunk.Get(), world::SaveFile::kActors);
            v3d_UtilQlmAddIntField(chunk.Get(), "lantern_count", 41);
            v3d_UtilQlmAddStrField(chunk.Get(), "ferry", "paid");
            const std::string path = std::string(thumbnail ? "with" : "without") + "_thumbnail.sav";
            if (!world::SaveFile::Write(rec.Handler(), path.c_str(), *chunk, thumbnail ? picture.Get() : nullptr))
                continue;
            std::ifstream in(path, std::ios::binary);
            const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
            put(path, bytes);
            std::filesystem::remove(path);
        }
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const int fd = memfd_create("save_fuzz", 0);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (fd < 0 || ftruncate(fd, 0) != 0) return 0;
    if (size != 0 && pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return 0;
    MsgRecorder rec;
    world::SaveSlot slot;
    if (world::SaveFile::ReadHeader(rec.Handler(), path.c_str(), slot) && slot.thumbnailWidth > 0)
        world::SaveFile::ReadThumbnail(rec.Handler(), path.c_str(), slot.thumbnailWidth, slot.thumbnailHeight);
    v3d_CUtilQlmChunkPtr chunk;
    if (world::SaveFile::LoadChunk(rec.Handler(), path.c_str(), chunk) == world::SaveFileLoad::Damaged && chunk)
        std::abort();
    return 0;
}
