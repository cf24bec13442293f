#include "util/os/std_redirect.h"

#include <string>

#include "platform/file_system.h"

namespace {

std::FILE* Reopen(std::string_view path, std::FILE* stream) {
    if (path.empty()) return nullptr;
    const std::string target = platform::PathForCreating(path);
    return std::freopen(target.c_str(), "w", stream);
}

}  // namespace

v3d_CUtilStdRedirect::v3d_CUtilStdRedirect(std::string_view stdoutPath, std::string_view stderrPath)
    : m_out(Reopen(stdoutPath, stdout)), m_err(Reopen(stderrPath, stderr)) {}

v3d_CUtilStdRedirect::~v3d_CUtilStdRedirect() {
    if (m_out != nullptr) std::fclose(m_out);
    if (m_err != nullptr) std::fclose(m_err);
}

void v3d_UtilWriteStrToOstream(std::ostream& stream, const v3d_CUtilStr& text) {
    stream.write(text.GetChars(), text.GetLength());
}
