/// What a draw with a shader program hands the program before it is made current: everything the
/// program's tracked matrices, parameters and fixed values are taken from.
///
/// Matrices are in the device's row-vector form. The projection is the one the fixed-function
/// pipeline would get, with the device's half-pixel shift; the world-view matrix is the engine's view
/// transform, which carries the model as well, so that camera space is where lights, the clip plane
/// and the eye are. Borrowed from the engine for the length of the call.
#pragma once

#include <span>

#include "platform/gpu/d3d9_types.h"
#include "util/math/vec.h"

struct v3d_CDrvD3dProgDraw {
    platform::gpu::D3DMATRIX projection;
    platform::gpu::D3DMATRIX worldView;
    /// One per texture stage, as the engine holds them.
    std::span<const platform::gpu::D3DMATRIX> texMatrices;
    /// The global program parameters (`SetProgParam`).
    std::span<const v3d_CUtilVec4<float>> params;
    /// The lights set for the fixed-function pipeline, camera space; empty while lighting is off.
    std::span<const platform::gpu::D3DLIGHT9> lights;
    /// The material the fixed-function pipeline would draw with.
    platform::gpu::D3DMATERIAL9 material;
    v3d_CUtilVec4<float> materialColor;
    /// Camera space; all zero: no plane.
    v3d_CUtilVec4<float> clipPlane;
    /// `SetEyeValues`.
    v3d_CUtilVec3<float> eye;
    /// Exponential fog; density 0 while fog is off.
    float fogDensity = 0;
    v3d_CUtilVec3<float> fogColor;
    /// Whether the vertices are skinned and the draw hands the program a bone palette.
    bool skinned = false;
};
