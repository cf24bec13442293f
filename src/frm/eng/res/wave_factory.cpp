/*
 * Turns wave names into data objects, and data objects into driver samples. The first character of
 * the name selects the path: "@" leaves the identifier to the sound driver, "#" has the wave
 * parser load it, and other names are read through the resource manager. Only the resource path
 * follows changes: a reload of the data notifies its driver objects, which rebuild their samples
 * and then notify their own observers. The other two make their sample once, in the constructor.
 */
#include "frm/eng/res/wave_factory.h"

#include <limits>

#include "drv/util/load_wave.h"
#include "util/stream/stream.h"

// ---- factory

v3d_CEngFrmStdWaveFactory::v3d_CEngFrmStdWaveFactory(v3d_CUtilMsgHandler* handler, v3d_CDrvResMgr* resMgr,
                                                     v3d_CDrvWaveParser* parser)
    : m_handler(handler), m_resMgr(resMgr), m_parser(parser) {}

void v3d_CEngFrmStdWaveFactory::SetEnv(const v3d_CEngObjFactoryEnv& env, const v3d_CUtilStr&) {
    // The wave parser is not part of this environment and stays the one given to the constructor.
    // Data objects made earlier keep the handler and manager they were created with.
    m_handler = env.msgHandler;
    m_resMgr = env.resMgr;
}

void v3d_CEngFrmStdWaveFactory::CreateWaveData(v3d_CUtilPtr<v3d_CEngWaveData>& result, const v3d_CUtilStr& info,
                                               const v3d_CUtilStr&, const v3d_CUtilStr& name) {
    const std::string_view text = name.View();
    // The marker is cut off before the name is passed on: "@abc" and "#abc" both yield "abc". An
    // empty name has no marker and falls through to the resource branch.
    if (text.starts_with('@')) {
        result = new v3d_CEngFrmWaveIdentData(m_handler.Get(), info, name.GetSubFrom(1));
    } else if (text.starts_with('#')) {
        result = new v3d_CEngFrmWaveParseData(m_handler.Get(), m_parser.Get(), info, name.GetSubFrom(1));
    } else {
        v3d_CUtilPtr<v3d_CEngFrmWaveResData> data(
            new v3d_CEngFrmWaveResData(m_handler.Get(), m_resMgr.Get(), m_parser.Get(), info, name));
        // Loads at once but accepts a missing or provisional resource. The data object is returned
        // even if no wave came of it, so a null result does not signal a missing file.
        data->Load(false);
        result = data.Get();
    }
}

// ---- resource wave

v3d_CEngFrmWaveResData::v3d_CEngFrmWaveResData(v3d_CUtilMsgHandler* handler, v3d_CDrvResMgr* resMgr,
                                               v3d_CDrvWaveParser* parser, const v3d_CUtilStr& info,
                                               const v3d_CUtilStr& name)
    : m_handler(handler),
      m_resMgr(resMgr),
      m_parser(parser),
      m_info(info),
      m_name(name),
      m_fileObserver(this, &v3d_CEngFrmWaveResData::OnFileChanged) {}

// Replaces the wave with what the resource holds now. With wantFinal false a provisional answer
// will do, and m_final records whether the answer was final, so that GetLength can ask again.
void v3d_CEngFrmWaveResData::Load(bool wantFinal) {
    m_wave = nullptr;
    // The watch from the previous load is ended before the observer is handed to the resource
    // manager again.
    m_fileObserver.Detach();
    // Preset to true for the case where there is no manager or no name: nothing better can come,
    // and GetLength must not reload each time.
    m_final = true;
    if (m_resMgr && !m_name.IsEmpty()) {
        v3d_CUtilPtr<v3d_CUtilStream> stream;
        m_resMgr->GetResource(stream, m_final, &m_fileObserver, m_info, m_name, true,
                              wantFinal ? v3d_DrvResGenerosity::WantFinal : v3d_DrvResGenerosity::AllowMissing);
        // An empty stream is treated like a missing one and leaves the wave null without calling
        // the loader.
        if (stream && !stream->IsAtEnd())
            m_wave = v3d_DrvUtilLoadWaveStream(m_handler.Get(), m_info, m_parser.Get(), stream.Get());
    }
    // Sent even when no wave was loaded, so that driver objects give up samples made from the old
    // one.
    m_changes.NotifyAll();
}

float v3d_CEngFrmWaveResData::GetLength() {
    // A length taken from a provisional wave could be wrong, so the final one is requested first.
    // This query can therefore replace the wave and make the driver objects rebuild their samples.
    if (!m_final) Load(true);
    return m_wave ? m_wave->GetLength() : 0.0f;
}

