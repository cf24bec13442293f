#include "eng/shader_std/module.h"

#include "eng/shader_std/shader_factory.h"

namespace {

// Configuration names the component by this text: it never changes.
constexpr v3d_CompTableEntry kComponents[] = {
    v3d_CompEntry<v3d_CEngShaderStdFactory>("shaderfactory"),
};

}  // namespace

v3d_CCompModuleEntry* v3d_EngShaderStdEntry(const char* buildTag) {
    static v3d_CCompTableModule module("eng_shader_std", kComponents);
    return module.Admit(buildTag);
}

v3d_CompTable v3d_EngShaderStdComponents() {
    return kComponents;
}
