/*
 * Builds the channel modules from constant component tables. Each entry function owns a
 * function-local static module, created on its first call and shared afterwards, and passes the
 * build tag to it. The table functions return the same tables directly, without a tag check.
 */
#include "eng/chan/module.h"

#include "eng/chan/attr_chans.h"
#include "eng/chan/tex_chans.h"

namespace {

// Shader files name the components by these texts: they never change.
constexpr v3d_CompTableEntry kTexChannels[] = {
    v3d_CompEntry<v3d_CEngTexChanStdInstDef>("inst_tex"),
    v3d_CompEntry<v3d_CEngTexChanStdNamedDef>("named_tex"),
    v3d_CompEntry<v3d_CEngTexChanStdGivenDef>("given_tex"),
};

// The entries tie a text to a definition class, whose `Init` reads the parameters and whose
// `CreateGfx` makes the drawing object.
constexpr v3d_CompTableEntry kAttrChannels[] = {
    v3d_CompEntry<v3d_CEngAttrChanStdCoordsDef>("model_coords"),
    v3d_CompEntry<v3d_CEngAttrChanStdGivenDef>("given_attr"),
};

}  // namespace

v3d_CCompModuleEntry* v3d_EngTexChanStdEntry(const char* buildTag) {
    static v3d_CCompTableModule module("eng_texchan_std", kTexChannels);
    return module.Admit(buildTag);
}

v3d_CCompModuleEntry* v3d_EngAttrChanStdEntry(const char* buildTag) {
    static v3d_CCompTableModule module("eng_attrchan_std", kAttrChannels);
    return module.Admit(buildTag);
}

v3d_CCompModuleEntry* v3d_EngAttrChanEffectEntry(const char* buildTag) {
    // An empty table is enough for the module to exist under its name; there is no component in it
    // to create.
    static v3d_CCompTableModule module("eng_attrchan_effect", {});
    return module.Admit(buildTag);
}

v3d_CompTable v3d_EngTexChanStdComponents() {
    return kTexChannels;
}

v3d_CompTable v3d_EngAttrChanStdComponents() {
    return kAttrChannels;
}
