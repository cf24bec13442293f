/// The game's shader type "underwater": water seen from below and surfaces under water. It paints a
/// paint variant whose programs get a fixed block of constants as the job's parameter vectors (a pass
/// names them in its `prog_param_slot_array`): c0 the first collected light's position (w 0; (30, 20,
/// 10, 0) without lights); with vertex projection c1 the object's plane in camera space and c2 to c4
/// the rows of its orientation reduced to two angles, c5 (0, 0, 0, 1); otherwise c1 the view's second
/// plane and c2 to c5 zero; with water parameters also c6 to c8 (fog and colour values). Texture
/// matrices 0 and 1 are the published reflection and refraction projections, matrix 2 scrolls with
/// the render time (caustics).
///
/// With vertex projection the instance draws its own dome instead of the model: a hemisphere of 2113
/// vertices and 4096 triangles flattened into the unit disc, depth -(y²), for the vertex program to
/// project; without a plane for the object nothing is drawn. With water parameters nothing is drawn
/// in a nested view.
///
/// Keys, in this order: "passes" (required chunk array), "water_parameters" [0], "vertex_projection"
/// [0]. Ownership: definition, graphics side and instance are counted; the instance owns its dome and
/// is its own render job. Field errors are reported with the chunk's position. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "eng/interf/model_mesh.h"
#include "eng/interf/shader.h"
#include "eng/interf/shader_env.h"
#include "frm/eng/paint/paint_def.h"
#include "frm/eng/paint/paint_gfx.h"
#include "frm/eng/paint/paint_inst.h"
#include "game/shader/variant_shader.h"
#include "util/base/ptr.h"
#include "util/math/mat4x4.h"
#include "util/math/quat.h"

struct ShaderZantorUnderwaterData : public v3d_CUtilPtrBase {
    v3d_CUtilStr info;
    bool waterParameters = false;
    bool vertexProjection = false;
};

/// The flattened dome: unit-disc positions and 16-bit triangle indices.
struct ShaderZantorUnderwaterDome {
    static constexpr int kVertices = 2113;
    static constexpr int kTriangles = 4096;

    ShaderZantorUnderwaterDome();

    int vertexCount = 0;
    int indexCount = 0;
    std::unique_ptr<std::uint16_t[]> indices;
    std::unique_ptr<v3d_CUtilVec3<float>[]> points;
    std::int32_t familyIndexCount[1] = {0};
    std::int32_t familyVertexCount[1] = {0};
    /// The geometry record over the arrays above.
    v3d_CEngModelMesh mesh;
};

/// Texture matrix 2's translation at the time t in seconds: each coordinate wrapped into [0, 1).
v3d_CUtilVec2<float> ShaderZantorUnderwater_CausticScroll(double t);
/// The rotation whose rows feed c2 to c4: the orientation's first two angles, the third dropped.
v3d_CUtilMat3x3<float> ShaderZantorUnderwater_Orientation(const v3d_CUtilQuat<float>& q);

class ShaderZantorUnderwaterInst final : public v3d_CEngShaderInst, public v3d_CEngShaderJob {
public:
    static constexpr int kVectors = 6;
    static constexpr int kWaterVectors = 9;

    ShaderZantorUnderwaterInst(v3d_CEngShaderEnv* env, ShaderZantorUnderwaterData* data,
                               v3d_CEngUtilPaintVariantGfx* variant);

    void AddNotify(v3d_CUtilNotify*) override {}
    void Restart() override {}
    /// A new model draws from new batches.
    void SetModelInst(v3d_CEngModelInst* modelInst) override;
    /// The batches of every pass for the geometry drawn, with the environment's batch manager.
    void SetQueryResult(v3d_CEngRenderJob* job) override;
    void UpdateIdle(v3d_CEngRenderJob*) override {}
    bool NeedsModelData() override { return false; }
    /// The geometry asked for and the lights collected (no frustum test); the instance is the job.
    v3d_CEngShaderJob* CreateJob(v3d_CEngRenderJob* job) override;

    /// For the paint method, one entry per pass that takes part in one of the selector's methods.
    void Enlist(v3d_CEngRenderJob* job, std::uint32_t method, std::uint32_t selector,
                v3d_CEngRenderList& list) override;
    v3d_EngPerformValue Perform(const v3d_CEngRenderPass& entry, v3d_EngPerformValue value) override;

    /// Null without vertex projection.
    const ShaderZantorUnderwaterDome* GetDome() const noexcept { return m_dome.get(); }

private:
    const v3d_CEngModelMesh* GeometryOf(const v3d_CEngRenderJob& job) const;

    v3d_CUtilPtr<v3d_CEngShaderEnv> m_env;
    v3d_CUtilPtr<ShaderZantorUnderwaterData> m_data;
    /// Null without a variant.
    v3d_CUtilPtr<v3d_CEngUtilPaintVariantInst> m_variant;
    std::unique_ptr<ShaderZantorUnderwaterDome> m_dome;
};

class ShaderZantorUnderwaterDef final
    : public ShaderZantorVariantDef<ShaderZantorUnderwaterData, ShaderZantorUnderwaterInst> {
public:
    ShaderZantorUnderwaterDef(v3d_CEngShaderEnv* env, const v3d_CUtilStr& info, v3d_CEngShaderFactory* childFactory,
                              v3d_CUtilQlmChunk* params);
};
