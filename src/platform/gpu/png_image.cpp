#include "platform/gpu/png_image.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <vector>

namespace platform::gpu {

namespace {

constexpr png_uint_32 kMaxExtent = 16384;
/// Deflate stores at most about 1032 bytes in one, so image data that claims more than this many bytes
/// a byte of file cannot be whole.
constexpr std::size_t kMaxInflation = 1040;
/// The largest chunk libpng may take whole into memory: the file's size, or this for a small file.
constexpr png_alloc_size_t kMinChunkLimit = 64 * 1024;
/// At most this many text and unknown chunks are kept (none are: see kSkipped).
constexpr png_uint_32 kMaxCachedChunks = 32;

/// Chunks that are read as unknown ones and dropped: texts, profiles and the rest of what a texture
/// does not show. Each name is followed by a nul, as libpng takes them.
constexpr png_byte kSkipped[] =
    "tEXt\0zTXt\0iTXt\0iCCP\0sPLT\0eXIf\0pCAL\0sCAL\0tIME\0hIST\0oFFs\0pHYs\0sBIT\0bKGD\0cHRM";

struct Source {
    std::span<const std::uint8_t> file;
    std::size_t at = 0;
};

void ReadBytes(png_structp png, png_bytep out, std::size_t count) {
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    if (count > source->file.size() - source->at) png_error(png, "the file ends early");
    std::memcpy(out, source->file.data() + source->at, count);
    source->at += count;
}

/// libpng's messages go nowhere: the caller answers a refused file.
void Fail(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void Warn(png_structp, png_const_charp) {}

/// The bytes of filtered image data that an image of these dimensions holds, passes included.
std::size_t RawSize(png_uint_32 width, png_uint_32 height, int bitDepth, int channels, bool interlaced) {
    const auto rowBytes = [&](std::size_t pixels) {
        return pixels == 0 ? 0 : 1 + (pixels * bitDepth * channels + 7) / 8;
    };
    if (!interlaced) return rowBytes(width) * height;
    // Adam7's passes: start and step of columns and rows.
    static constexpr int kPass[7][4] = {{0, 8, 0, 8}, {4, 8, 0, 8}, {0, 4, 4, 8}, {2, 4, 0, 4},
                                        {0, 2, 2, 4}, {1, 2, 0, 2}, {0, 1, 1, 2}};
    std::size_t total = 0;
    for (const auto& p : kPass) {
        const std::size_t columns = width > png_uint_32(p[0]) ? (width - p[0] + p[1] - 1) / p[1] : 0;
        const std::size_t rows = height > png_uint_32(p[2]) ? (height - p[2] + p[3] - 1) / p[3] : 0;
        if (columns != 0) total += rowBytes(columns) * rows;
    }
    return total;
}

/// Everything that calls into libpng. A failure leaves by longjmp to the setjmp here, so every object
/// with a destructor belongs to the caller.
bool Decode(png_structp png, png_infop info, PngImage& out, std::vector<png_bytep>& rows, std::size_t fileSize) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colourType, &interlace, nullptr, nullptr);
    if (width == 0 || height == 0 || width > kMaxExtent || height > kMaxExtent) return false;
    const int channels = png_get_channels(png, info);
    if (RawSize(width, height, bitDepth, channels, interlace != PNG_INTERLACE_NONE) / kMaxInflation > fileSize) {
        return false;
    }
    // Whatever the file holds, 8-bit blue, green, red, alpha, in the sRGB gamma; 16-bit samples that
    // name no gamma are taken as linear.
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    if (bitDepth == 16 && png_get_valid(png, info, PNG_INFO_gAMA | PNG_INFO_sRGB) == 0) {
        png_set_gamma(png, PNG_DEFAULT_sRGB, PNG_GAMMA_LINEAR);
    }
    png_set_alpha_mode(png, PNG_ALPHA_PNG, PNG_DEFAULT_sRGB);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const std::size_t pitch = std::size_t{width} * 4;
    if (png_get_rowbytes(png, info) != pitch) return false;
    out.bgra.assign(pitch * height, 0);
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = out.bgra.data() + y * pitch;
    png_read_image(png, rows.data());
    out.width = width;
    out.height = height;
    return true;
}

}  // namespace

bool IsPng(std::span<const std::uint8_t> file) {
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return file.size() >= 8 && std::memcmp(file.data(), kSignature, 8) == 0;
}

bool ReadPng(std::span<const std::uint8_t> file, PngImage& out) {
    out = PngImage{};
    if (!IsPng(file)) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Warn);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    Source source{file};
    std::vector<png_bytep> rows;
    bool read = false;
    if (info != nullptr) {
        png_set_read_fn(png, &source, ReadBytes);
        png_set_user_limits(png, kMaxExtent, kMaxExtent);
        png_set_chunk_malloc_max(png, std::max<png_alloc_size_t>(file.size(), kMinChunkLimit));
        png_set_chunk_cache_max(png, kMaxCachedChunks);
        // libpng only warns of a chunk over the limit and then allocates it all the same, so the chunks
        // that the picture does not need are skipped unread, and unknown ones with them.
        png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
        png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkipped, sizeof kSkipped / 5);
        read = Decode(png, info, out, rows, file.size());
    }
    png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    if (!read) out = PngImage{};
    return read;
}

}  // namespace platform::gpu
