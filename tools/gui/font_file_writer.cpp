/*
 * Serialises a font into one zero-filled buffer whose size is settled before the first byte is
 * written. The two limit checks must come first, since the writes behind them go to fixed offsets
 * without looking at the buffer's end.
 */
#include "font_file_writer.h"

#include <bit>
#include <cstring>
#include <stdexcept>

#include "util/stream/byte_order.h"

namespace {

// Negative values keep their two's complement bits: -1 becomes four 0xFF bytes.
void PutInt(std::uint8_t* p, int v) {
    v3d_UtilEncodeU32LE(p, static_cast<std::uint32_t>(v));
}

void PutFloat(std::uint8_t* p, float v) {
    v3d_UtilEncodeU32LE(p, std::bit_cast<std::uint32_t>(v));
}

// The record's offsets 4, 12, 16 and 52 are left out on purpose of the zeroed buffer: they keep
// its zeros.
void PutGlyph(std::uint8_t* r, const gui::FontGlyph& g) {
    PutInt(r + 0, g.codePoint);
    PutInt(r + 8, g.top);
    PutInt(r + 20, g.advance);
    PutInt(r + 24, g.left);
    PutInt(r + 28, g.width);
    PutInt(r + 32, g.height);
    PutFloat(r + 36, g.u0);
    PutFloat(r + 40, g.v0);
    PutFloat(r + 44, g.u1);
    PutFloat(r + 48, g.v1);
    PutInt(r + 56, g.page);
}

}  // namespace

std::vector<std::uint8_t> FontFile_Write(const gui::FontFileData& font) {
    // A name of exactly the field's size is refused too, so a zero byte remains behind the longest
    // one.
    if (font.faceName.size() >= gui::FontFileData::kFaceNameSize) {
        throw std::invalid_argument("font file: the face name \"" + font.faceName + "\" is too long");
    }
    if (font.glyphs.size() > gui::FontFileData::kLargeCapacity) {
        throw std::invalid_argument("font file: " + std::to_string(font.glyphs.size()) + " glyphs do not fit");
    }
    const bool small = font.glyphs.size() <= gui::FontFileData::kSmallCapacity;
    std::vector<std::uint8_t> bytes(small ? gui::FontFileData::kSmallSize : gui::FontFileData::kLargeSize, 0);
    std::memcpy(bytes.data(), font.faceName.data(), font.faceName.size());
    PutInt(&bytes[128], font.pixelSize);
    PutInt(&bytes[132], font.pageCount);
    PutInt(&bytes[136], static_cast<int>(font.glyphs.size()));
    for (std::size_t i = 0; i < font.glyphs.size(); ++i) {
        PutGlyph(&bytes[gui::FontFileData::kHeaderSize + i * gui::FontFileData::kRecordSize], font.glyphs[i]);
    }
    return bytes;
}
