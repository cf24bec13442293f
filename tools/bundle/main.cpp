// vorak-bundle [--tex-prefix P] <out.bundle> <entry>=<model file>...: packs standard model files into a
// location model bundle (docs/bundle_format.md), each file under the entry name trees look it up by;
// exit code 1 with a message on failure.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "bundle_writer.h"

// Wrong usage, including an argument without "=", exits with 2, failures of the work itself with
// 1.
int main(int argc, char** argv) {
    std::string prefix;
    int at = 1;
    // The option counts only as the first argument and only with a value behind it; without it the
    // prefix stays empty.
    if (at + 1 < argc && std::strcmp(argv[at], "--tex-prefix") == 0) {
        prefix = argv[at + 1];
        at += 2;
    }
    if (argc - at < 2) {
        std::fprintf(stderr, "usage: vorak-bundle [--tex-prefix P] <out.bundle> <entry>=<model file>...\n");
        return 2;
    }
    const char* out = argv[at++];
    std::vector<BundleFileIn> files;
    for (; at < argc; ++at) {
        const std::string arg = argv[at];
        // The first "=" splits the argument, so "a=b=c" names entry "a" and file "b=c": a path may
        // hold the sign, an entry name cannot.
        const std::size_t eq = arg.find('=');
        if (eq == std::string::npos) {
            std::fprintf(stderr, "vorak-bundle: \"%s\" is not <entry>=<model file>\n", arg.c_str());
            return 2;
        }
        std::ifstream in(arg.substr(eq + 1), std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        // The buffer iterators leave the stream's state bits alone, so what shows here is the
        // failed open.
        if (!in.good() && !in.eof()) {
            std::fprintf(stderr, "vorak-bundle: cannot read \"%s\"\n", arg.substr(eq + 1).c_str());
            return 1;
        }
        BundleFileIn file;
        file.name = arg.substr(0, eq);
        const std::string error = BundleWriter_ReadModels(bytes, arg.substr(eq + 1), file.models);
        if (!error.empty()) {
            std::fprintf(stderr, "vorak-bundle: %s\n", error.c_str());
            return 1;
        }
        files.push_back(std::move(file));
    }
    // The output path is first touched after every model was read and the build succeeded, so an
    // earlier failure leaves an existing bundle as it was.
    const BundleBuild build = BundleWriter_Build(files, prefix);
    if (!build.error.empty()) {
        std::fprintf(stderr, "vorak-bundle: %s\n", build.error.c_str());
        return 1;
    }
    if (const std::string error = BundleWriter_WriteFile(out, build.bytes); !error.empty()) {
        std::fprintf(stderr, "vorak-bundle: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
