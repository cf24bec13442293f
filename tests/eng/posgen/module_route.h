// A test stand-in for the standard object factory's routing: "eng_posgen_std.<component>|<object>" goes
// to the factory listed for that component, with the object's name after the bar.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "eng/interf/eng_obj.h"

namespace {

/// "eng_posgen_std.<component>|<object>" to the module's factories, as the standard object factory routes.
class ModuleRoute final : public v3d_CEngObjFactory {
public:
    struct Row {
        const char* kind;
        v3d_CEngObjFactory* factory;
    };
    explicit ModuleRoute(std::vector<Row> rows) : m_rows(std::move(rows)) {}
    void SetEnv(const v3d_CEngObjFactoryEnv& env, const v3d_CUtilStr& info) override {
        for (const Row& row : m_rows) row.factory->SetEnv(env, info);
    }
    void CreateObj(v3d_CUtilPtr<v3d_CEngObj>& result, const v3d_CUtilStr& info, const v3d_CUtilStr& resBase,
                   const v3d_CUtilStr& name, v3d_CCompObj* arg0, v3d_CCompObj* arg1) override {
        result = nullptr;
        const std::string_view n = name.View();
        const std::size_t bar = n.find('|');
        for (const Row& row : m_rows)
            if (bar != std::string_view::npos && n.substr(0, bar) == row.kind)
                row.factory->CreateObj(result, info, resBase, v3d_CUtilStr(n.substr(bar + 1)), arg0, arg1);
    }

private:
    std::vector<Row> m_rows;
};

}  // namespace
