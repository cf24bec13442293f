/*
 * Turns the bytes of a TGA file into a bitmap. The header is parsed and its layout checked first,
 * then the colour map and pixel data are located and their sizes compared with the file before the
 * bitmap is made. A plain or run-length loop walks the data, with PixelReader turning stored bytes
 * into a colour and PixelSink deciding where it goes. The sink's count of placed pixels ends both
 * loops.
 */
#include "drv/bitmap/tga.h"

#include <algorithm>

#include "util/stream/byte_order.h"

namespace {

enum class Kind { Mapped, TrueColour, Grey };

struct Header {
    int idLength = 0;
    int mapType = 0;
    int imageType = 0;
    int mapFirst = 0;
    int mapLength = 0;
    int mapEntryBits = 0;
    int width = 0;
    int height = 0;
    int pixelBits = 0;
    int descriptor = 0;

    // Anything but 1 and 2 comes out as Grey, so the answer means something only once
    // LayoutProblem has limited the base type to 1 to 3. Type 10 is 8 + 2: true colour, run-length
    // encoded.
    Kind GetKind() const {
        const int base = imageType & 7;
        return base == 1 ? Kind::Mapped : base == 2 ? Kind::TrueColour : Kind::Grey;
    }
    bool IsRle() const { return (imageType & 8) != 0; }
    bool FromTop() const { return (descriptor & 0x20) != 0; }
    bool FromRight() const { return (descriptor & 0x10) != 0; }
    int PixelBytes() const { return pixelBits / 8; }
    int MapEntryBytes() const { return mapEntryBits / 8; }
};

// Reads up to byte 17, so the caller must have checked for the 18 header bytes.
Header ParseHeader(std::span<const std::uint8_t> b) {
    Header h;
    h.idLength = b[0];
    h.mapType = b[1];
    h.imageType = b[2];
    h.mapFirst = v3d_UtilDecodeU16LE(&b[3]);
    h.mapLength = v3d_UtilDecodeU16LE(&b[5]);
    h.mapEntryBits = b[7];
    h.width = v3d_UtilDecodeU16LE(&b[12]);
    h.height = v3d_UtilDecodeU16LE(&b[14]);
    h.pixelBits = b[16];
    h.descriptor = b[17];
    return h;
}

/// Empty when the layout is one this decoder reads.
std::string_view LayoutProblem(const Header& h) {
    const int base = h.imageType & 7;
    // Apart from the run-length bit, nothing may be set above the low three bits: 10 passes as
    // base 2, while 0x12 is refused although its base is also 2.
    if ((h.imageType & ~8) != base || base < 1 || base > 3) return "unknown image type";
    if (h.mapType > 1) return "unknown colour map type";
    if ((h.descriptor & 0xC0) != 0) return "interleaved rows";
    if (h.width < 1 || h.height < 1) return "no pixels";
    switch (h.GetKind()) {
        case Kind::Mapped:
            if (h.mapType != 1 || h.pixelBits != 8) return "unsupported colour map";
            if (h.mapEntryBits != 24 && h.mapEntryBits != 32) return "unsupported colour map entries";
            break;
        case Kind::TrueColour:
            if (h.pixelBits != 24 && h.pixelBits != 32) return "unsupported pixel depth";
            break;
        case Kind::Grey:
            if (h.pixelBits != 8) return "unsupported pixel depth";
            break;
    }
    // Grey and true-colour files may carry a map too. It is only skipped, so 15- and 16-bit
    // entries are accepted here, though a mapped image cannot use them.
    if (h.mapType == 1 && h.mapEntryBits != 24 && h.mapEntryBits != 32 && h.mapEntryBits != 15 && h.mapEntryBits != 16)
        return "unsupported colour map entries";
    return {};
}

/// Turns the stored values of one pixel into a bitmap pixel.
class PixelReader {
public:
    // The header is kept by reference and the map is a view of the file's bytes, so both must
    // outlive the reader.
    PixelReader(const Header& h, std::span<const std::uint8_t> map) : m_kind(h.GetKind()), m_map(map), m_header(h) {}

    /// False for an index outside the colour map.
    bool Read(const std::uint8_t* p, std::uint32_t& out) const {
        switch (m_kind) {
            case Kind::Grey: out = v3d_DrvBitmapRgba(p[0], p[0], p[0], 255); return true;
            case Kind::TrueColour: out = Bgra(p, m_header.PixelBytes()); return true;
            case Kind::Mapped: {
                // The file stores entries from mapFirst on: with mapFirst 16, the stored index 20
                // means entry 4, and index 10 is refused.
                const int index = p[0] - m_header.mapFirst;
                if (index < 0 || index >= m_header.mapLength) return false;
                out =
                    Bgra(&m_map[std::size_t(index) * std::size_t(m_header.MapEntryBytes())], m_header.MapEntryBytes());
                return true;
            }
        }
        return false;
    }

private:
    // Stored colours run blue, green, red; a fourth byte is alpha, and three-byte colours become
    // opaque.
    static std::uint32_t Bgra(const std::uint8_t* p, int bytes) {
        return v3d_DrvBitmapRgba(p[2], p[1], p[0], bytes == 4 ? p[3] : 255);
    }

    Kind m_kind;
    std::span<const std::uint8_t> m_map;
    const Header& m_header;
};

/// Places the pixels in file order into the bitmap, honouring the origin.
class PixelSink {
public:
    PixelSink(const Header& h, v3d_CUtilBitmap& bitmap) : m_header(h), m_bitmap(bitmap) {}

