// Images through the bitmap reader: detected by content, and read as the format the name would ask
// for. The input's length picks the asked format, so that one corpus reaches every reader.
#include <string_view>

#include "drv/bitmap/bitmap_reader.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr const char* kAsked[] = {"", "DDS", "tga", "png"};
    const char* asked = kAsked[size % 4];
    MsgRecorder rec;
    v3d_CUtilPtr<v3d_CDrvBitmapReader> reader = new v3d_CDrvBitmapReader;
    reader->Init({});
    v3d_CUtilPtr<ByteStream> stream = FuzzStream(data, size, rec.Handler());
    reader->ReadBitmap(rec.Handler(), "fuzz|1,1", *stream, asked);
    return 0;
}
