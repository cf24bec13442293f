/*
 * Collects facts about the program, the kernel, the processor and the user's directories from
 * system calls, environment variables and the kernel's text files. `DescribeCpu` joins most of the
 * parts: it reads the processor listing, has `ParseCpuListing` interpret it with the hardware name
 * from `DescribeOs`, and asks the frequency driver only when the listing gave no clock. Failures
 * surface as empty strings, zeros or `nullopt`. Nothing is cached, so each call asks the system
 * afresh.
 */
#include "platform/machine.h"

#include <sys/utsname.h>
#include <unistd.h>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace platform {
namespace {

// An unset variable and an empty one both come back as "", so callers need only one test.
std::string NonEmptyVariable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// Only a starting size; `ModulePath` doubles it until the path fits.
constexpr std::size_t kFirstPathBuffer = 64;

std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Takes a number and one following dot off the front of the text, so that repeated calls walk a
// dotted version: "6.1.0-18-amd64" gives 6, 1 and 0 and leaves "-18-amd64". Without a leading
// digit it answers 0 and leaves the text as it was.
unsigned LeadingNumber(std::string_view& text) {
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{}) return 0;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    if (!text.empty() && text.front() == '.') text.remove_prefix(1);
    return value;
}

// Reads to the end of the stream instead of asking for the size first, because files under /proc
// report a size of 0.
std::string ReadWhole(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/// Clock of the first processor in kHz, from the frequency driver, for listings that carry none.
int DriverMegahertz() {
    const std::string text = ReadWhole("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq");
    long long khz = 0;
    std::from_chars(text.data(), text.data() + text.size(), khz);
    // The driver's figure is in kHz, so 3600000 becomes 3600. An unreadable file leaves `khz` at 0
    // and the answer at 0.
    return static_cast<int>(khz / 1000);
}

}  // namespace

std::string ModulePath() {
    std::string buffer(kFirstPathBuffer, '\0');
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) return {};
        // A full buffer may hold a cut answer.
        if (static_cast<std::size_t>(length) < buffer.size()) {
            buffer.resize(static_cast<std::size_t>(length));
            return buffer;
        }
        // `readlink` cuts a long path without an error, so a path of exactly 64 bytes is read
        // again with 128.
        buffer.resize(buffer.size() * 2);
    }
}

OsDescription DescribeOs() {
    OsDescription os;
    utsname names{};
    if (uname(&names) != 0) return os;
    os.name = names.sysname;
    os.release = names.release;
    os.version = names.version;
    os.machine = names.machine;
    std::string_view numbers(os.release);
    os.major = LeadingNumber(numbers);
    os.minor = LeadingNumber(numbers);
    os.patch = LeadingNumber(numbers);
    return os;
}

// Gathers the first block into a map, then picks fields by whichever key names the processor
// family's listing uses.
CpuDescription ParseCpuListing(std::string_view listing, std::string_view machine) {
    std::map<std::string, std::string, std::less<>> fields;
    while (!listing.empty()) {
        const auto eol = listing.find('\n');
        const std::string_view line = listing.substr(0, eol);
        listing = eol == std::string_view::npos ? std::string_view{} : listing.substr(eol + 1);
        // A blank line ends the first processor's block.
        if (Trimmed(line).empty()) {
            if (!fields.empty()) break;
            continue;
        }
        const auto colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        std::string_view value = line.substr(colon + 1);
        // Just one blank goes, the separator after the colon; further leading blanks belong to the
        // value and are kept.
        if (!value.empty() && value.front() == ' ') value.remove_prefix(1);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r')) {
            value.remove_suffix(1);
        }
        // `emplace` does not overwrite, so the first of several equal keys wins.
        fields.emplace(std::string(Trimmed(line.substr(0, colon))), std::string(value));
    }
    auto field = [&](std::string_view key) -> std::string {
        const auto it = fields.find(key);
        return it == fields.end() ? std::string() : it->second;
    };
    auto firstOf = [&](std::initializer_list<std::string_view> keys) {
        for (const auto key : keys) {
            if (auto value = field(key); !value.empty()) return value;
        }
        return std::string();
    };

    CpuDescription cpu;
    cpu.name = firstOf({"model name", "Processor", "Hardware", "cpu"});
    cpu.vendor = firstOf({"vendor_id", "CPU implementer", "vendor"});
    std::string identifier(machine);
    auto add = [&](std::string_view label, std::string_view key) {
        const std::string value(Trimmed(field(key)));
        if (value.empty()) return;
        if (!identifier.empty()) identifier += ' ';
        identifier.append(label).append(" ").append(value);
    };
    // "cpu family" marks an x86 listing: family 6, model 158 and stepping 10 on "x86_64" give
    // "x86_64 Family 6 Model 158 Stepping 10". Other listings use the ARM keys, and absent fields
    // are left out.
    if (!field("cpu family").empty()) {
        add("Family", "cpu family");
        add("Model", "model");
        add("Stepping", "stepping");
    } else {
        add("Architecture", "CPU architecture");
        add("Variant", "CPU variant");
        add("Part", "CPU part");
        add("Revision", "CPU revision");
    }
    cpu.identifier = std::move(identifier);
    const std::string mhz(Trimmed(field("cpu MHz")));
    double value = 0;
    const auto [end, ec] = std::from_chars(mhz.data(), mhz.data() + mhz.size(), value);
    // The upper bound keeps the rounded value within `int`; "2793.438" gives 2793.
    if (ec == std::errc{} && value > 0 && value < 1e9) cpu.megahertz = static_cast<int>(std::lround(value));
    return cpu;
}

std::optional<CpuDescription> DescribeCpu() {
    const std::string listing = ReadWhole("/proc/cpuinfo");
    if (listing.empty()) return std::nullopt;
    auto cpu = ParseCpuListing(listing, DescribeOs().machine);
    if (cpu.megahertz == 0) cpu.megahertz = DriverMegahertz();
    return cpu;
}

std::string MachineName() {
    char name[256] = {};
    // The call is offered one byte less than the array holds, so the last zero stays and ends even
    // a cut name.
    if (gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

std::string UserStateDir() {
    std::string dir = NonEmptyVariable("XDG_STATE_HOME");
    if (dir.empty()) {
        const std::string home = NonEmptyVariable("HOME");
        if (home.empty()) return {};
        dir = home + "/.local/state";
    }
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

}  // namespace platform
