/*
 * Turns a chunk tree into indented text in one recursive pass. WriteStream puts the header, the
 * top-level fields and the end symbol; WriteField and WriteFields call each other for nested
 * chunks. Numbers are first formatted into a pending text, so that their length can decide on a
 * line break. All output passes through Put, which moves the position and encodes the code point
 * into a byte buffer that FlushBytes hands to the stream. The position therefore runs ahead of the
 * stream, and both the wrapping and the relabelling rely on it.
 */
#include "util/quilm/text_writer.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "util/base/escape.h"
#include "util/base/number_text.h"
#include "util/base/str_buf.h"
#include "util/base/text_encoding.h"
#include "util/base/unicode.h"
#include "util/mem/hooks.h"
#include "util/stream/code_loc.h"
#include "util/stream/stream_text.h"

namespace {

constexpr v3d_UtilMsgDef kIllegalFieldName{"util/quilm/util_qlm_text.illegal_field_name",
                                           "[0:]Writing text quilm stream \"[1]\": Illegal field name \"[2]\"."};
constexpr v3d_UtilMsgDef kFloatNotFinite{"util/quilm/util_qlm_text.float_not_finite",
                                         "[0:]Writing text quilm stream \"[1]\": Infinite float value."};

constexpr const char* kDefaultHeader = "# Automatically generated Vorak 3D Quilm 1x0 Text Stream. Format: [format].";
constexpr int kByteOrderMark = 0xFEFF;
constexpr std::size_t kFlushAt = 64 * 1024;

v3d_UtilQlmTextLayout WithDefaults(const v3d_UtilQlmTextLayout& given) {
    v3d_UtilQlmTextLayout layout = given;
    if (layout.lineEnd.IsEmpty()) layout.lineEnd = "\r\n";
    if (layout.header.IsEmpty()) layout.header = kDefaultHeader;
    const auto orDefault = [](int& value, int fallback) {
        if (value < 1) value = fallback;
    };
    // Zero and negative values count as unset, so a layout without indentation cannot be asked
    // for: a childIndent of 0 becomes 4, while 1 stays 1. Past this point all four numbers are at
    // least 1.
    orDefault(layout.childIndent, 4);
    orDefault(layout.continueIndent, 4);
    orDefault(layout.lineWidth, 80);
    orDefault(layout.shortLineWidth, 20);
    return layout;
}

/// Whether a string character goes out as it is. Code 127 and U+FEFF are escaped although every
/// encoding holds them, because the reader drops them where they stand raw.
bool WrittenRaw(int encoding, int c) noexcept {
    return c >= 32 && c != '"' && c != '\\' && c != 127 && c != kByteOrderMark && v3d_UtilIsEncodable(encoding, c);
}

// Holds the info and the stream by reference, so both have to outlive it; the layout is a copy
// with the defaults filled in.
class Writer {
public:
    Writer(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, const v3d_UtilQlmTextLayout& layout,
           v3d_CUtilStream& stream, bool relabel, int encoding)
        : m_handler(handler),
          m_info(info),
          m_relabel(relabel),
          m_layout(WithDefaults(layout)),
          m_stream(stream),
          m_encoding(v3d_UtilIsKnownEncoding(encoding) ? encoding : v3d_kEncodingAscii) {
        // The position starts afresh under the stream's name; after this only Put moves it.
        m_pos.Reset(stream.GetName());
    }

    // A line end is written by the line that follows it, through NewLine. The header therefore
    // needs none of its own, and nothing stands behind the end symbol.
    void WriteStream(v3d_CUtilQlmChunk* chunk) {
        WriteHeader();
        if (chunk != nullptr) WriteFields(*chunk, 0);
        NewLine(0);
        Put('$');
        // The gathered bytes have to reach the stream before it is flushed, or the tail of the
        // text would be lost with the writer.
        FlushBytes();
        m_stream.Flush();
    }

private:
    // No comment mark is added here, so a custom header has to bring its own on each of its lines.
    void WriteHeader() {
        v3d_CUtilStrBuf header(m_layout.header);
        header.ReplaceAll("[format]", v3d_UtilEncodingName(m_encoding));
        header.ReplaceAll("\n", m_layout.lineEnd);
        PutText(header.GetChars());
    }

