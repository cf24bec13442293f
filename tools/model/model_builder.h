/// The model builder: turns plain triangle meshes (model_source.h) into a standard model file, with what
/// the engine needs beside the triangles: families per texture slot, each a row of packets of at most
/// 65,535 vertices and indices (a packet's vertices in a run of their own, shared vertices repeated),
/// the edge and border arrays of the shadow volumes (mesh_links.h), and the spatial tree and the
/// collision tree of the collision queries (mesh_trees.h). docs/model_format.md lists the keys it writes.
///
/// The same input always gives the same bytes. Failure: a model beyond the file's limits (more than
/// 65,536 vertices once packets repeat shared ones, or no triangle) gives the reason and no file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "model_source.h"
#include "util/quilm/tree.h"

struct ModelBuild {
    /// The file's root chunk, null on failure.
    v3d_CUtilQlmChunkPtr chunk;
    /// Empty on success, else why there is no file.
    std::string error;
};

ModelBuild ModelBuilder_Build(std::span<const ModelSource> models);

/// The file's bytes: binary Quilm, or text.
std::vector<std::uint8_t> ModelBuilder_Store(v3d_CUtilQlmChunk* chunk, bool text);

/// Reads the text form from in and writes the file to out; empty on success, else the reason.
std::string ModelBuilder_Convert(const std::filesystem::path& in, const std::filesystem::path& out, bool text);
