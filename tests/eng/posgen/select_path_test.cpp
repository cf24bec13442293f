/*
 * Checks the two simplest generators: one that passes on a single bone of its parents, and one
 * that moves along timed keys. A selection is created from a bare bone index with no file behind
 * it, while a path comes from a file in the resource manager. Bad selection names are reported and
 * yield no object, whereas bad path keys throw with the place of the fault.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eng/posgen/posgen_fixture.h"

namespace {

class SelectPathTest : public PosGenTest {};

TEST_F(SelectPathTest, SelectionFollowsOneBone) {
    // The name is the index itself, so this one follows the third parent.
    const auto select = Create<v3d_CEngPosGenStdSelectDef>(*selects, "2");
    ASSERT_TRUE(select);
    GenInput in;
    in.local = {{9, 9, 9}, {0, 0, 0, 1}};  // ignored, as the callers never set it
    // With no parents the output still has one element, all zeros, so a caller can index it before
    // the bones exist.
    EXPECT_TRUE(Run(*select, in).at(0).IsAllZero()) << "before the skeleton is posed";
    in.parents = {Transf::Identity(), Transf::Identity(), Transf{{1, 2, 3}, {0, 0, 1, 0}}};
    const std::vector<Transf> out = Run(*select, in);
    ASSERT_EQ(out.size(), 1u);
    // Exact comparison: the bone's transform is passed on without any arithmetic.
    EXPECT_EQ(out[0], (Transf{{1, 2, 3}, {0, 0, 1, 0}}));
    // Running again after a change shows that the output follows the present inputs and not those
    // of the first call.
    in.parents[2].t = {4, 5, 6};
    EXPECT_EQ(Run(*select, in).at(0).t, (Vec3{4, 5, 6}));
    // Leading zeros are allowed and the number stays decimal; read as octal it would be 10.
    EXPECT_EQ(Create<v3d_CEngPosGenStdSelectDef>(*selects, "0012")->GetIndex(), 12);
}

TEST_F(SelectPathTest, SelectionRefusesAnythingButADecimalIndex) {
    // The last name consists of digits alone and would fit a 32-bit int, yet its ten digits are
    // refused as well.
    for (const char* name : {"-1", "1a", " 1", "x", "1234567890"}) {
        // Lets the comparison below see the report of this name alone.
        rec.errors.clear();
        EXPECT_FALSE(Create<v3d_CEngPosGenStdSelectDef>(*selects, name)) << name;
        EXPECT_EQ(ErrorCodes(), std::vector<std::string>({"eng/posgen/std/eng_posgen_std_select.index_syntax"}))
            << name;
    }
}

// The first half lifts by 2 along z, the second turns by half a turn about z at that height.
const char* kPath = R"(
format "vorak3d_std_path_3x0"
data {
  path_array {
    name "lift" duration 4.
    time_array 0. 0.5 1.
    transf_array 0. 0. 0. 0. 0. 0. 1.  0. 0. 2. 0. 0. 0. 1.  0. 0. 2. 0. 0. 1. 0.
  }
}
)";

// A path whose keys break a rule is refused with the format error at the field that breaks it, so that
// the author finds the line.
TEST_F(SelectPathTest, KeysOutOfOrderAreReportedAtTheirOwnLine) {
    const struct {
        const char* what;
        const char* keys;
        // Piece of the location text that must occur in argument 0 of the message: the line number
        // between a bar and a comma.
        const char* at;
        const char* label;
    } cases[] = {
        {"times out of order",
         "time_array 0. 0.75 0.5\n    transf_array 0. 0. 0. 0. 0. 0. 1.  0. 0. 0. 0. 0. 0. 1.  0. 0. 0. 0. 0. 0. 1.",
         "|6,", "path.time_array"},
        {"a transform short", "time_array 0. 1.\n    transf_array 0. 0. 0. 0. 0. 0. 1.  0. 0. 0.", "|7,",
         "path.transf_array"},
    };
    for (const auto& c : cases) {
        const std::string text = std::string("format \"vorak3d_std_path_3x0\"\ndata {\n  path_array {\n") +
                                 "    name \"lift\" duration 4.\n\n    " + c.keys + "\n  }\n}\n";
        resMgr->Put("k.tpr", BytesOf(text));
        try {
            Create<v3d_CEngPosGenStdPathDef>(*paths, "k.tpr#lift");
            ADD_FAILURE() << c.what << ": no error";
        } catch (const v3d_CUtilMsg& msg) {
            EXPECT_EQ(msg.m_Code, "eng/posgen/std/eng_posgen_std.format") << c.what;
            EXPECT_NE(msg.GetArg(0).View().find(c.at), std::string_view::npos)
                << c.what << ": " << msg.GetArg(0).GetChars();
            EXPECT_EQ(msg.GetArg(2), c.label) << c.what;
        }
    }
}

// The path offers one mode, named like the object, and its phase chooses the place between the
// keys regardless of the duration.
TEST_F(SelectPathTest, PathMovesByItsModesPhase) {
    resMgr->Put("t.tpr", BytesOf(kPath));
    const auto path = Create<v3d_CEngPosGenStdPathDef>(*paths, "t.tpr#lift");
    ASSERT_TRUE(path);
    EXPECT_EQ(path->GetModeCount(true), 1);
    EXPECT_EQ(path->GetModeName(true, 0), "lift");
    EXPECT_FLOAT_EQ(path->GetModeDuration(true, 0), 4);
    const Transf parent{{10, 0, 0}, {0, 0, 0, 1}};
    const Transf local{{0, 1, 0}, {0, 0, 0, 1}};
    const struct {
        const char* what;
        std::vector<float> phases;
        Transf local;
        std::vector<Transf> parents;
        // Following a point off the origin makes rotation visible. At phase 0.75 the path is
        // midway between the second and third keys: a quarter turn carries (1, 0, 0) to (0, 1, 0),
        // and the lift of 2 gives (0, 1, 2).
        Vec3 where;  // where the output carries (1, 0, 0)
    } cases[] = {
        {"no mode: the first key", {}, {}, {}, {1, 0, 0}},
        {"a quarter: half way up", {0.25f}, {}, {}, {1, 0, 1}},
        {"the middle key", {0.5f}, {}, {}, {1, 0, 2}},
        {"three quarters: a quarter turn about z", {0.75f}, {}, {}, {0, 1, 2}},
        {"the end: a half turn", {1}, {}, {}, {-1, 0, 2}},
        {"beyond the end clamps", {3}, {}, {}, {-1, 0, 2}},
        {"after the local transform and the parent", {0.5f}, local, {parent}, {11, 1, 2}},
    };
    for (const auto& c : cases) {
        GenInput in;
        in.phases = c.phases;
        // Most cases leave this value-initialized, and the expected places show that it then
        // changes nothing.
        in.local = c.local;
        in.parents = c.parents;
        const std::vector<Transf> out = Run(*path, in);
        ASSERT_EQ(out.size(), 1u) << c.what;
        ExpectNear(out[0].TransformPoint({1, 0, 0}), c.where, c.what);
    }
}

}  // namespace
