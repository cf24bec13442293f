/// The text file: every language's texts in one file, a sequence of language records, each a code, a
/// name, a sorted index of (text id, offset) pairs and a blob of zero-terminated UTF-8 texts, all
/// little-endian (docs/gui_formats.md).
///
/// Reading the list of languages stops at the first record whose fields or declared sizes pass the
/// end of the file (reported with its position); the records before it stay. Sizes are added in 64
/// bits. Only the first `kMaxLanguages` records are listed. Loading a language reads its index field
/// by field and its blob, which is given a terminator of its own, so that every offset inside the
/// blob reads a terminated text; an offset outside it reads the empty text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "util/base/msg_handler.h"
#include "util/base/str.h"
#include "util/stream/stream.h"

namespace gui {

struct TextLanguage {
    std::string code;
    std::string name;
    std::uint32_t textCount = 0;
    std::uint32_t blobSize = 0;
    /// Where the language's index begins in the file.
    std::int64_t indexPos = 0;
};

inline constexpr int kMaxLanguages = 16;

/// The languages of the file from the stream's position on.
std::vector<TextLanguage> TextFile_ReadLanguages(v3d_CUtilStream& stream, v3d_CUtilMsgHandler* handler,
                                                 const v3d_CUtilStr& info);

/// The texts of one language.
class TextTable {
public:
    struct Entry {
        std::int32_t id = 0;
        std::uint32_t offset = 0;
    };

    /// Replaces the texts by the language's from the stream; false, with the table unchanged, when the
    /// stream does not hold them (reported).
    bool Read(v3d_CUtilStream& stream, const TextLanguage& language, v3d_CUtilMsgHandler* handler,
              const v3d_CUtilStr& info);
    void Clear() noexcept;

    /// The text of the id, searched by bisection; empty when there is none. Valid until the next read.
    std::string_view Find(std::int32_t id) const noexcept;
    int GetCount() const noexcept { return static_cast<int>(m_index.size()); }

private:
    std::vector<Entry> m_index;
    /// The blob and one terminator behind it.
    std::vector<char> m_blob;
};

}  // namespace gui
