// What the tests of the location model bundle share: standard models made from the model builder's
// text form, and bundles the bundle writer packs from them.
//
//     const BundleBuild built = BundleOf({{"room.smr", kRoom}});
//     LocationBundleContent content;
//     ASSERT_TRUE(LocationBundle_Read(built.bytes, content, error));
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "bundle_writer.h"
#include "game/world/location_bundle.h"
#include "model_builder.h"

namespace {

/// A room of half extents 4, 3, 2 seen from inside: floor, four walls and a ceiling, two textures, with
/// normals, colours and coordinates; it paints and collides.
const char* const kRoom = R"(
model room
texture stone.dds
texture wood.dds
usage 0x19
frame 0
v -4 -3 -2 n 0 0 1 c 1 0.5 0.25 1 t 0 0
v  4 -3 -2 n 0 0 1 c 1 0.5 0.25 1 t 4 0
v  4  3 -2 n 0 0 1 c 1 0.5 0.25 1 t 4 3
v -4  3 -2 n 0 0 1 c 1 0.5 0.25 1 t 0 3
v -4 -3  2 n 0 0 -1 c 0.2 0.4 0.6 1 t 0 0
v  4 -3  2 n 0 0 -1 c 0.2 0.4 0.6 1 t 4 0
v  4  3  2 n 0 0 -1 c 0.2 0.4 0.6 1 t 4 3
v -4  3  2 n 0 0 -1 c 0.2 0.4 0.6 1 t 0 3
f 0 1 2 1
f 0 2 3 1
f 4 6 5
f 4 7 6
f 0 4 5
f 0 5 1
f 2 6 7
f 2 7 3
f 1 5 6
f 1 6 2
f 0 3 7
f 0 7 4
)";

/// A lamp that only paints, with one texture the room shares.
const char* const kLamp = R"(
model lamp
texture wood.dds
usage 0x1
frame 0
v 0 0 0 n 0 0 1 t 0 0
v 1 0 0 n 0 0 1 t 1 0
v 0 1 0 n 0 0 1 t 0 1
f 0 1 2
)";

/// The standard models of the builder's text.
v3d_EngModelStdDataMap StdModels(const std::string& text) {
    v3d_EngModelStdDataMap models;
    const ModelSourceParse parsed = ModelSource_Parse(text);
    EXPECT_EQ(parsed.error, "");
    const ModelBuild build = ModelBuilder_Build(parsed.models);
    EXPECT_EQ(build.error, "");
    if (!build.chunk) return models;
    EXPECT_EQ(BundleWriter_ReadModels(ModelBuilder_Store(build.chunk.Get(), false), "models.smr", models), "");
    return models;
}

/// A bundle of the files, each an entry name and the builder's text of its models.
BundleBuild BundleOf(const std::vector<std::pair<std::string, std::string>>& files, const std::string& prefix = "") {
    std::vector<BundleFileIn> in;
    for (const auto& [name, text] : files) in.push_back({name, StdModels(text)});
    return BundleWriter_Build(in, prefix);
}

}  // namespace