void v3d_CEngFrmWaveResData::CreateDrv(v3d_CUtilPtr<v3d_CEngWaveDrv>& result, v3d_CDrvSoundEng* driver) {
    result = new v3d_CEngFrmWaveResDrv(driver, this);
}

void v3d_CEngFrmWaveResData::AddNotify(v3d_CUtilNotify& observer) {
    m_changes.Attach(&observer);
}

v3d_CEngFrmWaveResDrv::v3d_CEngFrmWaveResDrv(v3d_CDrvSoundEng* driver, v3d_CEngFrmWaveResData* data)
    : m_driver(driver), m_data(data), m_dataObserver(this, &v3d_CEngFrmWaveResDrv::OnWaveChanged) {
    Bind();
}

v3d_CEngFrmWaveResDrv::~v3d_CEngFrmWaveResDrv() {
    m_dataObserver.Detach();
    if (m_sample > 0 && m_driver) m_driver->DestroySample(m_sample);
}

// Runs on construction and after each change of the data. The old sample is destroyed and its id
// zeroed first, so a missing wave leaves 0 and not the id of a destroyed sample.
void v3d_CEngFrmWaveResDrv::Bind() {
    if (m_sample > 0 && m_driver) m_driver->DestroySample(m_sample);
    m_sample = 0;
    m_dataObserver.Detach();
    if (m_driver && m_data->GetWave() != nullptr)
        m_sample = m_driver->CreateSampleFromWave(m_data->GetInfo(), m_data->GetWave());
    // Attached even when there is no wave yet, so that a later successful load still reaches this
    // object and gives it a sample.
    m_data->AddNotify(m_dataObserver);
}

void v3d_CEngFrmWaveResDrv::OnWaveChanged() {
    // Rebinding comes before the notification, so observers that react by asking for the sample
    // find the new one.
    Bind();
    m_changes.NotifyAll();
}

// ---- waves by identifier

v3d_CEngFrmWaveParseData::v3d_CEngFrmWaveParseData(v3d_CUtilMsgHandler* handler, v3d_CDrvWaveParser* parser,
                                                   const v3d_CUtilStr& info, const v3d_CUtilStr& ident)
    : m_handler(handler), m_info(info), m_wave(v3d_DrvUtilLoadWave(handler, info, parser, ident)) {}

void v3d_CEngFrmWaveParseData::CreateDrv(v3d_CUtilPtr<v3d_CEngWaveDrv>& result, v3d_CDrvSoundEng* driver) {
    // The wave was loaded once in the constructor and may be null; the driver object then makes no
    // sample.
    result = new v3d_CEngFrmWaveRawDrv(driver, m_info, m_wave.Get());
}

v3d_CEngFrmWaveIdentData::v3d_CEngFrmWaveIdentData(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                                                   const v3d_CUtilStr& ident)
    : m_handler(handler), m_info(info), m_ident(ident) {}

float v3d_CEngFrmWaveIdentData::GetLength() {
    // There is only an identifier here and no wave to measure, so the largest float stands in for
    // the unknown length, and comparisons against it treat the sound as not yet over.
    return std::numeric_limits<float>::max();
}

void v3d_CEngFrmWaveIdentData::CreateDrv(v3d_CUtilPtr<v3d_CEngWaveDrv>& result, v3d_CDrvSoundEng* driver) {
    result = new v3d_CEngFrmWaveRawDrv(driver, m_info, m_ident);
}

v3d_CEngFrmWaveRawDrv::v3d_CEngFrmWaveRawDrv(v3d_CDrvSoundEng* driver, const v3d_CUtilStr& info, v3d_CEngWaveData* wave)
    : m_driver(driver) {
    if (m_driver && wave != nullptr) m_sample = m_driver->CreateSampleFromWave(info, wave);
}

v3d_CEngFrmWaveRawDrv::v3d_CEngFrmWaveRawDrv(v3d_CDrvSoundEng* driver, const v3d_CUtilStr& info,
                                             const v3d_CUtilStr& ident)
    : m_driver(driver) {
    // The driver resolves the identifier itself; no wave data passes through here.
    if (m_driver) m_sample = m_driver->CreateSampleById(info, ident);
}

v3d_CEngFrmWaveRawDrv::~v3d_CEngFrmWaveRawDrv() {
    // Ids of 0 or below mean that no sample was created, so there is nothing to give back.
    if (m_sample > 0 && m_driver) m_driver->DestroySample(m_sample);
}
