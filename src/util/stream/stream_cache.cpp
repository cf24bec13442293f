#include "util/stream/stream_cache.h"

#include <algorithm>
#include <cstring>

namespace {

// Where the inner position stands is not known, so the next transfer positions it first.
constexpr std::int64_t kUnknownPos = -1;

}  // namespace

void v3d_CUtilStreamCache::Attach(v3d_CUtilStream* inner, int capacity) {
    Close();
    m_inner = inner;
    if (inner != nullptr) {
        m_name = inner->GetName();
        m_open = inner->IsOpen();
        if (m_open) {
            m_knownSize = inner->GetSize();
            m_innerPos = inner->GetPos();
        }
    }
    if (capacity > 0) {
        m_buffer.resize(static_cast<std::size_t>(capacity));
        m_capacity = capacity;
    }
}

void v3d_CUtilStreamCache::Reset() {
    m_name = v3d_CUtilStr();
    m_open = false;
    m_inner.Reset();
    m_knownSize = 0;
    m_innerPos = 0;
    m_buffer.clear();
    m_buffer.shrink_to_fit();
    m_capacity = 0;
    m_start = 0;
    m_cursor = 0;
    m_fill = 0;
    m_dirty = false;
}

void v3d_CUtilStreamCache::Close() {
    if (m_dirty) WriteBack();
    if (m_inner) m_inner->Close();
    Reset();
}

void v3d_CUtilStreamCache::SeekInner(std::int64_t pos) {
    if (pos == m_innerPos) return;
    m_innerPos = kUnknownPos;
    m_inner->SetPos(pos);
    m_innerPos = pos;
}

void v3d_CUtilStreamCache::WriteBack() {
    m_dirty = false;
    if (!m_inner) return;
    SeekInner(m_start);
    m_innerPos = kUnknownPos;
    m_inner->Write(m_fill, m_buffer.data());
    m_innerPos = m_start + m_fill;
    m_open = m_inner->IsOpen();
    m_knownSize = std::max(m_knownSize, m_start + m_fill);
}

void v3d_CUtilStreamCache::LoadWindow(std::int64_t pos, int count) {
    if (m_dirty) WriteBack();
    m_cursor = 0;
    m_start = pos;
    // Empty until the bytes are in, so that a throwing inner stream leaves no stale window behind.
    m_fill = 0;
    if (count > 0) {
        if (m_inner) {
            SeekInner(pos);
            m_innerPos = kUnknownPos;
            m_inner->Read(count, m_buffer.data());
            m_innerPos = pos + count;
            m_open = m_inner->IsOpen();
        } else {
            std::memset(m_buffer.data(), 0, static_cast<std::size_t>(count));
        }
    }
    m_fill = count;
    m_knownSize = std::max(m_knownSize, pos + count);
}

void v3d_CUtilStreamCache::ReadDirect(std::int64_t pos, int size, std::byte* dest) {
    if (!m_inner) {
        std::memset(dest, 0, static_cast<std::size_t>(size));
        return;
    }
    SeekInner(pos);
    m_innerPos = kUnknownPos;
    m_inner->Read(size, dest);
    m_innerPos = pos + size;
    m_open = m_inner->IsOpen();
}

void v3d_CUtilStreamCache::WriteDirect(std::int64_t pos, int size, const std::byte* src) {
    if (!m_inner) return;
    SeekInner(pos);
    m_innerPos = kUnknownPos;
    m_inner->Write(size, src);
    m_innerPos = pos + size;
    m_open = m_inner->IsOpen();
}

void v3d_CUtilStreamCache::Read(int size, void* dest) {
    auto* out = static_cast<std::byte*>(dest);
    if (size == 1 && m_cursor < m_fill) {
        *out = m_buffer[static_cast<std::size_t>(m_cursor++)];
        return;
    }
    if (size <= 0) return;
    const int held = m_fill - m_cursor;
    if (held >= size) {
        std::memcpy(out, m_buffer.data() + m_cursor, static_cast<std::size_t>(size));
        m_cursor += size;
        return;
    }
    if (held > 0) std::memcpy(out, m_buffer.data() + m_cursor, static_cast<std::size_t>(held));
    m_cursor = m_fill;
    const int rest = size - held;
    const std::int64_t pos = m_start + m_cursor;
    if (rest > m_capacity) {
        if (m_dirty) WriteBack();
        ReadDirect(pos, rest, out + held);
        LoadWindow(pos + rest, 0);
        return;
    }
    // Near the end the window takes only what is there, unless the caller asks for more.
    std::int64_t count = m_capacity;
    if (pos + m_capacity > m_knownSize) count = m_knownSize - pos;
    LoadWindow(pos, static_cast<int>(std::max<std::int64_t>(rest, count)));
    std::memcpy(out + held, m_buffer.data(), static_cast<std::size_t>(rest));
    m_cursor = rest;
}

