/// The files of one directory, for code that finds its data by listing a folder.
///
/// The directory is found case-blind like every path of this layer (file_system.h). Only regular files
/// are named (a link to one counts); directories and other entries are left out. Nothing here reports;
/// a directory that cannot be read is answered as the system's error.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/os_error.h"

namespace platform {

/// The file names, without their directory, sorted byte by byte: the order is the same on every run,
/// whatever order the disk keeps.
OsResult<std::vector<std::string>> ListFiles(std::string_view dir);

}  // namespace platform
