/// The resource handles of an engine state: texture, shader, model, wave and position generator,
/// shared by name through their managers. A handle made from a ready definition has no name and is
/// never shared. The answers come from the definition that the kind's definition manager holds for
/// the id; without one every question gets its empty answer. The last release destroys the resource
/// in the state and frees its name, so a later request for it makes a new handle.
#pragma once

#include "eng/interf/eng_res.h"
#include "eng/state/handle_base.h"

/// The creation and release shared by the five kinds. Kind gives the manager (`Mgr`), the create
/// command (`Create`, with the definition) and the destroy command (`Destroy`).
template <class Interface, class Kind>
class v3d_CEngImpRes : public v3d_CEngImpHandle<Interface> {
public:
    using Def = typename Kind::Def;

    /// Takes the next id, sends the create command and, with a name, enters the handle under it.
    v3d_CEngImpRes(v3d_CEngImpState& state, const v3d_CUtilStr& source, const v3d_CUtilStr& name, Def* def)
        : v3d_CEngImpHandle<Interface>(state, Kind::Mgr(state).AllocId(), source, name) {
        Kind::Create(this->Head(), this->GetId(), source, name, def);
        if (!name.IsEmpty()) Kind::Mgr(state).Link(name, this);
    }
    ~v3d_CEngImpRes() override {
        Kind::Destroy(this->Head(), this->GetId());
        Kind::Mgr(this->State()).FreeId(this->GetId());
        Kind::Mgr(this->State()).Unlink(this->GetName(), this);
    }
};

struct v3d_CEngImpTexKind {
    using Def = v3d_CEngTexDef;
    static v3d_CEngImpTexMgr& Mgr(v3d_CEngImpState& s) { return s.GetTexMgr(); }
    static void Create(v3d_CEngEmpBase& head, int id, const v3d_CUtilStr& source, const v3d_CUtilStr& name, Def* def) {
        head.CreateTex(id, source, name, def);
    }
    static void Destroy(v3d_CEngEmpBase& head, int id) { head.DestroyTex(id); }
};
struct v3d_CEngImpShaderKind {
    using Def = v3d_CEngShaderDef;
    static v3d_CEngImpShaderMgr& Mgr(v3d_CEngImpState& s) { return s.GetShaderMgr(); }
    static void Create(v3d_CEngEmpBase& head, int id, const v3d_CUtilStr& source, const v3d_CUtilStr& name, Def* def) {
        head.CreateShader(id, source, name, def);
    }
    static void Destroy(v3d_CEngEmpBase& head, int id) { head.DestroyShader(id); }
};
struct v3d_CEngImpModelKind {
    using Def = v3d_CEngModelDef;
    static v3d_CEngImpModelMgr& Mgr(v3d_CEngImpState& s) { return s.GetModelMgr(); }
    static void Create(v3d_CEngEmpBase& head, int id, const v3d_CUtilStr& source, const v3d_CUtilStr& name, Def* def) {
        head.CreateModel(id, source, name, def);
    }
    static void Destroy(v3d_CEngEmpBase& head, int id) { head.DestroyModel(id); }
};
struct v3d_CEngImpWaveKind {
    using Def = v3d_CEngWaveData;
    static v3d_CEngImpWaveMgr& Mgr(v3d_CEngImpState& s) { return s.GetWaveMgr(); }
    static void Create(v3d_CEngEmpBase& head, int id, const v3d_CUtilStr& source, const v3d_CUtilStr& name, Def* def) {
        head.CreateWave(id, source, name, def);
    }
    static void Destroy(v3d_CEngEmpBase& head, int id) { head.DestroyWave(id); }
};
struct v3d_CEngImpPosGenKind {
    /// Position generators come with no ready definition.
    using Def = void;
    static v3d_CEngImpPosGenMgr& Mgr(v3d_CEngImpState& s) { return s.GetPosGenMgr(); }
    static void Create(v3d_CEngEmpBase& head, int id, const v3d_CUtilStr& source, const v3d_CUtilStr& name, Def*) {
        head.CreatePosGen(id, source, name);
    }
    static void Destroy(v3d_CEngEmpBase& head, int id) { head.DestroyPosGen(id); }
};

class v3d_CEngImpTex final : public v3d_CEngImpRes<v3d_CEngTex, v3d_CEngImpTexKind> {
public:
    using v3d_CEngImpRes::v3d_CEngImpRes;

    float GetLen() override;
    void Goto(float pos) override;
    void PlayFrom(float pos) override;
    float GetPos() override;
    bool IsPlaying() override;
};

class v3d_CEngImpShader final : public v3d_CEngImpRes<v3d_CEngShader, v3d_CEngImpShaderKind> {
public:
    using v3d_CEngImpRes::v3d_CEngImpRes;
};

class v3d_CEngImpModel final : public v3d_CEngImpRes<v3d_CEngModel, v3d_CEngImpModelKind> {
public:
    using v3d_CEngImpRes::v3d_CEngImpRes;

    int GetPosCount() override;
    v3d_CUtilStr GetPosName(int index) override;
    int FindPos(const v3d_CUtilStr& name) override;
    int GetModeCount() override;
    v3d_CUtilStr GetModeName(int index) override;
    int FindMode(const v3d_CUtilStr& name) override;
    float GetModeDuration(int index) override;
    int GetTexCount() override;
    v3d_CUtilStr GetTexName(int index) override;
    int FindTex(const v3d_CUtilStr& name) override;
    void GetBound(v3d_EngVec3f& center, v3d_EngVec3f& halfExtents, int a, int b) override;
    void AllowSourceRelease() override;

private:
    v3d_CEngModelDef* Def() const { return State().GetModelDefs().GetAt(GetId()); }
};

class v3d_CEngImpWave final : public v3d_CEngImpRes<v3d_CEngWave, v3d_CEngImpWaveKind> {
public:
    using v3d_CEngImpRes::v3d_CEngImpRes;

    float GetLen() override;
};

class v3d_CEngImpPosGen final : public v3d_CEngImpRes<v3d_CEngPosGen, v3d_CEngImpPosGenKind> {
public:
    using v3d_CEngImpRes::v3d_CEngImpRes;

    int GetPosCount() override;
    v3d_CUtilStr GetPosName(int index) override;
    int FindPos(const v3d_CUtilStr& name) override;
    int GetModeCount() override;
    v3d_CUtilStr GetModeName(int index) override;
    int FindMode(const v3d_CUtilStr& name) override;
    float GetModeDuration(int index) override;
    v3d_CEngPosGenDef* GetDef() override;
};
