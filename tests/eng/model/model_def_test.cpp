/*
 * Checks how model definitions are found by name, loaded, shared, reloaded and released, and what
 * they answer when they have no data. Tests put bytes under a file name into a resource manager in
 * memory, ask the factory for "file#object", and compare the definition's answers with the
 * requests and reports recorded. Changing a file tells its watchers within the same call, so the
 * next statement already sees the outcome of the reload. Loads are counted from the requests,
 * which are recorded even for a file that does not exist.
 */
#include <gtest/gtest.h>

#include <string>

#include "comp/core/factory.h"
#include "eng/model/model_fixture.h"
#include "eng/model/module.h"

namespace {

// Two objects in one file, "a" with two bones and "b" with one texture slot.
const std::string kTwoObjects =
    "format \"vorak3d_std_model_runtime_3x2x1\"\ndata { model_array "
    "{ name \"a\" bound 1. 2. 3. 4. 5. 6. bone_name_array \"hip\" \"knee\" } "
    "{ name \"b\" tex_name_array \"stone\" map_ext_array 0.5 2. 1. } }";

// Has the same object "a" with one bone instead of two and lacks "b", so a reload shows as the
// bone count going from 2 to 1.
const std::string kChanged =
    "format \"vorak3d_std_model_runtime_3x2x1\"\ndata { model_array { name \"a\" bone_name_array \"neck\" } }";

using ModelDefTest = ModelTest;

// Only the last hash separates file and object: "x#y#a" is object "a" in file "x#y", and the
// resource base goes in front of the file name. An empty file or object part gives no definition,
// no request and no error, while a name with no hash at all is reported.
TEST_F(ModelDefTest, SplitsTheNameAtTheLastHash) {
    resMgr->Put("base/x#y", BytesOf(kTwoObjects));
    const struct {
        const char* name;
        const char* base;
        bool made;
        const char* request;
    } cases[] = {
        {"x#y#a", "base/", true, "base/x#y"},
        {"#a", "", false, nullptr},
        {"x#y#", "base/", false, nullptr},
        {"", "base/", false, nullptr},
    };
    for (const auto& c : cases) {
        // Cleared so that the size checked below counts the requests of this case alone.
        resMgr->requests.clear();
        const v3d_CUtilPtr<v3d_CEngModelStdModelDef> def = Create(c.name, c.base);
        EXPECT_EQ(bool(def), c.made) << c.name;
        ASSERT_EQ(resMgr->requests.size(), c.request != nullptr ? 1u : 0u) << c.name;
        if (c.request != nullptr) {
            EXPECT_EQ(resMgr->requests[0].name, c.request);
        }
        if (def) {
            EXPECT_EQ(def->GetObjectName(), "a");
        }
    }
    EXPECT_TRUE(rec.errors.empty());

    EXPECT_FALSE(Create("nodelimiter"));
    ASSERT_EQ(rec.errors.size(), 1u);
    EXPECT_EQ(rec.errors[0].msg.m_Code, "eng/posgen/std/eng_posgen_std_model.no_delim");
    EXPECT_EQ(rec.errors[0].msg.FormatText(), "here: Model name \"nodelimiter\" contains no delimiter '#'.");
}

TEST_F(ModelDefTest, ObjectsOfOneFileShareOneLoadAndEachNameOneDefinition) {
    resMgr->Put("f.smr", BytesOf(kTwoObjects));
    {
        // The definitions and the instance live only in this block. Its end drops the last hold on
        // the file's data, which the second load after it depends on.
        const v3d_CUtilPtr<v3d_CEngModelStdModelDef> a = Create("f.smr#a");
        const v3d_CUtilPtr<v3d_CEngModelStdModelDef> again = Create("f.smr#a");
        const v3d_CUtilPtr<v3d_CEngModelStdModelDef> b = Create("f.smr#b");
        // Asking twice for the same name gives the same object, not an equal copy.
        EXPECT_EQ(a.Get(), again.Get());
        EXPECT_NE(a.Get(), b.Get());
        EXPECT_EQ(resMgr->Loads("f.smr"), 1);
        EXPECT_EQ(a->GetBoneCount(true), 2);
        EXPECT_EQ(a->GetBoneName(false, 1), "knee");
        EXPECT_EQ(b->GetTexName(true, 0), "stone");
        EXPECT_EQ(b->GetMapExtCount(true), 1);  // three values are one pair
        EXPECT_EQ(b->GetMapExt(true, 0), (v3d_CUtilVec2<float>{0.5f, 2}));
        // Instances hold their definition and its data.
        const v3d_CUtilPtr<v3d_CEngModelInst> inst = a->CreateInst();
        // The cast is to a reference, so an instance of another type throws and fails the test
        // instead of giving null.
        EXPECT_EQ(&dynamic_cast<v3d_CEngModelStdModelInst&>(*inst).GetDef(), a.Get());
        EXPECT_EQ(resMgr->Loads("f.smr"), 1);
    }
    // Once every holder let go, the file is read again for a new definition.
    const v3d_CUtilPtr<v3d_CEngModelStdModelDef> fresh = Create("f.smr#a");
    EXPECT_EQ(resMgr->Loads("f.smr"), 2);
    EXPECT_EQ(fresh->GetBoneCount(true), 2);
    int loads = 0;
    int releases = 0;
    for (const auto& info : rec.infos) {
        loads += info.msg.m_Code == "eng/model/std/eng_model_std_model.model_load" ? 1 : 0;
        releases += info.msg.m_Code == "eng/model/std/eng_model_std_model.model_destroy" ? 1 : 0;
    }
    EXPECT_EQ(loads, 2);
    // Two loads but one release, because the fresh definition still holds its data when the
    // messages are counted.
    EXPECT_EQ(releases, 1);
}

TEST_F(ModelDefTest, AChangedFileReloadsAndTellsEachObserverOnce) {
    resMgr->Put("f.smr", BytesOf(kTwoObjects));
    const v3d_CUtilPtr<v3d_CEngModelStdModelDef> a = Create("f.smr#a");
    const v3d_CUtilPtr<v3d_CEngModelInst> inst = a->CreateInst();
    CountingObserver ofDef;
    CountingObserver ofInst;
    a->AddNotify(ofDef);
    inst->AddNotify(ofInst);

    // Tells the watchers before it returns. The definition reloads within this call, then tells
    // its own observers and those of its instance.
    resMgr->Change("f.smr", BytesOf(kChanged));
    EXPECT_EQ(ofDef.count, 1);
    EXPECT_EQ(ofInst.count, 1);
    EXPECT_EQ(resMgr->Loads("f.smr"), 2);
    EXPECT_EQ(a->GetBoneCount(false), 1);
    EXPECT_EQ(a->GetBoneName(false, 0), "neck");

    // Observers are told once and attach again to hear of the next change of what they read.
    resMgr->Change("f.smr", BytesOf(kTwoObjects));
    // The definition has reloaded again, but its observer was used up by the first change and has
    // not been attached since.
    EXPECT_EQ(ofDef.count, 1);
    a->AddNotify(ofDef);
    EXPECT_EQ(a->GetBoneCount(false), 2);
    resMgr->Change("f.smr", BytesOf(kChanged));
    EXPECT_EQ(ofDef.count, 2);
    // One load at creation and one for each of the three changes: the definition keeps watching
    // the file whether or not it has observers of its own.
    EXPECT_EQ(resMgr->Loads("f.smr"), 4);
}

TEST_F(ModelDefTest, APreliminaryLoadIsReplacedWhenFinalDataIsAsked) {
    resMgr->Put("f.smr", BytesOf(kTwoObjects));
    const v3d_CUtilPtr<v3d_CEngModelStdModelDef> a = Create("f.smr#a");
    EXPECT_EQ(resMgr->requests.back().generosity, v3d_DrvResGenerosity::AllowMissing);
    // The last argument marks the file as incomplete, so what is loaded from it counts as
    // preliminary.
    resMgr->Change("f.smr", BytesOf(kChanged), false);
    EXPECT_EQ(resMgr->requests.back().generosity, v3d_DrvResGenerosity::AllowPartial);
    // Passing false accepts preliminary data, so the single bone is answered without another load.
    EXPECT_EQ(a->GetBoneCount(false), 1);
    EXPECT_EQ(resMgr->Loads("f.smr"), 2);
    // Put replaces the bytes without telling the watchers, so the load that follows can only come
    // from the question for final data.
    resMgr->Put("f.smr", BytesOf(kTwoObjects));
    EXPECT_EQ(a->GetBoneCount(true), 2);
    EXPECT_EQ(resMgr->Loads("f.smr"), 3);
    // The data is final now, so asking again loads nothing and the count stays at 3.
    EXPECT_EQ(a->GetBoneCount(true), 2);
    EXPECT_EQ(resMgr->Loads("f.smr"), 3);
}

// A definition is made even when its file or object is missing, so callers have to be able to use
// one without data: counts are 0, names empty, pointers null and lists empty.
TEST_F(ModelDefTest, WithoutDataEveryQuestionGetsItsNeutralAnswer) {
    resMgr->Put("f.smr", BytesOf(kTwoObjects));
    const struct {
        const char* name;
        bool reported;
    } cases[] = {
        {"missing.smr#a", false},  // a missing file is no error of the model
        {"f.smr#c", true},         // an object the complete file lacks is
    };
    for (const auto& c : cases) {
        rec.errors.clear();
        const v3d_CUtilPtr<v3d_CEngModelStdModelDef> def = Create(c.name);
        ASSERT_TRUE(def) << c.name;
        // The second file is there and complete, so the object cannot turn up later and its
        // absence is reported once.
        ASSERT_EQ(rec.errors.size(), c.reported ? 1u : 0u) << c.name;
        if (c.reported) {
            EXPECT_EQ(rec.errors[0].msg.FormatText(), "here: Object \"c\" not found in \"f.smr\".");
        }
        EXPECT_EQ(def->GetAuxCount(true), 0);
        EXPECT_EQ(def->GetBoneCount(true), 0);
        EXPECT_EQ(def->GetTexCount(true), 0);
        EXPECT_EQ(def->GetMapExtCount(true), 0);
        EXPECT_EQ(def->GetBoneName(true, 0), "");
        EXPECT_EQ(def->GetMethodMask(true), v3d_EngModelMethod::None);
        // Both start at 1 so that zeros afterwards prove that GetBound wrote them.
        Vec3 centre{1, 1, 1};
        Vec3 half{1, 1, 1};
        def->GetBound(centre, half, {}, true);
        EXPECT_TRUE(centre.IsZero() && half.IsZero());
        const v3d_CUtilPtr<v3d_CEngModelInst> inst = def->CreateInst();
        // The query may use the temporary allocator because the fixture opened a frame on it in
        // its constructor.
        EXPECT_EQ(inst->Query(mem, {}), nullptr);
        v3d_CUtilMemStackArray<const v3d_CEngModelMesh*> meshes;
        inst->EnumMeshes(meshes, mem);
        EXPECT_TRUE(meshes.IsEmpty());
        EXPECT_TRUE(inst->GetCollisionTree(true).IsEmpty());
        // Must be harmless for an instance that never had a source to release.
        inst->ReleaseSource();
    }
}

TEST_F(ModelDefTest, AnswersItsConstantsAndGuardsIndices) {
    resMgr->Put("f.smr", BytesOf(kTwoObjects));
    const v3d_CUtilPtr<v3d_CEngModelStdModelDef> a = Create("f.smr#a");
    // This is 1 for any definition with data here, although the file names no such entry; the name
    // and value behind it are empty and zero.
    EXPECT_EQ(a->GetAuxCount(true), 1);
    EXPECT_EQ(a->GetAuxText(true), "");
    EXPECT_EQ(a->GetAuxName(true, 0), "");
    EXPECT_EQ(a->GetAuxValue(true, 0), 0.0f);
    // Object "a" has bones 0 and 1, so -1 and 2 are the nearest indices outside on either side.
    for (const int index : {-1, 2}) EXPECT_EQ(a->GetBoneName(true, index), "") << index;
    // Object "a" has no textures, so even index 0 is out of range and gives an empty name.
    EXPECT_EQ(a->GetTexName(true, 0), "");
    EXPECT_EQ(a->GetMapExt(true, -1), (v3d_CUtilVec2<float>{}));
    const v3d_CUtilPtr<v3d_CEngModelInst> inst = a->CreateInst();
    EXPECT_TRUE(inst->IsPointVisible(mem, true, {5, 5, 5}));
    EXPECT_EQ(inst->CreateBoundTest(mem, true, {}, v3d_CUtilMat4x4<float>::Identity()), nullptr);
}

TEST_F(ModelDefTest, AFormatErrorThrowsOutOfTheFirstLoadAndIsReportedOnAReload) {
    // Object "a" is well formed and comes first; the negative vertex count in "b" stops the
    // reading after it.
    const std::string broken =
        "format \"vorak3d_std_model_runtime_3x2x1\"\ndata { model_array "
        "{ name \"a\" bone_name_array \"neck\" } { name \"b\" variant_array { vertex_count -1 } } }";
    resMgr->Put("bad.smr", BytesOf(broken));
    // On the first load there is no older data to fall back on, so the error leaves Create as an
    // exception whose third argument names the bad field.
    try {
        Create("bad.smr#a");
        ADD_FAILURE() << "nothing thrown";
    } catch (const v3d_CUtilMsg& msg) {
        EXPECT_EQ(msg.m_Code, "eng/model/std/eng_model_std.format");
        EXPECT_EQ(msg.GetArg(2), "variant.vertex_count");
    }

    resMgr->Put("f.smr", BytesOf(kTwoObjects));
    const v3d_CUtilPtr<v3d_CEngModelStdModelDef> a = Create("f.smr#a");
    CountingObserver observer;
    a->AddNotify(observer);
    // On a reload the same error must not escape into whoever changed the file. It is reported,
    // the definition keeps its two bones, and the observer is not told because nothing it can read
    // has changed.
    resMgr->Change("f.smr", BytesOf(broken));
    EXPECT_EQ(ErrorCodes(), std::vector<std::string>{"eng/model/std/eng_model_std.format"});
    EXPECT_EQ(observer.count, 0);
    EXPECT_EQ(a->GetBoneCount(true), 2);  // what it held before
    // The objects read before the broken one are there for new definitions.
    const v3d_CUtilPtr<v3d_CEngModelStdModelDef> again = Create("f.smr#b");
    // Object "b" was the broken one and was not kept, so its new definition has no data, answers 0
    // and reports the name as not found.
    EXPECT_EQ(again->GetBoneCount(true), 0);
    EXPECT_EQ(rec.LastCode(), "eng/posgen/std/eng_posgen_std.name_not_found");
}

TEST_F(ModelDefTest, TheModuleMakesTheFactoryByItsName) {
    // The entry point compares the build tag it is given and returns null when it differs, before
    // any factory exists.
    EXPECT_EQ(v3d_EngModelStdEntry("other"), nullptr);
    v3d_CCompModuleEntry* entry = v3d_EngModelStdEntry(v3d_CompBuildTag);
    ASSERT_NE(entry, nullptr);
    EXPECT_NE(dynamic_cast<v3d_CCompTableModule*>(entry), nullptr);
    EXPECT_EQ(entry->GetModuleName(), "eng_model_std");
    const v3d_CUtilPtr<v3d_CCompFactory> comps = entry->CreateFactory(rec.Handler(), "here", nullptr, 0);
    ASSERT_TRUE(comps);
    EXPECT_NE(dynamic_cast<v3d_CCompTableFactory*>(comps.Get()), nullptr);
    const v3d_CUtilPtr<v3d_CCompObj> made = comps->Create(rec.Handler(), "here", "modelfactory", v3d_CompBuildKey);
    EXPECT_NE(dynamic_cast<v3d_CEngModelStdModelFactory*>(made.Get()), nullptr);
    // A type name that is not in the module's table gives an empty pointer and a report instead of
    // an exception.
    EXPECT_FALSE(comps->Create(rec.Handler(), "here", "shaderfactory", v3d_CompBuildKey));
    EXPECT_EQ(rec.LastCode(), "comp/core/comp_obj.factory.unknown_type");
}

// A resource outlives the factory that made it while a definition holds it.
TEST_F(ModelDefTest, DefinitionsOutliveTheirFactory) {
    resMgr->Put("f.smr", BytesOf(kTwoObjects));
    const v3d_CUtilPtr<v3d_CEngModelStdModelDef> a = Create("f.smr#a");
    // Drops the fixture's hold on the factory. The change after it must still reach the definition
    // and reload it, so "a" ends with the one bone of the new file.
    factory = nullptr;
    resMgr->Change("f.smr", BytesOf(kChanged));
    EXPECT_EQ(a->GetBoneCount(true), 1);
}

}  // namespace
