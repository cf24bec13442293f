/*
 * Drives the actors that hold lists of bitmap, video and wave readers, using fake readers that
 * write to a global log. The fixture builds an environment with the modules admitted, Configure
 * puts Quilm text behind an actor named "config", and Create then makes a parser actor that looks
 * up its reader chunks there, so Configure has to come first. The tests fetch the finished list
 * through an object call, give it a stream or a name, and check the answers, the log and the
 * recorded messages.
 */
#include "mod/io/parser_actor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "comp/util/factory_disp.h"
#include "drv/bitmap/module.h"
#include "drv/interf/video.h"
#include "drv/util/load_bitmap.h"
#include "drv/util/load_wave.h"
#include "frm/actor/call_helpers.h"
#include "frm/actor/create.h"
#include "frm/actor/env.h"
#include "mod/io/module.h"
#include "mod/quilm/module.h"
#include "support/byte_stream.h"
#include "util/quilm/extract.h"
#include "util/quilm/text_reader.h"
#include "util/stream/mem_stream.h"
#include "util/stream/msg_recorder.h"

namespace {

/// Every reader the fakes see, in order: "name: what".
std::vector<std::string> g_log;

// Builds a chunk from text through an in-memory stream. The stream's name "cfg.qlm" comes back in
// the positions the readers log, such as "cfg.qlm|1,9". The loader is given no message handler, so
// a mistake in a test's text is not reported to rec.
v3d_CUtilQlmChunkPtr ParseQlm(std::string_view text) {
    v3d_CUtilPtr<v3d_CUtilMemStream> stream = new v3d_CUtilMemStream(nullptr, "cfg.qlm", "cfg.qlm");
    stream->Write(int(text.size()), text.data());
    // Writing leaves the position at the end of the text, so it goes back to the start before the
    // loader reads.
    stream->SetPos(0);
    int encoding = 0;
    v3d_CUtilQlmChunkPtr chunk;
    v3d_UtilQlmTextLoadChunk(nullptr, {}, stream.Get(), true, encoding, chunk);
    return chunk;
}

/// Answers a 1 by 1 bitmap of the colour in its settings' "colour", or nothing when it has none.
class ColourReader final : public v3d_CDrvBitmapParser {
public:
    void Init(const v3d_CDrvParserEnv& env) override {
        // A missing "colour" falls back to 0, which makes this reader one that declines every
        // bitmap.
        v3d_CUtilQlmExtract(env.handler, env.params).Get("colour", m_colour, 0).Finish();
        // The suffixes record which parts of the environment were set, so a test can compare what
        // the actor passed on as plain text.
        g_log.push_back("init " + std::to_string(m_colour) + " at " + std::string(env.info.View()) +
                        (env.factories != nullptr ? " +factories" : "") + (env.resMgr != nullptr ? " +resources" : "") +
                        (env.nameScope != nullptr ? " +scope" : "") + (env.memStack != nullptr ? " +stack" : ""));
    }
    v3d_CUtilPtr<v3d_CUtilBitmap> ReadBitmap(v3d_CUtilMsgHandler*, const v3d_CUtilStr& info, v3d_CUtilStream&,
                                             const v3d_CUtilStr& format) override {
        // Logged before the colour is checked, so a reader that declines still shows that it was
        // asked.
        g_log.push_back("read " + std::to_string(m_colour) + " " + std::string(info.View()) + " " +
                        std::string(format.View()));
        if (m_colour == 0) return nullptr;
        v3d_CUtilPtr<v3d_CUtilBitmap> bitmap = new v3d_CUtilBitmap(1, 1);
        // The colour becomes the pixel value, which tells a test which reader answered: colour 7
        // gives At(0, 0) == 7.
        bitmap->Fill(std::uint32_t(m_colour));
        return bitmap;
    }

private:
    int m_colour = 0;
};

// Adds nothing to its base. It exists so that a dynamic_cast can prove the video came from
// VideoReader.
class TestVideo final : public v3d_CDrvVideo {};

class VideoReader final : public v3d_CDrvVideoParser {
public:
    void Init(const v3d_CDrvParserEnv& env) override {
        g_log.push_back(std::string("video init") + (env.memStack != nullptr ? " +stack" : "") +
                        (env.storageMgr != nullptr ? " +storage" : ""));
    }
    // Knows the single name "intro". Any other name overwrites result with null, so a video left
    // there by an earlier call does not pass for an answer.
    void OpenVideo(v3d_CUtilPtr<v3d_CDrvVideo>& result, const v3d_CUtilStr&, const v3d_CUtilStr& name) override {
        result = name == "intro" ? new TestVideo : nullptr;
    }
};

// The least a wave can be: a fixed length and no driver object. The tests check only that one was
// returned.
class Wave final : public v3d_CEngWaveData {
public:
    float GetLength() override { return 2; }
    void CreateDrv(v3d_CUtilPtr<v3d_CEngWaveDrv>& result, v3d_CDrvSoundEng*) override { result = nullptr; }
    void AddNotify(v3d_CUtilNotify&) override {}
};

class WaveReader final : public v3d_CDrvWaveParser {
public:
    // Writes nothing to g_log, so wave readers leave no trace in the logs the tests compare.
    void Init(const v3d_CDrvParserEnv&) override {}
    // Answers the identifier "#step" alone. ReadWaveStream below has no answer at all, so a wave
    // the tests receive must have come through here.
    void ReadWaveIdent(v3d_CUtilPtr<v3d_CEngWaveData>& result, v3d_CUtilMsgHandler*, const v3d_CUtilStr&,
                       const v3d_CUtilStr& ident) override {
        result = ident == "#step" ? new Wave : nullptr;
    }
    void ReadWaveStream(v3d_CUtilPtr<v3d_CEngWaveData>& result, v3d_CUtilMsgHandler*, const v3d_CUtilStr&,
                        v3d_CUtilStream&) override {
        result = nullptr;
    }
};

// Together with the module name "test" these become the types the configurations use, such as
// "test.colour".
constexpr v3d_CompTableEntry kReaders[] = {
    v3d_CompEntry<ColourReader>("colour"),
    v3d_CompEntry<VideoReader>("video"),
    v3d_CompEntry<WaveReader>("wave"),
};

v3d_CCompModuleEntry* ReaderModule(const char* buildTag) {
    // Static, so one module object serves every fixture in the process and outlives the
    // dispatchers that admit it.
    static v3d_CCompTableModule module("test", kReaders);
    return module.Admit(buildTag);
}

class ParserActorTest : public ::testing::Test {
protected:
    ParserActorTest() {
        // The log is global and would otherwise still hold the lines of the test that ran before.
        g_log.clear();
        env = new v3d_CFrmEnv;
        env->SetMsgHandler(rec.Handler());
        v3d_CUtilPtr<v3d_CCompFactoryDisp> disp = new v3d_CCompFactoryDisp;
        // The Quilm module supplies the "mod_qlm.data" type that Configure needs; "test" supplies
        // the fake readers.
        disp->Admit(rec.Handler(), "shell", "mod_qlm", v3d_ModQlmEntry, nullptr);
        disp->Admit(rec.Handler(), "shell", "mod_io", v3d_ModIoEntry, nullptr);
        disp->Admit(rec.Handler(), "shell", "drv_bitmap", v3d_DrvBitmapEntry, nullptr);
        disp->Admit(rec.Handler(), "shell", "test", ReaderModule, nullptr);
        env->SetFactoryDisp(disp.Get());
        env->SetMemStack(new v3d_CUtilMemStackStd);
        scope = new v3d_CFrmAdmin;
        scope->SetEnv(env.Get());
    }

