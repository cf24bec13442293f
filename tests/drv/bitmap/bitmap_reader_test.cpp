/*
 * Small TGA and DDS images are built in memory and given to the bitmap reader, which chooses a
 * decoder by the format name or, when that is empty, by the data. The tests check the pixels, the
 * stream position after a refusal, and which messages come from the reader and which from the
 * loader around it.
 */
#include "drv/bitmap/bitmap_reader.h"

#include <gtest/gtest.h>

#include "comp/util/factory_disp.h"
#include "drv/bitmap/image_files.h"
#include "drv/bitmap/module.h"
#include "drv/util/load_bitmap.h"

namespace {

TEST(BitmapReaderTest, PicksTheDecoderByNameOrByData) {
    const Bytes tga = WriteTga(TestPicture(3, 2), {2, 32});
    Bytes dds = DdsArgb(1, 1, true).Write();
    // These are the four bytes of the single pixel, blue first: 3, 2, 1, 4 is read below as red 1,
    // green 2, blue 3, alpha 4.
    dds.insert(dds.end(), {3, 2, 1, 4});
    const struct {
        const char* what;
        // A reference member is enough even for the temporaries in the last rows, because brace
        // initialization of an aggregate extends their life to that of the array.
        const Bytes& file;
        const char* format;
        bool read;
        // A report is due only when the named format is one the reader handles and the data does
        // not fit it. A foreign name or unknown data is passed over in silence, so that another
        // reader can try.
        std::size_t reports;
    } cases[] = {
        {"TGA by its header", tga, "", true, 0},
        {"TGA by name", tga, "tga", true, 0},
        {"TGA by extension in capitals", tga, ".TGA", true, 0},
        {"DDS by its signature", dds, "", true, 0},
        {"DDS by name", dds, "Dds", true, 0},
        {"a name of another kind", tga, "png", false, 0},
        {"TGA asked as DDS", tga, "dds", false, 1},
        {"DDS asked as TGA", dds, "tga", false, 1},
        {"neither", Bytes(40, 0xFF), "", false, 0},
        {"nothing", Bytes(), "", false, 0},
    };
    for (const auto& c : cases) {
        const ReadResult read = ReadImage(c.file, c.format);
        EXPECT_EQ(read.bitmap != nullptr, c.read) << c.what;
        EXPECT_EQ(read.reports.size(), c.reports) << c.what;
        if (!c.read) {
            EXPECT_EQ(read.posAfter, 0) << c.what << ": the next reader starts where this one did";
        }
    }
    const ReadResult dds1 = ReadImage(dds);
    ASSERT_NE(dds1.bitmap, nullptr);
    EXPECT_EQ(PixelOf(*dds1.bitmap, 0, 0), (Rgba{1, 2, 3, 4}));
}

TEST(BitmapReaderTest, ReadsFromTheStreamsPosition) {
    MsgRecorder rec;
    Bytes bytes(7, 0xAB);
    const Bytes tga = WriteTga(TestPicture(2, 2), {10, 24});
    bytes.insert(bytes.end(), tga.begin(), tga.end());
    v3d_CUtilPtr<ByteStream> stream = new ByteStream(bytes, rec.Handler());
    // The image starts after seven filler bytes. A reader that looked from byte 0 would meet 0xAB
    // and find no header.
    stream->SetPos(7);
    v3d_CUtilPtr<v3d_CDrvBitmapReader> reader = new v3d_CDrvBitmapReader;
    const v3d_CUtilPtr<v3d_CUtilBitmap> bitmap =
        v3d_DrvUtilLoadBitmap(rec.Handler(), "tex", reader.Get(), stream.Get(), "");
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(MaxDifference(*bitmap, TestPicture(2, 2, false)), 0);
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST(BitmapReaderTest, ExplainsAndLeavesTheErrorToTheLoader) {
    MsgRecorder rec;
    // Only the header is written. At four bytes a pixel, the 64 bytes of the 4 by 4 picture are
    // absent, hence "truncated" below.
    Bytes dds = DdsArgb(4, 4, true).Write();
    v3d_CUtilPtr<ByteStream> stream = new ByteStream(dds, rec.Handler());
    v3d_CUtilPtr<v3d_CDrvBitmapReader> reader = new v3d_CDrvBitmapReader;
    EXPECT_EQ(v3d_DrvUtilLoadBitmap(rec.Handler(), "cfg|2,3", reader.Get(), stream.Get(), ""), nullptr);
    ASSERT_EQ(rec.infos.size(), 1u);
    EXPECT_EQ(rec.infos[0].msg.m_Code, "drv/bitmap/bitmap_reader.unreadable");
    EXPECT_EQ(rec.infos[0].msg.FormatText(), "cfg|2,3: Image 'bytes' is not a readable DDS file: truncated.");
    // The reader's explanation is an info, so the failed load counts as one error, the loader's.
    ASSERT_EQ(rec.ErrorCount(), 1);
    EXPECT_EQ(rec.LastCode(), "drv_util/bitmaputil.load_unsupported_bitmap_format_empty");
}

TEST(BitmapReaderTest, IsMadeByItsModule) {
    MsgRecorder rec;
    v3d_CUtilPtr<v3d_CCompFactoryDisp> disp = new v3d_CCompFactoryDisp;
    disp->Admit(rec.Handler(), "shell", "drv_bitmap", v3d_DrvBitmapEntry, nullptr);
    const v3d_CUtilPtr<v3d_CDrvBitmapParser> reader = v3d_CompCreateTyped<v3d_CDrvBitmapParser>(
        rec.Handler(), "cfg", disp.Get(), "drv_bitmap.reader", v3d_CompBuildKey);
    // The typed creation only proves the parser interface, so the concrete class is checked here.
    EXPECT_NE(dynamic_cast<v3d_CDrvBitmapReader*>(reader.Get()), nullptr);
    EXPECT_EQ(rec.ErrorCount(), 0);
}

}  // namespace
