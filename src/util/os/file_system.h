/// The file-system operations the engine needs besides opening files: existence, directories,
/// renaming and the current directory.
///
/// Paths are UTF-8 with "/" or backslash separators and are looked up as on a case-blind disk (see
/// platform/file_system.h). Every operation that changes the disk reports a failure of the system as
/// the error `kUtilFileSystemOs` to the given handler (thrown when it is null; argument 0 the info text,
/// 1 the path, 2 the code, 3 its text) and returns; the existence tests never report.
#pragma once

#include <string_view>

#include "util/base/msg.h"
#include "util/base/str.h"

inline constexpr v3d_UtilMsgDef kUtilFileSystemOs{"util/os/util_filesystem.os",
                                                  "[0:]File or directory \"[1]\": OS error [2]: [#3]"};

/// True for a regular file that can be opened for reading; a directory or a missing file is false.
bool v3d_UtilFileExists(v3d_CUtilMsgHandler* handler, std::string_view info, std::string_view path);
/// True for a directory. Unlike a change of the current directory, safe while other threads run.
bool v3d_UtilDirExists(v3d_CUtilMsgHandler* handler, std::string_view info, std::string_view path);
/// Creates one directory; an existing one is reported like any failure.
void v3d_UtilCreateDir(v3d_CUtilMsgHandler* handler, std::string_view info, std::string_view path);
/// Creates the directory and every missing one above it, the top first; after the first failure
/// nothing below it is tried, so a failure is reported once.
void v3d_UtilCreateDirs(v3d_CUtilMsgHandler* handler, std::string_view info, std::string_view path);
/// `v3d_UtilCreateDirs` for the directory part of a file's path.
void v3d_UtilCreateDirsForFile(v3d_CUtilMsgHandler* handler, std::string_view info, std::string_view path);
/// Moves a file; without replace an existing target is a failure and stays. A failure names from.
void v3d_UtilRenameFile(v3d_CUtilMsgHandler* handler, std::string_view info, std::string_view from, std::string_view to,
                        bool replace);
/// The current directory with "/" separators and a trailing "/" (the root stays "/"); empty when the
/// system does not tell it.
v3d_CUtilStr v3d_UtilGetCurrentDir();
