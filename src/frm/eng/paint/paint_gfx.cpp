/*
 * Builds the per-device objects of a paint definition from the top down, within the constructors:
 * a variant makes its passes, and a pass makes its program, samplers and attribute channels. Each
 * factory call fills a pointer member or local that starts out null, so a failure shows up later
 * as a null pointer or an invalid program. `IsValid` then weighs the finished passes against the
 * driver.
 */
#include "frm/eng/paint/paint_gfx.h"

#include "drv/interf/gfx_eng.h"

v3d_CEngUtilPaintSamplerGfx::v3d_CEngUtilPaintSamplerGfx(v3d_CEngGfxEnv* gfxEnv, v3d_CEngUtilPaintSamplerDef* def)
    : def(def) {
    if (def != nullptr && def->texChannel) def->texChannel->CreateGfx(texChannel, gfxEnv);
}

v3d_CEngUtilPaintPassGfx::v3d_CEngUtilPaintPassGfx(v3d_CUtilNotifyStore* changes, v3d_CEngGfxEnv* gfxEnv,
                                                   v3d_CEngUtilPaintPassDef* def)
    : gfxEnv(gfxEnv), def(def) {
    if (def == nullptr) return;
    if (def->progFactory) def->progFactory->CreateProgGfx(prog, def->progInfo, changes, gfxEnv, def->progName);
    for (const v3d_CUtilPtr<v3d_CEngUtilPaintSamplerDef>& sampler : def->samplers)
        samplers.push_back(new v3d_CEngUtilPaintSamplerGfx(gfxEnv, sampler.Get()));
    for (const v3d_CUtilPtr<v3d_CEngAttrChanDef>& channel : def->attrChannels) {
        if (!channel) continue;
        // Starts null for each channel, so that the test after the call tells whether this factory
        // made something.
        v3d_CUtilPtr<v3d_CEngAttrChanGfx> made;
        channel->CreateGfx(made, gfxEnv);
        if (made) attrChannels.push_back(made);
    }
}

int v3d_CEngUtilPaintPassGfx::GetProgId() const {
    return prog ? prog->GetProgId() : 0;
}

v3d_CEngUtilPaintVariantGfx::v3d_CEngUtilPaintVariantGfx(v3d_CUtilNotifyStore* changes, v3d_CEngGfxEnv* gfxEnv,
                                                         v3d_CEngUtilPaintVariantDef* def)
    : gfxEnv(gfxEnv), def(def) {
    if (def == nullptr) return;
    for (const v3d_CUtilPtr<v3d_CEngUtilPaintPassDef>& pass : def->passes)
        passes.push_back(new v3d_CEngUtilPaintPassGfx(changes, gfxEnv, pass.Get()));
}

bool v3d_CEngUtilPaintVariantGfx::IsValid() const {
    v3d_CDrvGfxEng* gfx = gfxEnv ? gfxEnv->gfxEng.Get() : nullptr;
    const int samplerCount = gfx != nullptr ? gfx->GetSamplerCount() : 0;
    for (const v3d_CUtilPtr<v3d_CEngUtilPaintPassGfx>& pass : passes) {
        if (!pass) return false;
        if (pass->prog && !pass->prog->IsValid()) return false;
        // With 8 driver samplers a pass of 8 is accepted and a pass of 9 makes the whole variant
        // invalid.
        if (samplerCount < static_cast<int>(pass->samplers.size())) return false;
    }
    return true;
}
