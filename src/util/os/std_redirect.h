/// The process's standard output and standard error: sending them into files, and writing strings.
#pragma once

#include <cstdio>
#include <ostream>
#include <string_view>

#include "util/base/str.h"

/// Reopens standard output and standard error onto files for as long as it lives. An empty path
/// leaves that stream alone; a file that cannot be created leaves it unusable, as the C library does.
/// The destructor closes the files it opened.
class v3d_CUtilStdRedirect {
public:
    v3d_CUtilStdRedirect(std::string_view stdoutPath, std::string_view stderrPath);
    ~v3d_CUtilStdRedirect();
    v3d_CUtilStdRedirect(const v3d_CUtilStdRedirect&) = delete;
    v3d_CUtilStdRedirect& operator=(const v3d_CUtilStdRedirect&) = delete;

    bool IsStdoutRedirected() const { return m_out != nullptr; }
    bool IsStderrRedirected() const { return m_err != nullptr; }

private:
    std::FILE* m_out = nullptr;
    std::FILE* m_err = nullptr;
};

/// Writes the string's bytes as they are.
void v3d_UtilWriteStrToOstream(std::ostream& stream, const v3d_CUtilStr& text);
