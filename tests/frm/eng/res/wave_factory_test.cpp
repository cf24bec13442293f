/*
 * Checks the factory for wave data, where a name starting with "@" is left to the sound driver,
 * one starting with "#" goes to the wave parser and the others are files. CreateDrv binds the data
 * to a driver, and each binding owns one sample there. The fakes turn origin into numbers, such as
 * a length equal to the count of bytes, so a sample's value tells what it was made from. Changing
 * a file has to replace the samples of live bindings and notify their users.
 */
#include "frm/eng/res/wave_factory.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>
#include <vector>

#include "frm/eng/res/res_files.h"
#include "util/stream/msg_recorder.h"
#include "util/stream/stream.h"

namespace {

// A decoded wave whose length is its number of bytes.
class ByteWave final : public v3d_CEngWaveData {
public:
    explicit ByteWave(float length) : length(length) {}
    float GetLength() override { return length; }
    void CreateDrv(v3d_CUtilPtr<v3d_CEngWaveDrv>&, v3d_CDrvSoundEng*) override {}
    void AddNotify(v3d_CUtilNotify&) override {}
    float length;
};

class ByteWaveParser final : public v3d_CDrvWaveParser {
public:
    void Init(const v3d_CDrvParserEnv&) override {}
    void ReadWaveIdent(v3d_CUtilPtr<v3d_CEngWaveData>& result, v3d_CUtilMsgHandler*, const v3d_CUtilStr&,
                       const v3d_CUtilStr& ident) override {
        idents.emplace_back(ident.View());
        // Other identifiers leave the result unset, which the factory has to report as an unknown
        // format.
        if (ident == "known") result = new ByteWave(2.5f);
    }
    void ReadWaveStream(v3d_CUtilPtr<v3d_CEngWaveData>& result, v3d_CUtilMsgHandler*, const v3d_CUtilStr&,
                        v3d_CUtilStream& stream) override {
        ++streams;
        // The length is the number of bytes left, so the file "12345" gives 5.
        result = new ByteWave(static_cast<float>(stream.GetRemain()));
    }
    std::vector<std::string> idents;
    int streams = 0;
};

// Sample handles counted from 1; the live ones and the log of what was made from what.
class SampleDriver final : public v3d_CDrvSoundEng {
public:
    void Init(v3d_CUtilMsgHandler*, const v3d_CUtilStr&, v3d_CCompFactoryDisp*, v3d_CUtilMemStack*,
              v3d_CUtilStorageMgr*, v3d_CDrvResMgr*, v3d_CDrvCtx*, v3d_CFrmAdmin*, v3d_CUtilQlmChunk*) override {}
    void Update() override {}
    void Flush() override {}
    void EndUpdate() override {}
    void EndStopAll() override {}
    int CreateSampleFromWave(const v3d_CUtilStr&, v3d_CEngWaveData* wave) override {
        // The counter is raised first, so handles start at 1 and 0 stays free for "no sample".
        // Handles are not used twice, which keeps an old sample apart from its replacement. A null
        // wave would be stored as -1, a length that no byte count gives.
        live[++next] = wave != nullptr ? wave->GetLength() : -1;
        return next;
    }
    int CreateSampleById(const v3d_CUtilStr&, const v3d_CUtilStr& ident) override {
        // Stores the length of the identifier: "beep" gives 4, while "@beep" with its mark would
        // give 5.
        live[++next] = static_cast<float>(ident.GetLength());
        return next;
    }
    // The erase returns 0 for a handle that is not live, so this catches unknown handles as well
    // as those destroyed before.
    void DestroySample(int sample) override { EXPECT_EQ(live.erase(sample), 1u) << "destroyed twice: " << sample; }
    float GetSampleDuration(int) override { return 0; }
    int CreateVoice() override { return 0; }
    void DestroyVoice(int) override {}
    void ResetVoice(int) override {}
    void SetVoiceSample(int, int) override {}
    void SetVoiceEffect(int, const v3d_CUtilStr&) override {}
    void StartVoice(int, float, bool) override {}
    bool IsVoiceActive(int) override { return false; }
    void UpdateVoice(int, const v3d_CUtilVec3<float>&, const v3d_CUtilVec3<float>&, float, float, float,
                     std::span<const float>) override {}
    std::map<int, float> live;
    int next = 0;
};

class Counter final : public v3d_CUtilNotify {
public:
    void OnNotify() override { ++count; }
    int count = 0;
};

class WaveTest : public ::testing::Test {
protected:
    v3d_CUtilPtr<v3d_CEngWaveData> Wave(const char* name) {
        v3d_CUtilPtr<v3d_CEngWaveData> data;
        factory->CreateWaveData(data, "snd", "ignored/", name);
        return data;
    }

