/// The GLSL texts of the layer: the declarations every program gets, the wrapping of the caller's
/// programs and the fixed-function shaders generated from state keys; and the uniform blocks' layouts
/// as the processor fills them. Internal to src/platform/gpu.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/gpu/d3d9_types.h"
#include "platform/gpu/program.h"

namespace platform::gpu {

/// Blocks in std140 layout; every member is a vec4, an ivec4 or a mat4, so the structs have no gaps.
struct CommonBlockData {
    /// 1 / viewport width and height: half a pixel in clip space, times 2.
    float pixelOffset[4];
    float clipPlane[4];
    float fogColor[4];
    /// Density, start, end, and 1 when fog depth is the clip w (else the depth 0..1).
    float fogParams[4];
    /// Fog mode (`D3DFOGMODE`), alpha function (`D3DCMPFUNC`), alpha reference, clip plane on.
    std::int32_t pixelInts[4];
};

struct TransformBlockData {
    D3DMATRIX world;
    D3DMATRIX worldView;
    D3DMATRIX projection;
    /// The inverse transpose of the upper 3 by 3 of world-view, for normals.
    D3DMATRIX normal;
    /// World-view times projection, transposed: a vertex program's "worldviewproj" registers, one
    /// row a register, so that the fixed pipeline places a vertex exactly where a program does.
    D3DMATRIX worldViewProjRows;
    D3DMATRIX texture[8];
};

struct LightingBlockData {
    float matDiffuse[4];
    float matAmbient[4];
    float matSpecular[4];
    float matEmissive[4];
    float matPower[4];
    float globalAmbient[4];
    float lightDiffuse[8][4];
    float lightSpecular[8][4];
    float lightAmbient[8][4];
    /// Camera space.
    float lightPosition[8][4];
    float lightDirection[8][4];
    /// a0, a1, a2, range.
    float lightAttenuation[8][4];
    /// cos(theta / 2), cos(phi / 2), falloff.
    float lightSpot[8][4];
};

std::string UserVertexSource(std::string_view text);
std::string UserPixelSource(std::string_view text);
std::string FixedVertexSource(const VertexKey& key);
std::string FixedPixelSource(const PixelKey& key);

}  // namespace platform::gpu
