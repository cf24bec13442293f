/// The parts of the level that move: each answers its models and its path, which the level's files
/// gather into one model file and one path file (moving.smr, moving.pth), and its texture.
#pragma once

#include <string>
#include <vector>

#include "mesh_kit.h"
#include "sample_files.h"

std::vector<ModelSource> MovingParts_DoorModels();
/// One object of the path file's "path_array".
std::string MovingParts_DoorPath();
SampleFile MovingParts_DoorTexture();

std::vector<ModelSource> MovingParts_PlatformModels();
std::string MovingParts_PlatformPath();
SampleFile MovingParts_PlatformTexture();
