#include "util/os/file_system.h"

#include <string>

#include "platform/file_system.h"
#include "util/os/os_error.h"
#include "util/os/path.h"

namespace {

void ReportIfFailed(v3d_CUtilMsgHandler* handler, std::string_view info, std::string_view path,
                    platform::OsError error) {
    if (!error) return;
    v3d_UtilMsgError(handler, kUtilFileSystemOs, info, path, error.code, v3d_UtilOsErrorText(error.code));
}

/// Creates what is missing of dir and above; false when a creation failed (and was reported).
bool CreateMissing(v3d_CUtilMsgHandler* handler, std::string_view info, std::string_view path) {
    const v3d_CUtilStr dir = v3d_UtilPathNormalize(v3d_UtilPathStripSep(path));
    if (dir.IsEmpty() || platform::DirExists(dir)) return true;
    // A path such as "x:" is its own directory part: only strictly shorter parents end the descent.
    const v3d_CUtilStr parent = v3d_UtilPathGetDir(dir);
    if (v3d_UtilPathStripSep(parent).GetLength() < dir.GetLength() && !CreateMissing(handler, info, parent)) {
        return false;
    }
    const platform::OsError error = platform::CreateDir(dir);
    ReportIfFailed(handler, info, dir, error);
    return !error;
}

}  // namespace

bool v3d_UtilFileExists(v3d_CUtilMsgHandler*, std::string_view, std::string_view path) {
    return platform::FileExists(path);
}

bool v3d_UtilDirExists(v3d_CUtilMsgHandler*, std::string_view, std::string_view path) {
    return platform::DirExists(path);
}

void v3d_UtilCreateDir(v3d_CUtilMsgHandler* handler, std::string_view info, std::string_view path) {
    ReportIfFailed(handler, info, path, platform::CreateDir(path));
}

void v3d_UtilCreateDirs(v3d_CUtilMsgHandler* handler, std::string_view info, std::string_view path) {
    CreateMissing(handler, info, path);
}

void v3d_UtilCreateDirsForFile(v3d_CUtilMsgHandler* handler, std::string_view info, std::string_view path) {
    v3d_UtilCreateDirs(handler, info, v3d_UtilPathGetDir(path));
}

void v3d_UtilRenameFile(v3d_CUtilMsgHandler* handler, std::string_view info, std::string_view from, std::string_view to,
                        bool replace) {
    ReportIfFailed(handler, info, from, platform::RenameFile(from, to, replace));
}

v3d_CUtilStr v3d_UtilGetCurrentDir() {
    auto current = platform::CurrentDir();
    if (current.error || current.value.empty()) return {};
    std::string dir = platform::NativePath(current.value);
    // The root already ends in "/"; a second one would read as a network path.
    if (dir.back() != '/') dir += '/';
    return v3d_CUtilStr(std::string_view(dir));
}