    void WriteFields(v3d_CUtilQlmChunk& chunk, int indent) {
        for (const v3d_CUtilQlmFieldPtr& field : chunk.m_Fields) {
            if (field.Get() != nullptr) WriteField(*field, indent);
        }
    }

    void WriteField(v3d_CUtilQlmField& field, int indent) {
        // Checked before anything is put, so a refused field leaves no empty line behind; its
        // values and sub-chunks are left out with it.
        if (!v3d_UtilQlmIsValidName(field.m_Name.View())) {
            v3d_UtilQlmReportError(m_handler, kIllegalFieldName, m_info, m_pos.path, field.m_Name);
            return;
        }
        NewLine(indent);
        // Taken after the line break and the indentation, so that it is the position of the name's
        // first character.
        if (m_relabel) field.m_Info = m_pos.GetText();
        PutText(field.m_Name.GetChars());
        for (const int value : field.m_Ints) {
            m_pending.clear();
            AppendInt(value);
            PutValue(indent);
        }
        for (const float value : field.m_Floats) {
            m_pending.clear();
            AppendFloat(value);
            PutValue(indent);
        }
        for (const v3d_CUtilStr& value : field.m_Strs) PutString(value);
        for (const v3d_CUtilQlmChunkPtr& sub : field.m_Chunks) {
            if (sub.Get() == nullptr) continue;
            // Both braces stand on lines of their own in the field's column: with a childIndent of
            // 4, a field at indent 4 has its braces at 4 and the sub-chunk's fields at 8.
            NewLine(indent);
            // A sub-chunk hanging under several fields is written out at each place and keeps the
            // position of the last one.
            if (m_relabel) sub->m_Info = m_pos.GetText();
            Put('{');
            WriteFields(*sub, indent + m_layout.childIndent);
            NewLine(indent);
            Put('}');
        }
    }

    void AppendInt(int value) {
        // The longest int, -2147483648, takes 11 characters, so the conversion cannot run out of
        // room.
        std::array<char, 16> digits;
        m_pending.append(digits.data(), std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr);
    }

    void AppendFloat(float value) {
        if (!std::isfinite(value)) {
            v3d_UtilQlmReportError(m_handler, kFloatNotFinite, m_info, m_pos.path);
            // The zero takes the value's place, so the values behind it keep their indexes.
            value = 0;
        }
        std::array<char, 64> text;
        v3d_UtilFormatFloat(static_cast<int>(text.size()), text.data(), value, 0, 0, -1);
        m_pending.append(text.data());
    }

    /// The pending number behind a blank, or on a continuation line when it does not fit.
    void PutValue(int indent) {
        // The 1 is the blank before the number. At width 80, column 70 and 9 digits give 80 and
        // stay on the line; 10 digits give 81 and wrap. On a line indented by 70, an end of 81
        // still stays, because 81 - 70 = 11 is within the short width of 20. Without that second
        // test, deeply nested lists would break before every number.
        const int end = m_pos.column + 1 + static_cast<int>(m_pending.size());
        if (end <= m_layout.lineWidth || end - m_lineIndent <= m_layout.shortLineWidth) {
            Put(' ');
        } else {
            // The indentation, at least one blank, separates the number from the one before, so no
            // further blank is put.
            NewLine(indent + m_layout.continueIndent);
        }
        PutText(m_pending.c_str());
    }

    void PutString(const v3d_CUtilStr& value) {
        v3d_CUtilStrBuf& escaped = m_escaped;
        escaped.Reset();
        for (int pos = 0; pos < value.GetLength();) {
            // The call moves pos past the character, which is why the loop has no step of its own.
            const int c = v3d_UtilUnicodeGetCharAt(value, pos);
            if (WrittenRaw(m_encoding, c)) {
                v3d_UtilStrBufPutChar(escaped, c);
            } else {
                // Code 0 comes here too; put raw, it would end the zero-terminated text that
                // PutText reads below.
                v3d_UtilEscapeChar(escaped, c);
            }
        }
        Put(' ');
        Put('"');
        PutText(escaped.GetChars());
        Put('"');
    }

    void NewLine(int indent) {
        PutText(m_layout.lineEnd.GetChars());
        // Kept for PutValue, which measures how much a line holds behind its indentation.
        m_lineIndent = indent;
        for (int i = 0; i < indent; ++i) Put(' ');
    }

