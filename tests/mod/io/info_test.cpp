/*
 * Tests the sources that write the information lines and the layout that turns such text into
 * rectangles. In the actor tests, sources append to one shared collector on "update" if their flag
 * is on; the flag starts from a configuration entry and is changed by commands. The layout tests
 * call v3d_ModIoLayoutInfoText directly and read the quads back as rounded numbers through
 * Describe() or as rows of characters through RowsOf(). Coordinates run from -1 to 1 with y
 * growing downwards, so the text block sits against the corner at (1, 1).
 */
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "mod/io/info_collect.h"
#include "mod/io/info_layout.h"
#include "mod/io/info_source.h"
#include "mod/io/io_fixture.h"

namespace {

class InfoTest : public IoTest {
protected:
    InfoTest() {
        // The memory source reports figures from these two managers, so both are set before any
        // source is made.
        env->SetMemStack(new FakeMemStack);
        env->SetStorageMgr(new FakeStorage);
        collect = MakeAs<v3d_CModIoInfoCollect>("mod_io.infocollect", "name \"info\"", "info");
        // "general" starts on and "mem" starts off. A source takes its starting flag from here, so
        // this has to precede Source().
        Config("info { general 1 mem 0 }");
    }
    /// A source named by its entry.
    v3d_FrmActorPtr Source(const char* type, const char* entry) {
        // The entry serves both as the actor's name and as the path of its flag: "info.general" is
        // the field "general" in the chunk "info".
        const std::string own = std::string("name \"") + entry +
                                "\" infocollect \"info\" extconfig_actor \"config\" extconfig_entry_info \"" + entry +
                                "\"";
        return Make(type, own, "src");
    }
    // Returns a copy, which stays valid when the collector is reset or appended to.
    std::string Text() const { return std::string(collect->GetCollector()->m_Text.View()); }