    /// The configuration actor "config" holding the Quilm text.
    void Configure(std::string_view data) {
        // The actor is made first with nothing but its name, then receives the data as its root.
        // Calling this before Create lets the parser actor find "config" in the same scope.
        config = v3d_FrmCreateActor(env.Get(), "main.qlm|1,1", "mod_qlm.data", scope.Get(),
                                    ParseQlm("name \"config\"").Get());
        config->callChunk("", nullptr, "set_root", ParseQlm(data).Get());
    }

    v3d_FrmActorPtr Create(const char* type, std::string_view param) {
        return v3d_FrmCreateActor(env.Get(), "cfg.qlm|1,1", type, scope.Get(), ParseQlm(param).Get());
    }

    // Asks the actor for an object by call name and returns it as T, with messages going to rec.
    template <class T>
    v3d_CUtilPtr<T> Fetch(const v3d_FrmActorPtr& actor, const char* call) {
        return FrmActorUtil_CallObj<T>(rec.Handler(), "test", actor, nullptr, call);
    }

    // Declared first and so destroyed last: env holds this recorder's handler, and env, scope and
    // config are gone before it.
    MsgRecorder rec;
    v3d_CUtilPtr<v3d_CFrmEnv> env;
    v3d_CUtilPtr<v3d_CFrmAdmin> scope;
    v3d_FrmActorPtr config;
};

// Parameters shared by the bitmap tests. They point at the entry "formats" of "config", so a test
// using them must call Configure with that entry.
constexpr std::string_view kBitmapActor =
    "name \"bitmaps\" extconfig_actor \"config\" extconfig_entry_formats \"formats\"";

TEST_F(ParserActorTest, AsksItsReadersInConfigurationOrder) {
    Configure(
        "formats { type \"test.colour\" param { } }\n"
        "        { type \"test.colour\" param { colour 7 } }\n"
        "        { type \"test.colour\" param { colour 9 } }\n");
    const v3d_FrmActorPtr actor = Create("mod_io.bitmapparser", kBitmapActor);
    ASSERT_EQ(rec.ErrorCount(), 0) << rec.LastCode().View();
    EXPECT_EQ(scope->FindActor("bitmaps"), actor.Get());
    EXPECT_EQ(g_log, (std::vector<std::string>{"init 0 at cfg.qlm|1,9 +factories +scope",
                                               "init 7 at cfg.qlm|2,9 +factories +scope",
                                               "init 9 at cfg.qlm|3,9 +factories +scope"}));

    const v3d_CUtilPtr<v3d_CDrvBitmapParser> list = Fetch<v3d_CDrvBitmapParser>(actor, "get_bitmapparserobj");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list, Fetch<v3d_CDrvBitmapParser>(actor, "get_bitmapparserobj")) << "one list, shared";
    // Drops the init lines, so that the log below holds reads alone.
    g_log.clear();
    v3d_CUtilPtr<ByteStream> stream = new ByteStream;
    const v3d_CUtilPtr<v3d_CUtilBitmap> bitmap =
        v3d_DrvUtilLoadBitmap(rec.Handler(), "tex", list.Get(), stream.Get(), "x");
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->At(0, 0), 7u) << "the first answer wins";
    // Colour 0 is asked and declines, colour 7 answers, and colour 9 is never asked.
    EXPECT_EQ(g_log, (std::vector<std::string>{"read 0 tex x", "read 7 tex x"}));
    // Handing out the list and reading through it leave the actor inactive.
    EXPECT_EQ(actor->GetActorState(), v3d_FrmActorState::Deactive);
}

