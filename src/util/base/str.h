/// The engine's one string type: an immutable byte text (UTF-8 by convention) shared between copies.
///
/// A string is one pointer to a counted block that is never changed once filled; every operation that
/// yields another text builds a new block, so copies, assignments and whole-string results only move a
/// pointer and a count. The empty string has no block and allocates nothing. Counts are plain ints: a
/// string and all strings sharing its block belong to one thread at a time.
/// Indexes and lengths are byte counts; every index is clamped, searches answer -1 when nothing is
/// found, and no operation reports a bad index. Blocks come from the hook table's raw group; a length
/// whose block would not fit a signed 32-bit size ends in the table's `OutOfMem`.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string_view>

class v3d_CUtilStrBuf;

class v3d_CUtilStr {
public:
    v3d_CUtilStr() noexcept = default;
    /// Null or "" give the empty string.
    v3d_CUtilStr(const char* text);  // implicit: literals are strings everywhere
    explicit v3d_CUtilStr(std::string_view text);
    /// Copies the buffer's bytes up to their terminating zero.
    v3d_CUtilStr(const v3d_CUtilStrBuf& buf);  // implicit: a buffer is built to become one
    v3d_CUtilStr(const v3d_CUtilStr& other) noexcept : m_block(other.m_block) { AddRef(); }
    v3d_CUtilStr(v3d_CUtilStr&& other) noexcept : m_block(other.m_block) { other.m_block = nullptr; }
    ~v3d_CUtilStr() { Release(); }

    /// A string of one byte; 0 gives the empty string.
    static v3d_CUtilStr FromChar(char c);

    v3d_CUtilStr& operator=(const v3d_CUtilStr& other) noexcept;
    v3d_CUtilStr& operator=(v3d_CUtilStr&& other) noexcept;
    /// Safe when the text lies inside this string's own block.
    void Assign(const char* text);

    /// Never null: the empty string gives "".
    const char* GetChars() const noexcept { return m_block != nullptr ? m_block->Text() : ""; }
    int GetLength() const noexcept { return m_block != nullptr ? m_block->length : 0; }
    bool IsEmpty() const noexcept { return m_block == nullptr; }
    /// 0 outside 0..length-1.
    char GetCharAt(int i) const noexcept;
    char GetLastChar() const noexcept;
    std::string_view View() const noexcept { return {GetChars(), static_cast<std::size_t>(GetLength())}; }
    // Implicit: a string goes wherever a view is read.
    operator std::string_view() const noexcept { return View(); }
    const char* begin() const noexcept { return GetChars(); }
    const char* end() const noexcept { return GetChars() + GetLength(); }

    /// Unsigned byte order up to the first difference or terminator: -1, 0 or 1. A null text is "".
    int Compare(const v3d_CUtilStr& other) const noexcept;
    int Compare(const char* text) const noexcept;
    bool operator==(const v3d_CUtilStr& other) const noexcept;
    bool operator==(const char* text) const noexcept { return Compare(text) == 0; }
    bool operator==(std::string_view text) const noexcept { return View() == text; }
    std::strong_ordering operator<=>(const v3d_CUtilStr& other) const noexcept { return Compare(other) <=> 0; }

    /// start clamped to 0..length; searching for 0 finds the terminator (the length).
    int FindChar(char c, int start = 0) const noexcept;
    /// A start below 0 or at or beyond the length means the last byte.
    int FindCharRev(char c, int start = -1) const noexcept;
    /// start clamped to 0..length; a null or empty text is found at start.
    int FindStr(const char* text, int start = 0) const noexcept;
    /// On a match at pos (0 <= pos <= length), pos moves behind the text and the answer is true.
    bool Scan(int& pos, const char* text) const noexcept;
    bool Scan(int& pos, const v3d_CUtilStr& text) const noexcept;
    /// The test of `Scan` without moving the caller's position.
    bool MatchAt(int pos, const char* text) const noexcept;
    bool MatchAt(int pos, const v3d_CUtilStr& text) const noexcept;

    /// Clamped substring; the whole text shares this block.
    v3d_CUtilStr GetSub(int start, int count) const;
    v3d_CUtilStr GetLeft(int count) const { return GetSub(0, count); }
    v3d_CUtilStr GetSubFrom(int start) const;
    /// An empty side shares the other side's block.
    v3d_CUtilStr operator+(const v3d_CUtilStr& other) const;

    /// True when both share one block; the fast path of equality, and how tests see sharing.
    bool SharesBlockWith(const v3d_CUtilStr& other) const noexcept { return m_block == other.m_block; }

    /// The counted block: the header is followed by the bytes and one terminating zero.
    struct Block {
        std::int32_t count;
        std::int32_t length;
        char* Text() noexcept { return reinterpret_cast<char*>(this + 1); }
    };

private:
    explicit v3d_CUtilStr(Block* adopted) noexcept : m_block(adopted) {}
    void AddRef() const noexcept {
        if (m_block != nullptr) ++m_block->count;
    }
    void Release() noexcept {
        if (m_block != nullptr) ReleaseBlock(m_block);
    }
    static void ReleaseBlock(Block* block) noexcept;
    static Block* MakeBlock(std::string_view text);

    Block* m_block = nullptr;
};

/// True when both zero-terminated texts are equal byte for byte; how command names are tested.
bool v3d_UtilCStrEqual(const char* const& held, const char* text) noexcept;

/// Writes the bytes; for logs of tests and tools.
std::ostream& operator<<(std::ostream& out, const v3d_CUtilStr& s);

template <>
struct std::hash<v3d_CUtilStr> {
    std::size_t operator()(const v3d_CUtilStr& s) const noexcept { return std::hash<std::string_view>()(s.View()); }
};
