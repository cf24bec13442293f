// The door of the side room: a wooden slab that closes the doorway of the west wall and slides along
// +y into the wall, and the zone in front of and behind it in which the figure makes it open.
#include <cmath>
#include <cstdint>
#include <vector>

#include "dds_file.h"
#include "moving.h"
#include "moving_parts.h"
#include "quilm_text.h"

namespace {

constexpr int kTexels = 32;

std::vector<std::uint32_t> PlankTexels() {
    std::vector<std::uint32_t> texels;
    for (int y = 0; y < kTexels; ++y) {
        for (int x = 0; x < kTexels; ++x) {
            // Four vertical planks with dark seams, the grain along them, two iron bands across.
            const int plank = x / 8;
            const bool seam = x % 8 == 0;
            const bool band = (y >= 5 && y <= 6) || (y >= 25 && y <= 26);
            const int grain =
                static_cast<int>(6 * std::sin(static_cast<float>(y) * 0.7f + static_cast<float>(plank) * 2.1f));
            int r = 120 + grain + plank * 4, g = 78 + grain, b = 44 + grain / 2;
            if (seam) r = 60, g = 38, b = 22;
            if (band) r = 58, g = 58, b = 62;
            if (band && x % 8 == 4) r = 110, g = 110, b = 116;  // the nails
            texels.push_back(
                Argb(255, static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b)));
        }
    }
    return texels;
}

}  // namespace

std::vector<ModelSource> MovingParts_DoorModels() {
    // Painted, casting shadows, solid and hit by traces: the figure stops at the closed door.
    ModelSource door = MeshKit_Model("door", "door.dds", 0x1 | 0x2 | 0x4 | 0x8 | 0x10);
    MeshKit_AddBox(door, {-10.26f, -0.8f, 0}, {-10.14f, 0.8f, 2.4f}, {0, 0, 1, kTexels});
    // A volume for the notifications only: within 3 m of the doorway's foot on either side.
    ModelSource zone = MeshKit_Model("door_zone", "", 0x40);
    zone.hasCoords = false;
    MeshKit_AddBox(zone, {-13.2f, -3, -0.5f}, {-7.2f, 3, 2.5f}, {});
    return {door, zone};
}

std::string MovingParts_DoorPath() {
    // Closed at phase 0, in the wall at phase 1; the door's mode plays it in 1.2 s.
    return "{ name \"door\" duration 1.2 time_array 0. 1.\n    transf_array " + QlmTransf(0, 0, 0, 0, 0, 0, 1) + "  " +
           QlmTransf(0, kDoorOpenSlide, 0, 0, 0, 0, 1) + " }";
}

SampleFile MovingParts_DoorTexture() {
    return {"init", std::string(kMovingDir) + "door.dds", DdsFile_Argb(kTexels, kTexels, PlankTexels(), true, {})};
}
