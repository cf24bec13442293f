#include "util/os/machine.h"

#include <charconv>
#include <string>

#include "util/os/path.h"

namespace {

std::string Hex(unsigned value) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value, 16).ptr;
    return std::string(digits, end);
}

std::string OrPlaceholder(const std::string& text, const char* placeholder) {
    return text.empty() ? std::string(placeholder) : text;
}

}  // namespace

v3d_CUtilStr v3d_UtilGetModulePath() {
    return v3d_CUtilStr(std::string_view(platform::ModulePath()));
}

v3d_CUtilStr v3d_UtilGetAppDir() {
    return v3d_UtilPathGetDir(v3d_UtilGetModulePath());
}

v3d_CUtilStr v3d_UtilFormatOsInfo(const platform::OsDescription& os) {
    std::string build = os.version;
    if (!os.machine.empty()) build += (build.empty() ? "" : " ") + os.machine;
    const std::string line = "POSIX: 0=" + OrPlaceholder(os.name, "<Unknown>") + ", " + std::to_string(os.major) + "." +
                             std::to_string(os.minor) + ", build " + std::to_string(os.patch) + "=0x" + Hex(os.patch) +
                             ", '" + build + "'";
    return v3d_CUtilStr(std::string_view(line));
}

v3d_CUtilStr v3d_UtilFormatCpuInfo(const std::optional<platform::CpuDescription>& cpu) {
    if (!cpu.has_value()) return {};
    const std::size_t first = cpu->name.find_first_not_of(' ');
    const std::string name = first == std::string::npos ? std::string() : cpu->name.substr(first);
    // The spellings stay as they are: tools that read logs match these texts.
    const std::string line =
        OrPlaceholder(name, "<Unknown Cpu>") + " (" + OrPlaceholder(cpu->identifier, "<Unkown cpu id>") + " " +
        OrPlaceholder(cpu->vendor, "<Unkown cpu vendor id>") + " ~" + std::to_string(cpu->megahertz) + " Mhz)";
    return v3d_CUtilStr(std::string_view(line));
}

v3d_CUtilStr v3d_UtilGetOsInfo() {
    return v3d_UtilFormatOsInfo(platform::DescribeOs());
}

v3d_CUtilStr v3d_UtilGetCpuInfo() {
    return v3d_UtilFormatCpuInfo(platform::DescribeCpu());
}
