/*
 * Runs v3d_CUtilQlmExtract and v3d_CUtilQlmEnumExtract over chunks built by hand and checks both
 * the values they return and the exact reports they make. The fixture fills `chunk`, Assign builds
 * the extractor's own sorted table from it and reports duplicates at once, the Extract and Get
 * calls take fields out of that table, and Finish reports what is left. Because reports come from
 * three stages, the tests compare whole lists and so pin their order too. Fields must be added
 * before Assign, and Finish has to come last, since it leaves nothing to extract.
 */
#include "util/quilm/extract.h"

#include <string>
#include <vector>

#include "util/quilm/report_lines.h"

namespace {

// The chunk's own position. Reports about a field that is missing or already taken carry this one,
// while reports about a field's contents carry the field's position.
constexpr const char* kChunkInfo = "cfg.qlm|1,1";

class QlmExtractTest : public ::testing::Test {
protected:
    // Appends a field named name at the position info, with values given as "i" ints, "f" floats,
    // "s" strings and "c" chunks: Add("x", "p", {"i1", "i2"}).
    v3d_CUtilQlmField* Add(const char* name, const char* info, std::initializer_list<const char*> values = {}) {
        // The local pointer ends with the function, so the bare pointer returned below stays good
        // only as long as chunk->m_Fields holds the field.
        v3d_CUtilQlmFieldPtr field(new v3d_CUtilQlmField);
        field->m_Name = name;
        field->m_Info = info;
        for (const char* v : values) {
            // Strings skip two characters and other kinds one: "s:door" gives "door" and "i12"
            // gives "12". For "c" the text is empty and unused. A value must have at least its
            // kind letter, or this would start behind the terminator.
            const std::string text(v + (v[0] == 's' ? 2 : 1));  // "s:" before a string
            switch (v[0]) {
                case 'i': field->m_Ints.PushBack(std::stoi(text)); break;
                case 'f': field->m_Floats.PushBack(std::stof(text)); break;
                case 's': field->m_Strs.PushBack(v3d_CUtilStr(text.c_str())); break;
                case 'c': field->m_Chunks.PushBack(QlmChunk_New()); break;
            }
        }
        chunk->m_Fields.PushBack(field);
        return field.Get();
    }
    void AddNullSlot() { chunk->m_Fields.PushBack(v3d_CUtilQlmFieldPtr()); }

    std::vector<std::string> Reports() const { return ReportLines(rec); }
    using Lines = std::vector<std::string>;

