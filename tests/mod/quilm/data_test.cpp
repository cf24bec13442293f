/*
 * Drives the data actor through its text commands and compares its tree as dumped text, in which a
 * field is written as its name with its values in brackets. Commands work on state kept in the
 * actor: a select command picks a field, chunk or index, and the following field_ or chunk_
 * commands act on that choice, so their order matters. Reports gather in the fixture's recorder,
 * whose list is cleared before counting anew. The cases cover sources, storing, missing
 * selections, index limits and saved state.
 */
#include "mod/quilm/data.h"

#include <limits>
#include <string>

#include "comp/state/ser_ctx_read.h"
#include "comp/state/ser_ctx_write.h"
#include "frm/actor/actor_ser.h"
#include "mod/quilm/qlm_fixture.h"
#include "platform/temp_dir.h"
#include "util/quilm/tree_dump.h"

namespace {

using QlmDataTest = QlmTest;

// Copies the text, so the result stays valid after the temporary returned by strCall is gone.
std::string Str(const v3d_CUtilStr& s) {
    return std::string(s.View());
}

TEST_F(QlmDataTest, LoadsCreatesByPathStoresInBothFormsAndReloads) {
    TempDir dir;
    dir.WriteFile("level.qlm", "doors { open 0 } title \"Hall\" $");
    v3d_CUtilPtr<v3d_CModQlmData> data = MakeData("name \"data\" file \"" + dir.Path("level.qlm") + "\"");
    ASSERT_TRUE(data);
    EXPECT_EQ(Codes(), std::vector<std::string>{});
    EXPECT_EQ(DumpChunk(data->GetRoot().Get()), "doors({open(0)}) title(\"Hall\")");
    EXPECT_EQ(Str(data->strCall("", user.Get(), "get_qlmformat")), "") << "the format is 0 after set-up";
    EXPECT_EQ(scope->FindActor("data"), data.Get());

    // Only doors exists with a chunk so far; the path adds lock with a chunk and code inside it,
    // and leaves the new field selected for the assignment.
    data->callStr("", user.Get(), "select_field_opt_create", "doors.lock.code");
    data->callInt("", user.Get(), "field_assign_int", 4711);
    EXPECT_EQ(DumpChunk(data->GetRoot().Get()), "doors({open(0) lock({code(4711)})}) title(\"Hall\")");

    struct Form {
        const char* format;
        const char* file;
        std::string head;
    };
    // The length of 21 keeps the zero byte after the 20 characters, which a plain literal would
    // lose; head is a std::string for the same reason.
    const Form forms[] = {
        {"binary", "out.bin", std::string("vorak3d_quilm_binary\0", 21)},
        {"utf8", "out.qlm", "\xEF\xBB\xBF"},
        {"ascii", "plain.qlm", "#"},
    };
    for (const Form& form : forms) {
        SCOPED_TRACE(form.format);
        const v3d_CUtilStr path(std::string_view(dir.Path(form.file)));
        data->callStr("", user.Get(), "set_qlmformat", form.format);
        data->callStr("", user.Get(), "store_file", path);
        EXPECT_EQ(dir.ReadFile(form.file).substr(0, form.head.size()), form.head);
        // Relabelling points the selected field into the written file.
        EXPECT_TRUE(data->strCall("", user.Get(), "field_get_info").View().starts_with(path.View()));

        // The copy starts without a source and under its own name, so its tree and its format can
        // only come from the file just written.
        v3d_CUtilPtr<v3d_CModQlmData> copy = MakeData("name \"copy\"");
        copy->callStr("", user.Get(), "load_file", path);
        EXPECT_EQ(Str(copy->strCall("", user.Get(), "get_qlmformat")), form.format);
        EXPECT_EQ(DumpChunk(copy->GetRoot().Get()), DumpChunk(data->GetRoot().Get()));
        copy->callStr("", user.Get(), "select_field_req", "doors.lock.code");
        EXPECT_EQ(copy->intCall("", user.Get(), "field_access_int"), 4711);
    }
    EXPECT_EQ(Codes(), std::vector<std::string>{});
}

TEST_F(QlmDataTest, EverySourceIsLoadedInOrderAndTwoAreReported) {
    TempDir dir;
    dir.WriteFile("f.qlm", "from \"file\" $");
    resMgr->resources["r.qlm"] = "from \"res\" $";
    // Held to the end of the test, since the actors below find it by its name.
    const v3d_FrmActorPtr source = Create("test.source", "name \"src\" tree { from \"actor\" }");

    v3d_CUtilPtr<v3d_CModQlmData> both =
        MakeData("name \"both\" res \"r.qlm\" file \"" + dir.Path("f.qlm") + "\" src_actor \"src\" src_cmd \"tree\"");
    // Three sources still give a single report, and the file's tree is the one that remains. The
    // request list proves that the resource was asked for as well.
    EXPECT_EQ(Codes(), std::vector<std::string>{"mod/quilm/mod_qlm_data.multiple_init"});
    EXPECT_EQ(rec.errors[0].msg.FormatText(), "cfg.qlm|1,1: More than one data source specified.");
    EXPECT_EQ(DumpChunk(both->GetRoot().Get()), "from(\"file\")");
    EXPECT_EQ(resMgr->requests, std::vector<std::string>{"r.qlm"});
    EXPECT_EQ(both->GetFormat(), 0);

    rec.errors.clear();
    v3d_CUtilPtr<v3d_CModQlmData> shared = MakeData("name \"shared\" src_actor \"src\" src_cmd \"tree\"");
    EXPECT_EQ(shared->GetRoot().Get(), v3d_CompCast<TreeSource>(scope->FindActor("src"))->tree.Get())
        << "an actor's chunk is shared, not copied";
    v3d_CUtilPtr<v3d_CModQlmData> fromRes = MakeData("name \"res\" res \"r.qlm\"");
    EXPECT_EQ(DumpChunk(fromRes->GetRoot().Get()), "from(\"res\")");
    EXPECT_EQ(rec.ErrorCount(), 0);

    MakeData("name \"gone\" res \"missing.qlm\"");
    EXPECT_EQ(Codes(), std::vector<std::string>{"test.res_missing"});
}

TEST_F(QlmDataTest, MissingSelectionAnswersNeutrallyWithoutReports) {
    v3d_CUtilPtr<v3d_CModQlmData> data = MakeData();
    data->callChunk("", user.Get(), "set_root", ParseQlm("a 1").Get());
    // The tree has only a, so the path fails at b and no field is selected; no chunk has been
    // selected either.
    data->callStr("", user.Get(), "select_field_req", "b.c");
    EXPECT_EQ(rec.ErrorCount(), 1) << "the path reports the missing field once";
    rec.errors.clear();

    const char* intQueries[] = {"field_is_existing",      "field_access_int",         "field_get_int_at",
                                "field_is_single_int",    "field_is_only_chunk",      "field_get_str_count",
                                "field_access_int_count", "field_access_chunk_count", "chunk_is_existing",
                                "chunk_get_field_count"};
    for (const char* cmd : intQueries) EXPECT_EQ(data->intCall("", user.Get(), cmd), 0) << cmd;
    EXPECT_EQ(data->floatCall("", user.Get(), "field_access_float"), 0.0f);
    EXPECT_EQ(data->floatCall("", user.Get(), "field_get_float_at"), 0.0f);
    for (const char* cmd : {"field_access_str", "field_get_str_at", "field_get_info", "field_get_name",
                            "chunk_get_info", "chunk_get_field_name_at"}) {
        EXPECT_EQ(Str(data->strCall("", user.Get(), cmd)), "") << cmd;
    }
    for (const char* cmd : {"field_access_chunk", "field_get_chunk_at", "chunk_get_selected"}) {
        EXPECT_EQ(data->chunkCall("", user.Get(), cmd), nullptr) << cmd;
    }
    // Commands that edit must do nothing as well, which the dump below shows: the root keeps its
    // one field a.
    for (const char* cmd : {"field_reset", "field_insert_chunk_empty_at", "field_delete_chunk_at", "reset_field",
                            "chunk_insert_field_at", "chunk_delete_field_at"}) {
        data->call("", user.Get(), cmd);
    }
    data->callInt("", user.Get(), "field_set_int_at", 1);
    data->callStr("", user.Get(), "field_set_name", "x");
    EXPECT_EQ(DumpChunk(data->GetRoot().Get()), "a(1)");
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(QlmDataTest, QueriesReadTheSelectedFieldAndChunk) {
    v3d_CUtilPtr<v3d_CModQlmData> data = MakeData();
    // Values are kept by kind, so mix holds the ints 1 and 2, the float 2.5, one string and one
    // empty chunk, each list with its own indexes.
    data->callChunk("", user.Get(), "set_root", ParseQlm("mix 1 2 2.5 \"s\" {} solo 7 sub { x 1 y 2 }").Get());
    data->callStr("", user.Get(), "select_field_req", "mix");
    data->callInt("", user.Get(), "select_idx", 1);
    struct IntCase {
        const char* cmd;
        int expected;
    };
    const IntCase cases[] = {
        {"field_is_existing", 1},        {"field_get_int_at", 2},      {"field_is_single_int", 0},
        {"field_is_only_int", 0},        {"field_get_int_count", 2},   {"field_get_float_count", 1},
        {"field_get_str_count", 1},      {"field_get_chunk_count", 1}, {"field_access_int_count", 2},
        {"field_access_chunk_count", 1},
    };
    for (const IntCase& c : cases) EXPECT_EQ(data->intCall("", user.Get(), c.cmd), c.expected) << c.cmd;
    EXPECT_EQ(data->floatCall("", user.Get(), "field_get_float_at"), 0.0f) << "index 1 is beyond the one float";
    EXPECT_EQ(Str(data->strCall("", user.Get(), "field_get_name")), "mix");
    EXPECT_EQ(Str(data->strCall("", user.Get(), "field_get_info")), "cfg.qlm|1,1");
    // The two access counts reported the other kinds; the plain counts did not.
    EXPECT_EQ(Codes().size(), 2u);

    rec.errors.clear();
    data->callStr("", user.Get(), "select_field_req", "solo");
    EXPECT_EQ(data->intCall("", user.Get(), "field_is_single_int"), 1);
    EXPECT_EQ(data->intCall("", user.Get(), "field_access_int"), 7);
    // The int 7 is not converted: the float access answers 0 and reports the mismatch.
    EXPECT_EQ(data->floatCall("", user.Get(), "field_access_float"), 0.0f);
    EXPECT_EQ(rec.ErrorCount(), 1) << "an int is no float";

    // The chunk selected is the one inside the field sub, so index 1 now means its second field,
    // y.
    data->callStr("", user.Get(), "select_chunk_req", "sub");
    EXPECT_EQ(data->intCall("", user.Get(), "chunk_get_field_count"), 2);
    data->callInt("", user.Get(), "select_idx", 1);
    EXPECT_EQ(Str(data->strCall("", user.Get(), "chunk_get_field_name_at")), "y");
    EXPECT_FALSE(data->intCall("", user.Get(), "field_is_existing")) << "selecting a chunk clears the field";
    EXPECT_EQ(DumpChunk(data->chunkCall("", user.Get(), "chunk_get_selected").Get()), "x(1) y(2)");
}

TEST_F(QlmDataTest, SetAtGrowsWithNeutralValuesAndIgnoresIndexesThatCannotBeHeld) {
    v3d_CUtilPtr<v3d_CModQlmData> data = MakeData();
    data->callStr("", user.Get(), "select_field_opt_create", "v");
    data->callFloat("", user.Get(), "field_assign_float", 1.5f);
    // Four setters use the same index 3. The float list grows from 1.5 to 1.5 0 0 9, the int list
    // from nothing to 0 0 0 4; chunks filled in show as {~}, unlike the {} of an empty chunk.
    data->callInt("", user.Get(), "select_idx", 3);
    data->callFloat("", user.Get(), "field_set_float_at", 9.0f);
    data->callInt("", user.Get(), "field_set_int_at", 4);
    data->callStr("", user.Get(), "field_set_str_at", "d");
    v3d_CUtilQlmChunkPtr sub = ParseQlm("k 1");
    data->callChunk("", user.Get(), "field_set_chunk_at", sub.Get());
    EXPECT_EQ(DumpChunk(data->GetRoot().Get()), "v(0 0 0 4 1.5f 0f 0f 9f \"\" \"\" \"\" \"d\" {~} {~} {~} {k(1)})");
    EXPECT_EQ(data->GetSelectedField()->m_Chunks.GetAt(3), sub.Get()) << "chunks are set by reference";

    // The index comes from data: one far beyond the end (here 65,537 past the four values) would ask
    // for gigabytes of neutral values, and is ignored like one that no int can count.
    const std::string before = DumpChunk(data->GetRoot().Get());
    // The lists of all four kinds hold 4 values here, so index 4 + 65537 = 65541 is one too far
    // for each of them. Every setter must leave the dump as it was.
    for (const int index :
         {-1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), 2000000000, 4 + 65537}) {
        data->callInt("", user.Get(), "select_idx", index);
        data->callInt("", user.Get(), "field_set_int_at", 1);
        data->callFloat("", user.Get(), "field_set_float_at", 1.0f);
        data->callStr("", user.Get(), "field_set_str_at", "x");
        data->callChunk("", user.Get(), "field_set_chunk_at", sub.Get());
        EXPECT_EQ(DumpChunk(data->GetRoot().Get()), before) << index;
    }
    EXPECT_EQ(rec.ErrorCount(), 0);

    // Up to 65,536 past the end still grows.
    data->callInt("", user.Get(), "select_idx", 4 + 65536);
    // Index 65540 is the last one allowed with 4 values present; the list then holds 65540 + 1 =
    // 65541 ints.
    data->callInt("", user.Get(), "field_set_int_at", 7);
    ASSERT_EQ(data->GetSelectedField()->m_Ints.GetCount(), 4 + 65537);
    EXPECT_EQ(data->GetSelectedField()->m_Ints[4 + 65536], 7);
}

TEST_F(QlmDataTest, InsertAndDeleteHonourTheirIndexRanges) {
    v3d_CUtilPtr<v3d_CModQlmData> data = MakeData();
    data->callChunk("", user.Get(), "set_root", ParseQlm("a 1 b 2 c 3 h {x 1} {y 1}").Get());
    data->callStr("", user.Get(), "select_chunk_req", "");
    struct Step {
        const char* cmd;
        int index;
        const char* expected;
    };
    // Each step starts from the tree the last one left. A negative index counts as 0, so deleting
    // at -1 removes a. Deleting at the count, 3, does nothing, while inserting clamps: 99 appends
    // and -5 puts the nameless empty field, shown as (), in front.
    const Step fieldSteps[] = {
        {"chunk_delete_field_at", -1, "b(2) c(3) h({x(1)} {y(1)})"},
        {"chunk_delete_field_at", 3, "b(2) c(3) h({x(1)} {y(1)})"},
        {"chunk_insert_field_at", 99, "b(2) c(3) h({x(1)} {y(1)}) ()"},
        {"chunk_insert_field_at", -5, "() b(2) c(3) h({x(1)} {y(1)}) ()"},
        {"chunk_delete_field_at", 4, "() b(2) c(3) h({x(1)} {y(1)})"},
    };
    for (const Step& s : fieldSteps) {
        data->callInt("", user.Get(), "select_idx", s.index);
        data->call("", user.Get(), s.cmd);
        EXPECT_EQ(DumpChunk(data->GetRoot().Get()), s.expected) << s.cmd << " " << s.index;
    }

    data->callStr("", user.Get(), "select_field_req", "h");
    // Chunks are inserted more strictly than fields: with two chunks, index 3 is ignored rather
    // than clamped, and index 2 appends. Deleting at 4, the count by then, does nothing; deleting
    // at 1 takes the chunk with x. field_reset drops the values but keeps the field h.
    const Step chunkSteps[] = {
        {"field_insert_chunk_empty_at", 3, "() b(2) c(3) h({x(1)} {y(1)})"},
        {"field_insert_chunk_empty_at", 2, "() b(2) c(3) h({x(1)} {y(1)} {})"},
        {"field_insert_chunk_empty_at", 0, "() b(2) c(3) h({} {x(1)} {y(1)} {})"},
        {"field_delete_chunk_at", 4, "() b(2) c(3) h({} {x(1)} {y(1)} {})"},
        {"field_delete_chunk_at", 1, "() b(2) c(3) h({} {y(1)} {})"},
        {"field_reset", 0, "() b(2) c(3) h()"},
    };
    for (const Step& s : chunkSteps) {
        data->callInt("", user.Get(), "select_idx", s.index);
        data->call("", user.Get(), s.cmd);
        EXPECT_EQ(DumpChunk(data->GetRoot().Get()), s.expected) << s.cmd << " " << s.index;
    }
    data->callStr("", user.Get(), "select_chunk_req", "");
    // Unlike field_reset, this removes every field of the selected chunk.
    data->call("", user.Get(), "reset_field");
    EXPECT_EQ(DumpChunk(data->GetRoot().Get()), "");
    EXPECT_EQ(rec.ErrorCount(), 0) << "every handled call command ends without a report";

    // An unknown command is not ignored: the report carries a code of the general actor, not one
    // of this module.
    data->call("", user.Get(), "field_explode");
    EXPECT_EQ(Codes(), std::vector<std::string>{"frm/actor/frm_actor_.unknown_cmd"});
}

TEST_F(QlmDataTest, SelectionOutlivesTheTreeItCameFrom) {
    v3d_CUtilPtr<v3d_CModQlmData> data = MakeData();
    data->callChunk("", user.Get(), "set_root", ParseQlm("a 1").Get());
    data->callStr("", user.Get(), "select_field_req", "a");
    // reset drops the root, but the actor still holds its own reference to the field a, so the
    // assignment below reaches a field that is no longer in the actor's tree.
    data->call("", user.Get(), "reset");
    EXPECT_EQ(data->GetRoot(), nullptr);
    data->callInt("", user.Get(), "field_assign_int", 5);
    EXPECT_EQ(data->intCall("", user.Get(), "field_access_int"), 5) << "the detached field is still edited";

    data->callChunk("", user.Get(), "set_root", ParseQlm("b 2").Get());
    EXPECT_EQ(data->intCall("", user.Get(), "field_is_existing"), 0) << "set_root clears the selection";
}

TEST_F(QlmDataTest, UnknownFormatNameIsReportedWithTheSender) {
    v3d_CUtilPtr<v3d_CModQlmData> data = MakeData();
    // A valid format is set first, so the 0 at the end shows that a wrong name resets it instead
    // of keeping the old one.
    data->callStr("", user.Get(), "set_qlmformat", "utf8");
    EXPECT_EQ(Str(data->strCall("", user.Get(), "get_qlmformat")), "utf8");
    // Format names are case-sensitive: binary is known, Binary is not.
    data->callStr("", user.Get(), "set_qlmformat", "Binary");
    ASSERT_EQ(Codes(), std::vector<std::string>{"mod/quilm/mod_qlm_data.unknown_qlmformat"});
    EXPECT_EQ(rec.errors[0].msg.FormatText(), "user: Unknown quilm format \"Binary\".");
    EXPECT_EQ(data->GetFormat(), 0);
}

TEST_F(QlmDataTest, StateRoundTripKeepsTreeSelectionAndName) {
    v3d_CUtilPtr<v3d_CModQlmData> data = MakeData();
    data->callChunk("", user.Get(), "set_root", ParseQlm("a 1 sub { b \"x\" }").Get());
    data->callStr("", user.Get(), "set_qlmformat", "utf16le");
    data->callStr("", user.Get(), "select_chunk_req", "sub");
    // Index 4 lies past the only field of sub; it must come back as it is, not fitted to the
    // range.
    data->callInt("", user.Get(), "select_idx", 4);

    v3d_CUtilPtr<v3d_CUtilMemStream> stream = new v3d_CUtilMemStream(nullptr, "state", "state");
    {
        // The environment and the scope are made known to the context before the actor is written;
        // the reader below repeats the same calls in the same order.
        v3d_CCompSerCtxWrite ctx(rec.Handler(), "store", 1, stream.Get());
        v3d_CompSerKnownObj(ctx, "store", env.Get());
        v3d_CompSerKnownObj(ctx, "store", scope.Get());
        v3d_FrmSerWriteActor(ctx, "store", data.Get(), true);
        ctx.CheckDone();
    }
    // The old actor must go first, since dropping it frees the name "data" for the restored one.
    data = nullptr;
    EXPECT_EQ(scope->FindActor("data"), nullptr);

    // Writing left the position at the end; reading has to start from the front.
    stream->SetPos(0);
    v3d_CCompSerCtxRead ctx(rec.Handler(), "load", 1, stream.Get(), &env->GetStrPool(), env->GetFactoryDisp());
    v3d_CompSerKnownObj(ctx, "load", env.Get());
    v3d_CompSerKnownObj(ctx, "load", scope.Get());
    v3d_CUtilPtr<v3d_CModQlmData> back = v3d_CompCast<v3d_CModQlmData>(v3d_FrmSerReadActor(ctx, "load"));
    ASSERT_TRUE(back);
    EXPECT_EQ(rec.ErrorCount(), 0);
    EXPECT_EQ(scope->FindActor("data"), back.Get());
    EXPECT_EQ(DumpChunk(back->GetRoot().Get()), "a(1) sub({b(\"x\")})");
    // Field 1 of the root is sub, and its chunk 0 must be the very object that is selected; with
    // an equal copy, later edits would miss the tree.
    EXPECT_EQ(back->GetSelectedChunk().Get(), back->GetRoot()->m_Fields.GetAt(1)->m_Chunks.GetAt(0))
        << "the selection is the restored tree's own chunk";
    EXPECT_EQ(back->GetSelectedIndex(), 4);
    EXPECT_EQ(Str(back->strCall("", user.Get(), "get_qlmformat")), "utf16le");
}

}  // namespace
