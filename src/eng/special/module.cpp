#include "eng/special/module.h"

#include "eng/special/shader_factory.h"

namespace {

// Configuration names the component by this text: it never changes.
constexpr v3d_CompTableEntry kComponents[] = {
    v3d_CompEntry<v3d_CEngShaderSpecialShaderFactory>("shaderfactory"),
};

}  // namespace

v3d_CCompModuleEntry* v3d_EngShaderSpecialEntry(const char* buildTag) {
    static v3d_CCompTableModule module("eng_shader_special", kComponents);
    return module.Admit(buildTag);
}

v3d_CompTable v3d_EngShaderSpecialComponents() {
    return kComponents;
}
