// Definitions, per-device objects and a sound driver for tests of view contexts, their graphics
// managers and sound ports: each records what it was asked in one shared log, texture objects hold
// a driver texture while they live, and the sound driver counts its live voices.
//
// `GfxObjFactory` makes a model definition for names starting with "m"; `GfxShaderFactory` a shader
// definition for any name but "none"; `GfxTexFactory` a texture definition for any name but "none".
#pragma once

#include <map>
#include <string>
#include <vector>

#include "eng/interf/eng_obj.h"
#include "eng/interf/gfx_env.h"
#include "eng/interf/model.h"
#include "eng/interf/shader.h"
#include "eng/interf/sound_eng.h"
#include "eng/interf/tex.h"
#include "eng/interf/wave_data.h"
#include "util/cont/notify.h"

namespace {

using Log = std::vector<std::string>;

// A model instance that writes restarts to the shared log and counts source releases in a field.
// The log is a reference, so it must outlive the instance, as it must for the other logging
// classes here.
class GfxModelInst final : public v3d_CEngModelInst {
public:
    explicit GfxModelInst(Log& log) : m_log(log) {}
    // Observers are attached to the public `changes`, so a test can raise a change itself through
    // that member.
    void AddNotify(v3d_CUtilNotify& observer) override { changes.Attach(&observer); }
    void Restart() override { m_log.push_back("model restart"); }
    void ReleaseSource() override { ++released; }
    const v3d_CEngModelMesh* Query(v3d_CUtilMemStack&, const v3d_CEngModelQuery&) override { return nullptr; }
    // Pushes the same mesh twice, so a caller gets two entries with one address. Both point into
    // this instance and are valid only while it lives.
    void EnumMeshes(v3d_CUtilMemStackArray<const v3d_CEngModelMesh*>& meshes, v3d_CUtilMemStack& mem) override {
        meshes.PushBack(mem, &mesh);
        meshes.PushBack(mem, &mesh);
    }

    v3d_CEngModelMesh mesh{};
    v3d_CUtilNotifyMgr changes;
    int released = 0;

private:
    Log& m_log;
};

class GfxModelDef final : public v3d_CEngModelDef {
public:
    explicit GfxModelDef(Log& log) : m_log(log) {}
    void AddNotify(v3d_CUtilNotify&) override {}
    v3d_CUtilStr GetAuxText(bool) override { return {}; }
    int GetAuxCount(bool) override { return 0; }
    v3d_CUtilStr GetAuxName(bool, int) override { return {}; }
    float GetAuxValue(bool, int) override { return 0; }
    int GetBoneCount(bool) override { return 0; }
    v3d_CUtilStr GetBoneName(bool, int) override { return {}; }
    int GetTexCount(bool) override { return 0; }
    v3d_CUtilStr GetTexName(bool, int) override { return {}; }
    int GetMapExtCount(bool) override { return 0; }
    v3d_CUtilVec2<float> GetMapExt(bool, int) override { return {}; }
    void GetBound(v3d_CUtilVec3<float>& centre, v3d_CUtilVec3<float>& halfExtents,
                  std::span<const v3d_CUtilTranslQuat<float>>, bool) override {
        centre = {};
        // Half extents of 1 give a box two units wide on each axis, whatever bones are passed in.
        halfExtents = {1, 1, 1};
    }
    v3d_EngModelMethod GetMethodMask(bool) override { return v3d_EngModelMethod::None; }
    // The local smart pointer owns the new instance until the returned one takes over. `insts`
    // stores a raw pointer and doesn't keep the instance alive, so an entry dangles once the last
    // holder lets go.
    v3d_CUtilPtr<v3d_CEngModelInst> CreateInst() override {
        const v3d_CUtilPtr<GfxModelInst> inst(new GfxModelInst(m_log));
        insts.push_back(inst.Get());
        return inst;
    }
    int AddCollisionShape(v3d_CEngPhysWorld&) override { return 0; }
    void AllowSourceRelease() override {}

