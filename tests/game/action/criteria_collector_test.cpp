/*
 * Drives a criteria collector through its whole work: reading its configuration, taking values by
 * command, polling collections from another actor and asking an actor directly at each look-up.
 * Source plays that other actor and logs what it is asked, so the tests can check both the values
 * in the map and the exact sequence of calls. Source has to be made before the collector, which
 * resolves its actors while it is being configured.
 */
#include "game/action/criteria_collector.h"

#include "game/action/action_fixture.h"
#include "game/action/condition.h"

namespace {

/// Answers a collector's calls: a check flag per check command, a chunk of values, and whether the
/// key selected last is one of the finished quests. Writes the calls it gets into the fixture's log.
class Source : public v3d_CFrmActor {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override {
        m_scope = scope;
        v3d_CFrmConfig cfg(*this, scope, param);
        cfg.Name().Finish();
        cfg.Register(m_entry);
    }
    // "is_done" answers 7 rather than 0 for a key other than "q1", to show that the collector
    // accepts 1 alone as a yes. "items_changed" follows the test's flag, and any other check
    // command answers 1, so the slow collection is fetched as soon as its interval allows.
    int intCall(V3D_FRM_SLOT_PARAMS()) override {
        v3d_FrmUnused(sender);
        CallLog().push_back("intCall " + Text(info) + " " + cmd.GetChars());
        if (cmd == "is_done") return m_selected == "q1" ? 1 : 7;
        return cmd == "items_changed" ? changed : 1;
    }
    // Ignores the command and hands the same chunk to whichever collection asks, or null while the
    // test has set none.
    v3d_CUtilQlmChunkPtr chunkCall(V3D_FRM_SLOT_PARAMS()) override {
        v3d_FrmUnused(sender);
        CallLog().push_back("chunkCall " + Text(info) + " " + cmd.GetChars());
        return answer;
    }
    void callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) override {
        v3d_FrmUnused(sender);
        CallLog().push_back("callStr " + Text(info) + " " + cmd.GetChars() + " " + Text(param));
        // Remembered for the "is_done" that follows: a direct look-up takes two calls, first the
        // key and then the question.
        m_selected = param;
    }

    // The answer to "items_changed"; at 0 the collector asks but does not fetch.
    int changed = 0;
    v3d_CUtilQlmChunkPtr answer;

private:
    v3d_CUtilPtr<v3d_CFrmAdmin> m_scope;
    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilStr m_selected;
};

// Mixes good and bad entries in each section. "stance", "items", "slow" and "quest" are usable;
// the others have an empty collection or key, or name the actor "nobody", and give one report
// apiece in the order written.
constexpr const char* kCollector = R"(
name "criteria"
manualmaps { collection "stance" key "armed" val 1 } { collection "" key "x" val 1 } { collection "s" key "" val 2 }
collectmaps
    { actor "source" cmd "get_items" cmd_check "items_changed" collection "items" }
    { actor "source" cmd "get_items" cmd_check "slow_changed" collection "slow" checkinterval 1.0 }
    { actor "nobody" cmd "c" cmd_check "k" collection "lost" }
    { actor "source" cmd "c" cmd_check "k" collection "" }
collectmapsdirect
    { actor "source" init_cmd "select" query_cmd "is_done" collection "quest" }
    { actor "nobody" init_cmd "i" query_cmd "q" collection "q2" }
    { actor "source" init_cmd "i" query_cmd "q" collection "" }
)";

class CriteriaTest : public ActionTest {
protected:
    CriteriaTest() {
        source = Init<Source>("name \"source\"", "source");
        collector = Init<zt_CModCriteriaCollector>(kCollector, "criteria");
        map = collector->GetCriteriaMap();
    }

    int Lookup(const char* collection, const char* key) const { return map->LookupValue(collection, key); }

    v3d_CUtilPtr<Source> source;
    v3d_CUtilPtr<zt_CModCriteriaCollector> collector;
    // A plain pointer to the collector's map; a test that drops the collector must first take a
    // counted pointer of its own.
    zt_CUtilCritMap* map = nullptr;
};

