#include "util/os/path.h"

#include <string>

#include "util/base/char_class.h"
#include "util/os/file_system.h"

namespace {

bool EndsWithSep(const std::string& b) {
    return !b.empty() && v3d_UtilPathIsSep(b.back());
}

/// Where the component before the final separator of b begins: behind the separator or ":" before it.
std::size_t PreviousComponentStart(const std::string& b) {
    const std::size_t end = b.size() - 1;
    std::size_t start = end;
    while (start > 0 && !v3d_UtilPathIsSep(b[start - 1]) && b[start - 1] != ':') --start;
    return start;
}

/// Appends "." or "/." when removing the last component has emptied the result, so that it still
/// names the directory it stood for.
void DropLastDot(std::string& b) {
    if (EndsWithSep(b)) {
        b.pop_back();
        if (b.empty()) b = "/.";
    } else {
        b += '.';
    }
}

/// A ".." component: climbs out of the previous component of b when there is a real one.
void ClimbOut(std::string& b, bool sepFollows, bool& skipSep) {
    if (EndsWithSep(b)) {
        const std::size_t start = PreviousComponentStart(b);
        const std::string_view previous(b.data() + start, b.size() - 1 - start);
        if (!previous.empty() && previous != "." && previous != "..") {
            if (sepFollows) {
                b.resize(start);
                skipSep = true;
            } else if (start > 0 && v3d_UtilPathIsSep(b[start - 1])) {
                b.resize(start - 1);
                if (b.empty()) b = "/.";
            } else {
                b.resize(start);
                b += '.';
            }
            return;
        }
    }
    b += "..";
}

}  // namespace

v3d_CUtilStr v3d_UtilPathNormalize(std::string_view path) {
    std::string b;
    b.reserve(path.size() + 2);
    std::size_t i = 0;
    if (v3d_UtilPathHasDrive(path)) {
        b += static_cast<char>(v3d_UtilToLowerAscii(path[0]));
        b += ':';
        i = 2;
    }
    while (i < path.size()) {
        if (v3d_UtilPathIsSep(path[i])) {
            b += '/';
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < path.size() && !v3d_UtilPathIsSep(path[end])) ++end;
        const std::string_view component = path.substr(i, end - i);
        i = end;
        const bool sepFollows = i < path.size();
        bool skipSep = false;
        if (component == ".") {
            if (sepFollows)
                skipSep = true;
            else
                DropLastDot(b);
        } else if (component == "..") {
            ClimbOut(b, sepFollows, skipSep);
        } else {
            b.append(component);
        }
        if (skipSep) {
            ++i;
            // A path made only of "." and ".." steps still has to name a directory.
            if (b.empty() && i >= path.size()) b = "./";
        }
    }
    return v3d_CUtilStr(std::string_view(b));
}

v3d_CUtilStr v3d_UtilPathJoin(std::string_view base, std::string_view path) {
    v3d_CUtilStr normal = v3d_UtilPathNormalize(path);
    if (normal.IsEmpty() || !v3d_UtilPathIsRelative(normal)) return normal;
    std::string joined(base);
    if (!joined.empty() && !v3d_UtilPathIsSep(joined.back())) joined += '/';
    joined.append(normal.View());
    return v3d_UtilPathNormalize(joined);
}

v3d_CUtilStr v3d_UtilPathResolve(std::string_view base, std::string_view path) {
    v3d_CUtilStr joined = v3d_UtilPathJoin(base, path);
    return joined.IsEmpty() ? v3d_CUtilStr(path) : joined;
}

v3d_CUtilStr v3d_UtilPathMakeAbsolute(std::string_view path) {
    if (path.empty()) return {};
    const bool network = path.size() >= 2 && v3d_UtilPathIsSep(path[0]) && v3d_UtilPathIsSep(path[1]);
    // A drive-relative path has no per-drive current directory to resolve against here.
    if (network || v3d_UtilPathHasDrive(path)) return v3d_UtilPathNormalize(path);
    const v3d_CUtilStr current = v3d_UtilGetCurrentDir();
    std::string full;
    if (v3d_UtilPathIsSep(path[0])) {
        if (v3d_UtilPathHasDrive(current)) full.append(current.View().substr(0, 2));
    } else {
        full.append(current.View());
    }
    full.append(path);
    return v3d_UtilPathNormalize(full);
}

v3d_CUtilStr v3d_UtilPathGetDir(std::string_view path) {
    const std::size_t last = path.find_last_of("/\\:");
    return last == std::string_view::npos ? v3d_CUtilStr() : v3d_CUtilStr(path.substr(0, last + 1));
}

v3d_CUtilStr v3d_UtilPathStripExt(std::string_view path) {
    const std::size_t dot = path.find_last_of('.');
    const std::size_t sep = path.find_last_of("/\\");
    if (dot == std::string_view::npos || (sep != std::string_view::npos && dot < sep)) return v3d_CUtilStr(path);
    return v3d_CUtilStr(path.substr(0, dot));
}

v3d_CUtilStr v3d_UtilPathStripSep(std::string_view path) {
    if (path.size() > 1 && v3d_UtilPathIsSep(path.back())) path.remove_suffix(1);
    return v3d_CUtilStr(path);
}

v3d_CUtilStr v3d_UtilPathAddSep(std::string_view path) {
    if (path.empty() || v3d_UtilPathIsSep(path.back())) return v3d_CUtilStr(path);
    std::string added(path);
    added += '/';
    return v3d_CUtilStr(std::string_view(added));
}

bool v3d_UtilPathHasDrive(std::string_view path) noexcept {
    return path.size() >= 2 && v3d_UtilIsAlpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

bool v3d_UtilPathIsRelative(std::string_view path) noexcept {
    return !v3d_UtilPathHasDrive(path) && !(!path.empty() && v3d_UtilPathIsSep(path[0]));
}

bool v3d_UtilPathStartsWithParent(std::string_view path) noexcept {
    return path.starts_with("..");
}

v3d_CUtilStr v3d_UtilStrToLower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(v3d_UtilToLowerAscii(static_cast<unsigned char>(c)));
    return v3d_CUtilStr(std::string_view(lower));
}
