// A small module for the component tests: a few component classes that count their lives, their
// table, and entry functions that admit, refuse or give no factory.
#pragma once

#include "comp/core/comp_table.h"
#include "comp/core/module.h"

namespace {

struct Lives {
    static inline int made = 0;
    static inline int destroyed = 0;
    static void Reset() { made = destroyed = 0; }
};

class TestPlain : public v3d_CCompObj {
public:
    TestPlain() { ++Lives::made; }
    ~TestPlain() override { ++Lives::destroyed; }
};

class TestOther : public TestPlain {};

class TestWithEnv : public v3d_CCompObj {
public:
    explicit TestWithEnv(v3d_CCompModuleEnv* env) : env(env) {}
    v3d_CCompModuleEnv* env;
};

/// One process-wide instance, held by its class for the whole test program.
class TestInstance : public v3d_CCompObj {
public:
    static TestInstance* Get() {
        static const v3d_CUtilPtr<TestInstance> instance = new TestInstance;
        return instance.Get();
    }
};

// Two rows share a name so that the first one can be seen to win.
inline constexpr v3d_CompTableEntry kTestComponents[] = {
    v3d_CompEntry<TestPlain>("plain"),      v3d_CompEntry<TestOther>("other"),
    v3d_CompEntry<TestWithEnv>("with_env"), v3d_CompEntry<TestOther>("a.b"),
    v3d_CompEntry<TestOther>("plain"),      v3d_CompInstanceEntry<TestInstance>("instance"),
};

inline v3d_CCompModuleEntry* TestModuleEntry(const char* buildTag) {
    static v3d_CCompTableModule module("test", kTestComponents);
    return module.Admit(buildTag);
}

/// Built for another code version: refuses every tag this build hands it.
inline v3d_CCompModuleEntry* OldModuleEntry(const char* buildTag) {
    static v3d_CCompTableModule module("old", kTestComponents);
    return buildTag != nullptr && std::string_view(buildTag) == "old_tag" ? &module : nullptr;
}

class NoFactoryModule : public v3d_CCompModuleEntry {
public:
    v3d_CUtilStr GetModuleName() const override { return "empty"; }
    v3d_CUtilPtr<v3d_CCompFactory> CreateFactory(v3d_CUtilMsgHandler*, const v3d_CUtilStr&, v3d_CCompModuleEnv*,
                                                 int) override {
        return nullptr;
    }
};

inline v3d_CCompModuleEntry* NoFactoryModuleEntry(const char* buildTag) {
    static NoFactoryModule module;
    return v3d_CompMatchBuildTag(buildTag) ? &module : nullptr;
}

}  // namespace
