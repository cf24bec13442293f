/*
 * Resolves the directory's name on disk, then reads, filters and sorts its entries.
 */
#include "platform/dir_listing.h"

#include <dirent.h>
#include <sys/stat.h>
#include <algorithm>

#include "platform/file_system.h"

namespace platform {

OsResult<std::vector<std::string>> ListFiles(std::string_view dir) {
    std::string path = NativePath(dir);
    if (path.empty()) path = ".";
    auto resolved = ResolveCase(path);
    if (resolved.error) return {{}, resolved.error};
    path = std::move(resolved.value.path);
    DIR* handle = opendir(path.c_str());
    if (handle == nullptr) return {{}, LastError()};
    // Entry names are appended to this path for stat, so it must end in a separator.
    if (path.back() != '/') path += '/';
    std::vector<std::string> names;
    while (const dirent* entry = readdir(handle)) {
        struct stat st {};
        const std::string full = path + entry->d_name;
        // An entry that stat cannot examine, such as a dangling link, is skipped without failing
        // the listing.
        if (stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.emplace_back(entry->d_name);
    }
    closedir(handle);
    std::sort(names.begin(), names.end());
    return {std::move(names), {}};
}

}  // namespace platform
