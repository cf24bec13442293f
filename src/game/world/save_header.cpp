/*
 * Turns the start of a save stream into a SaveHeader and fetches the thumbnail from the stream's
 * end as a separate step. ReadSaveHeader works on an in-memory copy and hands each field to
 * ReadField, whose Next answer steers the loop: go on, stop with what was read, or refuse the
 * file. ReadSaveThumbnail relies on the sizes that ReadSaveHeader has checked, so it comes second,
 * with the same file. Both move the position of the stream they are given.
 */
#include "game/world/save_header.h"

#include <algorithm>
#include <climits>

#include "game/world/save_game.h"
#include "util/quilm/binary_format.h"
#include "util/quilm/load_store.h"
#include "util/quilm/seq.h"
#include "util/stream/mem_stream.h"

namespace {

/// The header of a binary save lies within its first bytes; a text save is read whole.
constexpr std::int64_t kBinaryHeaderWindow = 4096;

/// The bytes the header is read from, copied into memory from the stream's position, so that a cut
/// or damaged file reports to the header reader's own handler and never reaches the log.
v3d_CUtilPtr<v3d_CUtilStream> HeaderBytes(v3d_CUtilStream* stream, v3d_CUtilMsgHandler* handler) {
    // A negative remainder counts as zero; cast to size_t it would ask for a huge buffer.
    const std::int64_t remain = std::max<std::int64_t>(stream->GetRemain(), 0);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::min(remain, kBinaryHeaderWindow)));
    bytes.resize(static_cast<std::size_t>(stream->ReadPartial(static_cast<int>(bytes.size()), bytes.data())));
    const bool binary = bytes.size() >= static_cast<std::size_t>(v3d_UtilQlmBinaryTagSize) &&
                        std::equal(v3d_UtilQlmBinaryTag.begin(), v3d_UtilQlmBinaryTag.end(), bytes.begin()) &&
                        bytes[v3d_UtilQlmBinaryTag.size()] == 0;
    // A text save longer than the window is completed here: of 10000 bytes the first read took
    // 4096, so 5904 more go in behind them. ReadPartial counts in int, hence the upper limit; a
    // longer text keeps just its first part.
    if (!binary && remain > kBinaryHeaderWindow && remain <= std::int64_t{INT32_MAX}) {
        const std::size_t had = bytes.size();
        bytes.resize(static_cast<std::size_t>(remain));
        const int more = static_cast<int>(remain) - static_cast<int>(had);
        bytes.resize(had + static_cast<std::size_t>(stream->ReadPartial(more, bytes.data() + had)));
    }
    v3d_CUtilPtr<v3d_CUtilMemStream> copy = new v3d_CUtilMemStream(handler, "save", v3d_UtilStreamGetName(stream));
    copy->Write(static_cast<int>(bytes.size()), bytes.data());
    copy->SetPos(0);
    return copy;
}

/// What one header field asks of the reading.
enum class Next { Go, Stop, Refuse };

// Widening the first factor makes the product 64-bit; 256 by 256 pixels at 4 bytes give 262144.
// Sides of arbitrary size could still overflow it, so ReadSaveHeader tests them first.
std::int64_t ThumbnailSize(const SaveHeader& header) {
    return std::int64_t{header.width} * header.height * SaveFile::kThumbnailBytesPerPixel;
}

bool IsThumbnailSide(int pixels) {
    return pixels >= 1 && pixels <= SaveFile::kMaxThumbnailSide;
}

bool ReadIntValue(v3d_CUtilQlmSeqRead& reader, int& out) {
    if (reader.GetRemainInt() < 1) return false;
    out = reader.ReadInt();
    return true;
}

Next ReadField(v3d_CUtilQlmSeqRead& reader, const v3d_CUtilStr& name, SaveHeader& header) {
    int value = 0;
    // Tested before any value is read, since the field counts by its presence and may hold
    // nothing.
    if (name == SaveFile::kHasBitmap) {
        header.hasThumbnail = true;
        return Next::Go;
    }
    if (name == SaveFile::kChapter) {
        if (reader.GetRemainFloat() < 1) return Next::Refuse;
        header.chapter = reader.ReadFloat();
        return Next::Go;
    }
    if (!ReadIntValue(reader, value)) return Next::Refuse;
    if (name == SaveFile::kVersion) {
        header.version = value;
        header.hasVersion = true;
    } else if (name == SaveFile::kDate) {
        header.date = value;
    } else if (name == SaveFile::kLocNameId) {
        header.locNameId = value;
    } else if (name == SaveFile::kDescId) {
        header.descId = value;
        // Whether "sx" and "sy" are still to come is known from "hasbitmap", which therefore has
        // to stand before "descid" in the file.
        if (!header.hasThumbnail) return Next::Stop;
    } else if (name == SaveFile::kWidth) {
        header.width = value;
    } else if (name == SaveFile::kHeight) {
        header.height = value;
        return Next::Stop;
    } else {
        return Next::Refuse;
    }
    return Next::Go;
}

}  // namespace

SaveHeader ReadSaveHeader(v3d_CUtilStream* stream, v3d_CUtilMsgHandler* forward) {
    SaveHeader header;
    if (stream == nullptr) return header;
    const v3d_CUtilPtr<v3d_CUtilMsgHandler> handler = new v3d_CUtilMsgHandler;
    v3d_CUtilSilentMsgEval silent(handler.Get());
    silent.SetForward(forward);
    // Taken from the stream itself, because the copy of a binary save may end long before the
    // thumbnail.
    const std::int64_t fileSize = stream->GetSize();
    const v3d_CUtilPtr<v3d_CUtilStream> bytes = HeaderBytes(stream, handler.Get());
    int format = 0;
    v3d_CUtilPtr<v3d_CUtilQlmSeqRead> reader;
    v3d_UtilQlmOpenSeqRead(handler.Get(), v3d_UtilStreamGetName(stream), bytes.Get(), false, format, reader);
    Next next = Next::Go;
    while (next == Next::Go && !silent.HasError() && reader && reader->HasRemainField()) {
        const v3d_CUtilStr name = reader->BeginField();
        header.read = true;
        next = ReadField(*reader, name, header);
        if (next != Next::Refuse) reader->EndField();
    }
    // Fields filled in before the failure are dropped too: a fresh header has `read` false.
    if (next == Next::Refuse || silent.HasError()) return SaveHeader{};
    if (!IsThumbnailSide(header.width) || !IsThumbnailSide(header.height) || ThumbnailSize(header) > fileSize)
        header.hasThumbnail = false;
    return header;
}

std::vector<std::uint8_t> ReadSaveThumbnail(v3d_CUtilStream* stream, const SaveHeader& header) {
    if (stream == nullptr || !header.hasThumbnail) return {};
    const std::int64_t size = ThumbnailSize(header);
    if (size <= 0 || size > stream->GetSize()) return {};
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size));
    // A 64 by 32 thumbnail takes 8192 bytes, so in a file of 100000 bytes it starts at 91808.
    stream->SetPos(stream->GetSize() - size);
    if (stream->ReadPartial(static_cast<int>(size), pixels.data()) != static_cast<int>(size)) return {};
    return pixels;
}
