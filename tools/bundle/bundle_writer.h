/// The bundle writer: packs standard models into the location model bundle the game's location set-up
/// loads (docs/bundle_format.md): the texture names of all models, one interleaved vertex buffer per
/// paint variant and the model block, every variant one sub-mesh with its frame-0 arrays.
///
/// The texture names get the prefix and are listed once each, in order of first use; materials
/// select them. A variant's vertex buffer holds its positions, bone weights and indices, normals,
/// colours (packed bytes) and the first eight texture layers' coordinates; further layers' coordinates
/// go to the block. The same input always gives the same bytes; a colour channel that is not a number
/// is written as 0. Failure: a model the format cannot hold (bone subscripts above 255, a name longer
/// than its field, more than 65536 vertices, or a variant without an array that the bundle's reader
/// needs although the model reader lets it out: the positions of its vertices, its family or packet
/// counts) gives the reason and no bytes, and the tool exits non-zero.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "eng/model/model_read.h"

struct BundleFileIn {
    /// The file entry's name, as trees look it up.
    std::string name;
    /// The file's models; they are written in name order.
    v3d_EngModelStdDataMap models;
};

struct BundleBuild {
    std::vector<std::uint8_t> bytes;
    /// Empty on success, else why there are no bytes.
    std::string error;
};

BundleBuild BundleWriter_Build(const std::vector<BundleFileIn>& files, const std::string& texPrefix);

/// Reads a standard model file's bytes into models; empty on success, else the reason.
std::string BundleWriter_ReadModels(const std::vector<std::uint8_t>& bytes, const std::string& name,
                                    v3d_EngModelStdDataMap& models);

/// Writes a built bundle's bytes to the file out, replacing it; empty on success, else the reason. A file
/// that was opened but could not be written whole is removed, so that no cut bundle is left behind
/// for a later build to take as made.
std::string BundleWriter_WriteFile(const std::filesystem::path& out, std::span<const std::uint8_t> bytes);
