/*
 * Checks the helpers that load bitmaps and waves through a reader and report an error when no
 * result comes back. Fake readers return a preset answer, null until a test sets one, so success
 * and refusal are chosen without real image or sound data. The tests compare the returned pointer
 * with that answer and the recorded messages with exact codes and texts.
 */
#include <gtest/gtest.h>

#include "drv/util/load_bitmap.h"
#include "drv/util/load_wave.h"
#include "util/stream/mem_stream.h"
#include "util/stream/msg_recorder.h"

namespace {

/// Answers a bitmap or nothing, and remembers what it was asked.
class FakeBitmapReader final : public v3d_CDrvBitmapParser {
public:
    void Init(const v3d_CDrvParserEnv&) override {}
    v3d_CUtilPtr<v3d_CUtilBitmap> ReadBitmap(v3d_CUtilMsgHandler*, const v3d_CUtilStr& info, v3d_CUtilStream& stream,
                                             const v3d_CUtilStr& format) override {
        // Joins info, stream name and format with spaces, so a single comparison shows that all
        // three arrived unchanged.
        asked =
            std::string(info.View()) + " " + std::string(stream.GetName().View()) + " " + std::string(format.View());
        return answer;
    }

    // Null by default, which makes a new reader one that refuses every image.
    v3d_CUtilPtr<v3d_CUtilBitmap> answer;
    std::string asked;
};

// Only its identity matters: the tests compare pointers and use neither its length nor a driver
// wave.
class FakeWave final : public v3d_CEngWaveData {
public:
    float GetLength() override { return 1; }
    void CreateDrv(v3d_CUtilPtr<v3d_CEngWaveDrv>& result, v3d_CDrvSoundEng*) override { result = nullptr; }
    void AddNotify(v3d_CUtilNotify&) override {}
};

class FakeWaveReader final : public v3d_CDrvWaveParser {
public:
    void Init(const v3d_CDrvParserEnv&) override {}
    void ReadWaveIdent(v3d_CUtilPtr<v3d_CEngWaveData>& result, v3d_CUtilMsgHandler*, const v3d_CUtilStr&,
                       const v3d_CUtilStr& ident) override {
        // Knows a single identifier; any other gives null even when an answer is set.
        result = ident == "#known" ? answer : nullptr;
    }
    void ReadWaveStream(v3d_CUtilPtr<v3d_CEngWaveData>& result, v3d_CUtilMsgHandler*, const v3d_CUtilStr&,
                        v3d_CUtilStream&) override {
        result = answer;
    }

    v3d_CUtilPtr<v3d_CEngWaveData> answer;
};

class LoadTest : public ::testing::Test {
protected:
    MsgRecorder rec;
    // Nothing is written to it, as the fakes read no data. Its name is what the error texts quote.
    v3d_CUtilPtr<v3d_CUtilMemStream> stream = new v3d_CUtilMemStream(nullptr, "tex/a.tga", "tex/a.tga");
};

TEST_F(LoadTest, AnswersTheReadersBitmap) {
    v3d_CUtilPtr<FakeBitmapReader> reader = new FakeBitmapReader;
    reader->answer = new v3d_CUtilBitmap(2, 2);
    // Compares pointers, so the helper must hand back the reader's own bitmap and not a copy.
    EXPECT_EQ(v3d_DrvUtilLoadBitmap(rec.Handler(), "cfg|3,1", reader.Get(), stream.Get(), "tga"), reader->answer);
    EXPECT_EQ(reader->asked, "cfg|3,1 tex/a.tga tga");
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(LoadTest, ReportsAnImageNoReaderRead) {
    // Owns the reader for the whole test, since the table holds plain pointers to it.
    v3d_CUtilPtr<FakeBitmapReader> refusing = new FakeBitmapReader;
    // A refusing reader and a missing one must give the same report. The format decides which: an
    // empty one is reported as unreadable, "bmp" as unsupported and by name.
    const struct {
        v3d_CDrvBitmapParser* reader;
        const char* format;
        const char* code;
        const char* text;
    } cases[] = {
        {refusing.Get(), "", "drv_util/bitmaputil.load_unsupported_bitmap_format_empty",
         "cfg|3,1: Cannot read bitmap format from stream 'tex/a.tga'."},
        {nullptr, "", "drv_util/bitmaputil.load_unsupported_bitmap_format_empty",
         "cfg|3,1: Cannot read bitmap format from stream 'tex/a.tga'."},
        {refusing.Get(), "bmp", "drv_util/bitmaputil.load_unsupported_bitmap_format_nonempty",
         "cfg|3,1: Cannot read unsupported bitmap format 'bmp' from stream 'tex/a.tga'."},
    };
    for (const auto& c : cases) {
        // Without this the count would grow from row to row, and the first entry would still be
        // the first row's error.
        rec.errors.clear();
        EXPECT_EQ(v3d_DrvUtilLoadBitmap(rec.Handler(), "cfg|3,1", c.reader, stream.Get(), c.format), nullptr);
        ASSERT_EQ(rec.ErrorCount(), 1) << c.code;
        EXPECT_EQ(rec.errors[0].msg.m_Code, c.code);
        EXPECT_EQ(rec.errors[0].msg.FormatText(), c.text);
    }
    // With no handler to take the report, the error is thrown as a message instead.
    EXPECT_THROW(v3d_DrvUtilLoadBitmap(nullptr, "", nullptr, stream.Get(), ""), v3d_CUtilMsg);
}

TEST_F(LoadTest, ReportsWavesNoReaderKnew) {
    v3d_CUtilPtr<FakeWaveReader> reader = new FakeWaveReader;
    // The reader exists but its answer is still null; the next call has no reader at all. Both
    // must return null and report one error each, in this order.
    EXPECT_EQ(v3d_DrvUtilLoadWaveStream(rec.Handler(), "snd", reader.Get(), stream.Get()), nullptr);
    EXPECT_EQ(v3d_DrvUtilLoadWave(rec.Handler(), "snd", nullptr, "#step"), nullptr);
    ASSERT_EQ(rec.ErrorCount(), 2);
    EXPECT_EQ(rec.errors[0].msg.m_Code, "drv_util/wavedatautil.unknown_wave_format_stream");
    EXPECT_EQ(rec.errors[0].msg.FormatText(), "snd: Stream 'tex/a.tga' has unknown wave format.");
    EXPECT_EQ(rec.errors[1].msg.m_Code, "drv_util/wavedatautil.unknown_wave_format_ident");
    EXPECT_EQ(rec.errors[1].msg.FormatText(), "snd: Wave '#step' has unknown format.");

    // The same reader now succeeds, both by stream and by the one identifier it knows.
    reader->answer = new FakeWave;
    EXPECT_EQ(v3d_DrvUtilLoadWaveStream(rec.Handler(), "snd", reader.Get(), stream.Get()), reader->answer);
    EXPECT_EQ(v3d_DrvUtilLoadWave(rec.Handler(), "snd", reader.Get(), "#known"), reader->answer);
    // Still the two errors from before, so a successful load reports nothing.
    EXPECT_EQ(rec.ErrorCount(), 2);
}

}  // namespace