int v3d_CUtilStreamCache::ReadPartial(int size, void* dest) {
    const int count = static_cast<int>(std::clamp<std::int64_t>(GetRemain(), 0, std::max(size, 0)));
    Read(count, dest);
    return count;
}

void v3d_CUtilStreamCache::Write(int size, const void* src) {
    const auto* in = static_cast<const std::byte*>(src);
    if (size == 1 && m_cursor < m_capacity) {
        m_buffer[static_cast<std::size_t>(m_cursor++)] = *in;
        m_fill = std::max(m_fill, m_cursor);
        m_dirty = true;
        return;
    }
    if (size < 1) return;
    const int space = m_capacity - m_cursor;
    const int first = std::min(space, size);
    if (first > 0) {
        std::memcpy(m_buffer.data() + m_cursor, in, static_cast<std::size_t>(first));
        m_cursor += first;
        m_fill = std::max(m_fill, m_cursor);
        m_dirty = true;
    }
    const int rest = size - first;
    if (rest == 0) return;
    const std::int64_t pos = m_start + m_cursor;
    if (rest > m_capacity) {
        if (m_dirty) WriteBack();
        WriteDirect(pos, rest, in + first);
        LoadWindow(pos + rest, 0);
        return;
    }
    LoadWindow(pos, 0);
    std::memcpy(m_buffer.data(), in + first, static_cast<std::size_t>(rest));
    m_cursor = rest;
    m_fill = rest;
    m_dirty = true;
}

int v3d_CUtilStreamCache::WritePartial(int size, const void* src) {
    if (size < 1) return 0;
    Write(size, src);
    return size;
}

void v3d_CUtilStreamCache::SetPos(std::int64_t pos) {
    const std::int64_t end = m_start + m_fill;
    if (pos < m_start) {
        pos = std::max<std::int64_t>(pos, 0);
        const std::int64_t start = std::max<std::int64_t>(m_start - m_capacity / 2, 0);
        Reposition(pos < start ? pos : start, pos);
    } else if (pos > end) {
        Reposition(pos >= end + m_capacity / 2 ? pos : end, pos);
    } else {
        m_cursor = static_cast<int>(pos - m_start);
    }
}

void v3d_CUtilStreamCache::Reposition(std::int64_t start, std::int64_t target) {
    start = std::max<std::int64_t>(start, 0);
    target = std::max<std::int64_t>(target, 0);
    const std::int64_t end = std::max(m_start + m_fill, m_knownSize);
    // Nothing lies beyond the end to be loaded: reading there would only fail.
    if (target < start || target > start + m_capacity || target > end) start = target;
    const auto offset = static_cast<int>(target - start);
    std::int64_t count = 0;
    if (offset > 0) {
        count = m_capacity;
        if (start + m_capacity > end) count = end - start;
        count = std::max<std::int64_t>(count, offset);
    }
    LoadWindow(start, static_cast<int>(count));
    m_cursor = offset;
}

std::int64_t v3d_CUtilStreamCache::GetSize() {
    return std::max(m_start + m_fill, m_knownSize);
}

void v3d_CUtilStreamCache::Truncate() {
    if (!m_inner) return;
    m_fill = m_cursor;
    const std::int64_t pos = m_start + m_cursor;
    if (pos >= m_knownSize) return;
    SeekInner(pos);
    m_innerPos = kUnknownPos;
    m_inner->Truncate();
    m_innerPos = pos;
    m_knownSize = pos;
    m_open = m_inner->IsOpen();
}

bool v3d_CUtilStreamCache::IsAtEnd() {
    return m_cursor == m_fill && m_start + m_fill >= m_knownSize;
}

void v3d_CUtilStreamCache::Flush() {
    if (!m_dirty) return;
    WriteBack();
    if (!m_inner) return;
    m_inner->Flush();
    m_open = m_inner->IsOpen();
}
