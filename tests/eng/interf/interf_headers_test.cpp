/*
 * Checks the small pieces of scene-interface code that carry behaviour or fixed values: the report
 * for an unknown shader, the packing and ordering of sort keys, and the defaults of cleared
 * records. The two sort-key tests belong together: the first pins the bit layout and the float
 * image, and the second sorts packed keys as plain integers, which works only while both hold.
 * Each test builds its own objects, so the tests may run in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "eng/interf/bound_test.h"
#include "eng/interf/eng_obj.h"
#include "eng/interf/enum_job.h"
#include "eng/interf/pos_gen.h"
#include "eng/interf/render_ctx.h"
#include "eng/interf/render_job.h"
#include "eng/interf/render_stat.h"
#include "eng/interf/render_view.h"
#include "eng/interf/shader.h"
#include "eng/interf/shader_prog.h"
#include "eng/interf/sort_key.h"
#include "util/stream/msg_recorder.h"

namespace {

TEST(ShaderReportTest, UnknownTypeGoesToTheHandlerOnce) {
    MsgRecorder rec;
    v3d_EngReportUnknownShader(rec.Handler(), v3d_CUtilStr("level.shd"), v3d_CUtilStr("glass"));
    // An assertion, not an expectation, because the next lines index errors[0].
    ASSERT_EQ(rec.ErrorCount(), 1);
    EXPECT_EQ(rec.errors[0].msg.m_Code, v3d_CUtilStr("eng/interf/eng_shader.unknown_shader"));
    EXPECT_EQ(rec.errors[0].msg.FormatText(), v3d_CUtilStr("level.shd: Unknown shader \"glass\"."));
}

TEST(SortKeyTest, PacksFieldsAtTheirBits) {
    // Group 3, order 1.0f (bits 0x3F800000, image 0xBF800000 before the odd group negates it), user 5.
    const v3d_CEngSortKey k{3, 0x12345678u, 5};
    EXPECT_EQ(k.Pack(), 0x0003'12345678'0005ull);
    const v3d_CEngSortKey back = v3d_CEngSortKey::Unpack(0xFFFF'89ABCDEF'FFFFull);
    EXPECT_EQ(back.keyGroup, 0xFFFFu);
    EXPECT_EQ(back.order, 0x89ABCDEFu);
    EXPECT_EQ(back.userId, 0xFFFFu);
    EXPECT_EQ(v3d_CEngSortKey::SortableImage(1.0f), 0xBF800000u);
    // A negative value has all its bits inverted (0xBF800000 gives 0x407FFFFF), while others only
    // gain the top bit, so unsigned comparison follows float order across zero.
    EXPECT_EQ(v3d_CEngSortKey::SortableImage(-1.0f), 0x407FFFFFu);
    EXPECT_EQ(v3d_CEngSortKey::SortableImage(0.0f), 0x80000000u);
}

TEST(SortKeyTest, EvenGroupsSortNearFirstAndOddGroupsFarFirst) {
    const float values[] = {-3.5f, -1.0f, 0.0f, 0.25f, 1.0f, 2.0f, 1e30f};
    // Parity alone picks the direction, so two even and two odd groups are tried.
    for (const std::uint32_t group : {0u, 1u, 2u, 7u}) {
        std::vector<std::pair<std::uint64_t, float>> keys;
        for (const float v : values) keys.push_back({v3d_CEngSortKey::Make(group, v, 0).Pack(), v});
        std::sort(keys.begin(), keys.end());
        for (std::size_t i = 1; i < keys.size(); ++i) {
            if (group % 2 == 0)
                EXPECT_LT(keys[i - 1].second, keys[i].second) << group;
            else
                EXPECT_GT(keys[i - 1].second, keys[i].second) << group;
        }
    }
    // The group dominates the order value.
    EXPECT_LT(v3d_CEngSortKey::Make(0, 1e30f, 0xFFFF).Pack(), v3d_CEngSortKey::Make(1, 1e30f, 0).Pack());
}

TEST(RenderRecordsTest, ClearedRecordsHoldTheirDefaults) {
    const v3d_CEngRenderJobCtx ctx;
    EXPECT_EQ(ctx.stencilFunc, 7);
    EXPECT_EQ(ctx.simTime, 0.0);
    const v3d_CEngViewRec view;
    EXPECT_TRUE(view.camera.IsAllZero());
    EXPECT_EQ(view.proj, v3d_CUtilMat4x4<float>());
    EXPECT_TRUE(v3d_EngHasViewFlag(v3d_EngViewFlag::Hide | v3d_EngViewFlag::LogInstNames, v3d_EngViewFlag::Hide));
    // Stored records and masks may rely on these numbers, so renumbering a flag fails here.
    EXPECT_EQ(std::uint32_t(v3d_EngViewFlag::LogInstNames), 0x100u);
    EXPECT_EQ(std::uint32_t(v3d_EngKind::VisibCell), 0x400000u);
}

}  // namespace
