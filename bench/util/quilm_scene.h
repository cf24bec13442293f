/// A scene-like Quilm tree of a chosen size, in the forms that the load benchmarks compare: the tree
/// itself, its Quilm text and Quilm binary bytes, and its JSON text for the JSON parsers.
///
/// The scene is what level files hold: textures, materials with parameter sub-chunks, meshes with long
/// float and index arrays, and a hierarchy of nodes three levels deep with transforms, tags and
/// scripts. The same size always gives the same scene. Both texts carry exactly the same values: every
/// float has at most six significant digits, so it survives the text forms unchanged.
///
/// The text is written here, independently of the engine's text writer (whose output it equals); the
/// binary bytes are what the engine's binary store writes.
///
/// JSON form: a chunk is an object and a field a member; a field with one value is that value, a
/// field with several is an array. The scene gives every field values of one kind only and never uses
/// a name twice in a chunk, so the mapping loses nothing.
///
/// Ownership: the scene owns its tree through a counted pointer. Nothing here reports: a contract
/// broken by the caller (a tree with mixed kinds given to the JSON form) throws `std::logic_error`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "util/quilm/tree.h"

namespace bench {

struct QlmScene {
    v3d_CUtilQlmChunkPtr tree;
    /// Laid out as the text writer lays it out: a header line, CR LF line ends, 4-column indentation,
    /// value lists wrapped at column 80, "$" last.
    std::string quilmText;
    std::string quilmBinary;
    /// Indented alike, with LF line ends.
    std::string json;
};

/// A scene whose Quilm text is about `textBytes` long (never less than one group of objects).
QlmScene MakeQlmScene(std::size_t textBytes);

std::string QlmTextOf(const v3d_CUtilQlmChunk& root);
std::string JsonOf(const v3d_CUtilQlmChunk& root);

/// Every number and string of the tree plus every chunk, the root included: the number of scalars
/// and objects that the JSON form holds.
std::int64_t CountQlmItems(const v3d_CUtilQlmChunk& root);

/// A copy of every chunk and field, each array allocated at its final size: the least work that any
/// loader building such a tree does.
v3d_CUtilQlmChunkPtr CopyQlmTree(const v3d_CUtilQlmChunk& root);

/// Whether both trees hold the same fields with the same values, in the same order; infos are not
/// compared.
bool SameQlmTree(const v3d_CUtilQlmChunk& a, const v3d_CUtilQlmChunk& b);

}  // namespace bench
