/*
 * Builds text in an owned string whose growth follows one rule of its own. Methods that lengthen
 * the text first ask Grow for room and then edit m_text, so m_capacity never falls below the
 * length. Growing may free the old storage, so arguments that point into the buffer are copied
 * before the first change. GetSub and Replace clamp start and count before these become unsigned,
 * and the short header methods built on them rely on that.
 */
#include "util/base/str_buf.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <limits>

#include "util/base/number_text.h"

namespace {

constexpr int kMinCapacity = 64;
constexpr int kIntReserve = 128;
constexpr int kFloatReserve = 64;
// One below the largest 32-bit value, so that lengths and capacities fit an int.
constexpr std::int64_t kMaxCapacity = std::numeric_limits<std::int32_t>::max() - 1;

int Sign(int c) noexcept {
    return (c > 0) - (c < 0);
}

std::string_view ViewOf(const char* text) noexcept {
    return text != nullptr ? std::string_view(text) : std::string_view();
}

}  // namespace

// Tests only where the text starts, against the string's real storage and not m_capacity.
// std::less_equal orders even unrelated pointers, which the built-in operator does not promise.
// The end is included, so a foreign text that starts right behind the storage costs just one extra
// copy.
bool v3d_CUtilStrBuf::Holds(std::string_view text) const noexcept {
    const std::less_equal<const char*> le;
    return !text.empty() && le(m_text.data(), text.data()) && le(text.data(), m_text.data() + m_text.capacity());
}

void v3d_CUtilStrBuf::Grow(std::int64_t need) {
    if (need <= m_capacity) return;
    if (need > kMaxCapacity) v3d_UtilMemHookTable.OutOfMem();
    // At capacity 64 a need of 65 gives 128 and a need of 200 gives 200; an empty buffer that
    // needs 5 gets 64. Doubling in 64 bits cannot overflow before the cap applies.
    const std::int64_t capacity =
        std::min(std::max({need, std::int64_t{m_capacity} * 2, std::int64_t{kMinCapacity}}), kMaxCapacity);
    m_text.reserve(static_cast<std::size_t>(capacity));
    m_capacity = static_cast<int>(capacity);
}

void v3d_CUtilStrBuf::Free() {
    // Clearing would keep the storage. The temporary takes it over and frees it at the end of the
    // statement.
    Text().swap(m_text);
    m_capacity = 0;
}

void v3d_CUtilStrBuf::Reset() {
    m_text.clear();
}

void v3d_CUtilStrBuf::SetCapacity(int n) {
    n = std::max(n, GetLength());
    if (n == m_capacity) return;
    // Reserving less than a string already has need not shrink it, so the text moves into a fresh
    // one. n is at least the length here, so the copy fits what was reserved.
    Text fresh;
    fresh.reserve(static_cast<std::size_t>(n));
    fresh.assign(m_text);
    m_text.swap(fresh);
    m_capacity = n;
}

char v3d_CUtilStrBuf::GetCharAt(int i) const noexcept {
    return i >= 0 && i < GetLength() ? m_text[static_cast<std::size_t>(i)] : '\0';
}

char v3d_CUtilStrBuf::GetLastChar() const noexcept {
    return m_text.empty() ? '\0' : m_text.back();
}

int v3d_CUtilStrBuf::Compare(const char* text) const noexcept {
    // strcmp promises only the sign of its result, and it stops at the first zero byte of either
    // text.
    return Sign(std::strcmp(GetChars(), text != nullptr ? text : ""));
}

int v3d_CUtilStrBuf::FindChar(char c, int start) const noexcept {
    const int length = GetLength();
    start = std::clamp(start, 0, length);
    // A zero byte is found at the terminator, whatever the start.
    if (c == '\0') return length;
    const std::size_t at = View().find(c, static_cast<std::size_t>(start));
    return at != std::string_view::npos ? static_cast<int>(at) : -1;
}

int v3d_CUtilStrBuf::FindCharRev(char c, int start) const noexcept {
    const int length = GetLength();
    if (start < 0 || start >= length) start = length - 1;
    // Reached only for an empty text; as an unsigned position, -1 would become the largest value.
    if (start < 0) return -1;
    const std::size_t at = View().rfind(c, static_cast<std::size_t>(start));
    return at != std::string_view::npos ? static_cast<int>(at) : -1;
}

int v3d_CUtilStrBuf::FindStr(const char* text, int start) const noexcept {
    start = std::clamp(start, 0, GetLength());
    // An empty or null pattern matches at the clamped start: start 9 in a text of 5 bytes answers
    // 5.
    const std::size_t at = View().find(ViewOf(text), static_cast<std::size_t>(start));
    return at != std::string_view::npos ? static_cast<int>(at) : -1;
}

