/// The configuration of the four shadow-volume shader types, read from their parameter chunks, and the
/// child shader that three of them wrap.
///
/// A data record is counted and shared by a definition with everything made from it; it never changes
/// after the reader, except the batch-valid flag, which every instance of the definition shares (the last
/// preparation of any instance decides it). Each record keeps the info text of its chunk, argument 0 of
/// its messages. Failure: a missing required key is reported by the extractor and keeps its default; an
/// unknown blend keyword is reported and takes the default; non-positive maximal lengths of a light are
/// reported and kept. Reports go to the given handler (thrown without one).
#pragma once

#include <cstdint>

#include "drv/interf/gfx_types.h"
#include "eng/interf/shader.h"
#include "util/base/msg.h"
#include "util/base/msg_handler.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/math/vec.h"
#include "util/quilm/extract.h"

inline constexpr v3d_UtilMsgDef v3d_EngShVolMsgNoMaxAbsLength{
    "eng/shader/shvol/eng_shader_shvol_light.no_max_abs_length", "[0:]Maximal absolute length is not positive."};
inline constexpr v3d_UtilMsgDef v3d_EngShVolMsgNoMaxRelLength{
    "eng/shader/shvol/eng_shader_shvol_light.no_max_rel_length", "[0:]Maximal relative length is not positive."};

struct v3d_CEngShaderShVolLightData final : v3d_CUtilPtrBase {
    v3d_CUtilStr info;
    int methodMask = 0;
    v3d_CUtilStr capPaint;
    v3d_CUtilStr capPaintInfo;
    v3d_CUtilStr capShVol;
    v3d_CUtilStr capShVolInfo;
    int keyGroup = 0;
    float maxAbsLength = 0;
    float maxRelLength = 0;
    int methodPre = 0;
    int methodMark = 0;
    int methodUnmark = 0;
    int methodPaint = 0;
    bool visibTest = false;
};

struct v3d_CEngShaderShVolOccluderData final : v3d_CUtilPtrBase {
    v3d_CUtilStr info;
    float precFac = 0;
    int posParamSlot = 0;
    int lengthParamSlot = 0;
    bool quick = false;
    float shrink = 0;
    float gap = 0;
    bool backface = false;
    int methodMaskMark = 0;
    int methodMaskUnmark = 0;
    v3d_CUtilStr shaderProg;
    v3d_CUtilStr shaderProgInfo;
    bool batchValid = false;
};

struct v3d_CEngShaderShVolRegionData final : v3d_CUtilPtrBase {
    v3d_CUtilStr info;
    int methodMask = 0;
    int keyGroupMark = 0;
    int keyGroupDraw = 0;
    /// Colour, then alpha.
    v3d_CUtilVec4<float> colour;
    v3d_DrvGfxBlend blendSrc = v3d_DrvGfxBlend::One;
    v3d_DrvGfxBlend blendDest = v3d_DrvGfxBlend::Zero;
    v3d_CUtilStr shaderProg;
    v3d_CUtilStr shaderProgInfo;
    bool batchValid = false;
};

struct v3d_CEngShaderShVolSimpleData : v3d_CUtilPtrBase {
    v3d_CUtilStr info;
    int methodMask = 0;
    int methodEffects = 0;
    bool entireEffects = false;
    int keyGroupMark = 0;
    int keyGroupDraw = 0;
    float precFac = 0;
    bool quick = false;
    float shrink = 0;
    float gap = 0;
    bool backface = false;
    float length = 0;
    v3d_CUtilVec4<float> colour{1, 1, 1, 1};
    v3d_DrvGfxBlend blendSrc = v3d_DrvGfxBlend::One;
    v3d_DrvGfxBlend blendDest = v3d_DrvGfxBlend::Zero;
    v3d_CUtilStr shaderProg;
    v3d_CUtilStr shaderProgInfo;
    bool batchValid = false;
};

/// The child definition named by "child_type" with "child_param", made through the dispatching factory;
/// null when that fails or there is no factory. Reads both keys (required) from the extractor.
v3d_CUtilPtr<v3d_CEngShaderDef> ShVol_ReadChild(v3d_CUtilQlmExtract& fields, const v3d_CUtilStr& resBase,
                                                v3d_CEngShaderFactory* childFactory);

/// The required blend keyword under name; empty gives the fallback, an unknown one is reported and does too.
v3d_DrvGfxBlend ShVol_ReadBlend(v3d_CUtilQlmExtract& fields, const char* name, v3d_DrvGfxBlend fallback);

/// Each reads the keys of its type in their order (after the child's) and finishes the extractor.
v3d_CUtilPtr<v3d_CEngShaderShVolLightData> ShVol_ReadLight(v3d_CUtilQlmExtract& fields);
v3d_CUtilPtr<v3d_CEngShaderShVolOccluderData> ShVol_ReadOccluder(v3d_CUtilQlmExtract& fields);
v3d_CUtilPtr<v3d_CEngShaderShVolRegionData> ShVol_ReadRegion(v3d_CUtilQlmExtract& fields);
v3d_CUtilPtr<v3d_CEngShaderShVolSimpleData> ShVol_ReadSimple(v3d_CUtilQlmExtract& fields);
/// The keys of the simple type that follow "method_mask", into d in their order; finishes the extractor.
/// A shadow type of its own that reads its child and mask otherwise shares the rest through it.
void ShVol_ReadSimpleShadow(v3d_CUtilQlmExtract& fields, v3d_CEngShaderShVolSimpleData& d);
