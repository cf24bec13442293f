/*
 * Passes stream calls straight to a platform file handle and turns its errors into results and
 * reports. Open translates the flags, opens through the virtual OpenHandle and classifies the
 * outcome. The transfer and position methods test that the handle is open, call it, and hand an
 * error to Fail. Fail closes the handle before it reports, and that closed state is what makes
 * later calls fall through to their defaults.
 */
#include "util/stream/file_stream.h"

#include <cstddef>
#include <cstring>
#include <span>

#include "platform/os_error.h"
#include "util/os/os_error.h"
#include "util/stream/stream_error.h"

namespace {

platform::OpenMode ModeOf(int flags) {
    platform::OpenMode mode{};
    if (flags & v3d_UtilFileFlag::Read) mode = mode | platform::OpenMode::Read;
    if (flags & v3d_UtilFileFlag::Write) mode = mode | platform::OpenMode::Write;
    if (flags & v3d_UtilFileFlag::Create) {
        mode = mode | platform::OpenMode::Create;
    } else if (flags & v3d_UtilFileFlag::CheckCase) {
        mode = mode | platform::OpenMode::ExactCase;
    }
    return mode;
}

int ResultOf(platform::OsError error) {
    if (!error) return v3d_UtilFileResult::Opened;
    if (error.code == platform::kMissingFile || error.code == platform::kMissingPath) {
        return v3d_UtilFileResult::Missing;
    }
    if (error.code == platform::kSharingViolation) return v3d_UtilFileResult::InUse;
    return v3d_UtilFileResult::Failed;
}

// Each quiet flag covers its own result only: a missing file opened with just QuietInUse is still
// reported.
bool IsQuiet(int result, int flags) {
    return (result == v3d_UtilFileResult::Missing && (flags & v3d_UtilFileFlag::QuietMissing)) ||
           (result == v3d_UtilFileResult::InUse && (flags & v3d_UtilFileFlag::QuietInUse));
}

// from counts the bytes already in place; when it equals size nothing is written.
void ZeroFill(void* dest, std::size_t from, std::size_t size) {
    if (from < size) std::memset(static_cast<std::byte*>(dest) + from, 0, size - from);
}

}  // namespace

// During destruction the virtual call reaches this class's CloseHandle, not an override. A derived
// class that redirects the handle or has its own work at closing must finish that in its own
// destructor, before its members are gone.
v3d_CUtilFile::~v3d_CUtilFile() {
    if (m_handle->IsOpen()) CloseHandle(false);
}

int v3d_CUtilFile::Open(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, const v3d_CUtilStr& name,
                        const v3d_CUtilStr& path, int flags) {
    // Runs before the members are replaced, so a failing close is reported with the old file's
    // handler, info and path.
    Close();
    m_handler = handler;
    m_info = info.IsEmpty() ? name : info;
    m_name = name.IsEmpty() ? path : name;
    m_path = path;
    m_flags = flags;
    const platform::OsError error = OpenHandle(path, flags);
    const int result = ResultOf(error);
    if (error) {
        // An OpenHandle override may fail after the handle was opened. Closing here also covers
        // the quiet results, which do not pass through Fail.
        if (m_handle->IsOpen()) CloseHandle(false);
        if (!IsQuiet(result, flags)) Fail(error);
    }
    return result;
}

platform::OsError v3d_CUtilFile::OpenHandle(const v3d_CUtilStr& path, int flags) {
    return m_handle->Open(path, ModeOf(flags));
}

platform::OsError v3d_CUtilFile::CloseHandle(bool) {
    return m_handle->Close();
}

void v3d_CUtilFile::Fail(platform::OsError error) {
    // The close comes first because the report may throw. Its own result is dropped, so the caller
    // learns of the error that started this.
    if (m_handle->IsOpen()) CloseHandle(false);
    v3d_UtilStreamReport(m_handler, kUtilFileOs, v3d_UtilStreamInfoOr(m_info, m_name), m_path, error.code,
                         v3d_UtilOsErrorText(error.code));
}

void v3d_CUtilFile::ReportEof() {
    CloseHandle(false);
    v3d_UtilStreamReport(m_handler, kUtilFileReadEof, v3d_UtilStreamInfoOr(m_info, m_name), m_path);
}

void v3d_CUtilFile::Close() {
    if (!m_handle->IsOpen()) return;
    const platform::OsError error = CloseHandle(true);
    if (error) Fail(error);
}

void v3d_CUtilFile::Read(int size, void* dest) {
    if (size <= 0) return;
    const auto total = static_cast<std::size_t>(size);
    if (!m_handle->IsOpen()) return ZeroFill(dest, 0, total);
    const auto got = m_handle->Read(std::span(static_cast<std::byte*>(dest), total));
    // got.value counts the bytes delivered even beside an error. If 60 of 100 bytes arrive, bytes
    // 60 to 99 are cleared.
    if (got.error) {
        // The bytes behind the failure are zeros even when the handler throws.
        ZeroFill(dest, got.value, total);
        Fail(got.error);
    } else if (got.value < total) {
        ZeroFill(dest, got.value, total);
        ReportEof();
    }
}

int v3d_CUtilFile::ReadPartial(int size, void* dest) {
    if (size <= 0 || !m_handle->IsOpen()) return 0;
    // A short count is a normal answer here, not a failure: the file stays open and nothing is
    // reported.
    const auto got = m_handle->Read(std::span(static_cast<std::byte*>(dest), static_cast<std::size_t>(size)));
    if (got.error) {
        Fail(got.error);
        return 0;
    }
    return static_cast<int>(got.value);
}

void v3d_CUtilFile::Write(int size, const void* src) {
    WritePartial(size, src);
}

int v3d_CUtilFile::WritePartial(int size, const void* src) {
    if (size <= 0 || !m_handle->IsOpen()) return 0;
    const auto put = m_handle->Write(std::span(static_cast<const std::byte*>(src), static_cast<std::size_t>(size)));
    if (put.error) {
        Fail(put.error);
        return 0;
    }
    return size;
}

std::int64_t v3d_CUtilFile::GetPos() {
    if (!m_handle->IsOpen()) return 0;
    const auto pos = m_handle->GetPosition();
    if (pos.error) Fail(pos.error);
    return pos.value;
}

void v3d_CUtilFile::SetPos(std::int64_t pos) {
    if (!m_handle->IsOpen()) return;
    if (const platform::OsError error = m_handle->Seek(pos)) Fail(error);
}

std::int64_t v3d_CUtilFile::GetSize() {
    if (!m_handle->IsOpen()) return 0;
    const auto size = m_handle->GetSize();
    if (size.error) Fail(size.error);
    return size.value;
}

void v3d_CUtilFile::Truncate() {
    if (!m_handle->IsOpen()) return;
    if (const platform::OsError error = m_handle->Truncate()) Fail(error);
}

std::int64_t v3d_CUtilFile::GetRemain() {
    const std::int64_t size = GetSize();
    const std::int64_t pos = GetPos();
    // Tested after both calls, because either may fail and close the file, and a difference built
    // from a failed query means nothing.
    return m_handle->IsOpen() ? size - pos : 0;
}

bool v3d_CUtilFile::IsAtEnd() {
    const std::int64_t size = GetSize();
    const std::int64_t pos = GetPos();
    // A closed file counts as being at its end, so a loop that reads until the end also stops
    // after a failure.
    return !m_handle->IsOpen() || pos == size;
}

void v3d_CUtilFile::Flush() {
    if (!m_handle->IsOpen()) return;
    if (const platform::OsError error = m_handle->Flush()) Fail(error);
}
