#include "util/quilm/field_slab.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/asan.h"

// Fields from a slab must behave as fields from the heap: each keeps its values while it is held,
// whatever happened to the slab and to the fields made beside it. Under the sanitizers a block given
// back too early is a use after free, and one never given back a leak.
TEST(QlmFieldSlabTest, FieldsOutliveTheSlabAndEachOtherInAnyOrder) {
    std::vector<v3d_CUtilQlmFieldPtr> fields;
    {
        v3d_CUtilQlmFieldSlab slab;
        for (int i = 0; i < 300; ++i) {
            v3d_CUtilQlmFieldPtr field(slab.New());
            EXPECT_EQ(field->GetRefCount(), 1);
            EXPECT_TRUE(field->m_Name.IsEmpty() && field->m_Ints.IsEmpty() && field->m_Chunks.IsEmpty());
            field->m_Name = v3d_CUtilStr(("f" + std::to_string(i)).c_str());
            field->m_Ints.PushBack(i);
            field->m_Chunks.PushBack(QlmChunk_New());
            fields.push_back(field);
        }
    }
    std::mt19937 random(5);
    std::shuffle(fields.begin(), fields.end(), random);
    while (!fields.empty()) {
        for (std::size_t k = 0; k < fields.size(); k += 37) {
            const int i = fields[k]->m_Ints.GetAt(0);
            EXPECT_EQ(fields[k]->m_Name, v3d_CUtilStr(("f" + std::to_string(i)).c_str()));
            EXPECT_NE(fields[k]->m_Chunks.GetAt(0), nullptr);
        }
        fields.pop_back();
    }
}

TEST(QlmFieldSlabTest, ManyFieldsTakeFewHeapBlocks) {
    if (!platform::CanCountHeapAllocations()) GTEST_SKIP() << "heap blocks are not counted in this build";
    v3d_CUtilQlmFieldSlab slab;
    std::vector<v3d_CUtilQlmFieldPtr> fields;
    fields.reserve(1000);
    const long long before = platform::HeapAllocationCount();
    for (int i = 0; i < 1000; ++i) fields.emplace_back(slab.New());
    const long long blocks = platform::HeapAllocationCount() - before;
    // Blocks of 8, 16, 32 and 64 fields hold 120, then seven of 128 the other 880.
    EXPECT_EQ(blocks, 11) << blocks;
}