v3d_CUtilStr v3d_CUtilStrBuf::GetSub(int start, int count) const {
    const int length = GetLength();
    start = std::clamp(start, 0, length);
    // The order matters: with start inside the text, the upper bound cannot be negative. In 5
    // bytes, start 3 and count 10 give 2 bytes; start -2 and count 3 give the first 3.
    count = std::clamp(count, 0, length - start);
    return v3d_CUtilStr(View().substr(static_cast<std::size_t>(start), static_cast<std::size_t>(count)));
}

void v3d_CUtilStrBuf::Assign(const char* text) {
    Assign(ViewOf(text));
}

void v3d_CUtilStrBuf::Assign(std::string_view text) {
    if (Holds(text)) {
        // The copy has storage of its own, so the inner call takes the direct path below.
        const Text copy(text);
        Assign(std::string_view(copy));
        return;
    }
    m_text.clear();
    Grow(static_cast<std::int64_t>(text.size()));
    m_text.assign(text);
}

void v3d_CUtilStrBuf::AppendChar(char c) {
    if (c == '\0') return;
    Grow(std::int64_t{GetLength()} + 1);
    m_text.push_back(c);
}

void v3d_CUtilStrBuf::Append(const char* text) {
    Append(ViewOf(text));
}

void v3d_CUtilStrBuf::Append(std::string_view text) {
    if (text.empty()) return;
    if (Holds(text)) {
        const Text copy(text);
        Append(std::string_view(copy));
        return;
    }
    Grow(std::int64_t{GetLength()} + static_cast<std::int64_t>(text.size()));
    m_text.append(text);
}

void v3d_CUtilStrBuf::RemoveLastChar() noexcept {
    if (!m_text.empty()) m_text.pop_back();
}

int v3d_CUtilStrBuf::ReplaceChar(char from, char to) noexcept {
    if (from == '\0' || to == '\0') return 0;
    int replaced = 0;
    for (char& c : m_text) {
        if (c == from) {
            c = to;
            ++replaced;
        }
    }
    return replaced;
}

void v3d_CUtilStrBuf::Replace(int start, int count, const char* text) {
    const std::string_view insert = ViewOf(text);
    if (Holds(insert)) {
        const Text copy(insert);
        Replace(start, count, copy.c_str());
        return;
    }
    const int length = GetLength();
    start = std::clamp(start, 0, length);
    count = std::clamp(count, 0, length - start);
    // The final length, known before the edit: 10 bytes less 3 removed plus 5 inserted need 12.
    Grow(std::int64_t{length} - count + static_cast<std::int64_t>(insert.size()));
    m_text.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(count), insert);
}

int v3d_CUtilStrBuf::ReplaceAll(const char* pattern, const char* text) {
    // Both may lie inside this buffer, which every replacement rewrites.
    const Text find(ViewOf(pattern));
    const Text insert(ViewOf(text));
    // An empty pattern would match at each position and the loop would not end.
    if (find.empty()) return 0;
    int replaced = 0;
    std::size_t pos = 0;
    for (;;) {
        pos = m_text.find(find, pos);
        if (pos == Text::npos) return replaced;
        Grow(std::int64_t{GetLength()} - static_cast<std::int64_t>(find.size()) +
             static_cast<std::int64_t>(insert.size()));
        m_text.replace(pos, find.size(), insert);
        // Skips the inserted text, so a replacement that contains the pattern is not replaced
        // again: "a" by "aa" turns "aba" into "aabaa" with 2 replacements.
        pos += insert.size();
        ++replaced;
    }
}

int v3d_CUtilStrBuf::ReplaceAll(const char* pattern, const v3d_CUtilStr& text) {
    return ReplaceAll(pattern, text.GetChars());
}

void v3d_CUtilStrBuf::AppendInt(int value, int width, int flags) {
    // Reserves the full size of the local array, so the append below cannot outgrow m_capacity,
    // however short the number turns out.
    Grow(std::int64_t{GetLength()} + kIntReserve);
    std::array<char, kIntReserve> text;
    v3d_UtilFormatInt(kIntReserve, text.data(), value, width, flags);
    m_text.append(text.data());
}

void v3d_CUtilStrBuf::AppendInt64(std::int64_t value, int width, int flags) {
    Grow(std::int64_t{GetLength()} + kIntReserve);
    std::array<char, kIntReserve> text;
    v3d_UtilFormatInt64(kIntReserve, text.data(), value, width, flags);
    m_text.append(text.data());
}

void v3d_CUtilStrBuf::AppendFloat(float x, int width, int flags, int precision) {
    Grow(std::int64_t{GetLength()} + kFloatReserve);
    std::array<char, kFloatReserve> text;
    v3d_UtilFormatFloat(kFloatReserve, text.data(), x, width, flags, precision);
    m_text.append(text.data());
}

void v3d_CUtilStrBuf::AppendBool(bool b) {
    Grow(std::int64_t{GetLength()} + kFloatReserve);
    std::array<char, kFloatReserve> text;
    v3d_UtilFormatBool(kFloatReserve, text.data(), b, 0, 0);
    m_text.append(text.data());
}
