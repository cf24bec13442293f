/*
 * Drives the view port actor through its configuration and its string commands, and reads the
 * results back through getter commands or the view record of its render context. A test builds the
 * Quilm text from neutral defaults plus its own keys, makes the actor from it, sends commands and
 * takes a fresh record. Where an external configuration or graphics environment is named, its
 * actor is registered before the one that names it. Reports gather in the fixture's recorder for
 * the whole test, so later error counts include earlier expected errors.
 */
#include "mod/engbase/view_port.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "mod/engbase/view_ctx_actor.h"
#include "mod/engbase/view_fixture.h"

namespace {

using Keys = std::vector<std::pair<std::string, std::string>>;

// Every required key of a view port with a neutral value, the given ones replacing or adding to them.
std::string ViewPortConfig(const char* name, const Keys& given = {}) {
    // Values are pasted into the text as they stand, so string values bring their own Quilm quotes
    // while numbers have none. Callers must do the same for the keys they pass.
    Keys keys = {{"name", std::string("\"") + name + "\""},
                 {"target_neg_x", "0.0"},
                 {"target_pos_x", "1.0"},
                 {"target_neg_y", "0.0"},
                 {"target_pos_y", "1.0"},
                 {"target_neg_z", "0.0"},
                 {"target_pos_z", "1.0"},
                 {"next", "\"\""},
                 {"coupled", "0"},
                 {"extconfig_actor", "\"\""},
                 {"extconfig_entry_proj", "\"\""},
                 {"extconfig_entry_param", "\"\""},
                 {"renderstat", "\"\""},
                 {"proj_ortho", "0"},
                 {"proj_open_x", "0.0"},
                 {"proj_open_y", "0.0"},
                 {"proj_center_x", "0.0"},
                 {"proj_center_y", "0.0"},
                 {"proj_neg_z", "0.1"},
                 {"proj_pos_z", "100.0"}};
    // A given key that is already present replaces the value in place, so no key appears twice in
    // the text; with a repeated given key the last value wins.
    for (const auto& entry : given) {
        const auto& key = entry.first;
        const auto& value = entry.second;
        auto it = std::find_if(keys.begin(), keys.end(), [&](const auto& k) { return k.first == key; });
        if (it != keys.end()) {
            it->second = value;
        } else {
            // Optional keys such as "fog_color" or "exclude_mask" have no default above and are
            // added at the end.
            keys.emplace_back(key, value);
        }
    }
    // Writes the pairs one after the other with spaces between, for example "coupled 1 next "sky"
    // ".
    std::string text;
    for (const auto& [key, value] : keys) text += key + " " + value + " ";
    return text;
}

// Adds to the shared view fixture a short way to make a view port and to look at its current view.
class ViewPortTest : public EngViewTest {
protected:
    // The name goes into the configuration and also to the fixture's maker, so the two cannot
    // differ.
    v3d_CUtilPtr<v3d_CModEngBaseViewPort> MakeViewPort(const char* name, const Keys& given = {}) {
        return MakeAs<v3d_CModEngBaseViewPort>("mod_engbase.viewport", ViewPortConfig(name, given), name);
    }
    // Returns a copy of the record, so it does not follow later commands; call it again after each
    // change.
    static v3d_CEngViewRec View(v3d_CModEngBaseViewPort& vp) { return vp.GetRenderCtx()->GetView(); }
};

TEST_F(ViewPortTest, TheProjectionComesFromTheOwnKeysElseTheEntryElseDefaultOpenings) {
    // "wide" offers usable openings and a centre, while "none" holds only zeros, so that the step
    // from entry to default openings can be tested too.
    AddConfig(
        "wide { open_x 4.0 open_y 2.0 center_x 1.0 center_y 0.0 }"
        "none { open_x 0.0 open_y 0.0 center_x 0.0 center_y 0.0 }");
    // One non-zero place of an expected matrix, which keeps the table to the elements that matter.
    struct Element {
        int row, col;
        float value;
    };
    // Builds the keys for one case. The external actor is named in every case, so whether its
    // entry is used depends on the view port's own values alone.
    auto Proj = [](const char* ox, const char* oy, const char* cx, const char* cy, const char* ortho, const char* n,
                   const char* f, const char* entry) {
        return Keys{{"proj_open_x", ox},
                    {"proj_open_y", oy},
                    {"proj_center_x", cx},
                    {"proj_center_y", cy},
                    {"proj_ortho", ortho},
                    {"proj_neg_z", n},
                    {"proj_pos_z", f},
                    {"extconfig_actor", "\"cfg\""},
                    {"extconfig_entry_proj", entry}};
    };
    // The expected scale is 1/opening and the offset is -centre/opening: opening 2 and centre 0.5
    // give 0.5 and -0.25. In perspective the offset sits in column 2, in the orthographic case in
    // column 3.
    const struct {
        Keys keys;
        std::vector<Element> expected;  // every other element 0
    } cases[] = {
        // Perspective from the own keys: n 1, f 3, so (n+f)/(f-n) = 2 and -2nf/(f-n) = -3.
        {Proj("2.0", "1.0", "0.5", "0.25", "0", "1.0", "3.0", "\"wide\""),
         {{0, 0, 0.5f}, {0, 2, -0.25f}, {1, 1, 1}, {1, 2, -0.25f}, {2, 2, 2}, {2, 3, -3}, {3, 2, 1}}},
        // All four own values 0: the entry's openings and centre.
        {Proj("0.0", "0.0", "0.0", "0.0", "0", "1.0", "3.0", "\"wide\""),
         {{0, 0, 0.25f}, {0, 2, -0.25f}, {1, 1, 0.5f}, {2, 2, 2}, {2, 3, -3}, {3, 2, 1}}},
        // Only the centre given: the entry does not stand in, the openings become 1 and 0.75.
        {Proj("0.0", "0.0", "0.5", "0.0", "0", "1.0", "3.0", "\"wide\""),
         {{0, 0, 1}, {0, 2, -0.5f}, {1, 1, 1 / 0.75f}, {2, 2, 2}, {2, 3, -3}, {3, 2, 1}}},
        // Zeros in the entry too: openings 1 and 0.75.
        {Proj("0.0", "0.0", "0.0", "0.0", "0", "1.0", "3.0", "\"none\""),
         {{0, 0, 1}, {1, 1, 1 / 0.75f}, {2, 2, 2}, {2, 3, -3}, {3, 2, 1}}},
        // Orthographic, n 0 and f 4: 2/(f-n) = 0.5 and -(n+f)/(f-n) = -1.
        {Proj("2.0", "1.0", "1.0", "0.0", "1", "0.0", "4.0", "\"wide\""),
         {{0, 0, 0.5f}, {0, 3, -0.5f}, {1, 1, 1}, {2, 2, 0.5f}, {2, 3, -1}, {3, 3, 1}}},
        // Near equal to far: all zero.
        {Proj("2.0", "1.0", "0.0", "0.0", "0", "5.0", "5.0", "\"wide\""), {}},
    };
    int index = 0;
    for (const auto& c : cases) {
        const auto vp = MakeViewPort("vp", c.keys);
        const v3d_FrmMat4x4f proj = vp->mat4x4fCall("test", nullptr, "get_proj");
        // A new matrix counts as all zero here, so the last case with its empty list expects
        // sixteen zeros.
        v3d_FrmMat4x4f expected;
        for (const Element& e : c.expected) expected.At(e.row, e.col) = e.value;
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(proj.m[i], expected.m[i], 1e-6f) << "case " << index << " element " << i;
        ++index;
    }
    // Holds for all cases together: even near equal to far gives a zero matrix without a report.
    EXPECT_EQ(rec.ErrorCount(), 0) << rec.LastCode().View();
}

TEST_F(ViewPortTest, TheParameterEntrySetsFlagsAndSizesAndCommandsChangeSingleFields) {
    // Three switches are on: collwire, hide and loginstnames. The three pixel sizes differ from
    // each other, so that swapped fields would be noticed.
    AddConfig(
        "param { meshwire 0 boundwire 0 collwire 1 wiredepthtest 0 fillwire 0 hide 1 visibtest 0 strictvisib 0"
        " loginstnames 1 render_cull_pix 2.0 render_mesh_pix 3.0 visib_mesh_pix 4.0 }"
        "eye 0.065");
    // Names an eye distance entry but no external actor, so there is nothing to read the entry
    // from. The same actor later serves for the single-field commands.
    const auto vp = MakeViewPort("vp", {{"extconfig_entry_eyedist", "\"eye\""},
                                        {"fog_color", "0.5 0.25 1.0"},
                                        {"fog_density", "0.125"},
                                        {"reverse", "0"}});
    ASSERT_TRUE(vp);
    // The entry name is only of use together with the actor that holds it, so both keys travel as
    // a pair and are used again for the toggles.
    const Keys withParam = {{"extconfig_actor", "\"cfg\""}, {"extconfig_entry_param", "\"param\""}};
    Keys keys = withParam;
    keys.insert(keys.end(), {{"extconfig_entry_eyedist", "\"eye\""}, {"exclude_mask", "6"}});
    const auto withCfg = MakeViewPort("vp2", keys);
    EXPECT_EQ(rec.ErrorCount(), 0) << rec.LastCode().View();
    v3d_CEngViewRec view = View(*withCfg);
    // collwire is 0x4, hide 0x20 and loginstnames 0x100. The toggle table below bears this out,
    // since toggling hide removes just 0x20.
    EXPECT_EQ(view.debugFlags, 0x4u | 0x20u | 0x100u);
    EXPECT_EQ(view.renderCullPix, 2.0f);
    EXPECT_EQ(view.renderMeshPix, 3.0f);
    EXPECT_EQ(view.visibMeshPix, 4.0f);
    EXPECT_EQ(view.excludeMask, 6u);
    // No key of this configuration sets the stencil function or the two switches for the next
    // view, so these are the values a view port starts with.
    EXPECT_EQ(view.stencilFunc, 7);
    EXPECT_TRUE(view.nextWhenCoupled && view.nextWhenUncoupled);
    EXPECT_EQ(view.ctx, withCfg->GetRenderCtx());
    // Each eye stands half the eye distance from the middle: 0.065 / 2 = 0.0325.
    EXPECT_FLOAT_EQ(withCfg->floatCall("test", nullptr, "get_eyeoffset"), 0.0325f);

    // No extconfig actor: eye distance 0.
    EXPECT_EQ(vp->floatCall("test", nullptr, "get_eyeoffset"), 0.0f);
    EXPECT_EQ(vp->vec3fCall("test", nullptr, "get_fog_color"), (v3d_FrmVec3f{0.5f, 0.25f, 1.0f}));
    EXPECT_EQ(vp->floatCall("test", nullptr, "get_fog_density"), 0.125f);

    // Each row starts from the configured flags 0x124. In the last row toggle_collwire clears 0x4
    // while the other six set their bits, and hide and loginstnames stay as they were, which gives
    // 0x1fb.
    const struct {
        std::vector<const char*> calls;
        std::uint32_t flags;
    } toggles[] = {
        {{"toggle_hide"}, 0x4u | 0x100u},
        {{"toggle_hide", "toggle_hide"}, 0x4u | 0x20u | 0x100u},
        {{"toggle_meshwire", "toggle_boundwire", "toggle_fillwire", "toggle_visibtest", "toggle_strictvisib",
          "toggle_wiredepthtest", "toggle_collwire"},
         0x1u | 0x2u | 0x8u | 0x10u | 0x20u | 0x40u | 0x80u | 0x100u},
    };
    // A new view port for each row keeps the toggles of one row from reaching the next.
    for (const auto& t : toggles) {
        const auto fresh = MakeViewPort("t", withParam);
        for (const char* call : t.calls) fresh->call("test", nullptr, call);
        EXPECT_EQ(View(*fresh).debugFlags, t.flags) << t.calls.size();
    }

    // The 5 shows that the command takes more than a plain 1 as "mirrored"; 0 turns it off again.
    vp->callInt("test", nullptr, "set_reverse", 5);
    EXPECT_TRUE(View(*vp).mirrored);
    vp->callInt("test", nullptr, "set_reverse", 0);
    EXPECT_FALSE(View(*vp).mirrored);
    vp->callInt("test", nullptr, "set_self_posid", 12);
    EXPECT_EQ(View(*vp).hiddenPosId, 12);
    // Minimum and maximum alternate, so the values 0.125 to 0.75 land in turn: the minimum gets
    // 0.125, 0.375 and 0.625, the maximum 0.25, 0.5 and 0.75. Multiples of an eighth are exact in
    // a float, which allows the comparison without tolerance.
    const char* targets[] = {"neg_x", "pos_x", "neg_y", "pos_y", "neg_z", "pos_z"};
    for (int i = 0; i < 6; ++i) {
        vp->callFloat("test", nullptr, (std::string("set_target_") + targets[i]).c_str(), 0.125f * float(i + 1));
    }
    // Reads back only after all six are written, so a setter that touched a neighbouring field
    // would be caught.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(vp->floatCall("test", nullptr, (std::string("get_target_") + targets[i]).c_str()),
                  0.125f * float(i + 1));
    }
    view = View(*vp);
    EXPECT_EQ(view.viewportMin, (v3d_FrmVec3f{0.125f, 0.375f, 0.625f}));
    EXPECT_EQ(view.viewportMax, (v3d_FrmVec3f{0.25f, 0.5f, 0.75f}));
    // The 9 marks an otherwise plain identity, so the matrix read back can only be the one set
    // here and not a computed projection.
    v3d_FrmMat4x4f proj = v3d_FrmMat4x4f::Identity();
    proj.m[3] = 9;
    vp->callMat4x4f("test", nullptr, "set_proj", proj);
    EXPECT_EQ(vp->mat4x4fCall("test", nullptr, "get_proj").m[3], 9.0f);
    vp->callVec3f("test", nullptr, "set_fog_color", {1, 0, 0});
    vp->callFloat("test", nullptr, "set_fog_density", 2);
    EXPECT_EQ(View(*vp).fogColour, (v3d_FrmVec3f{1, 0, 0}));
    EXPECT_EQ(View(*vp).fogDensity, 2.0f);
    vp->call("test", nullptr, "set_enable_off");
    EXPECT_FALSE(vp->GetRenderCtx()->IsEnabled());
    vp->call("test", nullptr, "set_enable_on");
    EXPECT_TRUE(vp->GetRenderCtx()->IsEnabled());
    // The address of a plain int stands in for an object, so the view port has to carry the
    // pointer through untouched; using it as a component would be undefined behaviour.
    int user = 0;
    vp->callObj("test", nullptr, "set_userobj", reinterpret_cast<v3d_CCompObj*>(&user));
    EXPECT_EQ(View(*vp).user, &user);
    EXPECT_EQ(rec.ErrorCount(), 0) << rec.LastCode().View();
}