    // Built by a lambda because the position has to be set after the chunk is made. Each test has
    // its own fixture, so fields added in one never reach another.
    v3d_CUtilQlmChunkPtr chunk = [] {
        v3d_CUtilQlmChunkPtr c = QlmChunk_New();
        c->m_Info = kChunkInfo;
        return c;
    }();
    MsgRecorder rec;
    // Declared last and therefore destroyed first, while the recorder whose handler it was given
    // still exists.
    v3d_CUtilQlmExtract ex;
};

TEST_F(QlmExtractTest, FinishReportsEveryFieldNotTakenAtItsOwnPositionInNameOrder) {
    Add("b", "cfg.qlm|2,1", {"i1"});
    Add("a", "cfg.qlm|3,1", {"i2"});
    Add("d", "cfg.qlm|4,1", {"i3"});
    Add("c", "cfg.qlm|5,1", {"i4"});
    ex.Assign(rec.Handler(), chunk);
    EXPECT_EQ(ex.GetInfo(), kChunkInfo);
    // Taking "a" and "c", the fields at the second and fourth places, leaves "b" and "d" for
    // Finish. Their values differ, so a mix-up of fields would show.
    EXPECT_EQ(ex.ExtractInt("a", true, 0), 2);
    EXPECT_EQ(ex.ExtractInt("c", true, 0), 4);
    EXPECT_TRUE(rec.errors.empty());

    ex.Finish();
    EXPECT_EQ(Reports(), (Lines{"field_unknown cfg.qlm|2,1 b", "field_unknown cfg.qlm|4,1 d"}));
    EXPECT_EQ(rec.errors[0].msg.FormatText(), "cfg.qlm|2,1: Unknown field name \"b\".");

    // The first Finish emptied the table, so a second one adds nothing and the count stays at 2.
    // Asking for "b" afterwards is a plain miss: silent when optional, and "not found" rather than
    // "already extracted" when required.
    ex.Finish();
    EXPECT_EQ(rec.ErrorCount(), 2);
    EXPECT_EQ(ex.ExtractInt("b", false, 7), 7);
    EXPECT_EQ(ex.ExtractInt("b", true, 7), 7);
    EXPECT_EQ(Reports().back(), "field_not_found cfg.qlm|1,1 b");
}

// Which of several equal names survives follows the heap sort, worked out by hand: [x1 x2] sorts to
// [x2 x1]; [x1 x2 x3] to [x2 x3 x1]; [b1 a b2] to [a b2 b1]. A null slot is no definition: it is never
// reported, yet it takes part in the sort.
TEST_F(QlmExtractTest, DuplicatesAreReportedAgainstTheirSortedPredecessorAndTheHeapSortPicksTheSurvivor) {
    // In each run of equal names the first in sorted order survives, and every later one is
    // reported with its own position, the name and its predecessor's position. Three x's sort to
    // [x2 x3 x1]: x3 is reported against x2, then x1 against x3, and x2 remains.
    const struct {
        std::vector<std::pair<const char*, int>> fields;  // name and value; the value is its position
        const char* name;
        int survivor;
        // What Assign alone reports; `unknown` below is what Finish adds after the survivor has
        // been taken.
        Lines reports;
        Lines unknown;
    } cases[] = {
        {{{"x", 1}, {"x", 2}}, "x", 2, {"field_multiple p1 x p2"}, {}},
        // The third names the second, which is already removed but keeps its position.
        {{{"x", 1}, {"x", 2}, {"x", 3}}, "x", 2, {"field_multiple p3 x p2", "field_multiple p1 x p3"}, {}},
        {{{"b", 1}, {"a", 2}, {"b", 3}}, "b", 3, {"field_multiple p1 b p3"}, {"field_unknown p2 a"}},
        {{{nullptr, 0}, {"x", 2}, {nullptr, 0}, {"x", 4}, {nullptr, 0}}, "x", 4, {"field_multiple p2 x p4"}, {}},
        {{{nullptr, 0}, {nullptr, 0}, {"y", 3}}, "y", 3, {}, {}},
    };
    for (const auto& c : cases) {
        // The cases share one fixture, so the slots and the recorded errors of the previous case
        // have to go before Reports() can be compared whole.
        chunk->m_Fields.Reset();
        rec.errors.clear();
        for (const auto& [name, value] : c.fields) {
            if (name == nullptr) {
                AddNullSlot();
            } else {
                const std::string pos = "p" + std::to_string(value);
                // The temporary string lives until the end of this full expression, which covers
                // the whole call to Add.
                Add(name, pos.c_str(), {("i" + std::to_string(value)).c_str()});
            }
        }
        ex.Assign(rec.Handler(), chunk);
        EXPECT_EQ(Reports(), c.reports) << c.survivor;

        v3d_CUtilStr info;
        int value = 0;
        // This overload also hands out the position of the field it read. With the value it shows
        // which duplicate survived: 3 must come with "p3".
        ex.ExtractInt(value, info, c.name, true, -1);
        EXPECT_EQ(value, c.survivor);
        EXPECT_EQ(info, ("p" + std::to_string(c.survivor)).c_str());
        // The survivor can be taken once. A second request gives the default and a report at the
        // chunk's position, and does not fall back to one of the removed duplicates.
        EXPECT_EQ(ex.ExtractInt(c.name, true, -1), -1);
        EXPECT_EQ(Reports().back(), std::string("field_already_extracted cfg.qlm|1,1 ") + c.name);

        // Removed duplicates and null slots are no unknown fields; only the other names are.
        const std::size_t before = rec.errors.size();
        ex.Finish();
        const Lines all = Reports();
        EXPECT_EQ(Lines(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()), c.unknown) << c.name;
    }
}

TEST_F(QlmExtractTest, MissingFieldsGiveTheirDefaultsAndOnlyRequiredOnesAreReportedAtTheChunk) {
    Add("here", "cfg.qlm|2,3", {"s:v"});
    ex.Assign(rec.Handler(), chunk);

    // Starts with a value of its own to show that a miss overwrites it: without a field, the
    // position handed out is the chunk's.
    v3d_CUtilStr info = "old";
    int i = 0;
    ex.ExtractInt(i, info, "gone", false, 5);
    EXPECT_EQ(i, 5);
    EXPECT_EQ(info, kChunkInfo);
    EXPECT_TRUE(rec.errors.empty());

    ex.ExtractInt(i, info, "gone", true, 6);
    EXPECT_EQ(i, 6);
    EXPECT_EQ(Reports(), Lines{"field_not_found cfg.qlm|1,1 gone"});
    EXPECT_EQ(rec.errors[0].msg.FormatText(), "cfg.qlm|1,1: Required field \"gone\" not found in this chunk.");

    // An empty name finds nothing and says nothing, also when required.
    EXPECT_EQ(ex.ExtractInt("", true, 8), 8);
    // A null name is treated as the empty one: default returned, error count still 1.
    EXPECT_EQ(ex.ExtractInt(nullptr, true, 8), 8);
    EXPECT_EQ(rec.ErrorCount(), 1);
    EXPECT_EQ(ex.ExtractStr("here", true, "d"), "v");
}

TEST_F(QlmExtractTest, NullChunkGivesEveryDefaultWithoutAnyReport) {
    // Gives the first Assign a field that nobody takes, so the second has something to drop.
    Add("x", "p", {"i1"});
    ex.Assign(rec.Handler(), chunk);
    ex.Assign(rec.Handler(), nullptr);  // drops the old table unreported
    EXPECT_EQ(ex.GetInfo(), "");
    EXPECT_EQ(ex.ExtractInt("x", true, 3), 3);
    EXPECT_FALSE(ex.ExtractChunk("c", true));
    EXPECT_EQ(ex.ExtractVec3f("v", true, {1, 2, 3}), (v3d_CUtilVec3<float>{1, 2, 3}));
    ex.Finish();
    EXPECT_TRUE(rec.errors.empty());
}

// What a listener hears: each key with its kind, whether it is required and its default as Quilm text,
// whether or not the chunk holds it; an empty name is no key, nor one asked for while muted.
TEST_F(QlmExtractTest, TheListenerHearsEveryKeyAskedForWithItsKindAndDefault) {
    struct Listener final : v3d_CUtilQlmExtractListener {
        void OnKey(std::string_view name, std::string_view kind, bool required, std::string_view fallback) override {
            heard.push_back(std::string(name) + " " + std::string(kind) + (required ? " required " : " ") +
                            std::string(fallback));
        }
        Lines heard;
    } listener;
    Add("speed", "p", {"f2.5"});
    ex.Assign(rec.Handler(), chunk);
    // The listener is set through a free function and not on the extractor, and it is a local
    // object. It must therefore be unset again before this test ends.
    v3d_UtilQlmSetExtractListener(&listener);
    int count = 0;
    float speed = 0;
    bool on = false;
    v3d_CUtilStr mesh;
    v3d_CUtilQlmExtract::Vec3f at;
    v3d_CUtilArray<int> ids;
    ex.Get("count", count, 3).Require("speed", speed, 1.0F).Get("on", on, true).Get("mesh", mesh, "a b");
    ex.Get("at", at, {1, 0.5F, -2}).Get("ids", ids).Get("", count);
    {
        // The mutes need names: an unnamed object would be destroyed at the end of its own
        // statement and mute nothing. Two are nested to show that muting may be repeated before
        // "helper_key" is asked for.
        const v3d_CUtilQlmExtractListenerMute helper;
        const v3d_CUtilQlmExtractListenerMute nested;
        ex.Get("helper_key", count);
    }
    (void)ex.ExtractField("raw", false);
    v3d_UtilQlmSetExtractListener(nullptr);
    // Asked for after the listener was removed, so "later" must be absent from the list below.
    ex.Get("later", count);
    // Defaults appear in Quilm's notation: floats keep a decimal (1 becomes "1.0"), true is "1",
    // and strings are quoted. Arrays and raw fields have no default, which leaves the blank after
    // the kind at the end of the line.
    EXPECT_EQ(listener.heard, (Lines{"count int 3", "speed float required 1.0", "on bool 1", "mesh string \"a b\"",
                                     "at vec3 1.0 0.5 -2.0", "ids int array ", "raw field "}));
    EXPECT_EQ(speed, 2.5F) << "listening changes nothing";
}

TEST_F(QlmExtractTest, WrongKindsAreReportedAtTheFieldAndGiveTheDefault) {
    using V3 = v3d_CUtilVec3<float>;
    using V4 = v3d_CUtilVec4<float>;
    Add("b2", "p1", {"i2"});
    Add("b0", "p2", {"i0"});
    Add("i_f", "p3", {"f1.5"});
    Add("f_i", "p4", {"i3"});
    Add("v3_ints", "p5", {"i1", "i2", "i3"});
    Add("v3_four", "p6", {"f1", "f2", "f3", "f4"});
    Add("v3_ok", "p7", {"f1", "f2", "f3"});
    Add("v4_ok", "p8", {"f1", "f2", "f3", "f4"});
    // Holds four floats and a string besides, so counting the floats is not enough to accept it as
    // a vector.
    Add("v4_mixed", "p9", {"f1", "f2", "f3", "f4", "s:x"});
    ex.Assign(rec.Handler(), chunk);

    // Every request here is optional, yet a wrong kind is reported all the same; `required`
    // matters only for a field that is missing.
    EXPECT_TRUE(ex.ExtractBool("b2", false, false));  // reported, and still true
    EXPECT_FALSE(ex.ExtractBool("b0", false, true));
    EXPECT_EQ(ex.ExtractInt("i_f", false, -1), -1);
    EXPECT_EQ(ex.ExtractFloat("f_i", false, -1.5f), -1.5f);  // an int never passes for a float
    // Nines occur in none of the fields, so a result of nines can only be the default.
    const V3 d3{9, 9, 9};
    EXPECT_EQ(ex.ExtractVec3f("v3_ints", false, d3), d3);
    EXPECT_EQ(ex.ExtractVec3f("v3_four", false, d3), d3);
    EXPECT_EQ(ex.ExtractVec3f("v3_ok", false, d3), (V3{1, 2, 3}));
    const V4 d4{9, 9, 9, 9};
    EXPECT_EQ(ex.ExtractVec4f("v4_ok", false, d4), (V4{1, 2, 3, 4}));
    EXPECT_EQ(ex.ExtractVec4f("v4_mixed", false, d4), d4);
    EXPECT_EQ(Reports(),
              (Lines{"field_boolval p1 b2", "field_single_int p3 i_f", "field_single_float p4 f_i",
                     "field_vec3fcomp p5 v3_ints", "field_vec3fcomp p6 v3_four", "field_vec4fcomp p9 v4_mixed"}));
    EXPECT_EQ(rec.errors[3].msg.FormatText(), "p5: Field \"v3_ints\" has not three float valus.");
    EXPECT_EQ(rec.errors[5].msg.FormatText(), "p9: Field \"v4_mixed\" has not four float values.");

    // A vector that is missing or taken before adds nothing to the lookup's own report.
    rec.errors.clear();
    EXPECT_EQ(ex.ExtractVec4f("none", false, d4), d4);
    EXPECT_EQ(ex.ExtractVec4f("none", true, d4), d4);
    // "v3_ok" was read successfully above. Taking it again is reported even though it is optional,
    // unlike the optional miss of "none" two lines up.
    EXPECT_EQ(ex.ExtractVec3f("v3_ok", false, d3), d3);
    EXPECT_EQ(Reports(), (Lines{"field_not_found cfg.qlm|1,1 none", "field_already_extracted cfg.qlm|1,1 v3_ok"}));
}

TEST_F(QlmExtractTest, ArraysAndSetsShareTheTreesValues) {
    Add("ints", "p1", {"i3", "i1", "i3"});
    Add("names", "p2", {"s:b", "s:a", "s:b"});
    Add("subs", "p3", {"c", "c"});
    Add("mixed", "p4", {"i1", "f2"});
    ex.Assign(rec.Handler(), chunk);

    // Filled beforehand, as is the set below, to show that extraction replaces the old contents
    // instead of adding to them.
    v3d_CUtilArray<int> ints{7};
    ex.ExtractIntArray(ints, "ints", true);
    EXPECT_EQ(ints, (v3d_CUtilArray<int>{3, 1, 3}));
    v3d_CUtilSet<v3d_CUtilStr> set;
    set.InsertUnique("old");
    v3d_CUtilStr info;
    ex.ExtractStrSet(set, info, "names", true);
    // The set walks its strings in order and holds each once, so b, a, b comes out as a, b without
    // "old".
    std::vector<std::string> got;
    for (const v3d_CUtilStr& s : set) got.emplace_back(s.View());
    EXPECT_EQ(got, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(info, "p2");
    v3d_CUtilQlmChunkArray subs;
    ex.ExtractChunkArray(subs, "subs", true);
    ASSERT_EQ(subs.GetCount(), 2);
    // The same chunk object as in the tree, not a copy. Finding it in slot 2 also relies on Assign
    // leaving the order of the chunk's own fields alone.
    EXPECT_EQ(subs.GetAt(1), chunk->m_Fields.GetAt(2)->m_Chunks.GetAt(1));
    // A field of the wrong kind must still clear the array; the 1 may not survive as if it had
    // been read.
    v3d_CUtilArray<float> floats{1.f};
    ex.ExtractFloatArray(floats, "mixed", true);
    EXPECT_TRUE(floats.IsEmpty());
    EXPECT_EQ(Reports(), Lines{"field_only_float p4 mixed"});
}

TEST_F(QlmExtractTest, ReportsKeepTheirOrderAndAreThrownWithoutHandler) {
    Add("z", "p1", {"i1"});
    Add("z", "p2", {"i1"});
    Add("a", "p3", {"s:x"});
    Add("q", "p4", {"i1"});
    Add("m", "p5", {"i1"});
    ex.Assign(rec.Handler(), chunk);
    // A field read as the wrong kind counts as taken: "a" is reported here and does not return
    // among the unknown fields of Finish.
    ex.ExtractInt("a", false, 0);
    ex.ExtractInt("need", true, 0);
    ex.Finish();
    EXPECT_EQ(Reports(), (Lines{"field_multiple p1 z p2", "field_single_int p3 a", "field_not_found cfg.qlm|1,1 need",
                                "field_unknown p5 m", "field_unknown p4 q", "field_unknown p2 z"}));

    try {
        // The constructor with a chunk does the work of Assign. The chunk is unchanged by the
        // extraction above, so the duplicate "z" is met again, and with a null handler its report
        // arrives as an exception.
        v3d_CUtilQlmExtract thrower(nullptr, chunk);
        ADD_FAILURE() << "a duplicate without handler is thrown";
    } catch (const v3d_CUtilMsg& msg) {
        EXPECT_EQ(ReportLine(msg), "field_multiple p1 z p2");
    }
}

TEST(QlmEnumExtractTest, UnknownValueListsTheNamesTriedEscaped) {
    MsgRecorder rec;
    v3d_CUtilQlmEnumExtract e;
    e.Init(rec.Handler(), "p|3,4", "Loop");
    EXPECT_FALSE(e.Match(""));
    // Names are compared with case, so "loop" does not match "Loop". Every name tried is kept for
    // the report, the matching one included.
    EXPECT_FALSE(e.Match("loop"));
    EXPECT_FALSE(e.Match("it's \"x\"\\\n\xC3\xA9"));
    EXPECT_TRUE(e.Match("Loop"));
    e.ReportUnknown();
    ASSERT_EQ(rec.ErrorCount(), 1);
    EXPECT_EQ(rec.errors[0].msg.m_Code, "util/quilm/util_qlm_extract.enum_unknown");
    // The two bytes C3 A9 are UTF-8 for U+00E9 and are listed as \xe9. FormatText then escapes the
    // argument again, which doubles its backslashes but leaves the quotes as they are.
    EXPECT_EQ(rec.errors[0].msg.GetArg(2), "'' 'loop' 'it\\'s \\\"x\\\"\\\\\\n\\xe9' 'Loop'");
    EXPECT_EQ(rec.errors[0].msg.FormatText(),
              "p|3,4: Unknown enumeration value \"Loop\". Allowed values are: '' 'loop' 'it\\\\'s \\\\\"x\\\\\"\\\\\\\\"
              "\\\\n\\\\xe9' 'Loop'.");

    // Without a position nothing is collected.
    e.Init(rec.Handler(), "", "x");
    e.Match("a");
    e.ReportUnknown();
    // The report is still made, as the second error, but its list is empty: "a" was not collected
    // and the names from the first Init are gone.
    EXPECT_EQ(rec.errors[1].msg.GetArg(2), "");
}

enum class Mode { Loop, Once, PingPong };

// How a component reads its set-up: one line per key.
struct Settings {
    // Get without a default keeps the value the member already has, so the initial values here are
    // the defaults. Speed is the exception: Read passes 1.5, which replaces the 0.
    float speed = 0;
    int count = 4;
    bool visible = true;
    v3d_CUtilStr target;
    v3d_CUtilStr label = "none";
    v3d_CUtilVec3<float> offset{0, 0, 1};
    v3d_CUtilQlmChunkPtr mesh;
    v3d_CUtilArray<int> ids;
    Mode mode = Mode::Once;
    Mode backup = Mode::Once;

    void Read(v3d_CUtilMsgHandler* handler, const v3d_CUtilQlmChunkPtr& chunk) {
        static constexpr v3d_UtilQlmEnumItem<Mode> kModes[] = {
            {"loop", Mode::Loop}, {"once", Mode::Once}, {"pingpong", Mode::PingPong}};
        // The extractor is a temporary that lives until the end of this statement, so the whole
        // chain has to stay in one expression. Finish must be last, because any key read after it
        // would already have been reported as unknown. The order of the calls is also the order of
        // the reports.
        v3d_CUtilQlmExtract(handler, chunk)
            .Get("speed", speed, 1.5f)
            .Get("count", count)
            .Get("visible", visible)
            .Require("target", target)
            .Get("label", label)
            .Get("offset", offset)
            .Require("mesh", mesh)
            .Get("ids", ids)
            .GetEnum("mode", mode, kModes)
            .GetEnum("backup", backup, {{"loop", Mode::Loop}, {"once", Mode::Once}})
            .Finish();
    }
};

TEST_F(QlmExtractTest, SetUpChainReadsKeysWithTheirDefaults) {
    Add("count", "p1", {"i9"});
    Add("target", "p2", {"s:door"});
    Add("offset", "p3", {"f1", "f2", "f3"});
    Add("ids", "p4", {"i5", "i6"});
    Add("mode", "p5", {"s:pingpong"});
    // A name that `mode` could not use either and `backup` does not list. The member keeps Once,
    // and the report shows the empty name tried before the listed ones.
    Add("backup", "p6", {"s:twice"});
    // A misspelt key shows up twice: speed silently gets its default 1.5, and Finish names the
    // unused field at p7.
    Add("spede", "p7", {"f2"});
    Settings s;
    s.Read(rec.Handler(), chunk);

    EXPECT_EQ(s.speed, 1.5f);
    EXPECT_EQ(s.count, 9);
    EXPECT_TRUE(s.visible);
    EXPECT_EQ(s.target, "door");
    EXPECT_EQ(s.label, "none");
    EXPECT_EQ(s.offset, (v3d_CUtilVec3<float>{1, 2, 3}));
    EXPECT_FALSE(s.mesh);
    EXPECT_EQ(s.ids, (v3d_CUtilArray<int>{5, 6}));
    EXPECT_EQ(s.mode, Mode::PingPong);
    EXPECT_EQ(s.backup, Mode::Once);
    EXPECT_EQ(Reports(), (Lines{"field_not_found cfg.qlm|1,1 mesh", "enum_unknown p6 twice '' 'loop' 'once'",
                                "field_unknown p7 spede"}));

    // A second extractor over the same chunk finds "count" and "target" again, since taking a
    // field changes only the extractor's table. GetLastInfo follows the latest request: the
    // chunk's position after a miss, the field's own after a hit.
    v3d_CUtilQlmExtract chain(rec.Handler(), chunk);
    int count = 0;
    chain.Get("count", count).Get("nothing", count);
    EXPECT_EQ(chain.GetLastInfo(), kChunkInfo);
    chain.Get("target", s.target);
    EXPECT_EQ(chain.GetLastInfo(), "p2");
}

}  // namespace
