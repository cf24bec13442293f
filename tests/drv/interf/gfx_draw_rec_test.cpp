#include "drv/interf/gfx_draw_rec.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <span>

#include "util/base/ptr.h"

TEST(GfxDrawRecTest, IntArraysReadBothWidthsAndAnswerZeroOutsideTheirLength) {
    const std::array<std::uint16_t, 3> shortIndices = {7, 65535, 2};
    const std::array<std::uint32_t, 2> longIndices = {70000, 4294967295u};

    v3d_CDrvGfxIntArray a;
    EXPECT_EQ(a.At(0), 0u);
    a.Set(shortIndices);
    EXPECT_EQ(a.count, 3);
    EXPECT_EQ(a.elems.type, v3d_DrvGfxElem::UInt16);
    EXPECT_EQ(a.elems.elemSize, 2);
    EXPECT_EQ(a.At(1), 65535u);
    EXPECT_EQ(a.At(2), 2u);
    EXPECT_EQ(a.At(3), 0u);
    EXPECT_EQ(a.At(-1), 0u);

    a.Set(longIndices);
    EXPECT_EQ(a.elems.type, v3d_DrvGfxElem::UInt32);
    EXPECT_EQ(a.elems.elemSize, 4);
    EXPECT_EQ(a.At(0), 70000u);
    EXPECT_EQ(a.At(1), 4294967295u);
    EXPECT_EQ(a.At(2), 0u);
}

TEST(GfxDrawRecTest, ADefaultRecordDrawsNothingAndCarriesNoKeys) {
    const v3d_CDrvGfxDrawRec rec;
    EXPECT_EQ(rec.name, nullptr);
    EXPECT_EQ(rec.progId, 0);
    EXPECT_EQ(rec.source, nullptr);
    EXPECT_EQ(rec.indices.count, 0);
    EXPECT_EQ(rec.indices.elems.data, nullptr);
    EXPECT_TRUE(rec.keyTimes.empty());
    EXPECT_TRUE(rec.streams.empty());
    EXPECT_EQ(rec.subDraws.count, 0);
    const v3d_CDrvGfxStream stream;
    EXPECT_EQ(stream.data, nullptr);
    EXPECT_EQ(stream.sourceKey[0], 0u);
    EXPECT_EQ(stream.sourceKey[1], 0u);
}

TEST(GfxDrawRecTest, TexBindingResolvesThroughItsVariantTable) {
    const std::array<int, 3> variants = {2, -1, 9};
    const std::array<int, 3> ids = {11, 12, 13};
    const v3d_CDrvGfxTexBinding withTable{variants, ids, 5};
    const v3d_CDrvGfxTexBinding plain{{}, ids, 5};
    const v3d_CDrvGfxTexBinding emptyList{{}, {}, 5};
    const v3d_CDrvGfxTexBinding none{};
    // Each answer follows the rule by hand: variant -> table entry (or -1 outside) -> id (or default).
    const struct {
        const v3d_CDrvGfxTexBinding* binding;
        int variant;
        int expected;
    } cases[] = {
        {&withTable, 0, 13},  // table[0] = 2
        {&withTable, 1, 5},   // table[1] = -1, outside the list
        {&withTable, 2, 5},   // table[2] = 9, outside the list
        {&withTable, 3, 5},   // variant outside the table
        {&withTable, -1, 5},  // negative variant
        {&plain, 0, 11},      // no table: index 0 whatever the variant
        {&plain, 7, 11},      //
        {&emptyList, 0, 5},   // nothing to pick from
        {&none, 0, 0},        // the caller's default
    };
    for (const auto& c : cases) EXPECT_EQ(c.binding->Resolve(c.variant), c.expected) << c.variant;
}

TEST(GfxDrawRecTest, CodesKeepTheirFixedValues) {
    // Paint definitions, configuration files and the drivers exchange these numbers.
    EXPECT_EQ(int(v3d_DrvGfxTexProp::AlphaIsMask), 0x20000);
    EXPECT_EQ(int(v3d_DrvGfxTexProp::Comp1), 0x2000);
    EXPECT_EQ(int(v3d_DrvGfxFlag::NoBatchObj), 0x100);
    EXPECT_EQ(int(v3d_DrvGfxFlag::Synch), 0x20);
    EXPECT_EQ(int(v3d_DrvGfxCap::TwoSidedStencil), 0x10);
    EXPECT_EQ(int(v3d_DrvGfxPrim::TriangleFan), 5);
    EXPECT_EQ(int(v3d_DrvGfxElem::UInt16), 10);
    EXPECT_EQ(int(v3d_DrvGfxElem::Float3), 7);
    EXPECT_EQ(int(v3d_DrvGfxSemantic::AttribByte4), 7);
    EXPECT_EQ(int(v3d_DrvGfxCompare::GreaterEqual), 5);
    EXPECT_EQ(int(v3d_DrvGfxBlend::InvDestCol), 9);
    EXPECT_EQ(int(v3d_DrvGfxStencilOp::DecrWrap), 7);
    EXPECT_EQ(int(v3d_DrvGfxFilter::AnisotropicMipLinear), 6);
    EXPECT_EQ(int(v3d_DrvGfxTransf::World), 3);

    const v3d_DrvGfxTexProp props = v3d_DrvGfxTexProp::Rect | v3d_DrvGfxTexProp::Mipmap;
    EXPECT_EQ(int(props), 0x12);
    EXPECT_TRUE(v3d_DrvGfxHas(props, v3d_DrvGfxTexProp::Mipmap));
    EXPECT_FALSE(v3d_DrvGfxHas(props, v3d_DrvGfxTexProp::Cube));
}

TEST(GfxDrawRecTest, OnlyRecordsWhollyOfStaticDataOrAllowedOnesMayBeBatchedUnderStaticOnly) {
    v3d_CUtilPtrBase owner;
    v3d_CDrvGfxStream owned;
    owned.source = &owner;
    const v3d_CDrvGfxStream unowned;
    const std::array<v3d_CDrvGfxStream, 2> bothOwned = {owned, owned};
    const std::array<v3d_CDrvGfxStream, 2> oneUnowned = {owned, unowned};

    const struct {
        const char* what;
        bool recordOwned;
        std::span<const v3d_CDrvGfxStream> streams;
        bool allowBatch;
        bool expected;
    } cases[] = {
        {"owned record, owned streams", true, bothOwned, false, true},
        {"owned record, no streams", true, {}, false, true},
        {"unowned record", false, bothOwned, false, false},
        {"one unowned stream", true, oneUnowned, false, false},
        {"unowned but allowed", false, oneUnowned, true, true},
    };
    for (const auto& c : cases) {
        v3d_CDrvGfxDrawRec rec;
        rec.source = c.recordOwned ? &owner : nullptr;
        rec.streams = c.streams;
        rec.allowBatch = c.allowBatch;
        EXPECT_EQ(v3d_DrvGfxMayBatchStaticOnly(rec), c.expected) << c.what;
    }
}
