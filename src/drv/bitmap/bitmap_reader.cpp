/*
 * Settles the image kind by name or by a look at the header, reads the rest of the stream into
 * memory and hands it to the TGA or DDS decoder. The stream must allow setting its position, since
 * it is put back after the look at the header and after a failed decode.
 */
#include "drv/bitmap/bitmap_reader.h"

#include <climits>
#include <string>
#include <vector>

#include "drv/bitmap/dds.h"
#include "drv/bitmap/tga.h"
#include "util/base/char_class.h"
#include "util/mem/hooks.h"
#include "util/stream/stream.h"

namespace {

enum class Kind { None, Tga, Dds };

using Bytes = std::vector<std::uint8_t, v3d_CUtilMemAllocator<std::uint8_t>>;

/// The kind a format name asks for; None for a name of neither, and for the empty name.
Kind KindOfName(const v3d_CUtilStr& format, bool& known) {
    std::string name(format.View());
    if (!name.empty() && name.front() == '.') name.erase(0, 1);
    for (char& c : name) c = static_cast<char>(v3d_UtilToLowerAscii(static_cast<unsigned char>(c)));
    // None has two meanings that known tells apart: "png" is unknown and declined, while "" and
    // "." are known and let the data decide. One leading dot is dropped, so ".TGA" matches but
    // "..tga" does not.
    known = name.empty() || name == "tga" || name == "dds";
    return name == "tga" ? Kind::Tga : name == "dds" ? Kind::Dds : Kind::None;
}

/// Up to size bytes from the current position on; fewer at the end of the stream.
Bytes ReadUpTo(v3d_CUtilStream& stream, std::int64_t size) {
    Bytes bytes(std::size_t(std::max<std::int64_t>(size, 0)));
    std::size_t got = 0;
    // ReadPartial may deliver less than asked, so the loop goes on until the buffer is full or
    // nothing more comes. With 10 bytes wanted and 7 available, the result is cut to 7.
    while (got < bytes.size()) {
        const int n = stream.ReadPartial(int(std::min<std::size_t>(bytes.size() - got, INT_MAX)), bytes.data() + got);
        if (n <= 0) break;
        got += std::size_t(n);
    }
    bytes.resize(got);
    return bytes;
}

}  // namespace

void v3d_CDrvBitmapReader::Init(const v3d_CDrvParserEnv&) {}

v3d_CUtilPtr<v3d_CUtilBitmap> v3d_CDrvBitmapReader::ReadBitmap(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                                                               v3d_CUtilStream& stream, const v3d_CUtilStr& format) {
    bool known = false;
    Kind kind = KindOfName(format, known);
    if (!known) return nullptr;
    const std::int64_t start = stream.GetPos();
    if (kind == Kind::None) {
        const Bytes head = ReadUpTo(stream, v3d_DrvBitmapDdsHeaderSize);
        // Back to the start, because the decoder needs the header bytes again.
        stream.SetPos(start);
        // The DDS signature is tested first, as the TGA test only judges whether a header is
        // plausible.
        kind = v3d_DrvBitmapIsDds(head) ? Kind::Dds : v3d_DrvBitmapLooksLikeTga(head) ? Kind::Tga : Kind::None;
        if (kind == Kind::None) return nullptr;
    }

    const char* const kindName = kind == Kind::Dds ? "DDS" : "TGA";
    const std::int64_t remain = stream.GetSize() - start;
    v3d_CDrvBitmapDecoded decoded;
    // Refused before any buffer is allocated; the reason goes out through the same report as a
    // decoder's own.
    if (remain > INT_MAX) {
        decoded = v3d_CDrvBitmapDecoded::Refused("too large");
    } else {
        const Bytes bytes = ReadUpTo(stream, remain);
        decoded = kind == Kind::Dds ? v3d_DrvBitmapDecodeDds(bytes) : v3d_DrvBitmapDecodeTga(bytes);
    }
    if (decoded.bitmap) return decoded.bitmap;
    // Undoes the reading, so that another reader finds the stream where this one did.
    stream.SetPos(start);
    v3d_UtilMsgInfo(handler, v3d_DrvBitmapUnreadable, info, stream.GetName(), kindName, decoded.problem);
    return nullptr;
}
