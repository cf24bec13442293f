#include "app/shell/program.h"

#include <cstdlib>
#include <optional>
#include <string_view>

#include "app/game/modules.h"
#include "app/pack/pack_file.h"
#include "app/shell/app_globals.h"
#include "drv/bitmap/module.h"
#include "drv/d3d/module.h"
#include "drv/dinput/module.h"
#include "drv/gfxdetect/module.h"
#include "drv/resupdate/module.h"
#include "drv/stdres/module.h"
#include "drv/winctx/module.h"
#include "drv/wininput/module.h"
#include "eng/chan/module.h"
#include "eng/model/module.h"
#include "eng/model_pvs/module.h"
#include "eng/posgen/module.h"
#include "eng/shader_std/module.h"
#include "eng/shvol/module.h"
#include "eng/special/module.h"
#include "eng/state/module.h"
#include "game/base/globals.h"
#include "game/frontend/loading_screen.h"
#include "game/render/shadow_quad.h"
#include "game/sound/sound_engine.h"
#include "game/sound/voice_streams.h"
#include "mod/core/module.h"
#include "mod/engbase/module.h"
#include "mod/engobj/module.h"
#include "mod/entity/module.h"
#include "mod/io/module.h"
#include "mod/quilm/module.h"

namespace {

// Configuration names these modules in its type names, and the order decides which module's factory
// is asked first: both never change. Modules that this build does not hold yet have no entry.
constexpr v3d_AppModule kModules[] = {
    {"drv_stdres", v3d_DrvStdResEntry},
    {"drv_d3d", v3d_DrvD3dEntry},
    {"drv_resupdate", v3d_DrvResUpdateEntry},
    {"drv_winctx", v3d_DrvWinCtxEntry},
    {"drv_wininput", v3d_DrvWinInputEntry},
    {"drv_dinput", v3d_DrvDinputEntry},
    {"drv_gfxdetect", v3d_DrvGfxDetectEntry},
    {"eng_imp", v3d_EngImpEntry},
    {"eng_model_std", v3d_EngModelStdEntry},
    {"eng_model_pvs", v3d_EngModelPvsEntry},
    {"eng_shader_shvol", v3d_EngShaderShVolEntry},
    {"eng_shader_special", v3d_EngShaderSpecialEntry},
    {"eng_shader_std", v3d_EngShaderStdEntry},
    {"eng_texchan_std", v3d_EngTexChanStdEntry},
    {"eng_attrchan_std", v3d_EngAttrChanStdEntry},
    {"eng_attrchan_effect", v3d_EngAttrChanEffectEntry},
    {"eng_posgen_std", v3d_EngPosGenStdEntry},
    {"mod_core", v3d_ModCoreEntry},
    {"mod_io", v3d_ModIoEntry},
    {"mod_engbase", v3d_ModEngBaseEntry},
    {"mod_engobj", v3d_ModEngObjEntry},
    {"mod_entity", v3d_ModEntityEntry},
    {"mod_qlm", v3d_ModQlmEntry},
    // The image reader that configurations name as "drv_bitmap.reader"; the engine's own modules end here.
    {"drv_bitmap", v3d_DrvBitmapEntry},
    {"eng_posgen_zantor", zt_EngPosGenZantorEntry},
    {"eng_shader_zantor", zt_EngShaderZantorEntry},
    {"mod_action_zantor", zt_ModActionZantorEntry},
    {"mod_engobj_zantor", zt_ModEngObjZantorEntry},
};

/// The shadow quad runs in every frame of the main view; the screen fader runs on unscaled time.
void StartFrame(v3d_CAppPlayer&) {
    base::Globals().realFrameTime = AppFrameTime;
    render::ShadowQuad_Register();
}

/// The sound engine is stepped after the root, with the scaled frame time.
void StepSound(v3d_CAppPlayer&, float scaledFrameTime) {
    sound::SoundEng_Update(scaledFrameTime);
}

/// A voice-line file in the voice packs of the chosen language, in their order (or in one of them).
std::optional<sound::VoiceEntry> FindVoice(std::string_view name, const platform::File* inPack) {
    for (const VoicePack& voicePack : PackFile_GetVoicePacks()) {
        if (voicePack.pack == nullptr || (inPack != nullptr && &voicePack.pack->file != inPack)) continue;
        if (const std::optional<PackSpan> span = voicePack.index.Find(name))
            return sound::VoiceEntry{&voicePack.pack->file, span->offset, span->size};
    }
    return std::nullopt;
}

/// The pack scan has told the user what is broken; nothing can run without the packs.
void OpenPacks() {
    if (PackFile_ScanPacks() == 0) std::_Exit(1);
    PackFile_ScanVoiceLanguages();
    zt_ConnectGamePorts();
    sound::Stream_SetVoiceFinder(FindVoice);
}

}  // namespace

std::span<const v3d_AppModule> App_StaticModules() {
    return kModules;
}

const v3d_AppProgram& App_GameProgram() {
    static const v3d_AppProgram program{
        kModules,
        {.frameStart = StartFrame, .afterAction = StepSound, .loadingProgress = frontend::LoadingScreen_DrawFromRead},
        OpenPacks};
    return program;
}