TEST_F(ParserActorTest, SkipsReadersOfTheWrongClassAndReadsOn) {
    Configure(
        "formats { type \"test.video\" param { } }\n"
        "        { type \"\" param { } }\n"
        "        { type \"test.colour\" param { colour 3 } }\n");
    const v3d_FrmActorPtr actor = Create("mod_io.bitmapparser", kBitmapActor);
    // Three chunks give one error: the video reader has the wrong class for a bitmap list, while
    // the empty type is passed over silently.
    ASSERT_EQ(rec.ErrorCount(), 1);
    EXPECT_EQ(rec.errors[0].msg.m_Code, "comp/core/comp_obj.factory.wrong_type");
    // The log also lacks "video init", so the rejected reader was never initialised. The third
    // chunk keeps its own position.
    EXPECT_EQ(g_log, std::vector<std::string>{"init 3 at cfg.qlm|3,9 +factories +scope"})
        << "the video reader is dropped";
    auto* bitmaps = dynamic_cast<v3d_CModIoBitmapParser*>(actor.Get());
    ASSERT_NE(bitmaps, nullptr);
    EXPECT_EQ(bitmaps->GetList()->GetReaders().GetCount(), 1);
}

TEST_F(ParserActorTest, ReportsReaderChunksWithoutTheirFields) {
    // One chunk with two mistakes: "type" is missing and "extra" is unknown. Both are reported,
    // the missing field first.
    Configure("formats { param { } extra 1 }\n");
    Create("mod_io.bitmapparser", kBitmapActor);
    std::vector<std::string> texts;
    for (const auto& e : rec.errors) texts.emplace_back(e.msg.FormatText().View());
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[0].find("\"type\""), std::string::npos) << texts[0];
    EXPECT_NE(texts[1].find("extra"), std::string::npos) << texts[1];
}

