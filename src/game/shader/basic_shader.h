/// The game's shader type "basic": paints ordinary objects through a paint variant (the passes of
/// frm/eng/paint) and adds four things: passes chosen by the object's opacity, entries sorted by
/// model, hand-over of the job to the full-screen effect's collector by a special method, and
/// per-object lighting from the game's lighting model, smoothed over frames and handed to the
/// passes' programs as constants.
///
/// Keys, read in this order: "passes" (required chunk array), "use_opacity" [0], "default_pass_array"
/// [empty], "opacity_pass_array" [empty], "method_effects" [1], "special_method" [0], "entire_effects"
/// [0], "sort_by_model" [0], "use_blitz" [0], "use_bink" [0], "blitz_offset" [0.0], "blitz_default" [0],
/// "blitz_box" [0], "no_fixed_fog" [0]. "method_effects" and "use_bink" are read and change nothing.
///
/// Lighting constants: with "use_blitz" each drawn pass gets the instance's block as the job's
/// parameter vectors 0 to 19 (0 to 70 with "blitz_box"), which a pass hands its program by naming
/// them in its "prog_param_slot_array" (a pass that names none sets no program parameters).
/// Plain block: vectors 0 to 7 ambient A, 8 the directional colour with the opacity, 9 to 11 the rows
/// of the object's rotation (first, third, second) with the main light's world position in w, 12 to
/// 19 ambient B. Box block: 0 the main colour with the opacity, 1 the main light's world position, 2
/// to 4 the rotation rows with the object's position in w, 5 the box's minimum corner, 6 its extent,
/// then eight corner records of eight vectors (the corner's full ambient), corners ordered
/// (−x −y −z), (−x +y −z), (+x +y −z), (+x −y −z), then the same at +z.
///
/// Ownership: definition, graphics side and instance are counted and hold their parts counted; the
/// instance is its own job; the data is shared by all of them. Failure: without valid "passes" there
/// is no variant: the graphics side is not valid and the instances enlist and draw nothing. Field
/// errors are reported with the chunk's position. Main thread only; nothing is allocated per frame
/// but on the frame's allocator.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "eng/interf/shader.h"
#include "eng/interf/shader_env.h"
#include "frm/eng/paint/paint_def.h"
#include "frm/eng/paint/paint_gfx.h"
#include "frm/eng/paint/paint_inst.h"
#include "game/shader/variant_shader.h"
#include "util/base/ptr.h"

struct ShaderZantorBasicData : public v3d_CUtilPtrBase {
    v3d_CUtilStr info;
    bool useOpacity = false;
    std::vector<int> defaultPassArray;
    std::vector<int> opacityPassArray;
    int methodEffects = 1;
    int specialMethod = 0;
    bool entireEffects = false;
    bool sortByModel = false;
    bool useBlitz = false;
    bool useBink = false;
    float blitzOffset = 0;
    bool blitzDefault = false;
    bool blitzBox = false;
    bool noFixedFog = false;
};

class ShaderZantorBasicInst final : public v3d_CEngShaderInst, public v3d_CEngShaderJob {
public:
    static constexpr int kPlainVectors = 20;
    static constexpr int kBoxVectors = 71;
    static constexpr int kCornerFloats = 32;

    ShaderZantorBasicInst(v3d_CEngShaderEnv* env, ShaderZantorBasicData* data, v3d_CEngUtilPaintVariantGfx* variant);

    void AddNotify(v3d_CUtilNotify*) override {}
    void Restart() override {}
    /// A new model draws from new batches.
    void SetModelInst(v3d_CEngModelInst* modelInst) override;
    /// The batches of the mesh the passes draw, with the environment's batch manager.
    void SetQueryResult(v3d_CEngRenderJob* job) override;
    void UpdateIdle(v3d_CEngRenderJob*) override {}
    bool NeedsModelData() override { return false; }
    /// By the variant's needs: the geometry, the instance's textures and the lights, once per job.
    v3d_CEngShaderJob* CreateJob(v3d_CEngRenderJob* job) override;

    void Enlist(v3d_CEngRenderJob* job, std::uint32_t method, std::uint32_t selector,
                v3d_CEngRenderList& list) override;
    v3d_EngPerformValue Perform(const v3d_CEngRenderPass& entry, v3d_EngPerformValue value) override;

    float GetOpacity() const noexcept { return m_opacity; }
    /// The plain block: 80 floats.
    const std::array<float, 4 * kPlainVectors>& GetPlainBlock() const noexcept { return m_plain; }
    /// The box block (284 floats), or null without "blitz_box".
    const float* GetBoxBlock() const noexcept { return m_box.get(); }

private:
    const v3d_CEngModelMesh* GeometryOf(const v3d_CEngRenderJob& job) const;
    float OrderOf(const v3d_CEngRenderJob& job) const;
    void EnlistPasses(v3d_CEngRenderJob* job, std::uint32_t selector, v3d_CEngRenderList& list, float order,
                      const std::vector<int>& passes);
    void PlainLighting(v3d_CEngRenderJob& job);
    void BoxLighting(v3d_CEngRenderJob& job);
    static void Upload(v3d_CEngRenderJob& job, const float* block, int vectors);

    v3d_CUtilPtr<v3d_CEngShaderEnv> m_env;
    v3d_CUtilPtr<ShaderZantorBasicData> m_data;
    /// Null without a variant.
    v3d_CUtilPtr<v3d_CEngUtilPaintVariantInst> m_variant;
    float m_opacity = 1.0f;
    std::array<float, 4 * kPlainVectors> m_plain{};
    v3d_CUtilVec3<float> m_lastPoint;
    std::unique_ptr<float[]> m_box;
};

class ShaderZantorBasicDef final : public ShaderZantorVariantDef<ShaderZantorBasicData, ShaderZantorBasicInst> {
public:
    ShaderZantorBasicDef(v3d_CEngShaderEnv* env, const v3d_CUtilStr& info, v3d_CEngShaderFactory* childFactory,
                         v3d_CUtilQlmChunk* params);
};
