// vorak-navgraph <in.txt> <out.nav>: writes a navigation graph file from its text form
// (tools/navgraph/nav_graph_writer.h, docs/nav_graph_format.md); exit code 1 with a message on failure.
#include <cstdio>
#include <string>

#include "nav_graph_writer.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: vorak-navgraph <in.txt> <out.nav>\n");
        return 2;
    }
    const std::string error = NavGraphWriter_Convert(argv[1], argv[2]);
    if (!error.empty()) {
        std::fprintf(stderr, "vorak-navgraph: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
