#include "game/world/save_file.h"

#include <cstdint>
#include <cstring>

#include "game/base/report_watch.h"
#include "util/quilm/binary_format.h"
#include "util/quilm/binary_tree.h"
#include "util/quilm/load_store.h"
#include "util/stream/cached_file.h"

namespace world {

namespace {

constexpr int kWriteCache = 8192;
constexpr int kReadCache = 4096;
constexpr int kWriteFlags = v3d_UtilFileFlag::Output | v3d_UtilFileFlag::CheckCase;
constexpr int kReadFlags = v3d_UtilFileFlag::Read | v3d_UtilFileFlag::ShareRead | v3d_UtilFileFlag::QuietMissing;
/// The binary tag and its zero byte: the least that stands before a thumbnail.
constexpr std::int64_t kLeastChunkBytes = 21;

bool IsThumbnailSide(int side) {
    return side >= 1 && side <= SaveFile::kMaxThumbnailSide;
}

std::int64_t ThumbnailBytes(int width, int height) {
    return static_cast<std::int64_t>(width) * height * SaveFile::kThumbnailBytesPerPixel;
}

/// The header fields of a chunk in file order, read one by one; false when the reading reported.
bool ReadHeaderFields(v3d_CUtilQlmSeqRead& reader, SaveSlot& slot) {
    bool read = false;
    while (reader.HasRemainField()) {
        const v3d_CUtilStr name = reader.BeginField();
        read = true;
        bool last = false;
        if (name == "version")
            slot.version = reader.ReadInt();
        else if (name == "hasbitmap")
            slot.hasThumbnail = true;
        else if (name == "date")
            slot.date = reader.ReadInt();
        else if (name == "chapter")
            slot.chapter = reader.ReadFloat();
        else if (name == "locnameid")
            slot.locationName = reader.ReadInt();
        else if (name == "descid") {
            slot.description = reader.ReadInt();
            last = !slot.hasThumbnail;
        } else if (name == "sx")
            slot.thumbnailWidth = reader.ReadInt();
        else if (name == "sy") {
            slot.thumbnailHeight = reader.ReadInt();
            last = true;
        } else
            return false;
        reader.EndField();
        if (last) break;
    }
    return read;
}

/// The header's identities through the words of "idnames", the file's last field: the fields after the
/// header are passed over up to it. Without the field they stay as they are; with a damaged one they
/// are null, as no saved id can be trusted then.
void ReadHeaderNames(v3d_CUtilQlmSeqRead& reader, std::int64_t fileSize, SaveSlot& slot) {
    while (reader.HasRemainField()) {
        const v3d_CUtilStr name = reader.BeginField();
        if (name != SaveFile::kIdNames) {
            reader.EndField();
            continue;
        }
        const v3d_CUtilQlmChunkPtr holder = QlmChunk_New();
        v3d_CUtilQlmField* field = QlmChunk_GetOrAddField(holder.Get(), name);
        const int ints = reader.GetRemainInt();
        // A count that the file cannot hold is damage, not a size to allocate.
        bool sound = ints <= fileSize / 4 && reader.GetRemainStr() <= fileSize && reader.GetRemainFloat() == 0 &&
                     reader.GetRemainChunk() == 0;
        if (sound) {
            field->m_Ints.SetCount(ints);
            reader.ReadIntArray(field->m_Ints.GetData(), ints);
            for (int i = reader.GetRemainStr(); i > 0; --i) field->m_Strs.PushBack(reader.ReadStr());
        }
        reader.EndField();
        SaveIdNames names;
        if (sound && names.ReadField(*holder, name)) {
            slot.locationName = names.Load(slot.locationName.Get());
            slot.description = names.Load(slot.description.Get());
        } else {
            slot.locationName = kNoIdentity;
            slot.description = kNoIdentity;
        }
        return;
    }
}

}  // namespace

namespace SaveFile {

void WriteHeader(SaveGame& save, const SaveHeader& header) {
    v3d_CUtilQlmChunk& chunk = *save.GetChunk();
    v3d_UtilQlmAddIntField(&chunk, "version", header.version);
    if (header.thumbnail != nullptr) v3d_UtilQlmAddIntField(&chunk, "hasbitmap", 1);
    v3d_UtilQlmAddIntField(&chunk, "date", header.date);
    QlmField_SetFloat(QlmChunk_GetOrAddField(&chunk, "chapter"), header.chapter);
    save.SetId("locnameid", header.locationName);
    save.SetId("descid", header.description);
    if (header.thumbnail != nullptr) {
        v3d_UtilQlmAddIntField(&chunk, "sx", header.thumbnail->GetWidth());
        v3d_UtilQlmAddIntField(&chunk, "sy", header.thumbnail->GetHeight());
    }
}

bool Write(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& path, v3d_CUtilQlmChunk& chunk,
           const v3d_CUtilBitmap* thumbnail) {
    // A float that the writer could not hold is written as 0: a warning, not a failure.
    base::ReportWatch watch(handler, base::ReportWatch::Errors::AsErrors, &v3d_UtilQlmBinaryFloatNotFinite);
    const v3d_CUtilPtr<v3d_CUtilCachedVolatileFile> file =
        new v3d_CUtilCachedVolatileFile(watch.Handler(), path, {}, path, kWriteFlags, kWriteCache);
    if (!file->IsOpen()) return false;
    v3d_UtilQlmStoreChunkBinary(watch.Handler(), path, file.Get(), false, &chunk);
    if (thumbnail != nullptr && !thumbnail->IsEmpty()) {
        const auto pixels = thumbnail->GetPixels();
        file->Write(static_cast<int>(pixels.size_bytes()), pixels.data());
    }
    // Only a file written whole is committed: after any failure the stream is dropped unclosed, which
    // removes its temporary file and leaves the earlier file as it was. A failing commit is reported.
    if (watch.Failed() || !file->IsOpen()) return false;
    file->Close();
    return !watch.Failed();
}

bool ReadHeader(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& path, SaveSlot& slot) {
    base::ReportWatch watch(handler, base::ReportWatch::Errors::AsInfo);
    const v3d_CUtilPtr<v3d_CUtilCachedFile> file =
        new v3d_CUtilCachedFile(watch.Handler(), path, {}, path, kReadFlags, kReadCache);
    if (!file->IsOpen()) return false;
    const std::int64_t size = file->GetSize();
    bool read = false;
    {
        const v3d_CUtilPtr<v3d_CUtilQlmSeqRead> reader =
            v3d_UtilQlmOpenSeqRead(watch.Handler(), path, file.Get(), true);
        read = ReadHeaderFields(*reader, slot) && !watch.Failed();
        if (read && (!slot.locationName.IsNull() || !slot.description.IsNull())) ReadHeaderNames(*reader, size, slot);
    }
    file->Close();
    if (!read || watch.Failed()) return false;
    if (slot.hasThumbnail && (!IsThumbnailSide(slot.thumbnailWidth) || !IsThumbnailSide(slot.thumbnailHeight) ||
                              ThumbnailBytes(slot.thumbnailWidth, slot.thumbnailHeight) > size - kLeastChunkBytes)) {
        slot.hasThumbnail = false;
    }
    return true;
}

SaveFileLoad LoadChunk(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& path, v3d_CUtilQlmChunkPtr& chunk) {
    chunk = nullptr;
    base::ReportWatch watch(handler);
    const v3d_CUtilPtr<v3d_CUtilCachedFile> file =
        new v3d_CUtilCachedFile(watch.Handler(), path, {}, path, kReadFlags, kReadCache);
    if (!file->IsOpen()) return SaveFileLoad::Missing;
    v3d_CUtilQlmChunkPtr read = v3d_UtilQlmLoadChunk(watch.Handler(), path, file.Get(), true);
    file->Close();
    if (watch.Failed() || !read) return SaveFileLoad::Damaged;
    chunk = std::move(read);
    return SaveFileLoad::Read;
}

v3d_CUtilPtr<v3d_CUtilBitmap> ReadThumbnail(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& path, int width,
                                            int height) {
    if (!IsThumbnailSide(width) || !IsThumbnailSide(height)) return nullptr;
    base::ReportWatch watch(handler);
    const v3d_CUtilPtr<v3d_CUtilCachedFile> file =
        new v3d_CUtilCachedFile(watch.Handler(), path, {}, path, kReadFlags, kReadCache);
    if (!file->IsOpen()) return nullptr;
    // The pixels are the file's last bytes and must all lie behind the chunk, so the reader skips to
    // its end first.
    {
        const v3d_CUtilPtr<v3d_CUtilQlmSeqRead> reader =
            v3d_UtilQlmOpenSeqRead(watch.Handler(), path, file.Get(), true);
        reader->Finish();
    }
    const std::int64_t bytes = ThumbnailBytes(width, height);
    const std::int64_t size = file->GetSize();
    if (watch.Failed() || size - file->GetPos() < bytes) {
        file->Close();
        return nullptr;
    }
    v3d_CUtilPtr<v3d_CUtilBitmap> bitmap = new v3d_CUtilBitmap(width, height);
    file->SetPos(size - bytes);
    const auto pixels = bitmap->GetPixels();
    file->Read(static_cast<int>(pixels.size_bytes()), pixels.data());
    file->Close();
    if (watch.Failed()) return nullptr;
    return bitmap;
}

}  // namespace SaveFile

}  // namespace world
