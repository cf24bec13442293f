/*
 * Loads small model files and checks what the loader makes of them. A broken array rule ends the
 * load with a thrown message, whose label ThrownLabel returns; a wrong format tag or a repeated
 * name is recorded in rec.errors instead, and the load still gives a definition. Files that load
 * are examined through the definition itself or through Paint, which goes on to an instance and a
 * query for the mesh record. The last test gives the same content as text and as binary and
 * compares the two records.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eng/model/model_fixture.h"

namespace {

/// The label a load of the file text throws, or "" when it throws nothing.
class ModelReadTest : public ModelTest {
protected:
    // Only v3d_CUtilMsg is caught, so an exception of another type leaves the function and fails
    // the test. The definition that Load returns is dropped, since only the label is wanted.
    std::string ThrownLabel(const std::string& fileText) {
        try {
            Load(fileText);
        } catch (const v3d_CUtilMsg& msg) {
            // These checks are non-fatal: another code or file name is recorded as a failure, and
            // the label is still returned for the caller to compare.
            EXPECT_EQ(msg.m_Code, "eng/model/std/eng_model_std.format") << fileText;
            EXPECT_EQ(msg.GetArg(1), "f.smr");
            // The text is copied into a string because the message object ends with the handler,
            // and a view into it must not outlive it.
            return std::string(msg.GetArg(2).View());
        }
        return "";
    }
    /// The record of the first variant with key frames, whatever it serves.
    const v3d_CEngModelMesh* Paint(v3d_CEngModelStdModelDef& def) {
        // The instance is not kept here, so the caller holds the definition while it reads the
        // record. The result is null when no variant qualifies, as for a model without variants.
        v3d_CEngModelQuery query;
        query.purpose = v3d_EngModelPurpose::None;
        return def.CreateInst()->Query(mem, query);
    }
};

// Arrays are checked in the order the file gives them, so some cases hold sound values in the
// wrong order: idx_array 0 0 0 fails because vertex_count 3 comes after it. The second argument of
// VariantFileText carries arrays of the model, such as bone and texture names, the first those of
// the variant. Labels are compared exactly as thrown; a smooth_code_array that is too short, for
// one, gives same_code_array.vertex_count.
TEST_F(ModelReadTest, EachBrokenRuleThrowsItsLabel) {
    // Put first in a case, because the arrays that follow are measured against the vertex count
    // already read.
    const std::string vc3 = "vertex_count 3\n";
    // Three vertices and one triangle are valid by themselves, so a case built on this fails
    // because of what it appends.
    const std::string tri = vc3 + "idx_array 0 1 2\n";
    // Layers need a vertex count, a family and a key frame before them. With all three present, a
    // layer case gets as far as the rule inside the layer; the cases that leave one out expect the
    // label of the missing count.
    const std::string fam = vc3 + "family_vertex_count_array 3\nkey_array 0.\n";
    // Some values are chosen so that only one check can catch them. Packet index counts 4 and -1
    // add up to the 3 indices present, so the sum is right and only the sign is wrong. Index 65536
    // is below a vertex count of 70000 but does not fit 16 bits. Per-vertex arrays need vertices
    // times frames times components: 3 vertices and 2 frames need 18 normal values, and 9 are
    // given.
    const struct {
        std::string file;
        // ThrownLabel returns a std::string, so the comparison with this literal is by text and
        // not by pointer.
        const char* label;
    } cases[] = {
        {VariantFileText("", "bone_name_array \"a\"\nbone_name_array \"b\""), "bone_name_array"},
        {ModelFileText("name \"m\"\nvariant_array { }\nbone_name_array \"a\""), "bone_name_array"},
        {VariantFileText("", "bone_full_transf_array 0. 0. 0. 0. 0. 0. 1."), "bone_full_transf_array"},
        {VariantFileText("", "bone_name_array \"a\"\nbone_full_transf_array 0. 0. 0. 0. 0. 0."),
         "bone_full_transf_array"},
        {VariantFileText("", "tex_name_array \"a\"\ntex_name_array \"b\""), "tex_name_array"},
        {VariantFileText("", "map_ext_array 1. 2.\nmap_ext_array 3. 4."), "map_name_array"},
        {ModelFileText("name \"m\"\nvariant_array { }\nvariant_array { }"), "variant_array"},
        {VariantFileText("vertex_count 3\nvertex_count 3"), "variant.vertex_count"},
        {VariantFileText("vertex_count -1"), "variant.vertex_count"},
        {VariantFileText("idx_array 0 0 0\nvertex_count 3"), "variant.idx_array.vertex_count"},
        {VariantFileText(tri + "idx_array 0 1 2"), "variant.idx_array.idx_count"},
        {VariantFileText(vc3 + "idx_array 0 1 3"), "variant.idx_count_array.idx_out_of_range"},
        {VariantFileText(vc3 + "idx_array 0 -1 2"), "variant.idx_count_array.idx_out_of_range"},
        {VariantFileText("vertex_count 70000\nidx_array 0 1 65536"), "variant.idx_count_array.idx_out_of_range"},
        {VariantFileText("bone_idx_array 1\nbone_idx_array 2"), "variant.bone_idx_array.bone_idx_ct"},
        {VariantFileText(vc3 + "packet_vertex_count_array 3\npacket_vertex_count_array 3"),
         "packet_vertex_count_array.packet_count"},
        {VariantFileText("packet_vertex_count_array 3\n" + vc3), "packet_vertex_count_array.vertex_count"},
        {VariantFileText(vc3 + "packet_vertex_count_array 1 1"), "packet_vertex_count_array.sum"},
        {VariantFileText("vertex_count 70000\npacket_vertex_count_array 70000"), "packet_vertex_count_array.value"},
        {VariantFileText(tri + "packet_idx_count_array 3"), "packet_idx_count_array.packet_count"},
        {VariantFileText(tri + "packet_vertex_count_array 3\npacket_idx_count_array 1 2"),
         "packet_idx_count_array.packet_count"},
        {VariantFileText(vc3 + "packet_vertex_count_array 3\npacket_idx_count_array 3"),
         "packet_idx_count_array.idx_count"},
        {VariantFileText(tri + "packet_vertex_count_array 1 2\npacket_idx_count_array 4 -1"),
         "packet_idx_count_array.value"},
        {VariantFileText(tri + "packet_vertex_count_array 3\npacket_idx_count_array 2"), "packet_idx_count_array.sum"},
        {VariantFileText(vc3 + "packet_vertex_count_array 3\npacket_bone_idx_count_array 0"),
         "packet_bone_idx_array.bone_idx_count"},
        {VariantFileText(vc3 + "bone_idx_array 1 2\npacket_vertex_count_array 3\npacket_bone_idx_count_array 1"),
         "packet_bone_idx_array.sum"},
        {VariantFileText(vc3 + "family_vertex_count_array 3\nfamily_vertex_count_array 3"),
         "family_vertex_count_array.family_count"},
        {VariantFileText("family_vertex_count_array 3\n" + vc3), "family_vertex_count_array.vertex_count"},
        {VariantFileText(vc3 + "family_vertex_count_array 4 -1"), "family_vertex_count_array"},
        {VariantFileText(vc3 + "family_vertex_count_array 2"), "family_vertex_count_array.sum"},
        {VariantFileText(tri + "family_idx_count_array 3"), "family_idx_count_array.family_count"},
        {VariantFileText(vc3 + "family_vertex_count_array 3\nfamily_idx_count_array 0"),
         "family_idx_count_array.idx_count"},
        {VariantFileText(tri + "family_vertex_count_array 1 2\nfamily_idx_count_array 4 -1"), "family_idx_count_array"},
        {VariantFileText(tri + "family_vertex_count_array 3\nfamily_idx_count_array 4"),
         "family_idx_count_array.idx_count"},
        {VariantFileText(vc3 + "family_vertex_count_array 3\nfamily_bone_idx_count_array 0"),
         "family_bone_idx_count_array.bone_idx_count"},
        {VariantFileText(vc3 + "family_vertex_count_array 3\nfamily_packet_count_array 0 0"),
         "family_packet_count_array.family_count"},
        {VariantFileText(vc3 + "family_vertex_count_array 3\nfamily_packet_count_array -1"),
         "family_packet_count_array"},
        {VariantFileText(vc3 + "family_vertex_count_array 3\nfamily_packet_count_array 1"),
         "family_packet_count_array.sum"},
        {VariantFileText("key_array 0.\nkey_array 1."), "key_array.frame_count"},
        {VariantFileText(vc3 + "key_array 0.\npoint_array 0. 0. 0."), "point_array.value_count"},
        {VariantFileText(vc3 + "point_array 0. 0. 0. 0. 0. 0. 0. 0. 0.\nkey_array 0."), "point_array.value_count"},
        {VariantFileText(vc3 + "key_array 0. 1.\nnormal_array 0. 0. 0. 0. 0. 0. 0. 0. 0."), "normal_array.value_count"},
        {VariantFileText(vc3 + "key_array 0.\ncolor_array 0. 0. 0. 0."), "color_array.value_count"},
        {VariantFileText(vc3 + "key_array 0.\nboneseal_point_array_2 0. 0. 0."), "boneseal_point_array_2.value_count"},
        // Two billion vertices times two frames times three values does not fit any count.
        {VariantFileText("vertex_count 2000000000\nkey_array 0. 1.\npoint_array 0. 0. 0."), "point_array.value_count"},
        {VariantFileText("vertex_count 2000000000\nkey_array 0. 1.\ntangentu_array 0. 0. 0."),
         "tangentu_array.value_count"},
        {VariantFileText(vc3 + "bone_weight_array 0. 0. 0. 0."), "bone_weight_array.value_count"},
        {VariantFileText("bone_subscr_array 0 0 0 0\n" + vc3), "bone_subscr_array.value_count"},
        {VariantFileText(vc3 + "boneseal_index_array_1 0 0 0 0"), "boneseal_index_array_1.value_count"},
        {VariantFileText(fam + "tex_layer_array { } { }\ntex_layer_array { }"), "tex_layer_array.tex_layer_count"},
        {VariantFileText(vc3 + "family_vertex_count_array 3\ntex_layer_array { }"), "tex_layer_array.frame_count"},
        {VariantFileText("key_array 0.\ntex_layer_array { }"), "tex_layer_array.vertex_count"},
        {VariantFileText(vc3 + "key_array 0.\ntex_layer_array { }"), "tex_layer_array.family_count"},
        {VariantFileText(vc3 + "family_vertex_count_array 3\nmap_layer { }"), "map_layer_array.frame_count"},
        {VariantFileText(vc3 + "key_array 0.\nmap_layer { }"), "map_layer_array.family_count"},
        {VariantFileText(fam + "tex_layer_array { tex_idx_array 0 0 }"), "variant.layer.tex_idx_count"},
        {VariantFileText(fam + "tex_layer_array { coord_array 0. 0. 0. 0. }"), "variant.layer.coord_count"},
        {VariantFileText(fam + "map_layer { coord_array 0. 0. 0. 0. 0. }"), "variant.layer.coord_count"},
        {VariantFileText("red_array 0 1 2\n" + vc3), "red_array.vertex_count"},
        {VariantFileText(vc3 + "red_array 0 1"), "red_array.vertex_count"},
        {VariantFileText(vc3 + "red_array 0 1 3"), "red_array.red"},
        {VariantFileText(vc3 + "coincide_idx_array 0 0"), "coincide_code_array.vertex_count"},
        {VariantFileText(vc3 + "smooth_code_array 0"), "same_code_array.vertex_count"},
        {VariantFileText(vc3 + "edge_array 0 1 2"), "edge_array.idx_count"},
        {VariantFileText(tri + "edge_array 0 1"), "edge_array.idx_count"},
        {VariantFileText("border_array 0 1 2 3 4"), "border_array.count"},
    };
    // A file that loads gives "", which no case expects, so a rule that is no longer enforced
    // fails here with the text of its file.
    for (const auto& c : cases) EXPECT_EQ(ThrownLabel(c.file), c.label) << c.file;
}

// The counterpart of the table of broken rules: Load is called directly, so a thrown message fails
// the test. The packets 65535 and 1 add up to the 65536 vertices, as the sum rule demands.
TEST_F(ModelReadTest, AcceptsTheBoundaryValuesOfItsRules) {
    // Surplus weights are not read; an empty border list gives no borders; the last vertex of 65,536
    // can be indexed; a packet of 65,535 vertices fits.
    const std::string file = VariantFileText(
        "vertex_count 65536\nidx_array 0 1 65535\npacket_vertex_count_array 65535 1\n"
        "bone_idx_array 70000\nborder_array");
    {
        // The block ends this definition before the second load and frees the name data for use
        // again below.
        const v3d_CUtilPtr<v3d_CEngModelStdModelDef> def = Load(file);
        const v3d_CEngModelStdModelData* data = def->GetData(true);
        // Fatal checks, because the lines after them dereference data and index the first variant.
        ASSERT_NE(data, nullptr);
        ASSERT_EQ(data->variants.size(), 1u);
        // The largest index 16 bits can hold; a signed element would read -1 here.
        EXPECT_EQ(data->variants[0].indices.back(), 65535);
        // The expected value is 4464, what remains of 70000 when only the low 16 bits are kept.
        EXPECT_EQ(data->variants[0].boneIndices[0], 70000 - 65536);  // kept unchecked, as 16 bits
        EXPECT_TRUE(data->variants[0].borderValues.empty());
    }
    // One vertex takes four weights and seven are given. Too few weights throw
    // bone_weight_array.value_count, while the three extra ones here are passed over.
    const v3d_CUtilPtr<v3d_CEngModelStdModelDef> weights =
        Load(VariantFileText("vertex_count 1\nbone_weight_array 0.25 0.25 0.25 0.5 9. 9. 9."));
    const v3d_CEngModelStdModelData* data = weights->GetData(true);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->variants[0].boneWeights.size(), 1u);
    // The fourth weight differs from the three before it and from the surplus 9., so a shift by
    // one value in either direction would show.
    EXPECT_EQ(data->variants[0].boneWeights[0].w, 0.5f);
    // Nothing clears the recorder in this test, so this covers both loads: surplus weights are not
    // reported as an error either.
    EXPECT_TRUE(rec.errors.empty());
}

// The class count is the highest index plus one, not the number of different indices: 0 0 2 gives
// 3 although 1 never occurs. One index outside 16 bits, 65536 or -1, drops the whole array.
// Smoothing groups are not counted from the highest code: 4 5 1 gives 3, not 6. Negative codes add
// no group, and three codes of 0 make one.
TEST_F(ModelReadTest, CountsClassesAndSmoothingGroupsAndDropsClassesBeyondSixteenBits) {
    const struct {
        const char* arrays;
        int classes;
        int groups;
    } cases[] = {
        {"coincide_idx_array 0 0 2\nsmooth_code_array 4 5 1", 3, 3},
        {"coincide_idx_array 0 65536 1\nsmooth_code_array -4 -3 -8", 0, 0},
        {"coincide_idx_array 0 -1 1\nsmooth_code_array 0 0 0", 0, 1},
    };
    for (const auto& c : cases) {
        // The key frame is needed because Paint answers with a variant that has key frames;
        // vertex_count precedes the arrays that must match it.
        const v3d_CUtilPtr<v3d_CEngModelStdModelDef> def =
            Load(VariantFileText(std::string("vertex_count 3\nkey_array 0.\n") + c.arrays));
        const v3d_CEngModelMesh* mesh = Paint(*def);
        // A fatal check leaves the whole test, so a null mesh also ends the cases after it.
        ASSERT_NE(mesh, nullptr) << c.arrays;
        EXPECT_EQ(mesh->coincidenceClassCount, c.classes) << c.arrays;
        // Comparing the two conditions checks both directions: no pointer without classes, and no
        // classes without a pointer.
        EXPECT_EQ(mesh->coincidenceClasses == nullptr, c.classes == 0) << c.arrays;
        EXPECT_EQ(mesh->smoothingGroupCount, c.groups) << c.arrays;
    }
}

// The bound is read from the model's own six values, centre first and then half extents, so it is
// answered without geometry. The method mask is gathered from the variants and stays empty when
// there are none.
TEST_F(ModelReadTest, AModelWithoutVariantsAnswersItsBoundAndNoGeometry) {
    const v3d_CUtilPtr<v3d_CEngModelStdModelDef> def = Load(ModelFileText("name \"m\"\nbound 1. 2. 3. 4. 5. 6."));
    Vec3 centre;
    Vec3 half;
    def->GetBound(centre, half, {}, true);
    EXPECT_EQ(centre, (Vec3{1, 2, 3}));
    EXPECT_EQ(half, (Vec3{4, 5, 6}));
    EXPECT_EQ(Paint(*def), nullptr);
    EXPECT_EQ(def->GetMethodMask(true), v3d_EngModelMethod::None);
}

// The masks share no bit: 9 is 1 + 8, 0x50 is 0x10 + 0x40, and 0x80 stands alone. Taking the mask
// of a single variant would therefore lose methods that the others contribute.
TEST_F(ModelReadTest, TheMethodBitsGatherTheQueryPurposesOfAllVariants) {
    const v3d_CUtilPtr<v3d_CEngModelStdModelDef> def =
        Load(ModelFileText("name \"m\"\nvariant_array { usage_mask 9 } { usage_mask 0x50 } { usage_mask 0x80 }"));
    // Compared for equality, so a bit too many fails just as a missing one does.
    EXPECT_EQ(def->GetMethodMask(true), v3d_EngModelMethod::Collision | v3d_EngModelMethod::Trace |
                                            v3d_EngModelMethod::PointTest | v3d_EngModelMethod::Reserved7);
}

// These faults in a file do not throw. Each load returns a definition, and the test reads the
// recorded errors and then the bound to see which model, if any, was kept.
TEST_F(ModelReadTest, ReportsFormatsAndNamesGivenTwice) {
    // The two models differ only in their bound, so the centre's x tells which of them won: 1 for
    // the first, 2 for the second.
    const std::string twice =
        "format \"vorak3d_std_model_runtime_3x2x1\"\ndata { model_array "
        "{ name \"m\" bound 1. 1. 1. 1. 1. 1. } { name \"m\" bound 2. 2. 2. 2. 2. 2. } }";
    constexpr const char* kFormat = "eng/posgen/std/eng_posgen_std_ModelDef.format";
    constexpr const char* kNoFormat = "eng/posgen/std/eng_posgen_std_ModelDef.no_format";
    // Expected both for a name given twice and for a name that is missing after the data were
    // skipped.
    constexpr const char* kName = "eng/posgen/std/eng_posgen_std.name_not_found";
    const struct {
        std::string file;
        // Compared as a whole, so the number and the order of the errors count. Without any
        // format, the data chunk is refused when it is met, the absent tag is reported next, and
        // the missing model last.
        std::vector<std::string> errors;
        const char* foundFormat;  // of the first error
        float boundX;
    } cases[] = {
        // The later model is kept.
        {twice, {kName}, "", 2},
        // A format after the data is found, too late: the data is skipped, "m" is missing.
        {"data { model_array { name \"m\" } }\nformat \"vorak3d_std_model_runtime_3x2x1\"", {kFormat, kName}, "", 0},
        {"data { model_array { name \"m\" } }", {kFormat, kNoFormat, kName}, "", 0},
        {"format \"other\"\ndata { model_array { name \"m\" } }", {kFormat, kName}, "other", 0},
    };
    for (const auto& c : cases) {
        // The recorder collects over the whole test, so each case starts by emptying it.
        rec.errors.clear();
        const v3d_CUtilPtr<v3d_CEngModelStdModelDef> def = Load(c.file);
        EXPECT_EQ(ErrorCodes(), c.errors) << c.file;
        // The case of the repeated name has another code first and is left out here. The test for
        // an empty list comes first because the next operand indexes element 0.
        if (!rec.errors.empty() && rec.errors[0].msg.m_Code == kFormat) {
            EXPECT_EQ(rec.errors[0].msg.GetArg(1), "vorak3d_std_model_runtime_3x2x1");
            EXPECT_EQ(rec.errors[0].msg.GetArg(2), c.foundFormat);
        }
        // Declared inside the loop so that a bound from the case before cannot pass for this
        // one's.
        Vec3 centre;
        Vec3 half;
        def->GetBound(centre, half, {}, true);
        EXPECT_EQ(centre.x, c.boundX) << c.file;
    }
}

// The same model written as text and as binary gives records with equal contents.
TEST_F(ModelReadTest, TextAndBinaryFilesGiveEqualRecords) {
    // The lengths follow from 3 vertices and 2 key frames: 18 values for points and normals, 24
    // for colours with four components, 12 for texture coordinates with two. All vertices of the
    // first frame come before those of the second.
    const std::string body =
        "usage_mask 1\nvertex_count 3\nidx_array 0 1 2\npacket_vertex_count_array 3\npacket_idx_count_array 3\n"
        "family_vertex_count_array 3\nfamily_idx_count_array 3\nfamily_packet_count_array 1\nkey_array 0. 1.\n"
        "point_array 0. 0. 0. 1. 0. 0. 0. 1. 0. 0. 0. 1. 2. 0. 0. 0. 2. 0.\nnormal_array 0. 0. 1. 0. 0. 1. 0. 0. 1. 0. "
        "0. 1. 0. 0. 1. 0. 0. 1.\n"
        "color_array 1. 0. 0. 1. 0. 1. 0. 1. 0. 0. 1. 1. 1. 1. 1. 1. 0.5 0.5 0.5 1. 0.25 0.25 0.25 1.\n"
        "tex_layer_array { tex_idx_array 0 coord_array 0. 0. 1. 0. 0. 1. 0. 0. 0.5 0. 0. 0.5 }\nedge_array -3 -2 -1\n"
        "border_array 0 1 1 2 2 0";
    const std::string text = VariantFileText(body, "tex_name_array \"t\"\nbone_name_array \"b\"");
    resMgr->Put("t.smr", BytesOf(text));
    v3d_CUtilPtr<v3d_CUtilMemStream> in = new v3d_CUtilMemStream(nullptr, "t", "t");
    in->Write(int(text.size()), text.data());
    // Writing leaves the position at the end, so the stream is rewound before the chunk tree is
    // read from it.
    in->SetPos(0);
    const v3d_CUtilQlmChunkPtr tree = v3d_UtilQlmLoadChunk(nullptr, {}, in.Get(), false);
    // The binary file is stored from the tree parsed out of the text, so both files hold the same
    // content and a difference must come from the way they are loaded.
    resMgr->Put("b.smr", ModelBuilder_Store(tree.Get(), false));
    const v3d_CUtilPtr<v3d_CEngModelStdModelDef> fromText = Create("t.smr#m");
    const v3d_CUtilPtr<v3d_CEngModelStdModelDef> fromBinary = Create("b.smr#m");
    v3d_CEngModelQuery query;
    // A named variable, because the query keeps a pointer to it and both calls below read it. A
    // time between the keys 0 and 1 makes both frames contribute to the result.
    const float halfway = 0.5f;
    query.keyTimes = {&halfway, 1};
    // Both records come from the same allocator frame and must stay valid together, since they are
    // compared side by side.
    const v3d_CEngModelMesh* a = fromText->CreateInst()->Query(mem, query);
    const v3d_CEngModelMesh* b = fromBinary->CreateInst()->Query(mem, query);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    const int n = a->vertexCount;
    ASSERT_EQ(n, 3);
    EXPECT_EQ(b->vertexCount, n);
    // Copied into vectors so that length and elements are compared at once.
    EXPECT_EQ(std::vector<std::uint16_t>(a->indices.begin(), a->indices.end()),
              std::vector<std::uint16_t>(b->indices.begin(), b->indices.end()));
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(a->points.data[i], b->points.data[i]);
        EXPECT_EQ(a->normals.data[i], b->normals.data[i]);
        EXPECT_EQ(a->colours.data[i], b->colours.data[i]);
        EXPECT_EQ(a->texLayers[0].coords.data[i], b->texLayers[0].coords.data[i]);
        // The edge values go with the indices, not the vertices; one triangle on 3 vertices has 3
        // of each, so this loop covers them too.
        EXPECT_EQ(a->edgeValues[i], b->edgeValues[i]);
    }
    // Pins the result to a known value, since two records that were wrong in the same way would
    // still equal each other.
    EXPECT_EQ(a->points.data[1], (Vec3{1.5f, 0, 0}));  // halfway from (1, 0, 0) to (2, 0, 0)
    // The six values of border_array are read as pairs, which makes three borders.
    EXPECT_EQ(b->borderCount, 3);
    EXPECT_EQ(a->boneCount, b->boneCount);
    EXPECT_EQ(a->texNameCount, 1);
    EXPECT_EQ(b->texNameCount, 1);
    // Text files are reported as slow; binary ones are not.
    int slow = 0;
    // Other infos may be recorded as well, so only those with this code are counted. Exactly one
    // is expected, from t.smr.
    for (const auto& info : rec.infos)
        slow += info.msg.m_Code == "eng/model/std/eng_model_std_model.not_binary" ? 1 : 0;
    EXPECT_EQ(slow, 1);
    EXPECT_TRUE(rec.errors.empty());
}

}  // namespace
