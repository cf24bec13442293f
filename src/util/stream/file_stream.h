/// A file of the operating system as a stream, with no buffer of its own: every call goes to the system.
/// Readers and writers of many small pieces put a cache in front of it (util/stream/stream_cache.h).
///
/// The stream owns its handle. `Open` answers how it went (`v3d_UtilFileResult`) and reports failures
/// unless the flags ask for quiet; reports go to the handler given to `Open` (thrown without one), with
/// argument 0 the info text, 1 the path. A file closes itself before it reports any failure, so after
/// one failure it stays closed until it is opened again; a closed file reads zero bytes, drops writes,
/// answers 0 and reports nothing. An existing file is found case-blind unless `CheckCase` asks for the
/// letter case of every component to match the disk (platform/file_system.h).
#pragma once

#include <cstdint>

#include "platform/file.h"
#include "util/base/msg.h"
#include "util/base/msg_handler.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/stream/stream.h"

/// Open flags: bits of an int.
struct v3d_UtilFileFlag {
    /// With an existing file (so without `Create`): every component must match the disk's letter case.
    /// A volatile file created with it replaces only the file of exactly that name.
    static constexpr int CheckCase = 0x01;
    /// Creates the file, replacing an existing one; without it the file must exist.
    static constexpr int Create = 0x02;
    static constexpr int Read = 0x04;
    static constexpr int Write = 0x08;
    /// Others may read or write while it is open; this system never refuses them anyway.
    static constexpr int ShareRead = 0x10;
    static constexpr int ShareWrite = 0x20;
    /// A missing file, or one in use, is answered but not reported.
    static constexpr int QuietMissing = 0x40;
    static constexpr int QuietInUse = 0x80;

    /// An output file: create, read, write, shared reading.
    static constexpr int Output = Create | Read | Write | ShareRead;
    /// An existing file to append to: read, write, shared reading, a missing file not reported.
    static constexpr int Append = Read | Write | ShareRead | QuietMissing;
};

/// What `Open` answers.
struct v3d_UtilFileResult {
    static constexpr int Opened = 0;
    static constexpr int Failed = 1;
    /// The file or a directory of its path does not exist.
    static constexpr int Missing = 2;
    /// Another process holds the file.
    static constexpr int InUse = 3;
};

inline constexpr v3d_UtilMsgDef kUtilFileOs{"util/stream/util_file.os", "[0:]File \"[1]\": OS error [2]: [#3]"};
inline constexpr v3d_UtilMsgDef kUtilFileReadEof{"util/stream/util_file.read_eof",
                                                 "[0:]File \"[1]\": Reading exceeds end of file."};

class v3d_CUtilFile : public v3d_CUtilStream {
public:
    v3d_CUtilFile() = default;
    /// Closes an open handle without reporting.
    ~v3d_CUtilFile() override;

    /// Closes an open file first (a failing close is reported). An empty name means the path, an empty
    /// info the given name. Answers a `v3d_UtilFileResult`.
    int Open(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, const v3d_CUtilStr& name, const v3d_CUtilStr& path,
             int flags);

    v3d_CUtilStr GetName() override { return m_name; }
    bool IsOpen() override { return m_handle->IsOpen(); }
    void Close() override;
    /// Short of the end it closes the file, reports and zero-fills the rest.
    void Read(int size, void* dest) override;
    void Write(int size, const void* src) override;
    int ReadPartial(int size, void* dest) override;
    /// Answers the size asked for, or 0 when the write failed.
    int WritePartial(int size, const void* src) override;
    std::int64_t GetPos() override;
    /// From the start; beyond the end is allowed.
    void SetPos(std::int64_t pos) override;
    std::int64_t GetSize() override;
    void Truncate() override;
    std::int64_t GetRemain() override;
    bool IsAtEnd() override;
    void Flush() override;

    const v3d_CUtilStr& GetPath() const noexcept { return m_path; }
    const v3d_CUtilStr& GetInfo() const noexcept { return m_info; }
    int GetFlags() const noexcept { return m_flags; }

protected:
    /// Opens the handle at the path for the flags; the default opens the file itself.
    virtual platform::OsError OpenHandle(const v3d_CUtilStr& path, int flags);
    /// Ends an open handle. `keep` is true for an explicit `Close`, false for a close after a failure
    /// and at destruction.
    virtual platform::OsError CloseHandle(bool keep);
    /// Where the stream's transfers go; null restores the stream's own handle.
    void SetHandle(platform::File* handle) noexcept { m_handle = handle != nullptr ? handle : &m_own; }
    platform::File& Handle() noexcept { return *m_handle; }

    /// Closes the handle (keeping nothing), then reports the error.
    void Fail(platform::OsError error);

private:
    void ReportEof();

    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_handler;
    v3d_CUtilStr m_info;
    v3d_CUtilStr m_name;
    v3d_CUtilStr m_path;
    int m_flags = 0;
    platform::File m_own;
    platform::File* m_handle = &m_own;
};