    bool IsFull() const { return m_next >= std::int64_t(m_header.width) * m_header.height; }
    // Does not check for the end itself, so IsFull must be false before each call. In a 4 by 3
    // image stored from the bottom left, pixel number 9 is row 2, column 1 of the file and lands
    // at x 1, y 0; stored from the right, x is 2.
    void Put(std::uint32_t pixel) {
        const int row = int(m_next / m_header.width);
        const int col = int(m_next % m_header.width);
        const int y = m_header.FromTop() ? row : m_header.height - 1 - row;
        const int x = m_header.FromRight() ? m_header.width - 1 - col : col;
        m_bitmap.At(x, y) = pixel;
        ++m_next;
    }

private:
    const Header& m_header;
    v3d_CUtilBitmap& m_bitmap;
    std::int64_t m_next = 0;
};

/// The data holds at least all pixels.
std::string_view DecodePlain(std::span<const std::uint8_t> data, const PixelReader& reader, PixelSink& sink,
                             int pixelBytes) {
    std::uint32_t pixel = 0;
    // There is no bounds check here; the caller has already compared the data with the full pixel
    // count.
    for (std::size_t at = 0; !sink.IsFull(); at += std::size_t(pixelBytes)) {
        if (!reader.Read(&data[at], pixel)) return "colour index outside the colour map";
        sink.Put(pixel);
    }
    return {};
}

/// Packets may run across rows; a packet longer than the pixels left is cut.
std::string_view DecodeRle(std::span<const std::uint8_t> data, const PixelReader& reader, PixelSink& sink,
                           int pixelBytes) {
    std::size_t at = 0;
    std::uint32_t pixel = 0;
    while (!sink.IsFull()) {
        if (at >= data.size()) return "truncated pixel data";
        const std::uint8_t packet = data[at++];
        // The low seven bits hold the count less one: 0x83 repeats one pixel 4 times, and 0x02 is
        // followed by 3 separate pixels.
        const int count = (packet & 0x7F) + 1;
        const bool repeated = (packet & 0x80) != 0;
        const std::size_t need = std::size_t(repeated ? 1 : count) * std::size_t(pixelBytes);
        // need covers the whole packet, so the reads in the loop below stay inside the data.
        // Subtracting from the size avoids a sum, and at never exceeds the size.
        if (data.size() - at < need) return "truncated pixel data";
        for (int i = 0; i < count && !sink.IsFull(); ++i) {
            // A repeated packet reads the same stored pixel at each turn, while a raw one steps
            // forward.
            if (!reader.Read(&data[at + (repeated ? 0 : std::size_t(i * pixelBytes))], pixel))
                return "colour index outside the colour map";
            sink.Put(pixel);
        }
        at += need;
    }
    return {};
}

}  // namespace

bool v3d_DrvBitmapLooksLikeTga(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= std::size_t(v3d_DrvBitmapTgaHeaderSize) && LayoutProblem(ParseHeader(bytes)).empty();
}

v3d_CDrvBitmapDecoded v3d_DrvBitmapDecodeTga(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < std::size_t(v3d_DrvBitmapTgaHeaderSize)) return v3d_CDrvBitmapDecoded::Refused("no header");
    const Header h = ParseHeader(bytes);
    if (const std::string_view problem = LayoutProblem(h); !problem.empty())
        return v3d_CDrvBitmapDecoded::Refused(problem);

    const std::size_t mapOffset = std::size_t(v3d_DrvBitmapTgaHeaderSize) + std::size_t(h.idLength);
    // Rounding up matters for 15-bit entries, which take 2 bytes where a plain division gives 1.
    // With map type 0 the header's map length is ignored.
    const std::size_t mapBytes = h.mapType == 1 ? std::size_t(h.mapLength) * std::size_t((h.mapEntryBits + 7) / 8) : 0;
    if (bytes.size() < mapOffset + mapBytes) return v3d_CDrvBitmapDecoded::Refused("truncated colour map");
    const std::span<const std::uint8_t> map = bytes.subspan(mapOffset, mapBytes);
    const std::span<const std::uint8_t> data = bytes.subspan(mapOffset + mapBytes);

    const std::int64_t pixels = std::int64_t(h.width) * h.height;
    if (!v3d_DrvBitmapFits(h.width, h.height)) return v3d_CDrvBitmapDecoded::Refused("too large");
    // The densest packets give 128 pixels each: fewer bytes cannot hold the picture.
    const std::int64_t minimum = h.IsRle() ? (pixels + 127) / 128 * (1 + h.PixelBytes()) : pixels * h.PixelBytes();
    // For 300 pixels of 24 bits, plain data needs 900 bytes but run-length data at least 3 packets
    // of 4 bytes, 12 in all. For the latter this is only a lower bound, and DecodeRle still checks
    // each packet.
    if (std::int64_t(data.size()) < minimum) return v3d_CDrvBitmapDecoded::Refused("truncated pixel data");

    v3d_CUtilPtr<v3d_CUtilBitmap> bitmap = new v3d_CUtilBitmap(h.width, h.height);
    const PixelReader reader(h, map);
    PixelSink sink(h, *bitmap);
    const std::string_view problem =
        h.IsRle() ? DecodeRle(data, reader, sink, h.PixelBytes()) : DecodePlain(data, reader, sink, h.PixelBytes());
    // A failure midway gives up the partly filled bitmap: the answer then holds only the reason.
    if (!problem.empty()) return v3d_CDrvBitmapDecoded::Refused(problem);
    return {bitmap, {}};
}
