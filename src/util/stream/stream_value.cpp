/*
 * Converts numbers to and from their stored bytes through small local arrays. A read fills an
 * array of the value's exact width and then decodes it in the named byte order; a multi-byte write
 * encodes first and hands the stream the complete value in one call. Floats take the path of the
 * 32-bit integers.
 */
#include "util/stream/stream_value.h"

#include <bit>

#include "util/stream/byte_order.h"

namespace {

template <int N>
struct Bytes {
    // Starts as zeros, so the decoders find defined bytes whatever the read stores.
    std::uint8_t b[N] = {};
};

template <int N>
Bytes<N> ReadBytes(v3d_CUtilStream& stream) {
    Bytes<N> bytes;
    stream.Read(N, bytes.b);
    return bytes;
}

}  // namespace

std::uint8_t v3d_UtilStreamReadU8(v3d_CUtilStream& stream) {
    return ReadBytes<1>(stream).b[0];
}
std::uint16_t v3d_UtilStreamReadU16BE(v3d_CUtilStream& stream) {
    // The temporary array lives until the full expression ends, after the decoder has used it.
    // Bytes 12 34 give 0x1234 here and 0x3412 in the little-endian reader.
    return v3d_UtilDecodeU16BE(ReadBytes<2>(stream).b);
}
std::uint16_t v3d_UtilStreamReadU16LE(v3d_CUtilStream& stream) {
    return v3d_UtilDecodeU16LE(ReadBytes<2>(stream).b);
}
std::uint32_t v3d_UtilStreamReadU32BE(v3d_CUtilStream& stream) {
    return v3d_UtilDecodeU32BE(ReadBytes<4>(stream).b);
}
std::uint32_t v3d_UtilStreamReadU32LE(v3d_CUtilStream& stream) {
    return v3d_UtilDecodeU32LE(ReadBytes<4>(stream).b);
}
std::uint64_t v3d_UtilStreamReadU64BE(v3d_CUtilStream& stream) {
    return v3d_UtilDecodeU64BE(ReadBytes<8>(stream).b);
}
float v3d_UtilStreamReadF32BE(v3d_CUtilStream& stream) {
    // Reinterprets the bits without converting the number: bytes 3F 80 00 00 become 0x3F800000,
    // which is 1.0f.
    return std::bit_cast<float>(v3d_UtilStreamReadU32BE(stream));
}
float v3d_UtilStreamReadF32LE(v3d_CUtilStream& stream) {
    return std::bit_cast<float>(v3d_UtilStreamReadU32LE(stream));
}

void v3d_UtilStreamWriteU8(v3d_CUtilStream& stream, std::uint8_t value) {
    stream.Write(1, &value);
}
void v3d_UtilStreamWriteU16BE(v3d_CUtilStream& stream, std::uint16_t value) {
    std::uint8_t b[2];
    v3d_UtilEncodeU16BE(b, value);
    stream.Write(2, b);
}
void v3d_UtilStreamWriteU16LE(v3d_CUtilStream& stream, std::uint16_t value) {
    std::uint8_t b[2];
    v3d_UtilEncodeU16LE(b, value);
    stream.Write(2, b);
}
void v3d_UtilStreamWriteU32BE(v3d_CUtilStream& stream, std::uint32_t value) {
    std::uint8_t b[4];
    v3d_UtilEncodeU32BE(b, value);
    stream.Write(4, b);
}
void v3d_UtilStreamWriteU64BE(v3d_CUtilStream& stream, std::uint64_t value) {
    std::uint8_t b[8];
    v3d_UtilEncodeU64BE(b, value);
    stream.Write(8, b);
}
void v3d_UtilStreamWriteF32BE(v3d_CUtilStream& stream, float value) {
    v3d_UtilStreamWriteU32BE(stream, std::bit_cast<std::uint32_t>(value));
}