TEST_F(CriteriaTest, BadEntriesAreReportedAndSkipped) {
    const std::string manual = "vorak_ext/mod/action/criteriacollect.manual_entry_error";
    const std::string missing = "vorak_ext/mod/action/criteriacollect.missing_actor";
    // Two reports from the manual entries, then a missing actor and an empty collection from the
    // polled ones, and the same pair from the direct ones.
    EXPECT_EQ(TakeCodes(), (std::vector<std::string>{manual, manual, missing, manual, missing, manual}));
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(collector->IsActive());
    EXPECT_EQ(Lookup("stance", "armed"), 1);
    EXPECT_EQ(Lookup("stance", "unset"), 0);
    // A look-up tells two cases apart: -1 when there is no such collection, 0 when the collection
    // exists but has no such key. The skipped entries must give -1, which shows that no empty
    // collection was left behind.
    EXPECT_EQ(Lookup("", "x"), -1);
    EXPECT_EQ(Lookup("s", ""), -1);
    EXPECT_EQ(Lookup("lost", "k"), -1);
    EXPECT_EQ(Lookup("items", "a"), 0) << "empty until refreshed";
    EXPECT_EQ(collector->objCall("test", nullptr, "get_criteria_map").Get(), map);
    v3d_FrmLines lines;
    collector->DumpInfo(lines);
    EXPECT_EQ(lines, (v3d_FrmLines{"Criteria collections:", "Not implemented!"}));
}

TEST_F(CriteriaTest, FloatCommandsSetManualValuesTruncated) {
    rec.errors.clear();
    // The command is split at its first colon, so "new:k:sub" sets key "k:sub" in "new". Fractions
    // are cut towards zero, -2.9 to -2, and values beyond int stop at its limits. Unlike the
    // configuration, this way accepts an empty collection or key. The lowest int is written as a
    // difference because 2147483648 does not fit an int literal.
    const struct {
        const char* cmd;
        float value;
        const char* collection;
        const char* key;
        int stored;
    } cases[] = {
        {"stance:armed", 2.9f, "stance", "armed", 2}, {"stance:armed", -2.9f, "stance", "armed", -2},
        {"new:k:sub", 7.5f, "new", "k:sub", 7},       {"new:", 1e20f, "new", "", 2147483647},
        {":x", -1e20f, "", "x", -2147483647 - 1},
    };
    for (const auto& c : cases) {
        collector->callFloat("test", nullptr, c.cmd, c.value);
        EXPECT_EQ(Lookup(c.collection, c.key), c.stored) << c.cmd << " " << c.value;
    }
    EXPECT_EQ(rec.ErrorCount(), 0);

    // "items" is filled by polling, so a manual value is refused and the old 0 stays.
    collector->callFloat("test", nullptr, "items:a", 3);
    EXPECT_EQ(TakeCodes(), std::vector<std::string>{"util/util.critmap.restricted_collection"});
    EXPECT_EQ(Lookup("items", "a"), 0);
    // Without a colon the text names no collection and counts as an unknown command.
    collector->callFloat("test", nullptr, "plain", 3);
    EXPECT_EQ(TakeCodes(), std::vector<std::string>{"frm/actor/frm_actor_.unknown_cmd"});

    collector->call("test", nullptr, "do_complete_update");
    EXPECT_TRUE(collector->IsDirty());
    collector->call("test", nullptr, "clear_dirty");
    EXPECT_FALSE(collector->IsDirty());
}

