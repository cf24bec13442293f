// vorak-navgraph [--floor <degrees>] <in.txt> <out.nav>: writes a navigation graph file from its text
// form, or with --floor from the walkable floor of a model source, the triangles that rise at most that
// many degrees (tools/navgraph/nav_graph_writer.h, docs/nav_graph_format.md); exit code 1 with a message
// on failure.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "nav_graph_writer.h"

int main(int argc, char** argv) {
    float slope = 0;
    const float* floorSlope = nullptr;
    int at = 1;
    if (argc > 2 && std::strcmp(argv[1], "--floor") == 0) {
        char* end = nullptr;
        slope = std::strtof(argv[2], &end);
        if (end == argv[2] || *end != 0 || !(slope >= 0 && slope < 90)) at = argc;
        floorSlope = &slope;
        at += 2;
    }
    if (argc - at != 2) {
        std::fprintf(stderr, "usage: vorak-navgraph [--floor <degrees below 90>] <in.txt> <out.nav>\n");
        return 2;
    }
    const std::string error = NavGraphWriter_Convert(argv[at], argv[at + 1], floorSlope);
    if (!error.empty()) {
        std::fprintf(stderr, "vorak-navgraph: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
