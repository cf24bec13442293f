/// The visibility builder: turns wall triangles and room cells (pvs_source.h) into a visibility-cell
/// model file (src/eng/model_pvs/pvs_read.h): a binary space partition whose planes are the walls' and
/// the rooms' faces inside six planes around the bound, and per leaf the leaves it may see.
///
/// What a leaf sees is found through portals, the parts of the partition planes between two leaves
/// that no wall covers: a leaf sees its neighbours, and a leaf behind further portals while a straight
/// line may still pass through every portal on the way. Each clip keeps a margin, so the answer is
/// conservative: a leaf sees every leaf that a straight segment reaches from it without crossing a
/// wall, and possibly a few more. Leaves outside the bound see everything; "inf_visib" is set where a
/// leaf outside the bound is seen. A search that grows beyond its budget falls back to every leaf the
/// portals connect.
///
/// The same input always gives the same bytes. Failure: an input without walls and rooms gives the
/// reason and no file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "pvs_source.h"
#include "util/quilm/tree.h"

struct PvsBuild {
    /// The file's root chunk, null on failure.
    v3d_CUtilQlmChunkPtr chunk;
    /// Empty on success, else why there is no file.
    std::string error;
    int nodeCount = 0;
    int leafCount = 0;
    /// Per leaf, whether it sees each leaf (leafCount by leafCount, row by viewer).
    std::vector<std::vector<bool>> sees;
};

PvsBuild PvsBuilder_Build(const PvsSource& source);

/// Reads the text form from in and writes the file (binary, or text when asked) to out; empty on
/// success, else the reason.
std::string PvsBuilder_Convert(const std::filesystem::path& in, const std::filesystem::path& out, bool text);
