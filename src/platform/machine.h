/// What the program can tell about itself and the machine it runs on, for the log header.
///
/// Nothing here fails: what the system does not tell is left empty (or 0), and the caller substitutes
/// its own placeholder texts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

/// The full path of the program's executable file; empty when the system does not tell it.
std::string ModulePath();
/// The machine's network name; empty when the system does not tell it.
std::string MachineName();
/// Where the user's programs keep state between runs: "XDG_STATE_HOME", else "~/.local/state" under
/// "HOME"; no trailing "/"; empty when neither variable is set.
std::string UserStateDir();

struct OsDescription {
    std::string name;     // the kernel's name, as "Linux"
    std::string release;  // as "6.1.0-18-amd64"
    std::string version;  // the kernel's build text
    std::string machine;  // the hardware name, as "x86_64"
    unsigned major = 0;   // the leading numbers of the release
    unsigned minor = 0;
    unsigned patch = 0;
};

OsDescription DescribeOs();

struct CpuDescription {
    std::string name;        // the processor's marketing name, blanks kept as the system gives them
    std::string identifier;  // architecture, family, model and stepping
    std::string vendor;
    int megahertz = 0;
};

/// The first processor of the kernel's processor listing; none when the listing cannot be read.
std::optional<CpuDescription> DescribeCpu();
/// Reads the first processor block of a listing in the kernel's "key : value" form. `machine` (the
/// hardware name) begins the identifier.
CpuDescription ParseCpuListing(std::string_view listing, std::string_view machine);

}  // namespace platform
