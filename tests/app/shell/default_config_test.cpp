/*
 * Checks the configuration tree that App_BuildDefaultConfig returns: the order of its entries,
 * chosen values at several depths, the complete count and grouping of the input bindings, and the
 * way through the text format and back. Each test builds a tree of its own and keeps its root in a
 * local pointer. Sub steps down one level at a time, and FieldNames turns a chunk into a plain
 * list, so that one comparison covers presence, order and number of the fields.
 */
#include "app/shell/default_config.h"

#include <map>
#include <string>

#include "util/quilm/load_store.h"
#include "util/stream/mem_stream.h"

namespace {

// Expects the field to hold exactly one chunk. The reference points into the tree, so the caller
// must keep the root alive while using it.
const v3d_CUtilQlmChunk& Sub(const v3d_CUtilQlmChunk& chunk, const char* name) {
    const v3d_CUtilQlmField* field = chunk.FindField(name);
    EXPECT_NE(field, nullptr) << name;
    EXPECT_EQ(field->m_Chunks.GetCount(), 1) << name;
    return *field->m_Chunks.GetAt(0);
}

// Keeps the order of the fields and repeats a name that occurs twice. The names are copied, so the
// list may outlive the tree.
std::vector<std::string> FieldNames(const v3d_CUtilQlmChunk& chunk) {
    std::vector<std::string> names;
    for (const auto& field : chunk.m_Fields) names.emplace_back(field->m_Name.View());
    return names;
}

}  // namespace

TEST(DefaultConfigTest, TheRootHoldsTheElevenEntriesInOrder) {
    const v3d_CUtilQlmChunkPtr root = App_BuildDefaultConfig();
    EXPECT_EQ(FieldNames(*root), (std::vector<std::string>{"context", "image", "gfx", "proj_display", "proj_world",
                                                           "viewport", "view", "log", "info", "input", "mapping"}));
    const auto& gfx = Sub(*root, "gfx");
    EXPECT_EQ(FieldNames(gfx).size(), 18u);
    EXPECT_EQ(gfx.FindField("width")->m_Ints.GetData()[0], 720);
    const auto& d3d = Sub(gfx, "param");
    const v3d_CUtilQlmField* shaderVersion = d3d.FindField("req_vert_shad_ver");
    ASSERT_EQ(shaderVersion->m_Strs.GetCount(), 1);
    EXPECT_EQ(shaderVersion->m_Strs.GetData()[0], "1x1");
    // The version looks partly like a number but has to stay text: the sum is zero only if the
    // field holds neither integers nor floats.
    EXPECT_EQ(shaderVersion->m_Ints.GetCount() + shaderVersion->m_Floats.GetCount(), 0);
    EXPECT_EQ(d3d.FindField("push_buffer_size")->m_Ints.GetData()[0], 2 * 1024 * 1024);
    const v3d_CUtilQlmField* userParam = Sub(*root, "view").FindField("userparam");
    ASSERT_EQ(userParam->m_Chunks.GetCount(), 1);
    // The chunk is there but has no fields, which is different from a field without any value.
    EXPECT_EQ(userParam->m_Chunks.GetAt(0)->m_Fields.GetCount(), 0);
    const v3d_CUtilQlmField* logFile = Sub(*root, "info").FindField("frametime_logfile");
    ASSERT_EQ(logFile->m_Strs.GetCount(), 1) << "one empty string, not a field without values";
    EXPECT_TRUE(logFile->m_Strs.GetData()[0].IsEmpty());
    EXPECT_FLOAT_EQ(Sub(*root, "proj_world").FindField("open_y")->m_Floats.GetData()[0], 0.629f);
    EXPECT_FLOAT_EQ(
        Sub(Sub(Sub(*root, "input"), "driverlist"), "param").FindField("thread_period")->m_Floats.GetData()[0], 0.1f);
}

