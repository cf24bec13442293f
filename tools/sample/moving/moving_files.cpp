// The level's moving parts as files: one model file and one path file for the door and the platform,
// which the level's tree moving.tre names.
#include <stdexcept>

#include "model_builder.h"
#include "moving.h"
#include "moving_parts.h"

SampleFiles SampleMoving_DoorAndPlatform() {
    std::vector<ModelSource> models = MovingParts_DoorModels();
    for (ModelSource& model : MovingParts_PlatformModels()) models.push_back(std::move(model));
    const ModelBuild build = ModelBuilder_Build(models);
    if (!build.chunk) throw std::runtime_error("the moving parts: " + build.error);
    const std::string paths =
        "# The paths of the level's moving parts: generated, do not edit.\n"
        "format \"vorak3d_std_path_3x0\"\n"
        "data { path_array " +
        MovingParts_DoorPath() + "\n  " + MovingParts_PlatformPath() + " }\n";
    const std::string dir = kMovingDir;
    return {{"init", dir + "moving.smr", ModelBuilder_Store(build.chunk.Get(), false)},
            SampleFile_Text("init", dir + "moving.pth", paths),
            MovingParts_DoorTexture(),
            MovingParts_PlatformTexture()};
}
