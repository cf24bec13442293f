#include "drv/interf/gfx_tex_check.h"

#include <gtest/gtest.h>

#include "util/base/msg.h"
#include "util/stream/msg_recorder.h"

TEST(GfxTexCheckTest, RefusesOnlyRectangleWithMipmapAndReportsTheTexture) {
    using P = v3d_DrvGfxTexProp;
    const struct {
        P props;
        bool valid;
    } cases[] = {
        {P::None, true},
        {P::Rect, true},
        {P::Mipmap, true},
        {P::Cube | P::Mipmap | P::Compress, true},
        {P::Rect | P::RenderTarget | P::Dynamic, true},
        {P::Rect | P::Mipmap, false},
        {P::Rect | P::Mipmap | P::Float | P::Comp4, false},
    };
    for (const auto& c : cases) {
        MsgRecorder recorder;
        EXPECT_EQ(v3d_DrvGfxCheckTexProps(recorder.Handler(), v3d_CUtilStr("gl"), v3d_CUtilStr("sky"), c.props),
                  c.valid)
            << std::uint32_t(c.props);
        EXPECT_EQ(recorder.ErrorCount(), c.valid ? 0 : 1) << std::uint32_t(c.props);
        if (!c.valid) {
            EXPECT_EQ(recorder.LastCode(), v3d_CUtilStr("drv/imp/directx/drv_d3d_eng.rect_and_mipmap"));
            const v3d_CUtilMsg& msg = recorder.errors.back().msg;
            EXPECT_EQ(msg.FormatText(),
                      v3d_CUtilStr(R"(gl: Texture "sky" has both mipmapping and rectangle enabled. )"));
        }
    }
}
