/// The location model bundle: the models, shaders and textures that the current location's set-up loads
/// in one file (its named resources, vertex buffers and the location model block that `ModelDef` and
/// `ModelInst` read, location_model.h). One location at a time; main thread only. The file's layout
/// is in docs/bundle_format.md.
///
///     if (!LocationBundle_Load(GetEnv(), state, this, bundleName)) { /* no model block */ }
///     ...
///     LocationBundle_ReleaseBuffers();   // the location's tear-down
///
/// The named resources are the location's textures: each name is asked of the world state as a
/// texture (`GetTex`) and kept until the next bundle, so that names the next bundle gives again keep
/// their handles. Material numbers of the block select these names, which are the models' texture
/// slot names. Definitions hold the block and the buffers they use by counted reference, so releasing
/// the process-wide ones never pulls data from under a model still shown.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "game/world/location_model.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

class v3d_CEngState;
class v3d_CFrmActor;
class v3d_CFrmEnv;

namespace world {

/// What one bundle file holds, read into native form.
struct LocationBundleContent {
    /// In file order; material numbers select them.
    std::vector<v3d_CUtilStr> names;
    std::vector<v3d_CUtilPtr<LocationVertexBuffer>> buffers;
    /// Null when the file has no bytes after its buffers.
    v3d_CUtilPtr<LocationModelBlock> block;
};

/// Reads a whole bundle file; false with the reason when any length, count, offset or number does not
/// fit it, or when the block asks for more buffers than the file gives.
bool LocationBundle_Read(std::span<const std::uint8_t> bytes, LocationBundleContent& out, std::string& error);

/// Loads the bundle file `name` (final version, through env's resource manager) and requests its named
/// resources from `state`. False when the file cannot be opened (the previous bundle's named resources
/// are then released) or its content is bad (reported for `reporter`); both leave no model block. A
/// file that ends after its buffers leaves the block as it was.
bool LocationBundle_Load(v3d_CFrmEnv* env, v3d_CEngState* state, v3d_CFrmActor* reporter, const v3d_CUtilStr& name);

/// Releases the bundle's vertex buffers and empties their list.
void LocationBundle_ReleaseBuffers() noexcept;

/// The current bundle's vertex buffers, names and named resources, as the set-up holds them.
const std::vector<v3d_CUtilPtr<LocationVertexBuffer>>& LocationBundle_GetBuffers() noexcept;
const std::vector<v3d_CUtilStr>& LocationBundle_GetNames() noexcept;
int LocationBundle_GetResourceCount() noexcept;

}  // namespace world