    /// Every instance made, borrowed: the scene holds them.
    std::vector<GfxModelInst*> insts;

private:
    Log& m_log;
};

class GfxObjFactory final : public v3d_CEngObjFactory {
public:
    explicit GfxObjFactory(Log& log) : m_log(log) {}
    void SetEnv(const v3d_CEngObjFactoryEnv&, const v3d_CUtilStr&) override {}
    // Clearing the result first means that a refused name yields null even if the caller passed in
    // a filled pointer. A second definition of the same name replaces the first one in `models`.
    void CreateObj(v3d_CUtilPtr<v3d_CEngObj>& result, const v3d_CUtilStr&, const v3d_CUtilStr&,
                   const v3d_CUtilStr& name, v3d_CCompObj*, v3d_CCompObj*) override {
        result = nullptr;
        if (name.GetCharAt(0) != 'm') return;
        const v3d_CUtilPtr<GfxModelDef> def(new GfxModelDef(m_log));
        models[std::string(name.View())] = def.Get();
        result = def.Get();
    }
    // Borrowed pointers, as in `GfxModelDef::insts`: the definition lives as long as whoever took
    // the result holds it.
    std::map<std::string, GfxModelDef*> models;

private:
    Log& m_log;
};

class GfxShaderInst final : public v3d_CEngShaderInst {
public:
    GfxShaderInst(Log& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    void AddNotify(v3d_CUtilNotify* notice) override { changes.Attach(notice); }
    void Restart() override { m_log.push_back(m_name + " restart"); }
    // Keeps a raw pointer without taking a reference, so `model` may be compared after the
    // instance is gone but not followed.
    void SetModelInst(v3d_CEngModelInst* modelInst) override {
        model = modelInst;
        m_log.push_back(m_name + (modelInst != nullptr ? " model" : " no model"));
    }
    // The job must not be null. For an instance named "m1", a job with id 3 and access logs "m1
    // query 3 access", and without access "m1 query 3".
    void SetQueryResult(v3d_CEngRenderJob* job) override {
        m_log.push_back(m_name + " query " + std::to_string(job->instId) + (job->gfxAccess ? " access" : ""));
    }
    void UpdateIdle(v3d_CEngRenderJob*) override {}
    // Answers from the public `releasesModel`, true by default, so a test can set it to false to
    // take the other path.
    bool NeedsModelData() override { return releasesModel; }
    v3d_CEngShaderJob* CreateJob(v3d_CEngRenderJob*) override { return nullptr; }

    int instId = 0;
    v3d_CEngModelInst* model = nullptr;
    bool releasesModel = true;
    v3d_CUtilNotifyMgr changes;

private:
    Log& m_log;
    std::string m_name;
};

class GfxShaderGfx final : public v3d_CEngShaderGfx {
public:
    GfxShaderGfx(Log& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    void AddNotify(v3d_CUtilNotify*) override {}
    bool IsValid() override { return true; }
    // The instance inherits the name of its maker, so log lines of all instances of one shader
    // share a prefix; `instId` tells them apart. `insts` borrows, as above.
    void CreateInst(v3d_CUtilPtr<v3d_CEngShaderInst>& result, int instId) override {
        const v3d_CUtilPtr<GfxShaderInst> inst(new GfxShaderInst(m_log, m_name));
        inst->instId = instId;
        insts.push_back(inst.Get());
        result = inst.Get();
    }
    std::vector<GfxShaderInst*> insts;

private:
    Log& m_log;
    std::string m_name;
};

class GfxShaderDef final : public v3d_CEngShaderDef {
public:
    GfxShaderDef(Log& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    void AddNotify(v3d_CUtilNotify*) override {}
    void GetBound(v3d_CUtilVec3<float>& centre, v3d_CUtilVec3<float>& halfExtents, v3d_EngParamBlock, v3d_CEngModelDef*,
                  bool) override {
        centre = {};
        halfExtents = {};
    }
    std::uint32_t GetMethodMask(v3d_EngParamBlock, v3d_CEngModelDef*, bool) override { return 0; }
    // The log line shows whether an environment was handed over; the environment itself isn't
    // kept, so this object does nothing to prolong its life.
    void CreateGfx(v3d_CUtilPtr<v3d_CEngShaderGfx>& result, v3d_CUtilNotifyStore*, v3d_CEngGfxEnv* gfxEnv) override {
        m_log.push_back(m_name + (gfxEnv != nullptr ? " gfx on env" : " gfx without env"));
        result = new GfxShaderGfx(m_log, m_name);
    }

private:
    Log& m_log;
    std::string m_name;
};

class GfxShaderFactory final : public v3d_CEngShaderFactory {
public:
    explicit GfxShaderFactory(Log& log) : m_log(log) {}
    void SetEnv(v3d_CEngShaderEnv*, const v3d_CUtilStr&) override {}
    void CreateDef(v3d_CUtilPtr<v3d_CEngShaderDef>& result, const v3d_CUtilStr&, const v3d_CUtilStr&,
                   const v3d_CUtilStr& typeName, v3d_CEngShaderFactory*, const v3d_CUtilQlmChunk*) override {
        // The type name becomes the name that prefixes every log line of the definition and of
        // what is made from it.
        result = typeName == "none" ? nullptr : new GfxShaderDef(m_log, std::string(typeName.View()));
    }

private:
    Log& m_log;
};

/// Holds one driver texture of its environment while it lives.
class GfxTexGfx final : public v3d_CEngTexGfx {
public:
    // With no environment, or one without a graphics driver, no texture is made and the id stays
    // 0, which the destructor takes as nothing to give back.
    GfxTexGfx(Log& log, v3d_CEngGfxEnv* env) : m_log(log), m_env(env) {
        if (m_env && m_env->gfxEng) m_texId = m_env->gfxEng->CreateTex("tex", v3d_DrvGfxTexProp::None, 4, 4, 1);
    }
    // A non-zero id proves that the constructor found a driver, so there is no second check;
    // `gfxEng` must therefore stay set until now. The smart pointer `m_env` is released after this
    // body, so the environment is still there for the call.
    ~GfxTexGfx() override {
        if (m_texId != 0) m_env->gfxEng->DestroyTex(m_texId);
    }
    bool IsUnique() override { return false; }
    void GetExtent(int& width, int& height, int& depth) override { width = height = depth = 0; }
    float GetLength() override { return 0; }
    int GetFrameCount() override { return 1; }
    int GetTexId(float) override { return m_texId; }
    // `std::to_string` prints a float with six decimals, so `Goto(1.5f)` logs "goto 1.500000";
    // expected log lines must be spelled that way.
    void Goto(float pos) override { m_log.push_back("goto " + std::to_string(pos)); }
    void PlayFrom(float pos) override { m_log.push_back("play " + std::to_string(pos)); }

private:
    Log& m_log;
    v3d_CUtilPtr<v3d_CEngGfxEnv> m_env;
    int m_texId = 0;
};

class GfxTexDef final : public v3d_CEngTexDef {
public:
    explicit GfxTexDef(Log& log) : m_log(log) {}
    bool IsUnique() override { return false; }
    // Each call makes a new object with a driver texture of its own, so two calls on one
    // environment with a driver hold two textures.
    void CreateGfx(v3d_CUtilPtr<v3d_CEngTexGfx>& out, v3d_CEngGfxEnv* gfxEnv) override {
        out = new GfxTexGfx(m_log, gfxEnv);
    }
    void GetExtent(int& width, int& height, int& depth) override { width = height = depth = 0; }
    float GetLength() override { return 0; }
    v3d_CCompObj* GetAux() override { return nullptr; }

private:
    Log& m_log;
};

class GfxTexFactory final : public v3d_CEngTexFactory {
public:
    explicit GfxTexFactory(Log& log) : m_log(log) {}
    void SetEnv(const v3d_CEngObjFactoryEnv&, const v3d_CUtilStr&) override {}
    void CreateTexDef(v3d_CUtilPtr<v3d_CEngTexDef>& result, const v3d_CUtilStr&, const v3d_CUtilStr&,
                      const v3d_CUtilStr& name) override {
        result = name == "none" ? nullptr : new GfxTexDef(m_log);
    }

private:
    Log& m_log;
};

/// A sound driver whose samples last ten seconds; it keeps its live voices and each start.
class FakeSoundEng final : public v3d_CDrvSoundEng {
public:
    struct Start {
        int voice;
        float offset;
        bool looped;
    };

