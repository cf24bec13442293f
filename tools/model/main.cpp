// vorak-model [--text] <in.txt> <out.smr>: builds a standard model file from the text form of
// docs/model_format.md, binary unless asked for text; exit code 1 with a message on failure.
#include <cstdio>
#include <cstring>

#include "model_builder.h"

int main(int argc, char** argv) {
    const bool text = argc == 4 && std::strcmp(argv[1], "--text") == 0;
    if (argc != 3 && !text) {
        std::fprintf(stderr, "usage: vorak-model [--text] <in.txt> <out.smr>\n");
        return 2;
    }
    const std::string error = ModelBuilder_Convert(argv[argc - 2], argv[argc - 1], text);
    if (!error.empty()) {
        std::fprintf(stderr, "vorak-model: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
