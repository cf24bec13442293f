#include "eng/model_pvs/module.h"

#include "eng/model_pvs/pvs_model.h"

namespace {

// Configuration names the component by this text: it never changes.
constexpr v3d_CompTableEntry kComponents[] = {
    v3d_CompEntry<v3d_CEngModelPvsModelFactory>("modelfactory"),
};

}  // namespace

v3d_CCompModuleEntry* v3d_EngModelPvsEntry(const char* buildTag) {
    static v3d_CCompTableModule module("eng_model_pvs", kComponents);
    return module.Admit(buildTag);
}

v3d_CompTable v3d_EngModelPvsComponents() {
    return kComponents;
}
