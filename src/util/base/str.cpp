/*
 * Builds, compares, searches and cuts shared immutable texts. Blocks are filled in two places,
 * `MakeBlock` and `operator+`, and afterwards only their count changes. Neither makes a block for
 * an empty text, and the other methods lean on that: a null block means length 0, and a block that
 * exists holds at least one byte. Searches and cuts bring their positions into range before they
 * touch the bytes.
 */
#include "util/base/str.h"

#include <algorithm>
#include <cstring>
#include <ostream>

#include "util/base/str_buf.h"
#include "util/mem/hooks.h"

namespace {

int ClampIndex(int i, int length) noexcept {
    return std::clamp(i, 0, length);
}

// -1, 0 or 1 over unsigned bytes, as memcmp and strcmp order them.
int Sign(int c) noexcept {
    // `strcmp` promises only the sign of its result, so it is reduced here: 5 gives 1 - 0 = 1, and
    // -3 gives 0 - 1 = -1.
    return (c > 0) - (c < 0);
}

}  // namespace

v3d_CUtilStr::Block* v3d_CUtilStr::MakeBlock(std::string_view text) {
    if (text.empty()) return nullptr;
    // The extra bytes are the header and the terminator: "abc" needs 3 bytes of text, 8 of header
    // and 1 for the zero, 12 in all.
    const std::size_t size = v3d_UtilMemCheckedSize(static_cast<std::int64_t>(text.size()), 1, sizeof(Block) + 1);
    auto* block = static_cast<Block*>(v3d_UtilMemHookTable.AllocRaw(size));
    block->count = 1;
    block->length = static_cast<std::int32_t>(text.size());
    std::memcpy(block->Text(), text.data(), text.size());
    block->Text()[text.size()] = '\0';
    return block;
}

// The caller's pointer is left as it was and may now dangle, so it must be overwritten or go out
// of use right after.
void v3d_CUtilStr::ReleaseBlock(Block* block) noexcept {
    if (--block->count <= 0) v3d_UtilMemFree(block);
}

v3d_CUtilStr::v3d_CUtilStr(const char* text) : m_block(text != nullptr ? MakeBlock(text) : nullptr) {}

v3d_CUtilStr::v3d_CUtilStr(std::string_view text) : m_block(MakeBlock(text)) {}

v3d_CUtilStr::v3d_CUtilStr(const v3d_CUtilStrBuf& buf) : m_block(MakeBlock(buf.GetChars())) {}

v3d_CUtilStr v3d_CUtilStr::FromChar(char c) {
    return v3d_CUtilStr(std::string_view(&c, c != '\0' ? 1 : 0));
}

// NOLINTNEXTLINE(bugprone-unhandled-self-assignment): takes the reference before it lets go
v3d_CUtilStr& v3d_CUtilStr::operator=(const v3d_CUtilStr& other) noexcept {
    // Assigning a string to itself with a count of 1 goes 1, 2, 1; releasing first would free the
    // block that is about to be kept.
    other.AddRef();
    Release();
    m_block = other.m_block;
    return *this;
}

v3d_CUtilStr& v3d_CUtilStr::operator=(v3d_CUtilStr&& other) noexcept {
    // Without this test, moving a string onto itself would release its block and then lose the
    // text.
    if (this != &other) {
        Release();
        m_block = other.m_block;
        other.m_block = nullptr;
    }
    return *this;
}

void v3d_CUtilStr::Assign(const char* text) {
    // The text may lie inside the current block, so it is copied before that block is released.
    Block* fresh = text != nullptr ? MakeBlock(text) : nullptr;
    Release();
    m_block = fresh;
}

char v3d_CUtilStr::GetCharAt(int i) const noexcept {
    return i >= 0 && i < GetLength() ? m_block->Text()[i] : '\0';
}

char v3d_CUtilStr::GetLastChar() const noexcept {
    // No block has length 0, so the index is never below 0.
    return m_block != nullptr ? m_block->Text()[m_block->length - 1] : '\0';
}

int v3d_CUtilStr::Compare(const v3d_CUtilStr& other) const noexcept {
    if (m_block == other.m_block) return 0;
    return Compare(other.GetChars());
}

int v3d_CUtilStr::Compare(const char* text) const noexcept {
    return Sign(std::strcmp(GetChars(), text != nullptr ? text : ""));
}

bool v3d_CUtilStr::operator==(const v3d_CUtilStr& other) const noexcept {
    if (m_block == other.m_block) return true;
    // A null block against a real one is unequal without a look at the bytes, since a real block
    // is never empty.
    if (m_block == nullptr || other.m_block == nullptr || m_block->length != other.m_block->length) return false;
    return std::memcmp(m_block->Text(), other.m_block->Text(), static_cast<std::size_t>(m_block->length)) == 0;
}

