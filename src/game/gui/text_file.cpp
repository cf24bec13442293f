/*
 * Lists the languages of a text file and later loads the texts of one of them. Listing reads only
 * the head of each record, notes where its index begins and skips the index and blob; loading
 * seeks back to that noted position. Both go through a reader that checks each size against the
 * bytes left before it reads or allocates. The loaded table is searched by bisection and hands out
 * views into its own blob.
 */
#include "game/gui/text_file.h"

#include <algorithm>
#include <cstdint>

#include "util/base/msg.h"
#include "util/stream/byte_order.h"

namespace gui {

namespace {

constexpr v3d_UtilMsgDef kCutShort{"game/gui/text_file.cut_short",
                                   "[0:]The language record at byte [1] of the text file is cut short; the "
                                   "languages from there on are ignored."};
constexpr v3d_UtilMsgDef kTooMany{"game/gui/text_file.too_many",
                                  "[0:]The text file holds more than [1] languages; those from byte [2] on are "
                                  "ignored."};
constexpr v3d_UtilMsgDef kTextsMissing{"game/gui/text_file.texts_missing",
                                       "[0:]The texts of the language \"[1]\" at byte [2] of the text file are cut "
                                       "short; they are not loaded."};

std::string PosText(std::int64_t pos) {
    return std::to_string(pos);
}

/// Reads a field of the stream only when it lies wholly before the end.
class FieldReader {
public:
    // The size is taken once here, so the stream must not change its length while the reader is in
    // use.
    explicit FieldReader(v3d_CUtilStream& stream) : m_stream(stream), m_size(stream.GetSize()) {}

    std::int64_t GetPos() { return m_stream.GetPos(); }
    std::uint64_t GetRemain() {
        // A position behind the end counts as nothing left; converted directly, the negative
        // difference would become a huge unsigned number.
        const std::int64_t remain = m_size - m_stream.GetPos();
        return remain > 0 ? static_cast<std::uint64_t>(remain) : 0;
    }

    bool U32(std::uint32_t& value) {
        std::uint8_t b[4];
        if (!Bytes(b, sizeof b)) return false;
        value = v3d_UtilDecodeU32LE(b);
        return true;
    }

    bool Text(std::uint32_t length, std::string& out) {
        // Checked before the resize, so a damaged length field cannot ask for gigabytes of memory.
        if (length > GetRemain()) return false;
        out.resize(length);
        return Bytes(out.data(), length);
    }

    bool Bytes(void* into, std::uint64_t count) {
        // The stream takes its count as an int, so larger counts are refused before the cast. A
        // read that delivers fewer bytes than asked for fails as well.
        if (count > GetRemain() || count > static_cast<std::uint64_t>(INT32_MAX)) return false;
        const int n = static_cast<int>(count);
        return m_stream.ReadPartial(n, into) == n;
    }

    bool Skip(std::uint64_t count) {
        if (count > GetRemain()) return false;
        m_stream.SetPos(m_stream.GetPos() + static_cast<std::int64_t>(count));
        return true;
    }

private:
    v3d_CUtilStream& m_stream;
    std::int64_t m_size;
};

std::uint64_t IndexAndBlobSize(std::uint32_t count, std::uint32_t blobSize) noexcept {
    // An index entry takes 8 bytes, 4 for the id and 4 for the offset: 3 texts with a blob of 20
    // bytes make 44. In 32 bits, a count of 0x20000000 would wrap to 0 and pass the size check.
    return 8 * std::uint64_t{count} + blobSize;
}

}  // namespace

std::vector<TextLanguage> TextFile_ReadLanguages(v3d_CUtilStream& stream, v3d_CUtilMsgHandler* handler,
                                                 const v3d_CUtilStr& info) {
    std::vector<TextLanguage> languages;
    FieldReader in(stream);
    while (in.GetRemain() > 0) {
        const std::int64_t start = in.GetPos();
        // Tested only while bytes remain, so a file of exactly 16 records ends without a message
        // and a 17th record brings it.
        if (languages.size() == kMaxLanguages) {
            v3d_UtilMsgError(handler, kTooMany, info, kMaxLanguages, PosText(start));
            break;
        }
        TextLanguage language;
        std::uint32_t codeLength = 0;
        std::uint32_t nameLength = 0;
        // The chain reads the fields in file order and stops at the first that fails, so the order
        // of the operands is the format of the record.
        bool whole = in.U32(codeLength) && in.Text(codeLength, language.code) && in.U32(nameLength) &&
                     in.Text(nameLength, language.name) && in.U32(language.textCount) && in.U32(language.blobSize);
        if (whole) {
            // Taken before the skip, while the stream stands right behind the blob size, where the
            // index begins.
            language.indexPos = in.GetPos();
            whole = in.Skip(IndexAndBlobSize(language.textCount, language.blobSize));
        }
        if (!whole) {
            v3d_UtilMsgError(handler, kCutShort, info, PosText(start));
            // Without this record's full extent the start of the next one is unknown, so listing
            // cannot go on.
            break;
        }
        languages.push_back(std::move(language));
    }
    return languages;
}

bool TextTable::Read(v3d_CUtilStream& stream, const TextLanguage& language, v3d_CUtilMsgHandler* handler,
                     const v3d_CUtilStr& info) {
    stream.SetPos(language.indexPos);
    FieldReader in(stream);
    const auto fail = [&] {
        v3d_UtilMsgError(handler, kTextsMissing, info, language.code, PosText(language.indexPos));
        return false;
    };
    // Checks that the seek arrived and that the declared sizes fit, before anything is allocated
    // by them.
    if (stream.GetPos() != language.indexPos ||
        IndexAndBlobSize(language.textCount, language.blobSize) > in.GetRemain()) {
        return fail();
    }
    std::vector<std::uint8_t> raw(8 * std::size_t{language.textCount});
    // The extra zero ends a last text that lacks its own terminator.
    std::vector<char> blob(std::size_t{language.blobSize} + 1, '\0');
    if (!in.Bytes(raw.data(), raw.size()) || !in.Bytes(blob.data(), language.blobSize)) return fail();
    std::vector<Entry> index(language.textCount);
    for (std::size_t i = 0; i < index.size(); ++i) {
        // Entry 2, for example, has its id at byte 16 and its offset at byte 20. Ids become signed
        // here and `Find` compares them as signed, so the file must hold them in ascending signed
        // order; they are not sorted here.
        index[i].id = static_cast<std::int32_t>(v3d_UtilDecodeU32LE(&raw[8 * i]));
        index[i].offset = v3d_UtilDecodeU32LE(&raw[8 * i + 4]);
    }
    // The members change only after every read has succeeded, which keeps the old texts intact on
    // failure.
    m_index = std::move(index);
    m_blob = std::move(blob);
    return true;
}

void TextTable::Clear() noexcept {
    m_index.clear();
    m_blob.clear();
}

std::string_view TextTable::Find(std::int32_t id) const noexcept {
    // Among equal ids the first entry is found.
    const auto found = std::lower_bound(m_index.begin(), m_index.end(), id,
                                        [](const Entry& e, std::int32_t key) { return e.id < key; });
    if (found == m_index.end() || found->id != id) return {};
    // The blob's own terminator sits at blob size; offsets from there on are outside the blob.
    if (m_blob.empty() || found->offset >= m_blob.size() - 1) return {};
    // The view runs to the next zero byte. In a 7-byte blob of "Yes" and "No", each with its zero,
    // offset 4 gives "No", offset 6 the empty text, and offset 7 was already turned away above.
    return std::string_view(m_blob.data() + found->offset);
}

}  // namespace gui