TEST_F(CriteriaTest, PolledCollectionsRefreshWhenTheirCheckSaysSo) {
    rec.errors.clear();
    // Covers three kinds of entry: "a" is good and 2.7 is cut to 2, the second has an empty key
    // and is left out, and "b" has no value, which is reported and stored as -99.
    source->answer = Chunk(R"(name "items" chunks { key "a" value 2.7 } { key "" value 1.0 } { key "b" })");
    CallLog().clear();
    collector->Action(0.4f);
    EXPECT_EQ(CallLog(), std::vector<std::string>{"intCall criteria items_changed"});
    EXPECT_EQ(Lookup("items", "a"), 0);

    source->changed = 1;
    CallLog().clear();
    collector->Action(0.4f);
    collector->Action(0.4f);
    // Time adds up to 0.4, 0.8 and 1.2 over the three steps, so the slow collection with its
    // interval of 1.0 is first checked in the last one, while "items" has no interval and is
    // checked in each.
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"intCall criteria items_changed", "chunkCall criteria get_items",
                                                   "intCall criteria items_changed", "chunkCall criteria get_items",
                                                   "intCall criteria slow_changed", "chunkCall criteria get_items"}))
        << "the slow collection once its second has passed";
    EXPECT_EQ(Lookup("items", "a"), 2);
    EXPECT_EQ(Lookup("items", ""), 0);
    EXPECT_EQ(Lookup("items", "b"), -99);
    EXPECT_EQ(TakeCodes(), (std::vector<std::string>(3, "util/quilm/util_qlm_extract.field_not_found")))
        << "the missing \"value\" on each of three refreshes";

    // The -99 stored for "b" reaches the condition as a failure mark: the condition is false and
    // reported, not taken for an ordinary nonzero value.
    EXPECT_FALSE(action::EvaluateCondition("items:b", map, rec.Handler(), "anim", false));
    EXPECT_EQ(TakeCodes(), std::vector<std::string>{"vorak_ext/util/util_zantor.unknown_condcheck_error"});

    source->answer = nullptr;
    // Refresh() fetches at once without asking the check command. The old value of "a" has to go
    // even though nothing replaces it.
    map->Refresh("items");
    EXPECT_EQ(Lookup("items", "a"), 0) << "an empty answer leaves the collection empty";
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(CriteriaTest, DirectCollectionsAskTheirActorAtEachLookup) {
    CallLog().clear();
    EXPECT_EQ(Lookup("quest", "q1"), 1);
    EXPECT_EQ(Lookup("quest", "q2"), 0) << "an answer other than 1 is 0";
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"callStr criteria select q1", "intCall criteria is_done",
                                                   "callStr criteria select q2", "intCall criteria is_done"}));
    EXPECT_TRUE(map->Find("quest")->Contains("q1"));

    // Letting go of the fixture's pointer ends the actor, so the collector must notice that it is
    // gone. A look-up then gives 0 and not -1, since the collection itself is still there.
    source.Reset();
    CallLog().clear();
    EXPECT_EQ(Lookup("quest", "q1"), 0);
    // Two seconds are past the slow interval, so both polled collections would be due; neither may
    // call the dead actor.
    collector->Action(2.0f);
    map->Refresh("items");
    EXPECT_TRUE(CallLog().empty()) << "the source has died";

    // Taken before the collector is dropped, as the fixture's plain pointer does not keep the map
    // alive.
    v3d_CUtilPtr<zt_CUtilCritMap> kept = map;
    collector.Reset();
    EXPECT_EQ(kept->LookupValue("stance", "armed"), 1) << "the map outlives its collector";
}

// All three sections fill "stance", and the direct one, read last, wins without a report.
TEST_F(CriteriaTest, ALaterEntryReplacesACollectionOfTheSameName) {
    rec.errors.clear();
    const auto replaced = Init<zt_CModCriteriaCollector>(R"(name "other"
        manualmaps { collection "stance" key "armed" val 1 }
        collectmaps { actor "source" cmd "get_items" cmd_check "k" collection "stance" }
        collectmapsdirect { actor "source" init_cmd "select" query_cmd "is_done" collection "stance" })",
                                                         "other");
    EXPECT_EQ(rec.ErrorCount(), 0);
    EXPECT_EQ(replaced->GetCriteriaMap()->LookupValue("stance", "q1"), 1) << "the direct collection answers";
    // The source answers 7 for "armed", which counts as 0; a 1 here would mean that the manual
    // value was still in place.
    EXPECT_EQ(replaced->GetCriteriaMap()->LookupValue("stance", "armed"), 0);
}

}  // namespace
