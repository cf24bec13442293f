// The platform by the terrace: a stone slab that rides from the floor up to the terrace's height and
// back, pausing at both ends, and carries whoever stands on it.
#include <cstdint>
#include <vector>

#include "dds_file.h"
#include "moving.h"
#include "moving_parts.h"
#include "quilm_text.h"

namespace {

constexpr int kTexels = 32;

std::vector<std::uint32_t> SlabTexels() {
    std::vector<std::uint32_t> texels;
    for (int y = 0; y < kTexels; ++y) {
        for (int x = 0; x < kTexels; ++x) {
            // Grey stone with a worn rim and a cross of joints.
            const bool rim = x < 2 || y < 2 || x >= kTexels - 2 || y >= kTexels - 2;
            const bool joint = x == kTexels / 2 || y == kTexels / 2;
            const int speck = static_cast<int>((static_cast<unsigned>(x * 7 + y * 13) * 2654435761u) >> 28) - 8;
            int v = 128 + speck;
            if (rim) v = 150 + speck;
            if (joint) v = 90;
            texels.push_back(Argb(255, static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v - 4),
                                  static_cast<std::uint8_t>(v - 10)));
        }
    }
    return texels;
}

}  // namespace

std::vector<ModelSource> MovingParts_PlatformModels() {
    // Painted, casting shadows, solid and hit by traces: the figure stands on it.
    ModelSource slab = MeshKit_Model("platform", "platform.dds", 0x1 | 0x2 | 0x4 | 0x8 | 0x10);
    MeshKit_AddBox(slab, {7.5f, 4.2f, 0}, {9, 5.7f, 0.2f}, {0, 0, 1, kTexels});
    return {slab};
}

std::string MovingParts_PlatformPath() {
    // 4 s up by 0.8 m, 2 s at the top, 4 s down, 2 s at the bottom: 12 s a round.
    const std::string down = QlmTransf(0, 0, 0, 0, 0, 0, 1);
    const std::string up = QlmTransf(0, 0, 0.8f, 0, 0, 0, 1);
    return "{ name \"platform\" duration 12. time_array 0. " + QlmFloat(4.0f / 12) + " 0.5 " + QlmFloat(10.0f / 12) +
           " 1.\n    transf_array " + down + "  " + up + "  " + up + "  " + down + "  " + down + " }";
}

SampleFile MovingParts_PlatformTexture() {
    return {"init", std::string(kMovingDir) + "platform.dds", DdsFile_Argb(kTexels, kTexels, SlabTexels(), true, {})};
}
