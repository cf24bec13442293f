/// The location model bundle: the models, shaders and textures that the current location's set-up loads
/// in one file (its named resources, vertex buffers and the location model block that `ModelDef` and
/// `ModelInst` read). One location at a time; main thread only.
///
///     if (!LocationBundle_Load(GetEnv(), state, this, bundleName)) { /* no model block */ }
///     ...
///     LocationBundle_ReleaseBuffers();   // the location's tear-down
#pragma once

class v3d_CEngState;
class v3d_CFrmActor;
class v3d_CFrmEnv;
class v3d_CUtilStr;

/// Loads the bundle file `name` (final version, through env's resource manager) and requests its named
/// resources from `state`. False when the file cannot be opened: the previous bundle's named resources
/// are then released. Bad content is reported for `reporter` and leaves no model block.
bool LocationBundle_Load(v3d_CFrmEnv* env, v3d_CEngState* state, v3d_CFrmActor* reporter, const v3d_CUtilStr& name);

/// Releases the bundle's vertex buffers and empties their list.
void LocationBundle_ReleaseBuffers() noexcept;