    /// Each code point of the zero-terminated UTF-8 text; what does not decode is dropped.
    void PutText(const char* text) {
        for (const char* p = text; *p != '\0';) {
            const auto byte = static_cast<unsigned char>(*p);
            if (byte < 0x80) {
                Put(byte);
                ++p;
                continue;
            }
            const char* start = p;
            const int c = v3d_UtilUnicodeGetChar(p);
            // A byte that the decoder does not move past is skipped here, or the loop would never
            // end.
            if (p == start) ++p;
            if (c > 0) Put(c);
        }
    }

    /// One code point in the encoding, as `v3d_UtilStreamPutCodePoint` writes it, gathered into
    /// blocks; the position moves over it.
    void Put(int c) {
        // The short way for printable ASCII, which is one byte and one column in the single-byte
        // and UTF-8 encodings. A full buffer is sent the long way round, since only that flushes:
        // after 65536 bytes the next character is added below and the block goes out.
        if (c >= 32 && c < 127 && m_encoding <= v3d_kEncodingUtf8 && m_bytes.size() < kFlushAt) {
            ++m_pos.column;
            m_bytes.push_back(static_cast<std::uint8_t>(c));
            return;
        }
        m_pos.Advance(c);
        if (!v3d_UtilIsValidUnicode(c)) return;
        if (c < 0x80 && m_encoding <= v3d_kEncodingUtf8) {
            m_bytes.push_back(static_cast<std::uint8_t>(c));
        } else if (m_encoding == v3d_kEncodingUtf8) {
            std::array<char, 6> bytes;
            const int n = v3d_UtilUtf8Encode(bytes.data(), c);
            m_bytes.insert(m_bytes.end(), bytes.data(), bytes.data() + n);
        } else if (m_encoding == v3d_kEncodingAscii) {
            // Beyond ASCII only a custom header can get here; the stream layer escapes it.
            FlushBytes();
            // This writes to the stream directly, so the bytes gathered earlier have to be there
            // already, or the character would overtake them.
            v3d_UtilStreamPutCodePoint(&m_stream, m_encoding, c);
        } else {
            PutUtf16(c);
        }
        if (m_bytes.size() >= kFlushAt) FlushBytes();
    }

    // A code point beyond U+FFFF gives two units: U+1F600 is D83D DE00, written as D8 3D DE 00 in
    // big-endian order and as 3D D8 00 DE otherwise.
    void PutUtf16(int c) {
        std::array<char16_t, 2> units;
        const int n = v3d_UtilUtf16Encode(units.data(), c);
        for (int i = 0; i < n; ++i) {
            const auto hi = static_cast<std::uint8_t>(units[static_cast<std::size_t>(i)] >> 8);
            const auto lo = static_cast<std::uint8_t>(units[static_cast<std::size_t>(i)] & 0xFF);
            if (m_encoding == v3d_kEncodingUtf16Be) {
                m_bytes.push_back(hi);
                m_bytes.push_back(lo);
            } else {
                m_bytes.push_back(lo);
                m_bytes.push_back(hi);
            }
        }
    }

    void FlushBytes() {
        if (m_bytes.empty()) return;
        m_stream.Write(static_cast<int>(m_bytes.size()), m_bytes.data());
        // Clearing keeps the vector's memory, so the next block is gathered without allocating
        // again.
        m_bytes.clear();
    }

    v3d_CUtilMsgHandler* m_handler;
    const v3d_CUtilStr& m_info;
    bool m_relabel;
    v3d_UtilQlmTextLayout m_layout;
    v3d_CUtilStream& m_stream;
    int m_encoding;
    v3d_CUtilCodeLoc m_pos;
    int m_lineIndent = 0;
    std::basic_string<char, std::char_traits<char>, v3d_CUtilMemAllocator<char>> m_pending;
    v3d_CUtilStrBuf m_escaped;
    std::vector<std::uint8_t, v3d_CUtilMemAllocator<std::uint8_t>> m_bytes;
};

}  // namespace

void v3d_UtilQlmTextStoreChunk(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                               const v3d_UtilQlmTextLayout& layout, v3d_CUtilStream* stream, bool relabel, int encoding,
                               v3d_CUtilQlmChunk* chunk) {
    if (stream == nullptr) return;
    // The writer lives for this one statement, so its references to the info and the stream stay
    // valid throughout.
    Writer(handler, info, layout, *stream, relabel, encoding).WriteStream(chunk);
}
