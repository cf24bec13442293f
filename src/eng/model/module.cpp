#include "eng/model/module.h"

#include "eng/model/model_factory.h"

namespace {

// Configuration names the component by this text: it never changes.
constexpr v3d_CompTableEntry kComponents[] = {
    v3d_CompEntry<v3d_CEngModelStdModelFactory>("modelfactory"),
};

}  // namespace

v3d_CCompModuleEntry* v3d_EngModelStdEntry(const char* buildTag) {
    static v3d_CCompTableModule module("eng_model_std", kComponents);
    return module.Admit(buildTag);
}

v3d_CompTable v3d_EngModelStdComponents() {
    return kComponents;
}