TEST_F(ViewPortTest, TheCameraStartsTurnedOntoPlusYAndEveryTransformationSetsEyeCameraAndMatrix) {
    const auto vp = MakeViewPort("vp");
    // Read before any UpdateTransf, so this is the starting camera of a configured view port.
    const v3d_FrmTranslQuatf start = vp->GetTransf(nullptr);
    EXPECT_EQ(start.t, (v3d_FrmVec3f{0, 0, 0}));
    // The rotation turns the camera's forward +z onto the world's +y and keeps x.
    const v3d_FrmVec3f forward = start.q.RotateVector({0, 0, 1});
    EXPECT_NEAR(forward.x, 0, 1e-6f);
    EXPECT_NEAR(forward.y, 1, 1e-6f);
    EXPECT_NEAR(forward.z, 0, 1e-6f);
    EXPECT_NEAR(start.q.RotateVector({1, 0, 0}).x, 1, 1e-6f);

    // A quarter turn about z, at (1, 2, 3).
    const float s = std::sqrt(0.5f);
    // The quaternion is in x, y, z, w order: sine and cosine of 45 degrees are both sqrt(0.5),
    // which makes a turn of 90 degrees about z.
    const v3d_FrmTranslQuatf t{{1, 2, 3}, {0, 0, s, s}};
    vp->UpdateTransf(nullptr, t);
    // One update must reach the camera and both points, as the eye point and the test point are
    // fields of their own.
    const v3d_CEngViewRec view = View(*vp);
    EXPECT_EQ(view.camera.t, t.t);
    EXPECT_EQ(view.camera.q, t.q);
    EXPECT_EQ(view.eyePoint, t.t);
    EXPECT_EQ(view.testPoint, t.t);
    // Rows of the rotation in row-vector form: x goes to y, y to -x.
    const float expected[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    // The getter takes no view port, so the matrix is shared and shows the update just made. The
    // translation stands in the last row, elements 12 to 14, unlike the projection, whose offsets
    // stand in columns.
    const v3d_FrmMat4x4f& m = v3d_ModEngBaseGetCameraMatrix();
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m.m[i], expected[i], 1e-6f) << i;
}

