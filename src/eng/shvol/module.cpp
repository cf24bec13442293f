#include "eng/shvol/module.h"

#include "eng/shvol/shvol_factory.h"

namespace {

// Configuration names the component by this text: it never changes.
constexpr v3d_CompTableEntry kComponents[] = {
    v3d_CompEntry<v3d_CEngShaderShVolShaderFactory>("shaderfactory"),
};

}  // namespace

v3d_CCompModuleEntry* v3d_EngShaderShVolEntry(const char* buildTag) {
    static v3d_CCompTableModule module("eng_shader_shvol", kComponents);
    return module.Admit(buildTag);
}

v3d_CompTable v3d_EngShaderShVolComponents() {
    return kComponents;
}
