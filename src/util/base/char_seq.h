/// The two tiny interfaces through which code that looks at characters reads and writes code points,
/// and their adapters over zero-terminated UTF-8 texts and string buffers.
///
/// A source answers the next code point when above 0, 0 at the end and a negative value for an
/// invalid sequence. Adapters borrow their text or buffer, which must outlive them.
#pragma once

#include "util/base/str_buf.h"
#include "util/base/unicode.h"

template <class T>
class v3d_CUtilSeqGet {
public:
    virtual ~v3d_CUtilSeqGet() = default;
    virtual T Get() = 0;
};

template <class T>
class v3d_CUtilSeqPut {
public:
    virtual ~v3d_CUtilSeqPut() = default;
    virtual void Put(T value) = 0;
};

/// Reads the code points of a zero-terminated UTF-8 text.
class v3d_CUtilUnicodeSeqGetChars final : public v3d_CUtilSeqGet<int> {
public:
    explicit v3d_CUtilUnicodeSeqGetChars(const char* text) noexcept : m_cursor(text != nullptr ? text : "") {}
    int Get() override { return v3d_UtilUnicodeGetChar(m_cursor); }
    /// Where the next code point begins.
    const char* GetCursor() const noexcept { return m_cursor; }

private:
    const char* m_cursor;
};

/// Appends code points to a string buffer in UTF-8.
class v3d_CUtilUnicodeSeqPutStrBuf final : public v3d_CUtilSeqPut<int> {
public:
    explicit v3d_CUtilUnicodeSeqPutStrBuf(v3d_CUtilStrBuf& target) noexcept : m_target(target) {}
    void Put(int c) override { v3d_UtilStrBufPutChar(m_target, c); }

private:
    v3d_CUtilStrBuf& m_target;
};
