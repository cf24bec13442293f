/*
 * Builds each item's mesh from plain and tapered boxes, coloured by cells of one small painted
 * atlas, and packs the results as files. Flint, Lamp and Seal each return a model source, Model
 * turns it into a stored model file or throws, and StoryItems_Files collects these files and adds
 * the atlas. The models refer to the atlas by its path, so the path they are built with and the
 * path it is stored under come from the same constant. The boxes are stacked along z, and where
 * two parts meet they share the same z value.
 */
#include "story_items.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "dds_file.h"
#include "mesh_kit.h"
#include "model_builder.h"

namespace {

// The atlas is 64 by 64 texels, cut into 4 columns of 16. `kTexels` must stay a multiple of
// `kCells`: with 66, x = 64 would give column 4 and read past the colours in AtlasTexels.
constexpr int kTexels = 64;
constexpr int kCells = 4;
constexpr const char* kAtlas = "data/story/items/items.dds";

/// The atlas's cells, left to right in its first row: iron, brass, flame, bronze.
constexpr AtlasCell Cell(int column) {
    return {column, 0, kCells, kTexels};
}
// The column numbers are also the indices of `colours` in AtlasTexels. Reordering one without the
// other would swap the items' materials.
constexpr AtlasCell kIron = Cell(0);
constexpr AtlasCell kBrass = Cell(1);
constexpr AtlasCell kFlame = Cell(2);
constexpr AtlasCell kBronze = Cell(3);

/// Painted alone: the items stand in no world.
constexpr std::uint32_t kPaint = 0x1;

// Returns the texels row by row, x running fastest, 4096 in all. The column alone picks the
// colour, so each cell is a stripe over the full height.
std::vector<std::uint32_t> AtlasTexels() {
    const std::uint32_t colours[kCells] = {Argb(255, 96, 98, 104), Argb(255, 196, 150, 64), Argb(255, 255, 214, 120),
                                           Argb(255, 150, 96, 52)};
    std::vector<std::uint32_t> texels;
    for (int y = 0; y < kTexels; ++y) {
        for (int x = 0; x < kTexels; ++x) {
            // x 0 to 15 is column 0 and x 48 to 63 is column 3.
            const int cell = x / (kTexels / kCells);
            // A little wear: darker specks in a fixed pattern.
            const bool speck = (x * 7 + y * 13) % 23 == 0 && cell != 2;
            // A speck falls where 7x + 13y divides by 23, as at (0, 0) or at (1, 3), where the sum
            // is 46. Along a row that is every 23rd texel, and the rows are shifted against each
            // other. The flame, column 2, keeps its plain colour.
            texels.push_back(speck ? Argb(255, 60, 50, 40) : colours[cell]);
        }
    }
    return texels;
}

/// The flint and steel: a grey stone beside a curved iron striker.
ModelSource Flint() {
    // The stone is set off to the left and reaches from x = -0.4 to 0.1 at its foot. The striker
    // starts at 0.15, so the two stay apart while the pair fills about 0.9 of the width.
    ModelSource m = MeshKit_Model("flint", kAtlas, kPaint);
    MeshKit_AddTaperedBox(m, {.centre = {-0.15f, 0, 0},
                              .bottom = -0.25f,
                              .top = 0.2f,
                              .bottomHalf = {0.25f, 0.2f},
                              .topHalf = {0.15f, 0.12f},
                              .side = kIron,
                              .front = kIron});
    // The striker is an L of two boxes: this flat bar, then an upright at its outer end. The
    // upright starts at z = -0.15, where the bar ends, so they touch without overlapping.
    MeshKit_AddBox(m, {0.15f, -0.08f, -0.25f}, {0.5f, 0.08f, -0.15f}, kIron);
    MeshKit_AddBox(m, {0.4f, -0.08f, -0.15f}, {0.5f, 0.08f, 0.25f}, kIron);
    return m;
}

/// The lamp's brass body, its foot, its chimney and its handle; lit, a flame stands in the chimney.
ModelSource Lamp(const char* name, bool lit) {
    // One function makes both lamps, so body, foot and cap stay the same when the item changes
    // from unlit to lit. The parts follow each other upwards: foot from -0.5 to -0.4, body to
    // 0.05, chimney to 0.45, cap to 0.5. Moving one of these heights means moving its neighbour's
    // too.
    ModelSource m = MeshKit_Model(name, kAtlas, kPaint);
    MeshKit_AddTaperedBox(m, {.centre = {0, 0, 0},
                              .bottom = -0.5f,
                              .top = -0.4f,
                              .bottomHalf = {0.3f, 0.3f},
                              .topHalf = {0.25f, 0.25f},
                              .side = kBrass,
                              .front = kBrass});
    MeshKit_AddTaperedBox(m, {.centre = {0, 0, 0},
                              .bottom = -0.4f,
                              .top = 0.05f,
                              .bottomHalf = {0.22f, 0.22f},
                              .topHalf = {0.3f, 0.3f},
                              .side = kBrass,
                              .front = kBrass});
    // The chimney itself changes with `lit`: iron grey when dark, the flame's colour when burning.
    MeshKit_AddTaperedBox(m, {.centre = {0, 0, 0},
                              .bottom = 0.05f,
                              .top = 0.45f,
                              .bottomHalf = {0.14f, 0.14f},
                              .topHalf = {0.1f, 0.1f},
                              .side = lit ? kFlame : kIron,
                              .front = lit ? kFlame : kIron});
    MeshKit_AddBox(m, {-0.04f, -0.04f, 0.45f}, {0.04f, 0.04f, 0.5f}, kBrass);
    MeshKit_AddBox(m, {0.3f, -0.04f, -0.25f}, {0.45f, 0.04f, -0.17f}, kBrass);
    MeshKit_AddBox(m, {0.37f, -0.04f, -0.17f}, {0.45f, 0.04f, 0.0f}, kBrass);
    if (lit) {
        MeshKit_AddTaperedBox(m, {.centre = {0, 0, 0},
                                  .bottom = 0.1f,
                                  .top = 0.38f,
                                  .bottomHalf = {0.05f, 0.05f},
                                  .topHalf = {0.01f, 0.01f},
                                  .side = kFlame,
                                  .front = kFlame});
    }
    return m;
}

/// The keeper's seal: a bronze disc, eight-sided, on a short grip with a knob.
ModelSource Seal() {
    // Three parts end to end: the disc from z = -0.5 to -0.3, the grip to 0.2 and the knob to
    // 0.45. The knob's foot has a half width of 0.18 against 0.08 at the grip's top, which makes
    // it stand out.
    ModelSource m = MeshKit_Model("seal", kAtlas, kPaint);
    MeshKit_AddTaperedBox(m, {.centre = {0, 0, 0},
                              .bottom = -0.5f,
                              .top = -0.3f,
                              .bottomHalf = {0.45f, 0.45f},
                              .topHalf = {0.4f, 0.4f},
                              .side = kBronze,
                              .front = kBronze});
    MeshKit_AddTaperedBox(m, {.centre = {0, 0, 0},
                              .bottom = -0.3f,
                              .top = 0.2f,
                              .bottomHalf = {0.12f, 0.12f},
                              .topHalf = {0.08f, 0.08f},
                              .side = kBronze,
                              .front = kBronze});
    MeshKit_AddTaperedBox(m, {.centre = {0, 0, 0},
                              .bottom = 0.2f,
                              .top = 0.45f,
                              .bottomHalf = {0.18f, 0.18f},
                              .topHalf = {0.12f, 0.12f},
                              .side = kBronze,
                              .front = kBronze});
    return m;
}

// Builds and stores one item; "lit_lamp" becomes "item_lit_lamp_mr". The builder takes a list, so
// the single model is wrapped in one.
SampleFile Model(const std::string& item, ModelSource model) {
    const std::vector<ModelSource> models = {std::move(model)};
    const ModelBuild build = ModelBuilder_Build(models);
    // A failed build leaves `chunk` empty and the reason in `error`. It must be tested before
    // Get() is used below; throwing ends StoryItems_Files, so no incomplete set of items is
    // returned.
    if (!build.chunk) throw std::runtime_error("the item " + item + ": " + build.error);
    return {"common", "item_" + item + "_mr", ModelBuilder_Store(build.chunk.Get(), false)};
}

}  // namespace

SampleFiles StoryItems_Files() {
    // Each item is named twice: the first name goes into the file's name and the error message,
    // the one inside the mesh function into the model. Both lamps need their own in each place.
    return {Model("flint", Flint()),
            Model("lamp", Lamp("lamp", false)),
            Model("lit_lamp", Lamp("lit_lamp", true)),
            Model("seal", Seal()),
            {"common", kAtlas, DdsFile_Argb(kTexels, kTexels, AtlasTexels(), true, {})}};
}
