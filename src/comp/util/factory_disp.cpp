/*
 * Keeps a map from module names to factories and creates components by passing each request on to
 * one of them. Modules enter through Admit, which obtains the factory, or directly through
 * Register. Create splits the type name, looks the module up with GetFactory and lets that factory
 * do the work, so a module has to be registered before its types are requested.
 */
#include "comp/util/factory_disp.h"

#include "comp/util/module_access.h"

namespace {

constexpr v3d_UtilMsgDef kTwice{"comp/util/comp_factorydisp.twice", "[0:]Actor factory name \"[1]\" already defined."};
constexpr v3d_UtilMsgDef kNoDot{"comp/util/comp_factorydisp.no_dot",
                                "[0:]Component type \"[1]\" has no factory prefix."};
constexpr v3d_UtilMsgDef kFactoryNotFound{"comp/util/comp_factorydisp.factory_not_found",
                                          "[0:]Component factory prefix of \"[1]\" not found."};
constexpr v3d_UtilMsgDef kTypeNotFound{"comp/util/comp_factorydisp.type_not_found",
                                       "[0:]Component type \"[1]\" not found."};

}  // namespace

void v3d_CCompFactoryDisp::Register(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                                    const v3d_CUtilStr& moduleName, v3d_CCompFactory* factory) {
    if (factory == nullptr) return;
    // InsertUnique answers true when the name was already taken; the first factory then stays in
    // the map.
    if (m_factories.InsertUnique(moduleName, factory)) v3d_UtilMsgError(handler, kTwice, info, moduleName);
}

void v3d_CCompFactoryDisp::Admit(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, const v3d_CUtilStr& moduleName,
                                 v3d_CompModuleEntryFn entryFn, v3d_CCompModuleEnv* env) {
    const v3d_CUtilPtr<v3d_CCompFactory> factory = v3d_CompCreateModuleFactory(handler, info, moduleName, entryFn, env);
    // A failed creation arrives here as null, which Register drops, so the map never holds a null
    // factory.
    Register(handler, info, moduleName, factory.Get());
}

v3d_CUtilPtr<v3d_CCompObj> v3d_CCompFactoryDisp::Create(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                                                        const v3d_CUtilStr& typeName, const v3d_CUtilStr& buildKey) {
    if (typeName.IsEmpty()) return nullptr;
    const int dot = typeName.FindChar('.');
    // A dot at position 0 passes this test and leads to a lookup of the empty module name.
    if (dot < 0) {
        v3d_UtilMsgError(handler, kNoDot, info, typeName);
        return nullptr;
    }
    v3d_CCompFactory* factory = GetFactory(typeName.GetLeft(dot));
    if (factory == nullptr) {
        v3d_UtilMsgError(handler, kFactoryNotFound, info, typeName);
        return nullptr;
    }
    // For "drv_bitmap.reader" the dot is at 10: "drv_bitmap" picked the factory and "reader", from
    // position 11 on, is passed to it. "a.b.c" gives module "a" and type "b.c".
    v3d_CUtilPtr<v3d_CCompObj> component = factory->Create(handler, info, typeName.GetSubFrom(dot + 1), buildKey);
    if (!component) v3d_UtilMsgError(handler, kTypeNotFound, info, typeName);
    return component;
}

// The pointer is borrowed from the map's counted reference; a caller that outlives the dispatcher
// must take its own.
v3d_CCompFactory* v3d_CCompFactoryDisp::GetFactory(const v3d_CUtilStr& moduleName) const {
    const v3d_CUtilPtr<v3d_CCompFactory>* found = m_factories.FindValue(moduleName);
    return found != nullptr ? found->Get() : nullptr;
}
