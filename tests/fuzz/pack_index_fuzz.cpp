// A pack's index: whatever loads must only name ranges inside the file.
#include <algorithm>
#include <cstdlib>

#include "app/pack/pack_index.h"
#include "fuzz/fuzz_input.h"

// Serves the input as a pack image through a bounds-checked reader, loads the index from it, then
// aborts if a looked-up entry ends past the input's size.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> image = FuzzBytes(data, size);
    const PackReadFn read = [image](std::uint64_t offset, std::span<std::uint8_t> into) {
        // The offset is tested first so that the subtraction cannot wrap: in a 10-byte image,
        // offset 8 leaves 2 bytes, and a 3-byte read fails.
        if (offset > image.size() || image.size() - offset < into.size()) return false;
        std::copy_n(image.begin() + std::ptrdiff_t(offset), into.size(), into.begin());
        return true;
    };
    PackIndex index;
    if (index.Load(read, size) != PackIndexFault::None) return 0;
    for (const char* name : {"data/config/client/main.cdr", "data/a", "DATA/A", "", "a/../b"}) {
        if (const auto span = index.Find(name)) {
            if (std::uint64_t{span->offset} + span->size > size) std::abort();
        }
    }
    return 0;
}
