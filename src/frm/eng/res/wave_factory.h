/// The standard wave factory and its wave data: "@ident" names a wave the sound driver provides,
/// "#ident" one the wave reader makes by identifier, and every other name a wave resource that the
/// wave reader decodes from the resource manager's stream and that is read again when its file changes.
///
/// Ownership: wave data holds the message handler, resource manager and wave reader counted; a driver
/// binding holds its wave data and its sound driver counted and destroys its sample when it dies or
/// rebinds. After a file change a resource wave reloads (a missing file allowed), then every binding
/// makes its new sample and tells its own observers, so that the sound port restarts the voices.
///
/// Failure: nothing is reported here; unknown wave formats are reported by the wave-loading helpers
/// (drv/util/load_wave.h) to the message handler (thrown without one). A wave that cannot be had has
/// length 0 and bindings with sample 0. Main thread only.
#pragma once

#include "comp/core/res_mgr.h"
#include "eng/interf/sound_eng.h"
#include "eng/interf/wave_data.h"
#include "eng/interf/wave_parser.h"
#include "util/cont/notify.h"

class v3d_CEngFrmStdWaveFactory final : public v3d_CEngWaveFactory {
public:
    v3d_CEngFrmStdWaveFactory(v3d_CUtilMsgHandler* handler, v3d_CDrvResMgr* resMgr, v3d_CDrvWaveParser* parser);

    /// Takes the message handler and the resource manager; the wave reader stays.
    void SetEnv(const v3d_CEngObjFactoryEnv& env, const v3d_CUtilStr& info) override;
    void CreateWaveData(v3d_CUtilPtr<v3d_CEngWaveData>& result, const v3d_CUtilStr& info, const v3d_CUtilStr& resBase,
                        const v3d_CUtilStr& name) override;

private:
    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_handler;
    v3d_CUtilPtr<v3d_CDrvResMgr> m_resMgr;
    v3d_CUtilPtr<v3d_CDrvWaveParser> m_parser;
};

/// A wave resource, reloaded when its file changes.
class v3d_CEngFrmWaveResData final : public v3d_CEngWaveData {
public:
    v3d_CEngFrmWaveResData(v3d_CUtilMsgHandler* handler, v3d_CDrvResMgr* resMgr, v3d_CDrvWaveParser* parser,
                           const v3d_CUtilStr& info, const v3d_CUtilStr& name);

    /// Waits for the final version of the file first when the last load was not final.
    float GetLength() override;
    void CreateDrv(v3d_CUtilPtr<v3d_CEngWaveDrv>& result, v3d_CDrvSoundEng* driver) override;
    void AddNotify(v3d_CUtilNotify& observer) override;

    v3d_CEngWaveData* GetWave() const noexcept { return m_wave.Get(); }
    const v3d_CUtilStr& GetInfo() const noexcept { return m_info; }
    void Load(bool wantFinal);

private:
    void OnFileChanged() { Load(false); }

    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_handler;
    v3d_CUtilPtr<v3d_CDrvResMgr> m_resMgr;
    v3d_CUtilPtr<v3d_CDrvWaveParser> m_parser;
    v3d_CUtilStr m_info;
    v3d_CUtilStr m_name;
    bool m_final = false;
    v3d_CUtilPtr<v3d_CEngWaveData> m_wave;
    v3d_CUtilNotifyObj<v3d_CEngFrmWaveResData> m_fileObserver;
    v3d_CUtilNotifyMgr m_changes;
};

/// A resource wave bound to one sound driver; rebinds after each reload of the wave.
class v3d_CEngFrmWaveResDrv final : public v3d_CEngWaveDrv {
public:
    v3d_CEngFrmWaveResDrv(v3d_CDrvSoundEng* driver, v3d_CEngFrmWaveResData* data);
    ~v3d_CEngFrmWaveResDrv() override;

    int GetSample() override { return m_sample; }
    void AddNotify(v3d_CUtilNotify& observer) override { m_changes.Attach(&observer); }

private:
    void Bind();
    void OnWaveChanged();

    v3d_CUtilPtr<v3d_CDrvSoundEng> m_driver;
    v3d_CUtilPtr<v3d_CEngFrmWaveResData> m_data;
    int m_sample = 0;
    v3d_CUtilNotifyObj<v3d_CEngFrmWaveResDrv> m_dataObserver;
    v3d_CUtilNotifyMgr m_changes;
};

/// A wave the wave reader made by identifier; its length is not known here and it never changes.
class v3d_CEngFrmWaveParseData final : public v3d_CEngWaveData {
public:
    v3d_CEngFrmWaveParseData(v3d_CUtilMsgHandler* handler, v3d_CDrvWaveParser* parser, const v3d_CUtilStr& info,
                             const v3d_CUtilStr& ident);

    float GetLength() override { return 0.0f; }
    void CreateDrv(v3d_CUtilPtr<v3d_CEngWaveDrv>& result, v3d_CDrvSoundEng* driver) override;
    void AddNotify(v3d_CUtilNotify&) override {}

    v3d_CEngWaveData* GetWave() const noexcept { return m_wave.Get(); }

private:
    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_handler;
    v3d_CUtilStr m_info;
    v3d_CUtilPtr<v3d_CEngWaveData> m_wave;
};

/// A wave the sound driver provides by identifier; its length is unknown.
class v3d_CEngFrmWaveIdentData final : public v3d_CEngWaveData {
public:
    v3d_CEngFrmWaveIdentData(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, const v3d_CUtilStr& ident);

    float GetLength() override;
    void CreateDrv(v3d_CUtilPtr<v3d_CEngWaveDrv>& result, v3d_CDrvSoundEng* driver) override;
    void AddNotify(v3d_CUtilNotify&) override {}

    const v3d_CUtilStr& GetIdent() const noexcept { return m_ident; }

private:
    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_handler;
    v3d_CUtilStr m_info;
    v3d_CUtilStr m_ident;
};

/// A sample that never changes, made from a wave or by identifier.
class v3d_CEngFrmWaveRawDrv final : public v3d_CEngWaveDrv {
public:
    v3d_CEngFrmWaveRawDrv(v3d_CDrvSoundEng* driver, const v3d_CUtilStr& info, v3d_CEngWaveData* wave);
    v3d_CEngFrmWaveRawDrv(v3d_CDrvSoundEng* driver, const v3d_CUtilStr& info, const v3d_CUtilStr& ident);
    ~v3d_CEngFrmWaveRawDrv() override;

    int GetSample() override { return m_sample; }
    void AddNotify(v3d_CUtilNotify&) override {}

private:
    v3d_CUtilPtr<v3d_CDrvSoundEng> m_driver;
    int m_sample = 0;
};
