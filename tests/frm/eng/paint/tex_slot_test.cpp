/*
 * Checks the translation between texture slot names and slot numbers in both directions, against a
 * stub model that supplies little more than its list of names. FrmEngUtil_FindSlot turns a name
 * into a number, or into -1 with a recorded error when a model and a nonempty name were given but
 * do not match. FrmEngUtil_GetSlotName goes the other way, and its result is fed back to the
 * search. Each test makes its own recorder and model, so error counts start at zero.
 */
#include "frm/eng/paint/tex_slot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eng/interf/model.h"
#include "util/stream/msg_recorder.h"

namespace {

/// A model with named texture slots and nothing else.
class SlotModelDef final : public v3d_CEngModelDef {
public:
    explicit SlotModelDef(std::vector<std::string> names) : m_names(std::move(names)) {}

    void AddNotify(v3d_CUtilNotify&) override {}
    v3d_CUtilStr GetAuxText(bool) override { return {}; }
    int GetAuxCount(bool) override { return 0; }
    v3d_CUtilStr GetAuxName(bool, int) override { return {}; }
    float GetAuxValue(bool, int) override { return 0; }
    int GetBoneCount(bool) override { return 0; }
    v3d_CUtilStr GetBoneName(bool, int) override { return {}; }
    v3d_CUtilStr GetName() override { return "crate"; }
    int GetTexCount(bool) override { return static_cast<int>(m_names.size()); }
    v3d_CUtilStr GetTexName(bool, int index) override { return v3d_CUtilStr(std::string_view(m_names.at(index))); }
    int GetMapExtCount(bool) override { return 0; }
    v3d_CUtilVec2<float> GetMapExt(bool, int) override { return {}; }
    void GetBound(v3d_CUtilVec3<float>&, v3d_CUtilVec3<float>&, std::span<const v3d_CUtilTranslQuat<float>>,
                  bool) override {}
    v3d_EngModelMethod GetMethodMask(bool) override { return v3d_EngModelMethod::None; }
    v3d_CUtilPtr<v3d_CEngModelInst> CreateInst() override { return nullptr; }
    int AddCollisionShape(v3d_CEngPhysWorld&) override { return 0; }
    void AllowSourceRelease() override {}

private:
    std::vector<std::string> m_names;
};

TEST(TexSlotTest, NamesAndNumbersAfterTheNamedSlotsFindTheirSlots) {
    MsgRecorder rec;
    v3d_CUtilPtr<SlotModelDef> model = new SlotModelDef({"wood", "metal"});
    // The number after @ is added to the count of named slots, here 2. Its prefix selects the
    // base: 0x1 gives 2 + 1 = 3 and octal 010 gives 2 + 8 = 10. Text that is not wholly a number,
    // such as 1x, counts as 0. The last case lands exactly on the largest int.
    const struct {
        const char* name;
        int slot;
    } cases[] = {{"wood", 0}, {"metal", 1}, {"@0", 2},  {"@1", 3},  {"@", 2},   {"@abc", 2},
                 {"@0x1", 3}, {"@010", 10}, {"@ 3", 5}, {"@+2", 4}, {"@1x", 2}, {"@2147483645", 2147483647}};
    for (const auto& c : cases)
        EXPECT_EQ(FrmEngUtil_FindSlot(rec.Handler(), "tree.tre|4,2", model.Get(), c.name), c.slot) << c.name;
    EXPECT_TRUE(rec.errors.empty());

    // With two named slots, @2147483646 would be 2147483648, one past the largest int, so it is
    // refused instead of wrapping. Wood fails because case matters.
    for (const char* bad : {"@-1", "Wood", "glass", "@2147483646"}) {
        EXPECT_EQ(FrmEngUtil_FindSlot(rec.Handler(), "tree.tre|4,2", model.Get(), bad), -1) << bad;
    }
    ASSERT_EQ(rec.errors.size(), 4u);
    EXPECT_EQ(rec.errors[0].msg.m_Code, "frm/eng/frm_engutil.slot_name_not_found");
    EXPECT_EQ(rec.errors[0].msg.FormatText(),
              "tree.tre|4,2: Cannot find texture slot \"@-1\" within model \"crate\". A valid texture slot would be "
              "for example \"wood\".");

    EXPECT_EQ(FrmEngUtil_FindSlot(rec.Handler(), "x", nullptr, "wood"), -1);
    EXPECT_EQ(FrmEngUtil_FindSlot(rec.Handler(), "x", model.Get(), ""), -1);
    EXPECT_EQ(rec.errors.size(), 4u) << "neither is reported";

    v3d_CUtilPtr<SlotModelDef> bare = new SlotModelDef({});
    // Without named slots the numbers start at 0, so @4 is slot 4 itself.
    EXPECT_EQ(FrmEngUtil_FindSlot(rec.Handler(), "x", bare.Get(), "@4"), 4);
    EXPECT_EQ(FrmEngUtil_FindSlot(rec.Handler(), "x", bare.Get(), "wood"), -1);
    EXPECT_EQ(rec.errors.back().msg.GetArg(3), "") << "no slot to give as an example";
}

TEST(TexSlotTest, SlotNamesReadBackToTheirSlots) {
    MsgRecorder rec;
    v3d_CUtilPtr<SlotModelDef> model = new SlotModelDef({"wood", "metal"});
    const char* const expected[] = {"wood", "metal", "@0", "@1", "@2"};
    for (int slot = 0; slot < 5; ++slot) {
        // The old content makes a call that leaves its output untouched fail the comparison.
        v3d_CUtilStr name = "stale";
        FrmEngUtil_GetSlotName(name, nullptr, {}, model.Get(), slot);
        EXPECT_EQ(name, expected[slot]);
        EXPECT_EQ(FrmEngUtil_FindSlot(rec.Handler(), "x", model.Get(), name), slot) << "round trip of " << slot;
    }
    v3d_CUtilStr none = "stale";
    FrmEngUtil_GetSlotName(none, nullptr, {}, nullptr, 1);
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_TRUE(rec.errors.empty());
}

}  // namespace
