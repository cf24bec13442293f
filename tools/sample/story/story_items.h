/// The meshes of the story's items as the inventory shows them turning in their boxes: the flint and
/// steel, the old lamp, the lit lamp and the keeper's seal, each about a metre across and centred on
/// its origin, upright along +z, so that the display's scale and turn suit them all. Each item's tree
/// (sample/common/data/story/items/<item>.tre, node "scene_root") is loaded by the game's tree loader
/// under the name "item_<item>_tr", which finds the model in the file "item_<item>_mr"; the models
/// share one texture atlas, "data/story/items/items.dds".
#pragma once

#include "sample_files.h"

/// The four model files and the atlas, in the "common" pack.
SampleFiles StoryItems_Files();
