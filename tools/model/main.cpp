// vorak-model [--pvs] [--text] <in.txt> <out>: builds a standard model file, or with --pvs a
// visibility-cell model file, from the text forms of docs/model_format.md; binary unless asked for
// text; exit code 1 with a message on failure.
#include <cstdio>
#include <cstring>
#include <string>

#include "model_builder.h"
#include "pvs_builder.h"

int main(int argc, char** argv) {
    bool pvs = false;
    bool text = false;
    int at = 1;
    for (; at < argc && argv[at][0] == '-' && argv[at][1] == '-'; ++at) {
        if (std::strcmp(argv[at], "--pvs") == 0 && !pvs) {
            pvs = true;
        } else if (std::strcmp(argv[at], "--text") == 0 && !text) {
            text = true;
        } else {
            at = argc;
        }
    }
    if (argc - at != 2) {
        std::fprintf(stderr, "usage: vorak-model [--pvs] [--text] <in.txt> <out>\n");
        return 2;
    }
    const std::string error =
        pvs ? PvsBuilder_Convert(argv[at], argv[at + 1], text) : ModelBuilder_Convert(argv[at], argv[at + 1], text);
    if (!error.empty()) {
        std::fprintf(stderr, "vorak-model: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