    v3d_CUtilPtr<v3d_CModIoInfoCollect> collect;
};

TEST_F(InfoTest, TheCollectorIsHandedOutAndTheSourcesAppendTheirLines) {
    // The command hands out the collector object itself and not a copy, so all who ask for it
    // write into the same text.
    EXPECT_EQ(collect->objCall("t", nullptr, "get_infocollectobj").Get(), collect->GetCollector());
    const v3d_FrmActorPtr general = Source("mod_io.infogeneral", "info.general");
    general->call("t", nullptr, "update");
    general->call("t", nullptr, "update");
    const std::string id = v3d_CompBuildId;
    EXPECT_EQ(Text(), id + "\n" + id + "\n") << "two updates before a paint give the line twice";
    // Pins the identifier's value. The check before it compares the constant only with itself and
    // would pass with any string.
    EXPECT_EQ(id, "vorak3d_v4x10x1a_t93x4u_c93x4a_lumbrix_win32_vc7x1_release_fwin32vc7x1release");

    collect->GetCollector()->m_Text.Reset();
    const v3d_FrmActorPtr mem = Source("mod_io.infomem", "info.mem");
    mem->call("t", nullptr, "update");
    EXPECT_EQ(Text(), "") << "its entry is 0";
    // Inverts the 0 from the configuration, so the next update writes.
    mem->call("t", nullptr, "toggle_info");
    mem->call("t", nullptr, "update");
    EXPECT_EQ(Text(), " MemStack=4096/1024/100 Storage=8192/2048/7\n");
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(InfoTest, TheFlagCommandsAndADefaultOffWithoutConfiguration) {
    const v3d_FrmActorPtr general = Source("mod_io.infogeneral", "info.general");
    const struct {
        const char* cmd;
        bool on;
    } steps[] = {{"toggle_info", false},
                 {"toggle_info", true},
                 {"set_info_off", false},
                 {"set_info_off", false},
                 {"set_info_on", true}};
    // The flag starts at 1 from the entry, so the first toggle turns it off. "set_info_off" comes
    // twice to show that it sets the flag and does not invert it.
    for (const auto& step : steps) {
        general->call("t", nullptr, step.cmd);
        EXPECT_EQ(dynamic_cast<v3d_CModIoInfoSource&>(*general).IsOn(), step.on) << step.cmd;
    }
    const v3d_FrmActorPtr bare =
        Make("mod_io.infomem", "name \"bare\" infocollect \"\" extconfig_actor \"\" extconfig_entry_info \"\"", "bare");
    // Switched on first, so that the empty text below is due to the missing collector and not to
    // the flag.
    bare->call("t", nullptr, "set_info_on");
    bare->call("t", nullptr, "update");
    EXPECT_TRUE(dynamic_cast<v3d_CModIoInfoSource&>(*bare).IsOn());
    EXPECT_EQ(Text(), "") << "no collector, no line";
    bare->call("t", nullptr, "refresh");
    EXPECT_EQ(rec.LastCode(), "frm/actor/frm_actor_.unknown_cmd");
}

/// The rectangles as text: "x0 y0 x1 y1 | u0 v0 | rgba" with numbers rounded to 1/1000.
std::vector<std::string> Describe(const std::vector<v3d_CModIoInfoQuad>& quads) {
    // Rounding removes the small float errors, so the lines can be compared as exact strings.
    auto n = [](float v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.3f", double(v));
        return std::string(buf);
    };
    std::vector<std::string> lines;
    for (const v3d_CModIoInfoQuad& q : quads) {
        // The four colour parts follow each other without a gap: "1.0000.0000.0001.000" reads
        // 1.000, 0.000, 0.000, 1.000, which is opaque red.
        lines.push_back(n(q.x0) + " " + n(q.y0) + " " + n(q.x1) + " " + n(q.y1) + " | " + n(q.u0) + " " + n(q.v0) +
                        " | " + n(q.colour.x) + n(q.colour.y) + n(q.colour.z) + n(q.colour.w));
        // The font is a grid of 16 by 16 cells. Checking the cell size here lets the text list
        // only the upper left corner.
        EXPECT_FLOAT_EQ(q.u1 - q.u0, 1.0f / 16);
        EXPECT_FLOAT_EQ(q.v1 - q.v0, 1.0f / 16);
    }
    return lines;
}

TEST(InfoLayoutTest, LinesAreRightAlignedAboveTheCornerWithTheirColours) {
    // 200 by 100 pixels: a pixel is 0.01 across and 0.02 down, an 8-pixel cell 0.08 by 0.16. Two lines
    // fill 0.68 to 1.0; "E" is 0x45 (column 5, row 4), "1" 0x31, "O" 0x4F, "K" 0x4B.
    std::vector<v3d_CModIoInfoQuad> quads;
    // "not drawn" has no line end and is left out. Two cells of 0.08 end at 1.0, so both rows
    // start at 0.84. "E" in column 5 has u 5/16 = 0.3125, printed as 0.312.
    v3d_ModIoLayoutInfoText("#rE1\n#gOK\nnot drawn", {}, 200, 100, quads);
    const std::vector<std::string> expected = {
        "0.840 0.680 0.920 0.840 | 0.312 0.250 | 1.0000.0000.0001.000",
        "0.920 0.680 1.000 0.840 | 0.062 0.188 | 1.0000.0000.0001.000",
        "0.840 0.840 0.920 1.000 | 0.938 0.250 | 0.0001.0000.0001.000",
        "0.920 0.840 1.000 1.000 | 0.688 0.250 | 0.0001.0000.0001.000",
    };
    EXPECT_EQ(Describe(quads), expected);
}

TEST(InfoLayoutTest, OffsetsShiftTheBlockAndOnlyALeadingCodeColours) {
    // 100 by 100 pixels, 10 by 20 pixel cells, 5 pixels from the right and 10 from the bottom.
    std::vector<v3d_CModIoInfoQuad> quads;
    // Three cells of 0.2 end at 1 - 0.1 = 0.9, so the line starts at 0.3. Its bottom is at 1 - 0.2
    // = 0.8 and its top one cell height higher, at 0.4.
    v3d_ModIoLayoutInfoText("x#r\n", {5, 10, 10, 20}, 100, 100, quads);
    // 100 by 100 pixels: ox 0.1, cx 0.2, oy 0.2, cy 0.4. "x" is 0x78, "#" 0x23, "r" 0x72.
    const std::vector<std::string> expected = {
        "0.300 0.400 0.500 0.800 | 0.500 0.438 | 1.0001.0001.0001.000",
        "0.500 0.400 0.700 0.800 | 0.188 0.125 | 1.0001.0001.0001.000",
        "0.700 0.400 0.900 0.800 | 0.125 0.438 | 1.0001.0001.0001.000",
    };
    EXPECT_EQ(Describe(quads), expected) << "the line ends at 1 - ox";

    v3d_ModIoLayoutInfoText("#q\xE9\n#\n", {}, 16, 16, quads);
    // The earlier call left three quads in the same vector, so a count of 2 also shows that each
    // call replaces the contents instead of adding to them.
    ASSERT_EQ(quads.size(), 2u) << "an unknown code is dropped; a lone # is a character";
    EXPECT_FLOAT_EQ(quads[0].u0, 9.0f / 16);
    EXPECT_FLOAT_EQ(quads[0].v0, 14.0f / 16) << "0xE9 takes row 14";
    EXPECT_FLOAT_EQ(quads[1].u0, 3.0f / 16);
}

// The rows the quads show, top to bottom, each as its characters and colour letter; every quad must lie
// on the target.
std::vector<std::string> RowsOf(const std::vector<v3d_CModIoInfoQuad>& quads) {
    // Quads of one row share exactly the same y0, which makes it usable as a key. The map sorts
    // upwards, and since y grows downwards that is top to bottom.
    std::map<float, std::string> rows;
    for (const v3d_CModIoInfoQuad& q : quads) {
        EXPECT_GE(q.x0, -1.0f - 1e-5f) << "cut at the left edge";
        EXPECT_LE(q.x1, 1.0f + 1e-5f);
        // Turns the texture cell back into the character code: "a" is 0x61, column 1 of row 6, so
        // 1 + 16 * 6 = 97.
        const int code = static_cast<int>(std::lround(q.u0 * 16)) + 16 * static_cast<int>(std::lround(q.v0 * 16));
        std::string& row = rows[q.y0];
        // Only the first quad of a row decides its letter, so a change of colour within a row
        // would go unnoticed.
        if (row.empty())
            row = q.colour.x == 1 && q.colour.y == 0 ? "r:" : q.colour.y == 1 && q.colour.x == 0 ? "g:" : "w:";
        row += static_cast<char>(code);
    }
    std::vector<std::string> out;
    for (const auto& [y, row] : rows) out.push_back(row);
    return out;
}

TEST(InfoLayoutTest, ALineTooLongForTheTargetWrapsAfterItsLastSpaceThatFits) {
    // 80 pixels across and 8-pixel cells: ten characters fit.
    std::vector<v3d_CModIoInfoQuad> quads;
    // In the first line the last space within ten characters follows "abcd". The break uses that
    // space up, and the remaining "efghij klm" has exactly ten characters and keeps the red. The
    // second line has no space and is cut after ten.
    v3d_ModIoLayoutInfoText("#rabcd efghij klm\n0123456789abc\n#gOK\n", {}, 80, 80, quads);
    EXPECT_EQ(RowsOf(quads), (std::vector<std::string>{"r:abcd", "r:efghij klm", "w:0123456789", "w:abc", "g:OK"}));
    ASSERT_FALSE(quads.empty());
    EXPECT_NEAR(quads.back().y1, 1.0f, 1e-5f) << "the block still ends at the corner";
    EXPECT_NEAR(quads.front().y0, 1.0f - 5 * 0.2f, 1e-5f) << "five rows of 0.2";
    // Starts left of the target, so that the first quad found replaces it.
    float right = -2;
    for (const auto& q : quads)
        if (q.y0 == quads.front().y0) right = std::max(right, q.x1);
    EXPECT_NEAR(right, 1.0f, 1e-5f) << "a wrapped row is right-aligned too";

    // Ten cells of 0.2 fill the whole width of 2. The limit is inclusive, and rounding must not
    // push the tenth character onto a new row.
    v3d_ModIoLayoutInfoText("0123456789\n", {}, 80, 80, quads);
    EXPECT_EQ(RowsOf(quads), std::vector<std::string>{"w:0123456789"}) << "exactly ten fit";
}

TEST(InfoLayoutTest, NothingIsLaidOutWithoutCompleteLinesOrWithoutATargetSize) {
    std::vector<v3d_CModIoInfoQuad> quads;
    v3d_ModIoLayoutInfoText("abc", {}, 640, 480, quads);
    EXPECT_TRUE(quads.empty());
    // A pixel measures 2 / size, which has no value for a size of 0, so one bad dimension is
    // enough to stop the layout.
    for (const auto& [w, h] : {std::pair{0, 480}, std::pair{640, 0}, std::pair{-1, -1}}) {
        v3d_ModIoLayoutInfoText("line\n", {}, w, h, quads);
        EXPECT_TRUE(quads.empty()) << w << "x" << h;
    }
}

TEST(InfoLayoutTest, ACharacterSizeOfZeroReadsAsEightPixels) {
    MsgRecorder rec;
    const v3d_CUtilQlmChunkPtr chunk = QlmChunk_New();
    // Mixes given and zero values: only a character size of 0 is replaced by 8, while an offset of
    // 0 is a valid value and stays.
    for (const auto& [name, value] : {std::pair{"offs_x_pix", 3.0f}, std::pair{"offs_y_pix", 0.0f},
                                      std::pair{"char_size_x_pix", 0.0f}, std::pair{"char_size_y_pix", 12.0f}}) {
        QlmField_SetFloat(QlmChunk_GetOrAddField(chunk.Get(), name), value);
    }
    const v3d_CModIoInfoLayout layout = v3d_ModIoReadInfoLayout(rec.Handler(), chunk.Get());
    EXPECT_EQ(layout.offsXPix, 3.0f);
    EXPECT_EQ(layout.charSizeXPix, 8.0f);
    EXPECT_EQ(layout.charSizeYPix, 12.0f);
    EXPECT_EQ(rec.ErrorCount(), 0);
    // A null chunk is accepted and gives the defaults, 8-pixel cells without offset.
    const v3d_CModIoInfoLayout none = v3d_ModIoReadInfoLayout(rec.Handler(), nullptr);
    EXPECT_EQ(none.charSizeXPix, 8.0f);
    EXPECT_EQ(none.offsYPix, 0.0f);
}

}  // namespace
