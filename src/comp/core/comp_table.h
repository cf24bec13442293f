/// A module's component table and the factory and module entry made from it, so that a module is
/// declared in a few lines:
///
///     constexpr v3d_CompTableEntry kComponents[] = {
///         v3d_CompEntry<v3d_CModCoreActor>("actor"),
///         v3d_CompEntry<v3d_CModCoreGroup>("group"),
///     };
///
///     v3d_CCompModuleEntry* v3d_ModCoreEntry(const char* buildTag) {
///         static v3d_CCompTableModule module("mod_core", kComponents);
///         return module.Admit(buildTag);
///     }
///
/// The factory follows the one convention of every module: it checks the request's build key against
/// `v3d_CompBuildKey` (a mismatch reports the version error, then the unknown type, and gives null),
/// then compares the name with the table's names in order, exactly and case-sensitively; the first
/// equal name creates its class with the count 0, and no match reports the unknown type. A class
/// constructible from `v3d_CCompModuleEnv*` is given the factory's module environment (possibly null).
/// A row made with `v3d_CompInstanceEntry` answers a process-wide instance instead of a new object:
/// every request for its name gives the same object, with one more counted reference.
/// The table is borrowed: it must outlive the module, which a constant array at namespace scope does.
#pragma once

#include <span>
#include <type_traits>

#include "comp/core/factory.h"
#include "comp/core/module.h"

using v3d_CompCreateFn = v3d_CCompObj* (*)(v3d_CCompModuleEnv* env);

struct v3d_CompTableEntry {
    const char* name;
    v3d_CompCreateFn create;
};

/// A new T, given the module environment when its constructor takes one.
template <class T>
v3d_CCompObj* v3d_CompNew(v3d_CCompModuleEnv* env) {
    if constexpr (std::is_constructible_v<T, v3d_CCompModuleEnv*>) {
        return new T(env);
    } else {
        return new T;
    }
}

/// The table row that creates a T under the name.
template <class T>
constexpr v3d_CompTableEntry v3d_CompEntry(const char* name) {
    static_assert(std::is_base_of_v<v3d_CCompObj, T>, "a table creates components");
    return {name, &v3d_CompNew<T>};
}

/// The process-wide instance of T, as `T::Get()` answers it (never null).
template <class T>
v3d_CCompObj* v3d_CompInstance(v3d_CCompModuleEnv*) {
    return T::Get();
}

/// The table row that answers T's process-wide instance under the name.
template <class T>
constexpr v3d_CompTableEntry v3d_CompInstanceEntry(const char* name) {
    static_assert(std::is_base_of_v<v3d_CCompObj, T>, "a table answers components");
    return {name, &v3d_CompInstance<T>};
}

using v3d_CompTable = std::span<const v3d_CompTableEntry>;

class v3d_CCompTableFactory : public v3d_CCompFactory {
public:
    v3d_CCompTableFactory(v3d_CompTable table, v3d_CCompModuleEnv* env) : m_table(table), m_env(env) {}

    v3d_CUtilPtr<v3d_CCompObj> Create(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                                      const v3d_CUtilStr& typeName, const v3d_CUtilStr& buildKey) override;

    v3d_CCompModuleEnv* GetModuleEnv() const noexcept { return m_env.Get(); }

private:
    v3d_CompTable m_table;
    v3d_CUtilPtr<v3d_CCompModuleEnv> m_env;
};

/// A module entry whose factory is a `v3d_CCompTableFactory` over its table, holding the module
/// environment it is given.
class v3d_CCompTableModule : public v3d_CCompModuleEntry {
public:
    v3d_CCompTableModule(const char* name, v3d_CompTable table) : m_name(name), m_table(table) {}

    v3d_CUtilStr GetModuleName() const override { return m_name; }
    v3d_CUtilPtr<v3d_CCompFactory> CreateFactory(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                                                 v3d_CCompModuleEnv* env, int reserved) override;

    /// This entry for the build tag, null for any other text: the body of the module's entry function.
    v3d_CCompModuleEntry* Admit(const char* buildTag) noexcept {
        return v3d_CompMatchBuildTag(buildTag) ? this : nullptr;
    }

    /// The component table, for the tools that list what a module makes.
    v3d_CompTable GetTable() const noexcept { return m_table; }

private:
    v3d_CUtilStr m_name;
    v3d_CompTable m_table;
};
