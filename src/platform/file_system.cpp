/*
 * Turns the engine's case-blind paths into names that exist on disk and runs the system calls on
 * them. A path is resolved by ResolveCase, which asks for it as written first and walks it
 * component by component when that fails. Functions that act on something existing reach it
 * through ExistingOr, those that make a new name through PathForCreating. Resolving and acting are
 * separate steps, so the result of the final system call is what counts if the disk changes in
 * between. The only state kept between calls is the replaceable free-space source.
 */
#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>

namespace platform {
namespace {

/// 0 when something exists at the path (links are not followed), else the errno of the look-up.
int LookUp(const std::string& path) {
    struct stat st {};
    // The errno is handed back as a value because ResolveCase must tell ENOENT, which starts a
    // case-blind search, from errors that end the walk.
    return lstat(path.c_str(), &st) == 0 ? 0 : errno;
}

// Only A to Z are folded. Bytes of multi-byte UTF-8 characters must be equal, so "É" and "é"
// remain different names.
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

/// The entry of `dir` ("" for the current directory) whose name matches `name` case-blind.
OsResult<std::string> FindIgnoringCase(const std::string& dir, std::string_view name) {
    DIR* handle = opendir(dir.empty() ? "." : dir.c_str());
    if (handle == nullptr) return {{}, LastError()};
    std::string best;
    bool found = false;
    while (const dirent* entry = readdir(handle)) {
        const std::string_view candidate(entry->d_name);
        if (!EqualIgnoringAsciiCase(candidate, name)) continue;
        // Directory order is arbitrary; the byte order makes the choice the same on every run.
        if (!found || candidate < best) best.assign(candidate);
        found = true;
    }
    closedir(handle);
    if (!found) return {{}, OsError{kMissingFile}};
    return {best, {}};
}

// Separators at the end do not count as a further component: in "Data/Maps/" the component ending
// at 9 is the last one.
bool IsLastComponent(const std::string& path, std::size_t end) {
    return path.find_first_not_of('/', end) == std::string::npos;
}

/// The path that exists case-blind, else the path as written.
std::string ExistingOr(std::string_view path) {
    // A failed resolution is not reported here; the caller's own system call then fails on the
    // path as written and supplies the error.
    auto resolved = ResolveCase(path);
    return resolved.error ? NativePath(path) : std::move(resolved.value.path);
}

}  // namespace

std::string NativePath(std::string_view path) {
    std::string native(path);
    for (char& c : native) {
        if (c == '\\') c = '/';
    }
    return native;
}

OsResult<CaseResolved> ResolveCase(std::string_view path) {
    const std::string native = NativePath(path);
    if (native.empty()) return {{}, OsError{kMissingFile}};
    // Any failure here, not just a missing name, leads into the walk below, which finds the
    // component responsible.
    if (LookUp(native) == 0) return {{native, CaseMatch::Exact}, {}};

    std::string resolved;
    bool fileDiffers = false;
    bool dirDiffers = false;
    std::size_t i = 0;
    while (i < native.size()) {
        // Separators are copied one by one, so doubled and trailing ones survive in the result.
        if (native[i] == '/') {
            resolved += '/';
            ++i;
            continue;
        }
        std::size_t end = native.find('/', i);
        if (end == std::string::npos) end = native.size();
        const std::string_view name(native.data() + i, end - i);
        std::string candidate = resolved;
        candidate.append(name);
        // Each look-up uses the directories already corrected. With "data/Maps/a.txt" on disk,
        // "Data/MAPS/a.txt" grows as "data", "data/Maps", "data/Maps/a.txt" and ends as
        // DirDiffers, since the last component matched exactly.
        const int missing = name == "." || name == ".." ? 0 : LookUp(candidate);
        if (missing == 0) {
            resolved = std::move(candidate);
        } else if (missing != ENOENT) {
            return {{}, FromErrno(missing)};
        } else {
            auto found = FindIgnoringCase(resolved, name);
            if (found.error) return {{}, found.error};
            resolved += found.value;
            (IsLastComponent(native, end) ? fileDiffers : dirDiffers) = true;
        }
        i = end;
    }
    const CaseMatch match = fileDiffers  ? CaseMatch::FileDiffers
                            : dirDiffers ? CaseMatch::DirDiffers
                                         : CaseMatch::Exact;
    return {{resolved, match}, {}};
}

std::string PathForCreating(std::string_view path) {
    const std::string native = NativePath(path);
    auto existing = ResolveCase(native);
    if (!existing.error) return std::move(existing.value.path);
    // Skips trailing separators so that the new name itself is split off. For "Save/New.sav"
    // beside a directory "save", slash is 4, "Save/" resolves to "save/" and the answer is
    // "save/New.sav".
    const std::size_t nameEnd = native.find_last_not_of('/');
    if (nameEnd == std::string::npos) return native;
    const std::size_t slash = native.rfind('/', nameEnd);
    if (slash == std::string::npos) return native;
    // The slash stays in the directory part; the resolved path keeps it, so the name can be
    // appended directly.
    auto dir = ResolveCase(std::string_view(native).substr(0, slash + 1));
    if (dir.error) return native;
    return dir.value.path + native.substr(slash + 1);
}

bool FileExists(std::string_view path) {
    const std::string target = ExistingOr(path);
    if (target.empty()) return false;
    // Non-blocking, so that a pipe of that name cannot stall the question.
    const int fd = open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    // A directory can also be opened read-only, so the type has to be checked. Asking the
    // descriptor describes the very file that was opened.
    const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    close(fd);
    return regular;
}

bool DirExists(std::string_view path) {
    const std::string target = ExistingOr(path);
    struct stat st {};
    // Follows links, unlike LookUp: a link whose target is gone resolves but is no directory.
    return !target.empty() && stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

OsError CreateDir(std::string_view path) {
    // The case-blind check comes first because mkdir alone would create "Saves" beside an existing
    // "saves".
    if (!ResolveCase(path).error) return OsError{EEXIST};
    const std::string target = PathForCreating(path);
    return mkdir(target.c_str(), 0777) == 0 ? OsError{} : LastError();
}

OsError RenameFile(std::string_view from, std::string_view to, bool replace) {
    const std::string source = ExistingOr(from);
    const std::string target = PathForCreating(to);
    if (replace) return std::rename(source.c_str(), target.c_str()) == 0 ? OsError{} : LastError();
    if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return {};
    // These two codes mean that the file system or the kernel lacks the flag. Others, EEXIST among
    // them, are real answers and must not reach the fallback.
    if (errno != EINVAL && errno != ENOSYS) return LastError();
    // File systems without the no-replace rename still refuse to link onto an existing name.
    if (link(source.c_str(), target.c_str()) != 0) return LastError();
    // If the old name cannot be removed, the new link is taken back so that the file does not stay
    // under two names. The error is saved first because the second unlink may overwrite errno.
    if (unlink(source.c_str()) != 0) {
        const OsError error = LastError();
        unlink(target.c_str());
        return error;
    }
    return {};
}

OsError RemoveFile(std::string_view path) {
    const std::string target = ExistingOr(path);
    return unlink(target.c_str()) == 0 ? OsError{} : LastError();
}

OsResult<std::string> CurrentDir() {
    std::string buffer(256, '\0');
    for (;;) {
        if (getcwd(buffer.data(), buffer.size()) != nullptr) {
            buffer.resize(std::char_traits<char>::length(buffer.c_str()));
            return {buffer, {}};
        }
        // ERANGE means that the buffer is too small, so it doubles from 256 to 512 and so on;
        // other errors end the loop.
        if (errno != ERANGE) return {{}, LastError()};
        buffer.resize(buffer.size() * 2);
    }
}

namespace {

FreeSpaceSource g_freeSpaceSource = nullptr;

}  // namespace

void SetFreeSpaceSource(FreeSpaceSource source) {
    g_freeSpaceSource = source;
}

OsResult<std::uint64_t> FreeDiskSpace(std::string_view path) {
    // A replacement source gets the path as the caller wrote it, without case resolution.
    if (g_freeSpaceSource != nullptr) return g_freeSpaceSource(path);
    const std::string target = ExistingOr(path);
    struct statvfs info {};
    if (statvfs(target.c_str(), &info) != 0) return {0, LastError()};
    // Widened before multiplying so that large disks do not overflow a narrower type. 1000
    // available blocks of 4096 bytes give 4096000.
    return {static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize, {}};
}

}  // namespace platform