    void Init(v3d_CUtilMsgHandler*, const v3d_CUtilStr&, v3d_CCompFactoryDisp*, v3d_CUtilMemStack*,
              v3d_CUtilStorageMgr*, v3d_CDrvResMgr*, v3d_CDrvCtx*, v3d_CFrmAdmin*, v3d_CUtilQlmChunk*) override {}
    void Update() override {}
    void Flush() override {}
    // Counts finished updates, so a test can tell how often the driver was driven.
    void EndUpdate() override { ++updates; }
    void EndStopAll() override {}
    // Sample numbers run 1, 2, 3 and aren't reused, since destroying a sample changes nothing
    // here. A null wave gives 0 and uses up no number.
    int CreateSampleFromWave(const v3d_CUtilStr&, v3d_CEngWaveData* wave) override { return wave ? ++m_samples : 0; }
    int CreateSampleById(const v3d_CUtilStr&, const v3d_CUtilStr&) override { return 0; }
    void DestroySample(int) override {}
    float GetSampleDuration(int) override { return 10; }
    // The counter only goes up, so a destroyed voice's number isn't handed out again: after voices
    // 1 and 2, destroying 1 makes the next one 3, not 1.
    int CreateVoice() override {
        live.push_back(++m_voices);
        return m_voices;
    }
    // An unknown or already destroyed voice is ignored, as erasing a value that isn't in the list
    // changes nothing.
    void DestroyVoice(int voice) override { std::erase(live, voice); }
    void ResetVoice(int) override {}
    void SetVoiceSample(int, int) override {}
    void SetVoiceEffect(int, const v3d_CUtilStr&) override {}
    // Records the start without checking that the voice is live, in call order, so a repeated
    // start adds a second entry.
    void StartVoice(int voice, float offset, bool looped) override { starts.push_back({voice, offset, looped}); }
    // Active here means created and not yet destroyed. A voice that was never started counts as
    // active, and none ends by itself after the ten seconds of its sample.
    bool IsVoiceActive(int voice) override { return std::find(live.begin(), live.end(), voice) != live.end(); }
    void UpdateVoice(int, const v3d_CUtilVec3<float>&, const v3d_CUtilVec3<float>&, float, float, float,
                     std::span<const float>) override {}

