/// Small helpers of the paint passes that shaders also use directly: a job parameter with a default,
/// the material's lights set on the driver, and the vertex colours of an emissive material.
///
/// Pure functions or single driver calls; nothing reports. Arrays come from the caller's temporary
/// allocator and live until its frame closes.
#pragma once

#include <span>

#include "drv/interf/gfx_light.h"
#include "eng/interf/render_job.h"
#include "util/math/vec.h"
#include "util/mem/mem_stack.h"

class v3d_CEngUtilMaterial;

/// Entry index of the table, or fallback for an index outside it.
v3d_CUtilVec4<float> EngUtil_JobParam(std::span<const v3d_CUtilVec4<float>> table, int index,
                                      const v3d_CUtilVec4<float>& fallback);
v3d_CUtilVec4<float> EngUtil_JobParam(const v3d_CUtilMemStackArray<v3d_CUtilVec4<float>>& table, int index,
                                      const v3d_CUtilVec4<float>& fallback);

/// Lighting for a material: without one, or with a disabled one, lights off; otherwise the lights and
/// the material, alpha going with its ambient and diffuse colours. Nothing without a driver.
void EngUtil_JobSetLights(const v3d_CEngRenderJobCtx& jobCtx, const v3d_CEngUtilMaterial* material, float alpha,
                          std::span<const v3d_CDrvGfxLight> lights);

/// count colours, each the emission colour with the alpha, for an enabled material; empty without one,
/// for a disabled one or for a count below 1.
std::span<v3d_CUtilVec4<float>> EngUtil_MaterialVertexColors(v3d_CUtilMemStack& stack, int count,
                                                             const v3d_CEngUtilMaterial* material, float alpha);