TEST(DefaultConfigTest, TheMappingHoldsEveryBindingAsKindDeviceEventAndCommand) {
    const v3d_CUtilQlmChunkPtr root = App_BuildDefaultConfig();
    const auto& mapping = Sub(*root, "mapping");
    ASSERT_EQ(mapping.m_Fields.GetCount(), 287);
    // Counts from 1, so row(1) reads index 0 and row(287) the last field; the count asserted above
    // keeps these indexes in range. The field name and its strings are joined with bars, which
    // puts kind, device, event and command into one comparison.
    const auto row = [&](int number) {
        const v3d_CUtilQlmField& field = *mapping.m_Fields.GetAt(number - 1);
        std::string text(field.m_Name.View());
        for (const auto& s : field.m_Strs) text += "|" + std::string(s.View());
        return text;
    };
    // Rows as the default bindings number them.
    EXPECT_EQ(row(1), "button|Keyboard|Escape|Escape");
    EXPECT_EQ(row(2), "trigger|Keyboard|Print Screen|store_next_screenshot");
    EXPECT_EQ(row(29), "button|Keyboard|Slash|/");
    EXPECT_EQ(row(40), "button|Keyboard|9|9");
    EXPECT_EQ(row(66), "button|Keyboard|z|z");
    EXPECT_EQ(row(78), "button|Keyboard|F12|F12");
    EXPECT_EQ(row(85), "button|Keyboard|Break|Pause");
    EXPECT_EQ(row(87), "trigger|Keyboard|Keypad Subtract|key_decrease_time");
    EXPECT_EQ(row(93), "motion|Mouse|Z Axis|move_cursor_z");
    EXPECT_EQ(row(96), "position|*WingMan Cordless Gamepad|X Axis|ctrl_left_stick_x");
    EXPECT_EQ(row(146), "position|*FireStorm*Dual Power 2*|X Axis|ctrl_left_stick_x");
    // This pattern differs from the one at row 146 by a single asterisk, yet the two are separate
    // groups: four rows from 146 to 149, then eight from 150 to 157.
    EXPECT_EQ(row(150), "button|*FireStorm Dual Power 2*|Button 0|ctrl_action_1");
    EXPECT_EQ(row(190), "button|*:AIRFLO*|Button 5|ctrl_special_1");
    EXPECT_EQ(row(287), "position|*:Logitech*|POV Y Axis|ctrl_pov_y");

    // Rows per device pattern, in the order the patterns come.
    std::vector<std::pair<std::string, int>> runs;
    for (const auto& field : mapping.m_Fields) {
        const std::string device(field->m_Strs.GetData()[0].View());
        // A new run starts whenever the device differs from the row before. A pattern that came
        // back later would therefore open a second run and fail the comparison, so the rows of a
        // pattern must stay together. With 87 and 8 rows in the first two runs, the third begins
        // at row 96, as checked above.
        if (runs.empty() || runs.back().first != device) runs.emplace_back(device, 0);
        ++runs.back().second;
    }
    const std::vector<std::pair<std::string, int>> expected = {
        {"Keyboard", 87},
        {"Mouse", 8},
        {"*WingMan Cordless Gamepad", 12},
        {"*XBCD XBox Gamepad", 22},
        {"*Microsoft Xbox*", 16},
        {"*FireStorm*Dual Power 2*", 4},
        {"*FireStorm Dual Power 2*", 8},
        {"*:P880", 18},
        {"*:AIRFLO*", 21},
        {"*Thrustmaster*Upad", 18},
        {"*Saitek P3000*", 18},
        {"*:NYKO AirFlo*", 21},
        {"*XBOX 360 For Windows*", 16},
        {"*:Logitech*", 18},
    };
    EXPECT_EQ(runs, expected);
}

TEST(DefaultConfigTest, TheTreeSurvivesTheTextFormat) {
    const v3d_CUtilQlmChunkPtr root = App_BuildDefaultConfig();
    v3d_CUtilPtr<v3d_CUtilMemStream> stream = new v3d_CUtilMemStream(nullptr, "cfg", "cfg");
    v3d_UtilQlmStoreChunk(nullptr, "cfg", stream.Get(), false, 1, root.Get());
    // Storing leaves the position behind the written text, and loading reads from the current
    // position, so the stream has to go back to its start.
    stream->SetPos(0);
    const v3d_CUtilQlmChunkPtr back = v3d_UtilQlmLoadChunk(nullptr, "cfg", stream.Get(), false);
    ASSERT_TRUE(back);
    // Names, their order and the number of bindings are compared after the round trip, not the
    // values.
    EXPECT_EQ(FieldNames(*back), FieldNames(*root));
    EXPECT_EQ(Sub(*back, "mapping").m_Fields.GetCount(), 287);
    EXPECT_EQ(FieldNames(Sub(*back, "info")), FieldNames(Sub(*root, "info")));
}
