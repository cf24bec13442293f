/// The courtyard's generated files, all of the level package "init": the meshes in "data/world/courtyard.smr", the
/// textures in "data/world/tex/", the visibility cells in "data/world/courtyard.pvs". The scene tree and the shader
/// file that use them are text under sample/init/data/config/client/world/.
///
/// Each answers the same bytes on every run. Failure: a model or partition the builders refuse throws
/// std::runtime_error with the builder's reason.
#pragma once

#include "pvs_source.h"
#include "sample_files.h"

SampleFiles SampleWorld_Meshes();
SampleFiles SampleWorld_Textures();
SampleFiles SampleWorld_Cells();
/// The walkable floor of the courtyard, the terrace, the steps and the room as the navigation graph
/// "art/locations/pathfinder/courtyard.nav" (docs/nav_graph_format.md), made as the graph tool's
/// "--floor" makes it: every face rising at most 30 degrees is a node.
SampleFiles SampleWorld_NavGraph();
/// Of the common package: the box whose instance carries the screen effect in every level,
/// "data/screen/screen.smr#screen_volume".
SampleFiles SampleWorld_ScreenVolume();

/// What the cells are built from: the walls that block sight and the cells of open space.
PvsSource SampleWorld_CellsSource();
