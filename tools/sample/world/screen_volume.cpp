// The box that carries the screen effect's instance in every level: its bound holds the camera
// wherever a level puts it. Paint alone; nothing draws its faces.
#include <stdexcept>
#include <vector>

#include "mesh_kit.h"
#include "model_builder.h"
#include "sample_world.h"

SampleFiles SampleWorld_ScreenVolume() {
    ModelSource m = MeshKit_Model("screen_volume", 0x1, "");
    m.textures.clear();
    m.trees = false;
    MeshKit_Box(m, {-1000, -1000, -1000}, {1000, 1000, 1000}, 1000.0f);
    const std::vector<ModelSource> models = {m};
    const ModelBuild build = ModelBuilder_Build(models);
    if (!build.chunk) throw std::runtime_error("the screen effect's volume: " + build.error);
    return {{"common", "data/screen/screen.smr", ModelBuilder_Store(build.chunk.Get(), false)}};
}
