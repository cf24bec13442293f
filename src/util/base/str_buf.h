/// A growable, zero-terminated byte buffer in which text is built before it becomes a shared string.
///
/// The buffer owns its bytes (from the hook table's array group) and is not copyable; holders pass it
/// by reference. Its text is always zero-terminated and `GetChars` is never null. Growth to `need`
/// bytes takes the largest of `need`, twice the capacity and 64, so appending byte by byte is
/// amortised constant. Indexes are byte indexes, clamped as the shared string clamps them; nothing
/// reports a bad index. Arguments may point into the buffer itself. Exhaustion ends in `OutOfMem`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "util/base/str.h"
#include "util/mem/hooks.h"

class v3d_CUtilStrBuf {
public:
    v3d_CUtilStrBuf() = default;
    explicit v3d_CUtilStrBuf(const char* text) { Assign(text); }
    explicit v3d_CUtilStrBuf(const v3d_CUtilStr& s) { Assign(s.GetChars()); }
    v3d_CUtilStrBuf(const v3d_CUtilStrBuf&) = delete;
    v3d_CUtilStrBuf& operator=(const v3d_CUtilStrBuf&) = delete;
    ~v3d_CUtilStrBuf() = default;

    /// Gives the bytes back; capacity and length become 0.
    void Free();
    /// Length 0; the bytes are kept for reuse.
    void Reset();
    /// Raised to the length when below it; may shrink the capacity down to the length.
    void SetCapacity(int n);

    int GetCapacity() const noexcept { return m_capacity; }
    int GetLength() const noexcept { return static_cast<int>(m_text.size()); }
    bool IsEmpty() const noexcept { return m_text.empty(); }
    const char* GetChars() const noexcept { return m_text.c_str(); }
    std::string_view View() const noexcept { return {m_text.data(), m_text.size()}; }
    const char* begin() const noexcept { return m_text.data(); }
    const char* end() const noexcept { return m_text.data() + m_text.size(); }

    /// 0 outside 0..length-1.
    char GetCharAt(int i) const noexcept;
    char GetLastChar() const noexcept;
    /// Unsigned byte order, -1, 0 or 1; null counts as "".
    int Compare(const char* text) const noexcept;
    int FindChar(char c, int start = 0) const noexcept;
    int FindCharRev(char c, int start = -1) const noexcept;
    int FindStr(const char* text, int start = 0) const noexcept;
    v3d_CUtilStr GetSub(int start, int count) const;
    /// A negative start gives the whole text.
    v3d_CUtilStr GetSubFrom(int start) const { return GetSub(start, start < 0 ? GetLength() : GetLength() - start); }

    /// Null counts as "".
    void Assign(const char* text);
    void Assign(std::string_view text);
    /// A zero byte is ignored.
    void AppendChar(char c);
    void Append(const char* text);
    void Append(const v3d_CUtilStr& s) { Append(s.View()); }
    void Append(std::string_view text);
    void RemoveLastChar() noexcept;
    /// The number of bytes replaced; 0 when either byte is 0.
    int ReplaceChar(char from, char to) noexcept;
    /// Replaces count bytes at start (both clamped) by text (null counts as "").
    void Replace(int start, int count, const char* text);
    void Remove(int start, int count) { Replace(start, count, nullptr); }
    /// A negative n empties the buffer.
    void Truncate(int n) { Replace(n, n < 0 ? GetLength() : GetLength() - n, nullptr); }
    /// Replaces every occurrence from the start, searching on behind each inserted text; answers the
    /// number of replacements. An empty pattern replaces nothing.
    int ReplaceAll(const char* pattern, const char* text);
    int ReplaceAll(const char* pattern, const v3d_CUtilStr& text);

    /// Number text as `v3d_UtilFormatInt`, `v3d_UtilFormatInt64`, `v3d_UtilFormatFloat` and
    /// `v3d_UtilFormatBool` print it (util/base/number_text.h); width and flags mean the same there.
    void AppendInt(int value, int width = 0, int flags = 0);
    void AppendInt64(std::int64_t value, int width = 0, int flags = 0);
    void AppendFloat(float x, int width = 0, int flags = 0, int precision = -1);
    void AppendBool(bool b);

private:
    using Text = std::basic_string<char, std::char_traits<char>, v3d_CUtilMemAllocator<char>>;

    /// Makes room for need bytes by the growth rule.
    void Grow(std::int64_t need);
    /// Whether the text lies in this buffer's own storage, which growing would free.
    bool Holds(std::string_view text) const noexcept;

    Text m_text;
    int m_capacity = 0;
};
