/// A file stream for output that must never survive half-written: the new content goes to a temporary
/// file beside the path, which replaces the file at the path only at an error-free `Close`.
///
/// Until then the file at the path is untouched: destroying the stream while it is open, any reported
/// failure (the stream closes itself then), or a failing `Close` removes the temporary file and nothing
/// else, so the earlier file stays as it was. Opened without `v3d_UtilFileFlag::Create`, the existing
/// file's content is copied into the temporary file first, so changes to it are kept or dropped the same
/// way. Reports and open results are those of `v3d_CUtilFile`; a failing replacement at `Close` is
/// reported as an OS error.
#pragma once

#include "platform/file_replacement.h"
#include "util/stream/file_stream.h"

class v3d_CUtilVolatileFile : public v3d_CUtilFile {
public:
    v3d_CUtilVolatileFile() = default;
    /// Removes the temporary file of a stream that is still open.
    ~v3d_CUtilVolatileFile() override;

protected:
    platform::OsError OpenHandle(const v3d_CUtilStr& path, int flags) override;
    platform::OsError CloseHandle(bool keep) override;

private:
    platform::OsError CopyExisting(const v3d_CUtilStr& path, int flags);

    platform::FileReplacement m_replacement;
};