// Neither pointer may be null, because `strcmp` does not check for it.
bool v3d_UtilCStrEqual(const char* const& held, const char* text) noexcept {
    return std::strcmp(held, text) == 0;
}

int v3d_CUtilStr::FindChar(char c, int start) const noexcept {
    const int length = GetLength();
    start = ClampIndex(start, length);
    // The terminator's index is the answer whatever the start was.
    if (c == '\0') return length;
    const void* hit =
        std::memchr(GetChars() + start, static_cast<unsigned char>(c), static_cast<std::size_t>(length - start));
    return hit != nullptr ? static_cast<int>(static_cast<const char*>(hit) - GetChars()) : -1;
}

int v3d_CUtilStr::FindCharRev(char c, int start) const noexcept {
    const int length = GetLength();
    // An empty string gives -1 here, so the loop does not run and the answer is -1. For "a/b/c" a
    // start of 7 becomes 4, and searching for "/" finds 3.
    if (start < 0 || start >= length) start = length - 1;
    const char* chars = GetChars();
    for (int i = start; i >= 0; --i) {
        if (chars[i] == c) return i;
    }
    return -1;
}

int v3d_CUtilStr::FindStr(const char* text, int start) const noexcept {
    start = ClampIndex(start, GetLength());
    const std::size_t at = View().find(text != nullptr ? text : "", static_cast<std::size_t>(start));
    return at != std::string_view::npos ? static_cast<int>(at) : -1;
}

// A position equal to the length is allowed, and only an empty text matches there. The range test
// must come first: `substr` throws beyond the end, which in a noexcept method would end the
// program.
bool v3d_CUtilStr::MatchAt(int pos, const char* text) const noexcept {
    return pos >= 0 && pos <= GetLength() &&
           View().substr(static_cast<std::size_t>(pos)).starts_with(text != nullptr ? text : "");
}

bool v3d_CUtilStr::MatchAt(int pos, const v3d_CUtilStr& text) const noexcept {
    return pos >= 0 && pos <= GetLength() && View().substr(static_cast<std::size_t>(pos)).starts_with(text.View());
}

// On a failed match `pos` stays put, so a caller can try one text after another. In "x=12",
// scanning "=" at 1 moves it to 2.
bool v3d_CUtilStr::Scan(int& pos, const char* text) const noexcept {
    if (!MatchAt(pos, text)) return false;
    pos += static_cast<int>(text != nullptr ? std::strlen(text) : 0);
    return true;
}

bool v3d_CUtilStr::Scan(int& pos, const v3d_CUtilStr& text) const noexcept {
    if (!MatchAt(pos, text)) return false;
    pos += text.GetLength();
    return true;
}

v3d_CUtilStr v3d_CUtilStr::GetSub(int start, int count) const {
    const int length = GetLength();
    start = ClampIndex(start, length);
    // Limiting the count to what is left avoids adding start and count, which could overflow. For
    // "hello", start 3 and count 10 leave 2, giving "lo".
    count = std::clamp(count, 0, length - start);
    // The count can equal the length only when start is 0, so this is the whole text and the block
    // is shared.
    if (count == length) return *this;
    return v3d_CUtilStr(View().substr(static_cast<std::size_t>(start), static_cast<std::size_t>(count)));
}

// A start beyond the end yields a negative count that `GetSub` raises to 0: with length 5, start 9
// gives -4 and so the empty string.
v3d_CUtilStr v3d_CUtilStr::GetSubFrom(int start) const {
    // Any negative start means the whole text; length - start could overflow there.
    return GetSub(start, start < 0 ? GetLength() : GetLength() - start);
}

v3d_CUtilStr v3d_CUtilStr::operator+(const v3d_CUtilStr& other) const {
    if (other.IsEmpty()) return *this;
    if (IsEmpty()) return other;
    // The lengths are added in 64 bits, so the size check sees the true sum and not one that has
    // wrapped around.
    const std::size_t size =
        v3d_UtilMemCheckedSize(std::int64_t{GetLength()} + other.GetLength(), 1, sizeof(Block) + 1);
    auto* block = static_cast<Block*>(v3d_UtilMemHookTable.AllocRaw(size));
    block->count = 1;
    block->length = GetLength() + other.GetLength();
    std::memcpy(block->Text(), GetChars(), static_cast<std::size_t>(GetLength()));
    // The extra byte copied is the right side's terminator, which ends the new text as well.
    std::memcpy(block->Text() + GetLength(), other.GetChars(), static_cast<std::size_t>(other.GetLength()) + 1);
    // This constructor adopts the block without raising its count, which was set to 1 above for
    // this very string.
    return v3d_CUtilStr(block);
}

std::ostream& operator<<(std::ostream& out, const v3d_CUtilStr& s) {
    return out << s.View();
}
