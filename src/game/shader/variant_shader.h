/// The definition and graphics side of a game shader type that paints its model through one paint
/// variant (the passes of frm/eng/paint). The definition holds the environment, the type's data and
/// the variant's definition; its bound and method bits are the model's, with painting. Its graphics
/// side is valid while the variant is, and makes the type's instance from the environment, the data
/// and the variant's graphics side. A type derives its definition, whose constructor reads the keys
/// into `m_data` and hands the passes to `SetPasses`.
///
/// Data is a counted record with an `info` text; Inst is constructed from (environment, data,
/// variant). Ownership: each holds its parts counted. Failure: without passes there is no variant: the
/// graphics side is not valid and instances get none. Main thread only.
#pragma once

#include <cstdint>

#include "eng/interf/model.h"
#include "eng/interf/shader.h"
#include "eng/interf/shader_env.h"
#include "frm/eng/paint/paint_def.h"
#include "frm/eng/paint/paint_gfx.h"
#include "game/shader/shader_util.h"
#include "util/base/ptr.h"
#include "util/quilm/tree.h"

template <class Data, class Inst>
class ShaderZantorVariantGfx final : public v3d_CEngShaderGfx {
public:
    ShaderZantorVariantGfx(v3d_CEngShaderEnv* env, Data* data, v3d_CEngUtilPaintVariantGfx* variant)
        : m_env(env), m_data(data), m_variant(variant) {}

    void AddNotify(v3d_CUtilNotify*) override {}
    bool IsValid() override { return m_variant && m_variant->IsValid(); }
    void CreateInst(v3d_CUtilPtr<v3d_CEngShaderInst>& result, int) override {
        result = new Inst(m_env.Get(), m_data.Get(), m_variant.Get());
    }

private:
    v3d_CUtilPtr<v3d_CEngShaderEnv> m_env;
    v3d_CUtilPtr<Data> m_data;
    v3d_CUtilPtr<v3d_CEngUtilPaintVariantGfx> m_variant;
};

template <class Data, class Inst>
class ShaderZantorVariantDef : public v3d_CEngShaderDef {
public:
    void AddNotify(v3d_CUtilNotify*) override {}
    /// The model's bound; zero without a model.
    void GetBound(v3d_CUtilVec3<float>& centre, v3d_CUtilVec3<float>& halfExtents, v3d_EngParamBlock,
                  v3d_CEngModelDef* modelDef, bool finalData) override {
        v3d_EngModelBound(modelDef, finalData, centre, halfExtents);
    }
    /// The paint method with the model's bits.
    std::uint32_t GetMethodMask(v3d_EngParamBlock, v3d_CEngModelDef* modelDef, bool finalData) override {
        return shader::kShaderMethodPaint | v3d_EngModelMethods(modelDef, finalData);
    }
    void CreateGfx(v3d_CUtilPtr<v3d_CEngShaderGfx>& result, v3d_CUtilNotifyStore* changes,
                   v3d_CEngGfxEnv* gfxEnv) override {
        v3d_CUtilPtr<v3d_CEngUtilPaintVariantGfx> variant;
        if (m_variant) variant = new v3d_CEngUtilPaintVariantGfx(changes, gfxEnv, m_variant.Get());
        result = new ShaderZantorVariantGfx<Data, Inst>(m_env.Get(), m_data.Get(), variant.Get());
    }

    const Data& GetData() const noexcept { return *m_data; }

protected:
    /// A fresh data record that knows the info.
    ShaderZantorVariantDef(v3d_CEngShaderEnv* env, const v3d_CUtilStr& info) : m_env(env), m_data(new Data) {
        m_data->info = info;
    }

    /// The variant of the passes; none for no passes.
    void SetPasses(const v3d_CUtilStr& info, const v3d_CUtilQlmChunkArray& passes) {
        if (!passes.IsEmpty()) m_variant = new v3d_CEngUtilPaintVariantDef(m_env.Get(), info, passes);
    }

    v3d_CUtilPtr<v3d_CEngShaderEnv> m_env;
    v3d_CUtilPtr<Data> m_data;

private:
    v3d_CUtilPtr<v3d_CEngUtilPaintVariantDef> m_variant;
};
