#include "mod/io/module.h"

#include "mod/io/ctx.h"
#include "mod/io/gfx_eng.h"
#include "mod/io/info_collect.h"
#include "mod/io/info_frame_time.h"
#include "mod/io/info_msg.h"
#include "mod/io/info_paint.h"
#include "mod/io/info_source.h"
#include "mod/io/input.h"
#include "mod/io/input_cfg.h"
#include "mod/io/net_eng.h"
#include "mod/io/parser_actor.h"
#include "mod/io/sound_eng.h"

namespace {

// Configuration names the actors by these texts: they never change. The rows keep the module's
// documented order, so that each further class goes to its place.
constexpr v3d_CompTableEntry kComponents[] = {
    v3d_CompEntry<v3d_CModIoNetEng>("neteng"),
    v3d_CompEntry<v3d_CModIoCtx>("ctx"),
    v3d_CompEntry<v3d_CModIoGfxEng>("gfxeng"),
    v3d_CompEntry<v3d_CModIoInput>("input"),
    v3d_CompEntry<v3d_CModIoInputCfg>("inputcfg"),
    v3d_CompEntry<v3d_CModIoSoundEng>("soundeng"),
    v3d_CompEntry<v3d_CModIoBitmapParser>("bitmapparser"),
    v3d_CompEntry<v3d_CModIoVideoParser>("videoparser"),
    v3d_CompEntry<v3d_CModIoWaveParser>("waveparser"),
    v3d_CompEntry<v3d_CModIoInfoCollect>("infocollect"),
    v3d_CompEntry<v3d_CModIoInfoPaint>("infopaint"),
    v3d_CompEntry<v3d_CModIoInfoGeneral>("infogeneral"),
    v3d_CompEntry<v3d_CModIoInfoFrameTime>("infoframetime"),
    v3d_CompEntry<v3d_CModIoInfoMem>("infomem"),
    v3d_CompEntry<v3d_CModIoInfoMsg>("infomsg"),
};

}  // namespace

v3d_CCompModuleEntry* v3d_ModIoEntry(const char* buildTag) {
    static v3d_CCompTableModule module("mod_io", kComponents);
    return module.Admit(buildTag);
}

v3d_CompTable v3d_ModIoComponents() {
    return kComponents;
}
