// The scene actors' rows of the module's component table: each name makes its class, names are
// compared whole and exactly, and the rows keep the module's documented order.

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "mod/engobj/binders.h"
#include "mod/engobj/bone_actors.h"
#include "mod/engobj/box.h"
#include "mod/engobj/load_tree.h"
#include "mod/engobj/mode.h"
#include "mod/engobj/module.h"
#include "mod/engobj/pos_actors.h"
#include "mod/engobj/pos_id_disp.h"
#include "mod/engobj/sound.h"
#include "mod/engobj/tex_change.h"
#include "util/stream/msg_recorder.h"

namespace {

// Pairs a component name with the exact class expected for it. The reference is fine to keep,
// since type_info objects live as long as the program.
struct Row {
    const char* name;
    const std::type_info& type;
};

// In the module's order of comparison.
const Row kRows[] = {
    {"mode", typeid(v3d_CModEngObjMode)},
    {"pos", typeid(v3d_CModEngObjPos)},
    {"inst", typeid(v3d_CModEngObjInst)},
    {"selectinst", typeid(v3d_CModEngObjSelectInst)},
    {"selectpos", typeid(v3d_CModEngObjSelectPos)},
    {"createinst", typeid(v3d_CModEngObjCreateInst)},
    {"createpos", typeid(v3d_CModEngObjCreatePos)},
    {"posmode", typeid(v3d_CModEngObjPosMode)},
    {"posparent", typeid(v3d_CModEngObjPosParent)},
    {"instproxy", typeid(v3d_CModEngObjInstProxy)},
    {"instanimmode", typeid(v3d_CModEngObjInstAnimMode)},
    {"instanimpos", typeid(v3d_CModEngObjInstAnimPos)},
    {"insttexmode", typeid(v3d_CModEngObjInstTexMode)},
    {"texchange", typeid(v3d_CModEngObjTexChange)},
    {"sound", typeid(v3d_CModEngObjSound)},
    {"loadtree", typeid(v3d_CModEngObjLoadTree)},
    {"box", typeid(v3d_CModEngObjBox)},
    {"boneskel", typeid(v3d_CModEngObjBoneSkel)},
    {"boneattach", typeid(v3d_CModEngObjBoneAttach)},
    {"boneanim", typeid(v3d_CModEngObjBoneAnim)},
    {"bonectrl", typeid(v3d_CModEngObjBoneCtrl)},
    {"posiddisp", typeid(v3d_CModEngObjPosIdDisp)},
};

// Creation, table order and refusals share one recorder here, so the error counts build up from
// step to step: none, then five, then a sixth.
TEST(EngObjSceneComponentsTest, EachNameMakesItsClassInTheModulesOrder) {
    MsgRecorder rec;
    v3d_CCompModuleEntry* entry = v3d_ModEngObjEntry(v3d_CompBuildTag);
    ASSERT_NE(entry, nullptr);
    const v3d_CUtilPtr<v3d_CCompFactory> factory = entry->CreateFactory(rec.Handler(), "t", nullptr, 0);
    for (const Row& row : kRows) {
        const v3d_CUtilPtr<v3d_CCompObj> made = factory->Create(rec.Handler(), "t", row.name, v3d_CompBuildKey);
        ASSERT_TRUE(made) << row.name;
        const v3d_CCompObj& object = *made;
        // Typeid of a polymorphic reference gives the object's real class, so unlike a
        // dynamic_cast this fails for a derived class too.
        EXPECT_EQ(typeid(object), row.type) << row.name;
    }
    EXPECT_EQ(rec.ErrorCount(), 0);

    // The table lists these names in this order, with the module's other actors between them.
    std::vector<std::string> order;
    // Walking the module's table on the outside keeps the table's order, and names without a row
    // are skipped. The std::string makes this a comparison of text and not of pointers. A name
    // listed twice would appear twice and a missing one not at all, so either makes the lists
    // differ.
    for (const auto& e : v3d_ModEngObjComponents())
        for (const Row& row : kRows)
            if (std::string(e.name) == row.name) order.emplace_back(e.name);
    std::vector<std::string> want;
    for (const Row& row : kRows) want.emplace_back(row.name);
    EXPECT_EQ(order, want);

    // One wrong name each for case, a longer word, a trailing blank, a missing last letter and a
    // shared beginning.
    for (const char* wrong : {"Pos", "position", "mode ", "loadtre", "bone"}) {
        EXPECT_FALSE(factory->Create(rec.Handler(), "t", wrong, v3d_CompBuildKey)) << wrong;
    }
    EXPECT_EQ(rec.ErrorCount(), 5);
    EXPECT_EQ(rec.LastCode(), "comp/core/comp_obj.factory.unknown_type");
    // The name is valid here, so the refusal comes from the build key alone.
    EXPECT_FALSE(factory->Create(rec.Handler(), "t", "pos", "cvsds5o_h82m9c"));
    // Index 5 is the sixth report, after the five unknown names.
    EXPECT_EQ(rec.errors[5].msg.m_Code, "comp/core/comp_obj.version_error");
}

}  // namespace
