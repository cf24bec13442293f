/// Pure operations on path texts: normalising, joining, making absolute, taking parts apart.
///
/// Paths are UTF-8 texts whose separators are "/" or a backslash; results use "/". A drive prefix is an
/// ASCII letter and ":" at the very start; it is kept (in lower case) so that configured paths read the
/// same on every system. A path is relative when it has no drive prefix and does not begin with a
/// separator. Nothing here touches the disk except `v3d_UtilPathMakeAbsolute`, which asks for the
/// current directory; nothing reports or fails.
#pragma once

#include <string_view>

#include "util/base/str.h"

/// "/" and "\\" are the separators; ":" ends a drive prefix but separates nothing.
constexpr bool v3d_UtilPathIsSep(char c) noexcept {
    return c == '/' || c == '\\';
}

/// Separators become "/" (runs kept, so "//server/share" stays a network path), the drive letter goes
/// to lower case, and "." and ".." components are resolved as far as the path itself allows:
/// a\b/../c gives a/c, a/../.. gives "..", a/.. gives ".", /a/.. gives "/.", "./" stays "./".
v3d_CUtilStr v3d_UtilPathNormalize(std::string_view path);
/// The normalised path; when it is relative, the normalised base followed by it (a "/" between them
/// unless base is empty or ends in a separator). An empty path gives the empty path.
v3d_CUtilStr v3d_UtilPathJoin(std::string_view base, std::string_view path);
/// `v3d_UtilPathJoin`, or path unchanged when that is empty.
v3d_CUtilStr v3d_UtilPathResolve(std::string_view base, std::string_view path);
/// The normalised absolute form against the process's current directory; empty for an empty path.
/// Paths that begin with a drive prefix or with two separators are only normalised.
v3d_CUtilStr v3d_UtilPathMakeAbsolute(std::string_view path);

/// Everything up to and including the last "/", backslash or ":"; empty when there is none.
v3d_CUtilStr v3d_UtilPathGetDir(std::string_view path);
/// Everything before the last "." behind the last separator; the whole path when there is none, so a
/// name that begins with "." is removed whole.
v3d_CUtilStr v3d_UtilPathStripExt(std::string_view path);
/// Without one trailing separator, unless the path is that single character.
v3d_CUtilStr v3d_UtilPathStripSep(std::string_view path);
/// With "/" appended, unless it is empty or already ends in a separator.
v3d_CUtilStr v3d_UtilPathAddSep(std::string_view path);

bool v3d_UtilPathHasDrive(std::string_view path) noexcept;
bool v3d_UtilPathIsRelative(std::string_view path) noexcept;
bool v3d_UtilPathStartsWithParent(std::string_view path) noexcept;

/// The ASCII letters A to Z turned into a to z; every other byte unchanged.
v3d_CUtilStr v3d_UtilStrToLower(std::string_view text);