TEST_F(ViewPortTest, AChainedCoupledViewPortFollowsRotationOnlyKeepsItsDepthRangeAndRefusesPaint) {
    AddGfxEnv();
    // The member is made before the head, because the head's "next" key looks it up by name.
    const auto sky = MakeViewPort("sky", {{"coupled", "1"}, {"fog_color", "0.0 0.0 1.0"}, {"fog_density", "0.5"}});
    // Set before the chain exists, so the check for 0.9 below proves that linking and later
    // changes of the head leave the member's depth range alone.
    sky->callFloat("test", nullptr, "set_target_neg_z", 0.9f);
    // Not const, unlike the other view ports here, because the test destroys the head near its
    // end.
    auto world = MakeViewPort("world", {{"next", "\"sky\""}});
    ASSERT_TRUE(sky && world);
    EXPECT_EQ(sky->GetRenderCtx()->GetMaster(), world->GetRenderCtx());
    EXPECT_EQ(world->GetRenderCtx()->GetNext(), sky->GetRenderCtx());

    const float s = std::sqrt(0.5f);
    // Both changes go to the head only; whatever shows up in the member's view came through the
    // chain.
    world->UpdateTransf(nullptr, {{4, 5, 6}, {0, 0, s, s}});
    world->callFloat("test", nullptr, "set_target_neg_x", 0.25f);
    // Coupling takes the rotation of the head but not its position (4, 5, 6), so the member's
    // camera and eye stay at the origin, while its own fog remains.
    const v3d_CEngViewRec derived = View(*sky);
    EXPECT_EQ(derived.camera.t, (v3d_FrmVec3f{0, 0, 0}));
    EXPECT_EQ(derived.camera.q, (v3d_FrmQuatf{0, 0, s, s}));
    EXPECT_EQ(derived.eyePoint, (v3d_FrmVec3f{0, 0, 0}));
    EXPECT_EQ(derived.viewportMin.z, 0.9f) << "own depth range";
    EXPECT_EQ(derived.viewportMin.x, 0.25f) << "the rest follows the head";
    EXPECT_EQ(derived.fogColour, (v3d_FrmVec3f{0, 0, 1}));
    EXPECT_EQ(derived.fogDensity, 0.5f);
    EXPECT_EQ(derived.ctx, sky->GetRenderCtx());
    // The getter answers the value in effect, not the 0.0 the member was configured with.
    EXPECT_EQ(sky->floatCall("test", nullptr, "get_target_neg_x"), 0.25f);

    const auto vc = Make("mod_engbase.viewctx", "name \"vc\" gfxenv \"gfxenv\" targets \"world\" \"sky\"", "vc");
    // The client image is the last piece needed for painting; the two asserts after it make sure
    // the chain has its view context and no report before the calls are counted.
    vc->callObj("test", nullptr, "set_clientimageobj", MakeImage());
    ASSERT_NE(sky->GetRenderCtx()->GetViewCtx(), nullptr);
    ASSERT_EQ(rec.ErrorCount(), 0) << rec.LastCode().View();

    // Drops what setting up has recorded, so that an empty list afterwards means the refused paint
    // did not touch the driver.
    driver->calls.clear();
    sky->call("frame", nullptr, "paint");
    EXPECT_EQ(rec.LastCode(), "mod/engbase/mod_engbase_viewport.not_first");
    ASSERT_EQ(rec.ErrorCount(), 1);
    EXPECT_EQ(rec.errors[0].msg.FormatText(),
              "frame: Actor \"sky\" cannot execute 'paint' since this viewport is not the first viewport in the "
              "viewport chain.");
    EXPECT_TRUE(driver->calls.empty());

    world->call("frame", nullptr, "paint");
    // The back buffer is adapted before the view measures it, and once more when the main part begins.
    EXPECT_EQ(driver->CallsStartingWith("UpdateClientSize(").size(), 2u);
    // Gives the position of the first call with this prefix, or the number of calls when there is
    // none. A missing call thus ranks last and fails when it should come first; that Clear is
    // there at all is checked by its count below.
    const auto first = [&](const char* prefix) {
        return std::find_if(driver->calls.begin(), driver->calls.end(),
                            [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }) -
               driver->calls.begin();
    };
    EXPECT_LT(first("UpdateClientSize("), first("GetScreenSize("));
    EXPECT_LT(first("GetScreenSize("), first("Clear("));
    const auto clears = driver->CallsStartingWith("Clear(");
    ASSERT_EQ(clears.size(), 1u) << "the head clears once for the chain";
    EXPECT_EQ(clears[0], "Clear((0 0 0 0), 1, 0)");
    // Still the one report from the refused paint, so painting from the head added none.
    EXPECT_EQ(rec.ErrorCount(), 1);

    // A destroyed head leaves the member first in what remains of the chain.
    world.Reset();
    // Forgets the calls of the head's paint, so the single clear counted next belongs to the
    // former member, which now clears for itself.
    driver->calls.clear();
    sky->call("frame", nullptr, "paint");
    EXPECT_EQ(driver->CallsStartingWith("Clear(").size(), 1u);
    EXPECT_EQ(rec.ErrorCount(), 1);
}

