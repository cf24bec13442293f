/// Wave data, its binding to one sound driver, and the factory that makes wave data by name: what a
/// wave handle of the engine state plays.
///
/// Wave data is made by the state's wave factory and shared by every sound of that wave; each sound
/// port binds it to its driver once (`CreateDrv`), and the binding holds the driver's sample until it
/// dies. A wave that changes (its file was replaced) tells its one-shot observers, and so do its
/// bindings after they have made their new sample, so that playing voices restart. All objects are
/// counted; results carry one reference for the caller. Nothing here reports or throws: a wave that
/// cannot be read has length 0 and its bindings sample 0, and so is silent. Main thread only.
#pragma once

#include "comp/core/comp_obj.h"
#include "eng/interf/eng_obj.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

class v3d_CDrvSoundEng;
class v3d_CUtilNotify;

class v3d_CEngWaveDrv : public v3d_CCompObj {
public:
    ~v3d_CEngWaveDrv() override = default;

    /// The driver's sample handle, 0 while there is none.
    virtual int GetSample() = 0;
    virtual void AddNotify(v3d_CUtilNotify& observer) = 0;
};

class v3d_CEngWaveData : public v3d_CCompObj {
public:
    ~v3d_CEngWaveData() override = default;

    /// Seconds; the largest float when unknown, 0 without a wave. May wait for the final version of
    /// the wave's file.
    virtual float GetLength() = 0;
    /// result becomes the wave bound to driver (borrowed; the binding keeps a counted reference).
    virtual void CreateDrv(v3d_CUtilPtr<v3d_CEngWaveDrv>& result, v3d_CDrvSoundEng* driver) = 0;
    virtual void AddNotify(v3d_CUtilNotify& observer) = 0;
};

class v3d_CEngWaveFactory : public v3d_CCompObj {
public:
    ~v3d_CEngWaveFactory() override = default;

    virtual void SetEnv(const v3d_CEngObjFactoryEnv& env, const v3d_CUtilStr& info) = 0;
    /// result becomes the wave data of the name, never null. A name starting with "@" is an identifier
    /// that the sound driver knows, one starting with "#" an identifier that the wave reader knows, and
    /// any other the name of a wave resource; resBase is not used.
    virtual void CreateWaveData(v3d_CUtilPtr<v3d_CEngWaveData>& result, const v3d_CUtilStr& info,
                                const v3d_CUtilStr& resBase, const v3d_CUtilStr& name) = 0;
};