    std::vector<int> live;
    std::vector<Start> starts;
    int updates = 0;

private:
    int m_samples = 0;
    int m_voices = 0;
};

// Carries just a sample number: it has no hold on the driver and does not destroy the sample when
// it goes.
class SoundWaveDrv final : public v3d_CEngWaveDrv {
public:
    explicit SoundWaveDrv(int sample) : m_sample(sample) {}
    int GetSample() override { return m_sample; }
    void AddNotify(v3d_CUtilNotify& observer) override { changes.Attach(&observer); }
    v3d_CUtilNotifyMgr changes;

private:
    int m_sample;
};

class SoundWave final : public v3d_CEngWaveData {
public:
    float GetLength() override { return 10; }
    // The driver must not be null. The wave passes itself, so the fake driver gives a real number:
    // the first call on a fresh `FakeSoundEng` yields sample 1, the next one 2.
    void CreateDrv(v3d_CUtilPtr<v3d_CEngWaveDrv>& result, v3d_CDrvSoundEng* driver) override {
        result = new SoundWaveDrv(driver->CreateSampleFromWave("wave", this));
    }
    void AddNotify(v3d_CUtilNotify&) override {}
};

class SoundWaveFactory final : public v3d_CEngWaveFactory {
public:
    void SetEnv(const v3d_CEngObjFactoryEnv&, const v3d_CUtilStr&) override {}
    // Makes a new wave for any name and has no refusing name, unlike the shader and texture
    // factories above.
    void CreateWaveData(v3d_CUtilPtr<v3d_CEngWaveData>& result, const v3d_CUtilStr&, const v3d_CUtilStr&,
                        const v3d_CUtilStr&) override {
        result = new SoundWave;
    }
};

}  // namespace