    MsgRecorder msgs;
    v3d_CUtilPtr<ResFiles> files{new ResFiles};
    v3d_CUtilPtr<ByteWaveParser> parser{new ByteWaveParser};
    v3d_CUtilPtr<SampleDriver> driver{new SampleDriver};
    v3d_CUtilPtr<v3d_CEngFrmStdWaveFactory> factory{
        new v3d_CEngFrmStdWaveFactory(msgs.Handler(), files.Get(), parser.Get())};
};

TEST_F(WaveTest, IdentifiersGoToTheDriverOrTheReaderAndNeverChange) {
    v3d_CUtilPtr<v3d_CEngWaveData> byDriver = Wave("@");
    // How long the driver's own sound lasts is not known to the data, which answers the largest
    // float. This holds even for the empty identifier.
    EXPECT_EQ(byDriver->GetLength(), std::numeric_limits<float>::max());
    EXPECT_EQ(dynamic_cast<v3d_CEngFrmWaveIdentData&>(*byDriver).GetIdent(), "");
    v3d_CUtilPtr<v3d_CEngWaveDrv> bound;
    // The wave data is a temporary that ends with this statement, so the binding has to keep its
    // sample without the test holding the data.
    Wave("@beep")->CreateDrv(bound, driver.Get());
    ASSERT_GT(bound->GetSample(), 0);
    EXPECT_EQ(driver->live[bound->GetSample()], 4.0f) << "made by the identifier without its \"@\"";

    v3d_CUtilPtr<v3d_CEngWaveData> known = Wave("#known");
    // The data itself answers 0, although the parser made a wave of length 2.5; that wave is what
    // the driver gets below.
    EXPECT_EQ(known->GetLength(), 0.0f);
    v3d_CUtilPtr<v3d_CEngWaveDrv> fromWave;
    known->CreateDrv(fromWave, driver.Get());
    EXPECT_EQ(driver->live[fromWave->GetSample()], 2.5f);
    EXPECT_TRUE(msgs.errors.empty());

    v3d_CUtilPtr<v3d_CEngWaveData> unknown = Wave("#");
    // "#" alone is still passed to the parser, as the empty identifier, and the failure is
    // reported once.
    EXPECT_EQ(parser->idents, (std::vector<std::string>{"known", ""}));
    ASSERT_EQ(msgs.errors.size(), 1u);
    EXPECT_EQ(msgs.errors[0].msg.m_Code, "drv_util/wavedatautil.unknown_wave_format_ident");
    v3d_CUtilPtr<v3d_CEngWaveDrv> silent;
    unknown->CreateDrv(silent, driver.Get());
    // Without a wave no sample is made, not even one from a null wave, and the binding answers 0.
    EXPECT_EQ(silent->GetSample(), 0);

    bound = nullptr;
    fromWave = nullptr;
    silent = nullptr;
    EXPECT_TRUE(driver->live.empty()) << "every sample dies with its binding";
    EXPECT_EQ(files->loads, 0);
}

TEST_F(WaveTest, AChangedFileRebindsEveryDriverObjectAndTellsItsUsers) {
    files->files["a.wav"] = ResText("12345");
    v3d_CUtilPtr<v3d_CEngWaveData> data = Wave("a.wav");
    EXPECT_EQ(files->lastGenerosity, v3d_DrvResGenerosity::AllowMissing);
    v3d_CUtilPtr<v3d_CEngWaveDrv> first, second;
    data->CreateDrv(first, driver.Get());
    data->CreateDrv(second, driver.Get());
    EXPECT_EQ(driver->live[first->GetSample()], 5.0f);
    Counter told, toldSecond;
    first->AddNotify(told);
    second->AddNotify(toldSecond);

    files->Change("a.wav", "123");
    // One change, one notification for each binding: both counters go from 0 to 1.
    EXPECT_EQ(told.count + toldSecond.count, 2);
    // Counted before the lookups below, since operator[] would add an entry for a handle that is
    // not live.
    EXPECT_EQ(driver->live.size(), 2u) << "the old samples are gone";
    EXPECT_EQ(driver->live[first->GetSample()], 3.0f);
    EXPECT_EQ(driver->live[second->GetSample()], 3.0f);
    EXPECT_EQ(data->GetLength(), 3.0f);

    // Emptied: no wave, no report, silent bindings; a second change is followed too.
    first->AddNotify(told);
    files->Change("a.wav", "");
    EXPECT_EQ(told.count, 2);
    // The binding lives on with sample 0, and the sample of the three-byte file has been
    // destroyed.
    EXPECT_EQ(first->GetSample(), 0);
    EXPECT_EQ(data->GetLength(), 0.0f);
    EXPECT_TRUE(msgs.errors.empty());
    first = second = nullptr;
    EXPECT_TRUE(driver->live.empty());
}

TEST_F(WaveTest, ALengthQueryAfterANonFinalLoadWaitsForTheFinalFile) {
    files->isFinal = false;
    v3d_CUtilPtr<v3d_CEngWaveData> data = Wave("late.wav");
    // The file does not exist yet and the answer is marked as not final, so the data has to ask
    // again later.
    EXPECT_EQ(files->loads, 1);
    files->isFinal = true;
    files->files["late.wav"] = ResText("1234567");
    // The query triggers a second load that insists on the final file, and its seven bytes give 7.
    EXPECT_EQ(data->GetLength(), 7.0f);
    EXPECT_EQ(files->lastGenerosity, v3d_DrvResGenerosity::WantFinal);
    EXPECT_EQ(data->GetLength(), 7.0f);
    EXPECT_EQ(files->loads, 2) << "a final load is not repeated";

    v3d_CUtilPtr<v3d_CEngWaveData> none = Wave("");
    EXPECT_EQ(none->GetLength(), 0.0f);
    // The count is still the 2 from "late.wav".
    EXPECT_EQ(files->loads, 2) << "the empty name asks for no resource";
}

}  // namespace
