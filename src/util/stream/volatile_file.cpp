/*
 * Redirects a file stream to a temporary replacement file. Opening points the base class's handle
 * at the replacement's content, either starting it empty or filling it with a copy of the existing
 * file. Closing then commits or discards it.
 */
#include "util/stream/volatile_file.h"

#include <cstddef>
#include <span>
#include <vector>

namespace {

// Large enough that copying an existing file takes few system calls.
constexpr std::size_t kCopyPiece = 64 * 1024;

}  // namespace

v3d_CUtilVolatileFile::~v3d_CUtilVolatileFile() {
    m_replacement.Discard();
    // The replacement is destroyed before the base class's destructor runs, so the base must not
    // keep a pointer to its content.
    SetHandle(nullptr);
}

platform::OsError v3d_CUtilVolatileFile::OpenHandle(const v3d_CUtilStr& path, int flags) {
    m_replacement.Discard();
    SetHandle(&m_replacement.Content());
    if (flags & v3d_UtilFileFlag::Create) {
        const bool exactName = (flags & v3d_UtilFileFlag::CheckCase) != 0;
        return m_replacement.Begin(path, exactName ? platform::TargetName::Exact : platform::TargetName::CaseBlind);
    }
    return CopyExisting(path, flags);
}

platform::OsError v3d_CUtilVolatileFile::CopyExisting(const v3d_CUtilStr& path, int flags) {
    platform::File existing;
    const bool exactCase = (flags & v3d_UtilFileFlag::CheckCase) != 0;
    const auto mode = exactCase ? platform::OpenMode::Read | platform::OpenMode::ExactCase : platform::OpenMode::Read;
    // Opened before the replacement begins, so a missing file creates no temporary one.
    if (const platform::OsError error = existing.Open(path, mode)) return error;
    if (const platform::OsError error = m_replacement.Begin(existing.DiskPath())) return error;
    platform::File& content = m_replacement.Content();
    std::vector<std::byte> piece(kCopyPiece);
    for (;;) {
        const auto got = existing.Read(piece);
        platform::OsError error = got.error;
        if (!error && got.value > 0) error = content.Write(std::span(piece).first(got.value)).error;
        if (error) {
            m_replacement.Discard();
            return error;
        }
        // A short piece marks the end: 150000 bytes arrive as 65536, 65536 and 18928.
        if (got.value < piece.size()) break;
    }
    // Copying left the position at the end; the stream must start at 0.
    return content.Seek(0);
}

platform::OsError v3d_CUtilVolatileFile::CloseHandle(bool keep) {
    if (keep && m_replacement.IsActive()) return m_replacement.Commit();
    m_replacement.Discard();
    return {};
}