TEST_F(ViewPortTest, PaintWithoutViewContextDrawsNothingAndAWrongObjectIsReported) {
    const auto vp = MakeViewPort("vp");
    // Without a view context there is no way to a driver; the paint is passed over silently and is
    // not an error.
    vp->call("frame", nullptr, "paint");
    EXPECT_TRUE(driver->calls.empty());
    EXPECT_EQ(rec.ErrorCount(), 0);

    // A real component of the wrong class, so the view port has to check the type and not merely
    // for null.
    const v3d_CUtilPtr<v3d_CEngGfxEnv> notAViewCtx = new v3d_CEngGfxEnv;
    Probe* sender = AddProbe("sender");
    vp->callObj("test", sender, "set_viewctxobj", notAViewCtx.Get());
    // The wrong object is reported and not kept: the view context is still null afterwards.
    EXPECT_EQ(rec.LastCode(), "comp/core/comp_obj.factory.wrong_type");
    EXPECT_EQ(vp->GetRenderCtx()->GetViewCtx(), nullptr);
    vp->callObj("test", sender, "set_viewctxobj", nullptr);
    EXPECT_EQ(rec.ErrorCount(), 1) << "null clears silently";
    EXPECT_EQ(vp->objCall("test", nullptr, "get_renderctxobj").Get(), vp->GetRenderCtx());
}

TEST_F(ViewPortTest, BeforeSetUpTheGettersAnswerZeros) {
    // Made directly and given only its environment, with no configuration run, so the getters have
    // no values to draw on.
    const v3d_CUtilPtr<v3d_CModEngBaseViewPort> vp = new v3d_CModEngBaseViewPort;
    vp->SetEnv(env.Get());
    EXPECT_EQ(vp->mat4x4fCall("test", nullptr, "get_proj").m[0], 0.0f);
    EXPECT_EQ(vp->vec3fCall("test", nullptr, "get_fog_color"), (v3d_FrmVec3f{0, 0, 0}));
    // Even the rotation is zero here, in contrast to the turn onto +y that a configured view port
    // starts with.
    EXPECT_TRUE(vp->GetTransf(nullptr).IsAllZero());
    // Commands that arrive this early must neither crash nor report.
    vp->call("test", nullptr, "paint");
    vp->call("test", nullptr, "toggle_hide");
    EXPECT_EQ(rec.ErrorCount(), 0);
}

}  // namespace
