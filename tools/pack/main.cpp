// vorak-pack <folder> <out.pak>: packs every file of the folder; exit code 1 with a message on failure.
#include <cstdio>

#include "pack_writer.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: vorak-pack <folder> <out.pak>\n");
        return 2;
    }
    const std::string error = PackWriter_WriteFolder(argv[1], argv[2]);
    if (!error.empty()) {
        std::fprintf(stderr, "vorak-pack: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
