/// The loading screen's four pictures for the common pack, "art/gui/loadingscreen/": the game's name
/// as the logo, the "LOADING" caption, and two turning rings, drawn from a tiny block alphabet and
/// circles as DDS textures (whatever their ".png" names say) with every level kept.
#pragma once

#include "sample_files.h"

SampleFiles LoadingPictures_Files();
