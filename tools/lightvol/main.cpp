// vorak-lightvol <scene.txt> <out.lvol>: samples the scene's point lights over an octree of its bounds
// and writes a lighting volume (tools/lightvol/light_volume_writer.h, docs/lighting_volume_format.md);
// exit code 1 with a message on failure.
#include <cstdio>
#include <string>

#include "light_volume_writer.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: vorak-lightvol <scene.txt> <out.lvol>\n");
        return 2;
    }
    const std::string error = LightVol_Convert(argv[1], argv[2]);
    if (!error.empty()) {
        std::fprintf(stderr, "vorak-lightvol: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
