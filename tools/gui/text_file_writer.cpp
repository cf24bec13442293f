/*
 * Writes each language as a self-contained record: code, name, text count, blob size, index, then
 * the texts themselves. Index and blob grow side by side in one pass over the sorted texts and are
 * appended last, because both sizes stand before them.
 */
#include "text_file_writer.h"

#include <algorithm>
#include <stdexcept>

#include "util/stream/byte_order.h"

namespace {

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    std::uint8_t b[4];
    v3d_UtilEncodeU32LE(b, v);
    out.insert(out.end(), b, b + 4);
}

// Length first and no terminator, unlike the texts in the blob.
void PutText(std::vector<std::uint8_t>& out, const std::string& text) {
    PutU32(out, static_cast<std::uint32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

}  // namespace

std::vector<std::uint8_t> TextFile_Write(const std::vector<TextFileLanguage>& languages) {
    std::vector<std::uint8_t> out;
    for (const TextFileLanguage& language : languages) {
        // Sorts a copy, as the caller's list is const.
        auto texts = language.texts;
        std::sort(texts.begin(), texts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<std::uint8_t> index;
        std::vector<std::uint8_t> blob;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const auto& [id, text] = texts[i];
            // Sorting has put equal ids side by side, so comparing neighbours finds every
            // duplicate.
            if (i > 0 && texts[i - 1].first == id) {
                throw std::invalid_argument("text file: two texts of id " + std::to_string(id) + " in \"" +
                                            language.code + "\"");
            }
            if (text.find('\0') != std::string::npos) {
                throw std::invalid_argument("text file: the text of id " + std::to_string(id) + " holds a zero byte");
            }
            PutU32(index, static_cast<std::uint32_t>(id));
            // The offset is taken before the text is appended: "ab" and "c" get 0 and 3.
            PutU32(index, static_cast<std::uint32_t>(blob.size()));
            blob.insert(blob.end(), text.begin(), text.end());
            blob.push_back(0);
        }
        PutText(out, language.code);
        PutText(out, language.name);
        PutU32(out, static_cast<std::uint32_t>(texts.size()));
        PutU32(out, static_cast<std::uint32_t>(blob.size()));
        out.insert(out.end(), index.begin(), index.end());
        out.insert(out.end(), blob.begin(), blob.end());
    }
    return out;
}
