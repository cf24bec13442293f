/// The rows of the reader-list actors in the I/O module's component table, in the module's order
/// (after "soundeng", before "infocollect"); the module's table takes them over one by one.
#pragma once

#include "comp/core/comp_table.h"
#include "mod/io/parser_actor.h"

inline constexpr v3d_CompTableEntry v3d_ModIoParserComponents[] = {
    v3d_CompEntry<v3d_CModIoBitmapParser>("bitmapparser"),
    v3d_CompEntry<v3d_CModIoVideoParser>("videoparser"),
    v3d_CompEntry<v3d_CModIoWaveParser>("waveparser"),
};
