#include "mod/engobj/module.h"

#include <array>

namespace {

// Configuration names the actors by these texts: they never change. The rows keep the module's
// documented order, so that each further class goes to its place.
constexpr std::array<v3d_CompTableEntry, 0> kComponents{};

}  // namespace

v3d_CCompModuleEntry* v3d_ModEngObjEntry(const char* buildTag) {
    static v3d_CCompTableModule module("mod_engobj", kComponents);
    return module.Admit(buildTag);
}

v3d_CompTable v3d_ModEngObjComponents() {
    return kComponents;
}