TEST_F(ParserActorTest, WithoutTheConfigurationActorEveryListIsEmpty) {
    // Empty names mean no configuration at all, which is not an error. The actor still hands out a
    // list object, and the failure appears only when a bitmap is loaded through it.
    const v3d_FrmActorPtr actor = Create("mod_io.bitmapparser",
                                         "name \"bitmaps\" extconfig_actor \"\" "
                                         "extconfig_entry_formats \"\"");
    EXPECT_EQ(rec.ErrorCount(), 0);
    const v3d_CUtilPtr<v3d_CDrvBitmapParser> list = Fetch<v3d_CDrvBitmapParser>(actor, "get_bitmapparserobj");
    ASSERT_NE(list, nullptr);
    v3d_CUtilPtr<ByteStream> stream = new ByteStream;
    EXPECT_EQ(v3d_DrvUtilLoadBitmap(rec.Handler(), "tex", list.Get(), stream.Get(), ""), nullptr);
    ASSERT_EQ(rec.ErrorCount(), 1);
    EXPECT_EQ(rec.errors[0].msg.FormatText(), "tex: Cannot read bitmap format from stream 'bytes'.");
}

TEST_F(ParserActorTest, ListsTheRealBitmapReader) {
    Configure("formats { type \"drv_bitmap.reader\" param { } }\n");
    const v3d_FrmActorPtr actor = Create("mod_io.bitmapparser", kBitmapActor);
    const v3d_CUtilPtr<v3d_CDrvBitmapParser> list = Fetch<v3d_CDrvBitmapParser>(actor, "get_bitmapparserobj");
    // A 1 by 1 true-colour TGA from the bottom left: blue, green, red, alpha.
    const std::vector<std::uint8_t> tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 32, 8, 30, 20, 10, 40};
    v3d_CUtilPtr<ByteStream> stream = new ByteStream(tga, rec.Handler());
    const v3d_CUtilPtr<v3d_CUtilBitmap> bitmap =
        v3d_DrvUtilLoadBitmap(rec.Handler(), "tex", list.Get(), stream.Get(), "");
    ASSERT_NE(bitmap, nullptr);
    const std::uint8_t rgba[4] = {10, 20, 30, 40};
    std::uint32_t expected = 0;
    // Copying the bytes gives the value as this machine stores it, so the check is on the byte
    // order red, green, blue, alpha in memory and not on a fixed number.
    std::memcpy(&expected, rgba, 4);
    EXPECT_EQ(bitmap->At(0, 0), expected);
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(ParserActorTest, VideoAndWaveListsAnswerTheFirstReadersResult) {
    Configure(
        "videos { type \"test.video\" param { } }\n"
        "waves { type \"test.wave\" param { } } { type \"test.wave\" param { } }\n");
    const v3d_FrmActorPtr videoActor =
        Create("mod_io.videoparser", "name \"videos\" extconfig_actor \"config\" extconfig_entry_formats \"videos\"");
    const v3d_FrmActorPtr waveActor =
        Create("mod_io.waveparser", "name \"waves\" extconfig_actor \"config\" extconfig_entry_formats \"waves\"");
    ASSERT_EQ(rec.ErrorCount(), 0) << rec.LastCode().View();
    // The video reader received the memory stack but no storage manager, otherwise "+storage"
    // would follow. The two wave readers log nothing.
    EXPECT_EQ(g_log, std::vector<std::string>{"video init +stack"});

    const v3d_CUtilPtr<v3d_CDrvVideoParser> videos = Fetch<v3d_CDrvVideoParser>(videoActor, "get_videoparserobj");
    ASSERT_NE(videos, nullptr);
    v3d_CUtilPtr<v3d_CDrvVideo> video;
    videos->OpenVideo(video, "cfg", "intro");
    EXPECT_NE(dynamic_cast<TestVideo*>(video.Get()), nullptr);
    // Uses the same variable on purpose: it still holds the "intro" video, so the null below shows
    // that the failed lookup cleared it.
    videos->OpenVideo(video, "cfg", "credits");
    EXPECT_EQ(video, nullptr);

    const v3d_CUtilPtr<v3d_CDrvWaveParser> waves = Fetch<v3d_CDrvWaveParser>(waveActor, "get_waveparserobj");
    ASSERT_NE(waves, nullptr);
    EXPECT_NE(v3d_DrvUtilLoadWave(rec.Handler(), "snd", waves.Get(), "#step"), nullptr);
    // Both wave readers decline "#jump", and the loader then reports the unknown identifier.
    EXPECT_EQ(v3d_DrvUtilLoadWave(rec.Handler(), "snd", waves.Get(), "#jump"), nullptr);
    EXPECT_EQ(rec.LastCode(), "drv_util/wavedatautil.unknown_wave_format_ident");

    // Each actor answers only its own call.
    EXPECT_EQ(waveActor->objCall("test", nullptr, "get_videoparserobj"), nullptr);
    EXPECT_EQ(rec.LastCode(), "frm/actor/frm_actor_.unknown_cmd");
}

}  // namespace
