/*
 * Keeps a fixed table of texture records and fills them with driver textures. Creation and the
 * size queries share the same property sets and the same adjustment, so a reported size matches
 * what would be created. The records stay in place while their ids change, so a pointer from
 * RenderTarget_Get remains usable across a remake, but an id read earlier does not.
 */
#include "game/shader/render_target.h"

#include "drv/interf/gfx_eng.h"
#include "game/base/singletons.h"
#include "game/render/gui_gfx.h"

namespace shader {

using render::GuiGfx_GetDriver;

namespace {

using Prop = v3d_DrvGfxTexProp;

constexpr Prop kScreenProps = Prop::RenderTarget | Prop::Rect | Prop::Comp4;
constexpr Prop kPow2Props = Prop::RenderTarget | Prop::Comp4;
// Round each extent down, not up, where the device needs powers of two.
constexpr int kRoundDown = 0x100;

/// The records of the targets, made with the game's singletons.
struct Targets {
    // The number of initialisers must match kRenderTargetCount: a further entry would be null, and
    // the loops below dereference entries unchecked.
    v3d_CUtilPtr<v3d_CEngUtilGivenTexChanGfx> table[kRenderTargetCount] = {
        new v3d_CEngUtilGivenTexChanGfx, new v3d_CEngUtilGivenTexChanGfx, new v3d_CEngUtilGivenTexChanGfx,
        new v3d_CEngUtilGivenTexChanGfx};
};

v3d_CUtilPtr<v3d_CEngUtilGivenTexChanGfx>* Table() {
    return base::GameValue<Targets>().table;
}

void Adjusted(v3d_CDrvGfxEng& gfx, Prop props, int& width, int& height, int& depth) {
    depth = 0;
    // Width and height go in as the wish and come out as the usable size; where powers of two are
    // needed, 1280 becomes 1024.
    gfx.AdjustTexSize(width, height, depth, props, kRoundDown);
}

void Make(v3d_CEngUtilGivenTexChanGfx& record, const char* name, Prop props, bool pow2) {
    v3d_CDrvGfxEng* gfx = GuiGfx_GetDriver();
    if (gfx == nullptr) return;
    int width = kRenderTargetPow2Size, height = kRenderTargetPow2Size, depth = 0;
    if (!pow2) gfx->GetScreenSize(width, height);
    Adjusted(*gfx, props, width, height, depth);
    record.SetTexId(gfx->CreateTex(v3d_CUtilStr(name), props, width, height, depth));
}

void Remake(int index, bool pow2) {
    v3d_CEngUtilGivenTexChanGfx& record = *Table()[index];
    // The old texture goes before the new one is made, so the two never exist side by side.
    if (v3d_CDrvGfxEng* gfx = GuiGfx_GetDriver(); gfx != nullptr && record.GetFixedTexId() != 0)
        gfx->DestroyTex(record.GetFixedTexId());
    // Make returns early without a driver, and the record would otherwise keep the old id.
    record.SetTexId(0);
    if (pow2)
        RenderTarget_CreatePow2(record);
    else
        RenderTarget_Create(record);
}

bool NeedsWorkaround() {
    v3d_CDrvGfxEng* gfx = GuiGfx_GetDriver();
    return gfx != nullptr && gfx->NeedsChipWorkaround();
}

}  // namespace

v3d_CEngUtilGivenTexChanGfx* RenderTarget_Get(int index) {
    return index >= 0 && index < kRenderTargetCount ? Table()[index].Get() : nullptr;
}

void RenderTarget_GetScreenSize(int& width, int& height) {
    width = height = 0;
    v3d_CDrvGfxEng* gfx = GuiGfx_GetDriver();
    if (gfx == nullptr) return;
    int depth = 0;
    gfx->GetScreenSize(width, height);
    Adjusted(*gfx, kScreenProps, width, height, depth);
}

void RenderTarget_GetPow2OrScreenSize(int& width, int& height) {
    v3d_CDrvGfxEng* gfx = GuiGfx_GetDriver();
    // A missing driver also takes this branch and ends with 0 by 0.
    if (gfx == nullptr || !gfx->NeedsChipWorkaround()) {
        RenderTarget_GetScreenSize(width, height);
        return;
    }
    int depth = 0;
    width = height = kRenderTargetPow2Size;
    Adjusted(*gfx, kPow2Props, width, height, depth);
}

void RenderTarget_Create(v3d_CEngUtilGivenTexChanGfx& record) {
    Make(record, "RenderTarget_Create", kScreenProps, false);
}

void RenderTarget_CreatePow2(v3d_CEngUtilGivenTexChanGfx& record) {
    Make(record, "RenderTarget_CreatePow2", kPow2Props, true);
}

void RenderTarget_CreateAll() {
    // Overwrites the ids without destroying anything, so it suits only records that hold no
    // texture; live ones go through RenderTarget_RecreateAll.
    for (int i = 0; i < 3; ++i) RenderTarget_Create(*Table()[i]);
    if (NeedsWorkaround()) RenderTarget_CreatePow2(*Table()[3]);
}

void RenderTarget_RecreateAll() {
    for (int i = 0; i < 3; ++i) Remake(i, false);
    if (NeedsWorkaround()) Remake(3, true);
}

void RenderTarget_Forget() {
    // Covers entry 3 without asking about the workaround. Ids left standing would be passed to
    // DestroyTex of a later driver by the next remake.
    for (int i = 0; i < kRenderTargetCount; ++i) Table()[i]->SetTexId(0);
}

}  // namespace shader
