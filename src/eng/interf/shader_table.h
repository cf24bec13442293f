/// The one form of a shader factory: a table of rows, each a type's name as shader files give it (exact
/// letter case: the names never change) and the function that makes its definition from what
/// `CreateDef` was given. `v3d_EngShaderTableCreate` is the factory's look-up, `v3d_EngShaderTableNames`
/// its `GetTypeNames`, both in the table's order. A name no row has is the one "unknown shader" report,
/// to the environment's handler, and gives null; what a factory does without an environment is its own.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "eng/interf/shader.h"
#include "eng/interf/shader_env.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

/// What a factory's `CreateDef` was given, for the rows. Borrowed for the call.
struct v3d_CEngShaderMakeArgs {
    v3d_CEngShaderEnv* env;
    const v3d_CUtilStr& info;
    const v3d_CUtilStr& resBase;
    v3d_CEngShaderFactory* childFactory;
    /// The extractor sorts the chunk's fields in place; the chunk is the caller's to lend for that.
    v3d_CUtilQlmChunk* params;
};

struct v3d_EngShaderTypeRow {
    std::string_view name;
    v3d_CUtilPtr<v3d_CEngShaderDef> (*make)(const v3d_CEngShaderMakeArgs& args);
};

/// The definition that the row named typeName makes; null, after the report, for a name no row has.
inline v3d_CUtilPtr<v3d_CEngShaderDef> v3d_EngShaderTableCreate(std::span<const v3d_EngShaderTypeRow> rows,
                                                                const v3d_CEngShaderMakeArgs& args,
                                                                const v3d_CUtilStr& typeName) {
    for (const v3d_EngShaderTypeRow& row : rows) {
        if (row.name == typeName.View()) return row.make(args);
    }
    v3d_EngReportUnknownShader(args.env != nullptr ? args.env->GetMsgHandler() : nullptr, args.info, typeName);
    return nullptr;
}

/// The rows' names in their order.
template <std::size_t N>
constexpr std::array<std::string_view, N> v3d_EngShaderTableNames(const v3d_EngShaderTypeRow (&rows)[N]) {
    std::array<std::string_view, N> names{};
    for (std::size_t i = 0; i < N; ++i) names[i] = rows[i].name;
    return names;
}
